// The records screens' title styles and their installation in the container.

#include "library/records/records_parts.h"
#include "shell/theme.h"

namespace pelvaro {

using namespace records_parts;

namespace {

// Large bold text reads from 3:1.
QColor readableOr(const QColor& wanted, const QColor& ground, const QColor& ink) {
    // The limit is inclusive: a ratio of exactly 3.0 keeps the wanted colour, 2.9 gives the ink.
    // The ink itself is not measured, so the caller must pass one that suits the ground.
    return contrastRatio(wanted, ground) >= 3.0 ? wanted : ink;
}

// The colour each visual style gives a title (the same in both themes).
QColor byStyle(AppVisualStyle style, ThemeToken title) { return themeToken(Brightness::light, style, title); }

// Can be run again on the same label when the theme or style changes: font, colour and shadow are
// each set anew or taken off.
void applyTitle(QLabel* label, const QColor& colour, int px, qreal spacing, bool shadow) {
    QFont font = kitTextFont(px, QFont::Bold);
    if (spacing > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(font);
    setTextColour(label, colour);
    if (!shadow) {
        // The cast limits the removal to a drop shadow, so an effect of another kind stays on the
        // label. Setting nullptr also deletes the old effect.
        if (qobject_cast<QGraphicsDropShadowEffect*>(label->graphicsEffect())) label->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsDropShadowEffect(label);
    QColor shade = fixedRole(ThemeToken::shadow);
    // 0.87 of 255 is 221.85, which rounds to an alpha of 222.
    shade.setAlpha(qRound(0.87 * 255));
    effect->setColor(shade);
    effect->setOffset(0, 2);
    effect->setBlurRadius(2);
    // The label takes ownership and deletes the effect it had, so repeated calls do not pile up
    // shadows.
    label->setGraphicsEffect(effect);
}

}  // namespace

QColor styledTitleColor(AppVisualStyle style, bool dark) {
    const RecordsInk ink = recordsInk(dark);
    return readableOr(byStyle(style, ThemeToken::recordsStyleTitle), ink.dialog, ink.text);
}
// The same choice for sheets, but against the sheet's ground and with the title ink standing in.
QColor sheetTitleColor(AppVisualStyle style, bool dark) {
    const RecordsInk ink = recordsInk(dark);
    return readableOr(byStyle(style, ThemeToken::recordsStyleSheetTitle), ink.sheet, ink.title);
}
void applyStyledTitleTextStyle(QLabel* label, int px, AppVisualStyle style, bool dark) {
    // Resolved before the shadow is decided, because the test below compares the colour really
    // used and not the one the style wished for.
    const QColor color = styledTitleColor(style, dark);
    // The shadow belongs to the royal cream, not to the ink standing in for it.
    applyTitle(label, color, px, 0, style == AppVisualStyle::royal &&
                                        color == themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::recordsText));
}
void applySheetTitleTextStyle(QLabel* label, int px, AppVisualStyle style, bool dark) {
    // Letters are spaced by half a pixel. Passing false for the shadow also clears one left by
    // applyStyledTitleTextStyle on the same label.
    applyTitle(label, sheetTitleColor(style, dark), px, 0.5, false);
}

QColor coverColorOr(const QString& text, const QColor& fallback) {
    const auto v = parseCoverColor(text);
    // fromRgba keeps the alpha held in the parsed value; building the QColor directly from the
    // number would make it opaque.
    return v ? QColor::fromRgba(*v) : fallback;
}

// ---- installation

void showSaveToPersonalRecordsSheet(ProviderContainer& container, QWidget* context, const QString& blackName,
                                    const QString& title, const QString& redName, const QString& sourceGameId,
                                    CustomBookSourceType sourceType) {
    // Without a widget to open over, the request is dropped silently.
    if (!context) return;
    // Empty texts become nullopt, so the sheet can tell a missing name or title from a given one.
    auto optional = [](const QString& v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
    // The parameters come as black, title, red, but the input takes title, red, black. All are
    // QStrings, so the compiler would not notice a swap.
    SaveToCustomBookSheet::open(container, context,
                                SaveToRecordsInput{sourceType, sourceGameId, optional(title), optional(redName), optional(blackName)});
}

void showSaveToPersonalRecordsSheet(ProviderContainer& container, QWidget* context, const SaveToRecordsArgs& args,
                                    RecordSourceMaker maker) {
    if (!context) return;
    auto optional = [](const QString& v) { return v.isEmpty() ? std::nullopt : std::optional<QString>(v); };
    // A source type that cannot be read falls back to xiangqiBook, so the sheet still opens.
    SaveToRecordsInput input{trySourceTypeFromWire(args.sourceType).value_or(CustomBookSourceType::xiangqiBook),
                             args.sourceGameId, optional(args.title), optional(args.redPlayerName),
                             optional(args.blackPlayerName), std::move(maker)};
    SaveToCustomBookSheet::open(container, context, std::move(input));
}

namespace {

// The records calls of pages outside the library.
void fillRecordsAccess(ProviderContainer& container) {
    // The lambdas stored below keep this pointer, so the container must outlive every use of the
    // access object.
    ProviderContainer* c = &container;
    auto access = container.read(personalRecordsAccessProvider);
    // Looked up at each call and not here, so installing the functions does not itself ask for the
    // repository.
    auto repo = [c] { return c->read(customBookRepositoryProvider); };
    // The callback's text is the whole answer: empty for success, the failure's text otherwise.
    access->updateGame = [repo](const QString& id, const QStringList& moves, const QList<CustomVariation>& variations,
                                PersonalRecordsAccess::Done done) {
        // Begun as an array, so that no variations are sent as [] and not as null.
        Json lines = Json::array();
        for (const auto& v : variations) lines.push_back(v.toJson());
        Json list = Json::array();
        for (const auto& m : moves) list.push_back(m.toStdString());
        // The body carries only these two keys, each with its complete list; the title and the
        // players' names are not part of it.
        repo()->updateGame(id, Json{{"moves", list}, {"variations", lines}},
                           [done](RecordsOutcome<CustomGame> r) { done(r.ok() ? QString() : r.error); });
    };
    // Success gives the lines with an empty error, failure gives nullopt with the text. A record
    // without variations thus differs from a failed call.
    access->userVariations = [repo](qint64 bookId, qint64 entryId, PersonalRecordsAccess::LinesDone done) {
        repo()->getAnnotations(bookId, entryId, [done](RecordsOutcome<CustomBookAnnotations> r) {
            if (r.ok()) done(r.value->userVariations, {});
            else done(std::nullopt, r.error);
        });
    };
    access->setUserVariations = [repo](qint64 bookId, qint64 entryId, const QList<CustomVariation>& lines,
                                       PersonalRecordsAccess::Done done) {
        // nullopt leaves the title out of the call, while the lines are always handed over, even
        // as an empty list.
        repo()->updateAnnotations(bookId, entryId, std::nullopt, lines,
                                  [done](RecordsOutcome<bool> r) { done(r.ok() ? QString() : r.error); });
    };
    access->createGame = [repo](const RecordedGameDraft& draft, PersonalRecordsAccess::MadeDone done) {
        const RecordTime now = RecordTime::nowLocal();
        CustomGame game;
        // A provisional id made from the clock in microseconds, such as draft-1700000000000000 for
        // that count. The caller gets the id from the answer below, not this one.
        game.id = QStringLiteral("draft-") + QString::number(now.microsSinceEpoch());
        game.title = draft.title;
        game.initialFen = draft.initialFen;
        game.moves = draft.moves;
        game.variations = draft.variations;
        game.redName = draft.redName;
        game.blackName = draft.blackName;
        // One reading of the clock serves both, so a new game's two times are equal.
        game.createdAt = game.updatedAt = now;
        repo()->createGame(game, [done](RecordsOutcome<CustomGame> r) {
            if (r.ok()) done(r.value->id, {});
            else done(std::nullopt, r.error);
        });
    };
    access->deleteGame = [repo](const QString& id, PersonalRecordsAccess::Done done) {
        repo()->deleteGame(id, [done](RecordsOutcome<bool> r) {
            // The callback may be left out here; calling an empty std::function would throw.
            if (done) done(r.ok() ? QString() : r.error);
        });
    };
}

}  // namespace

// Run this before other features use the records access or the save sheet, since it fills their
// functions. The container is captured by address and has to outlive them.
void installPersonalRecords(ProviderContainer& container) {
    ProviderContainer* c = &container;
    fillRecordsAccess(container);
    container.read(saveToPersonalRecordsSheetProvider)->makerOpener =
        [c](QWidget* context, const SaveToRecordsArgs& args, RecordSourceMaker maker) {
            showSaveToPersonalRecordsSheet(*c, context, args, std::move(maker));
        };
    // Each call makes a new page without a parent, so whoever asks for it must place it in a
    // widget or delete it.
    container.set(personalRecordsPageBuilder, std::function<QWidget*()>([c] { return new CustomBookListPage(*c); }));
    container.read(saveToPersonalRecordsSheetProvider)->opener = [c](QWidget* context, const SaveToRecordsArgs& args) {
        const auto type = trySourceTypeFromWire(args.sourceType).value_or(CustomBookSourceType::xiangqiBook);
        // Names are handed over in the order this overload expects, black first, then title, then
        // red.
        showSaveToPersonalRecordsSheet(*c, context, args.blackPlayerName, args.title, args.redPlayerName, args.sourceGameId, type);
    };
}

}  // namespace pelvaro

#include "moc_records_pages.cpp"
