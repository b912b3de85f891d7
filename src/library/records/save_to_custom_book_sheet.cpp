// The sheet that saves a game into one of the player's record books.

#include "library/records/records_parts.h"

#include "core/data_names.h"
#include "shell/popups/content_height.h"

namespace pelvaro {

using namespace records_parts;

// ---- save sheet

SaveToCustomBookSheet::SaveToCustomBookSheet(ProviderContainer& container, SaveToRecordsInput input, QWidget* parent)
    : QFrame(parent), container_(container), input_(std::move(input)), books_(container.read(customBookListProvider)) {
    auto* frame = new SheetFrame(this);
    // applyLook() looks this frame up by its object name, so the string here and the one there
    // must stay the same.
    frame->setObjectName(QStringLiteral("saveSheetFrame"));
    setObjectName(QStringLiteral("saveToCustomBookSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(20, 10, 20, 18);
    col->setSpacing(10);
    col->addWidget(handleBar(frame), 0, Qt::AlignHCenter);
    heading_ = new QLabel(frame);
    heading_->setObjectName(QStringLiteral("sheetTitle"));
    col->addWidget(heading_);
    // The title row exists only when a custom title was given. applyLook() tests gameTitle_ before
    // it reads customTitle, so the label and the optional have to be present or absent together.
    if (input_.customTitle) {
        gameTitle_ = new QLabel(frame);
        gameTitle_->setTextFormat(Qt::PlainText);
        gameTitle_->setObjectName(QStringLiteral("sheetGameTitle"));
        gameTitle_->setWordWrap(true);
        // A long title wraps but is capped at about two lines: a line spacing of 18 gives 18 * 2 +
        // 8 = 44 pixels.
        gameTitle_->setMaximumHeight(QFontMetrics(gameTitle_->font()).lineSpacing() * 2 + 8);
        col->addWidget(gameTitle_);
    }
    divider_ = new QFrame(frame);
    divider_->setFixedHeight(1);
    col->addWidget(divider_);
    // An empty slot that rebuild() fills. Keeping it as its own layout lets the list be replaced
    // while the divider above and the button below stay in place, and the stretch of 1 gives it
    // the spare height.
    listArea_ = new QVBoxLayout;
    col->addLayout(listArea_, 1);
    create_ = new QPushButton(frame);
    create_->setObjectName(QStringLiteral("sheetCreateRecord"));
    create_->setMinimumHeight(44);
    create_->setFont(kitTextFont(15, QFont::DemiBold));
    create_->setProperty("recordsKind", QStringLiteral("outline"));
    connect(create_, &QPushButton::clicked, this, [this] { openCreateDialog(); });
    col->addWidget(create_);
    // Connected before watch() is called, so a change reported during that call already reaches
    // rebuild().
    connect(books_.get(), &CustomBookListNotifier::changed, this, [this] { rebuild(); });
    books_->watch();
    // The sheet may stay open while the player switches theme or language.
    followLookAndLanguage(this, container_, [this] {
        // Both calls are needed. applyLook() covers the widgets that live as long as the sheet,
        // while the list's widgets get their texts and colours only when rebuild() makes them.
        applyLook();
        rebuild();
    });
}

// Gives the heading, title, divider and create button their texts and colours. The constructor
// leaves these texts unset, so a new fixed label needs its text set here to follow a language
// change.
void SaveToCustomBookSheet::applyLook() {
    setRecordsLook(this, container_.read(themeControllerProvider)->colors());
    heading_->setText(/*% "Save to Personal Game Records" */ qtTrId("library_save_personal_game_records"));
    applySheetTitleTextStyle(heading_, 20, visualStyle(container_), darkTheme(container_));
    if (gameTitle_) {
        // The title reads in the app's language; the entry keeps it as given.
        gameTitle_->setText(gameTitleInAppLanguage(*input_.customTitle));
        gameTitle_->setFont(kitTextFont(15, QFont::Medium));
        setInk(gameTitle_, ThemeToken::recordsLabel);
    }
    setSurface(divider_, {ThemeToken::border, ThemeToken::border, std::nullopt, 0, -1, 0});
    create_->setText(QStringLiteral("＋  ") + (/*% "Create New Record" */ qtTrId("library_create_new_record")));
    if (auto* frame = findChild<QWidget*>(QStringLiteral("saveSheetFrame"))) frame->update();
}

SaveToCustomBookSheet* SaveToCustomBookSheet::open(ProviderContainer& container, QWidget* host, SaveToRecordsInput input) {
    auto* sheet = new SaveToCustomBookSheet(container, std::move(input));
    openModal(host, sheet, true, QStringLiteral("save_to_custom_book"));
    return sheet;
}

// As high as what it holds, up to 60% of the window (more scrolls): a height
// kept for records still to come stood as an empty band above the button.
QSize SaveToCustomBookSheet::sizeHint() const {
    // For a top-level widget window() returns the widget itself, and a sheet can't be measured
    // against its own size. The parent is tried then, and without one the plain QFrame hint is
    // returned.
    const QWidget* win = window() != this ? window() : parentWidget();
    if (!win || !layout()) return QFrame::sizeHint();
    // Style and fonts have to be applied before the content is measured, or the height would be
    // worked out for the wrong text size.
    ensurePolished();
    // The cap is cut to whole pixels: a window 801 high gives 480.6, so 480.
    return {win->width(), fittedHeight(this, win->width(), int(win->height() * 0.6))};
}

// Replaces the whole list content instead of editing it, so every state is drawn afresh from
// books_, saving_ and savingBookId_. Set those two members before calling it, as saveTo() does.
void SaveToCustomBookSheet::rebuild() {
    // This can run inside the click of a row that belongs to the old content (click, saveTo(),
    // rebuild()). Deleting that content outright would destroy the button while its signal is
    // still being delivered.
    retireWidget(listContent_);
    auto* content = new QWidget;
    listContent_ = content;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    const auto& state = books_->state();
    // The order of the tests matters. An error shows only while there is no list, so a list
    // already held stays visible beside a later error, and having neither means it is still
    // loading.
    if (state.error && !state.list) {
        auto* e = new QLabel(errorText(*state.error), content);
        e->setObjectName(QStringLiteral("sheetError"));
        e->setWordWrap(true);
        setInk(e, ThemeToken::recordsAlert);
        col->addWidget(e);
    } else if (!state.list) {
        auto* l = new ProgressRing(32, appPrimaryColor(AppColors::of(this)), content);
        l->setObjectName(QStringLiteral("sheetLoading"));
        col->addWidget(l, 0, Qt::AlignCenter);
    } else if (state.list->isEmpty()) {
        auto* icon = new QLabel(QStringLiteral("📚"), content);
        icon->setAlignment(Qt::AlignCenter);
        inkText(icon, ThemeToken::midGrey, 48, QFont::Normal);
        auto* t = new QLabel(/*% "You do not have any records yet.\nCreate a new record to get started!" */ qtTrId("library_do_not_have_any_records_2"),
                             content);
        t->setObjectName(QStringLiteral("sheetEmpty"));
        t->setAlignment(Qt::AlignCenter);
        t->setFont(kitTextFont(15, QFont::Medium));
        setInk(t, ThemeToken::recordsText);
        col->addWidget(icon);
        col->addWidget(t);
    } else {
        auto* scroll = new QScrollArea(content);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setProperty("recordsKind", QStringLiteral("list"));
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        useThinScrollBars(scroll);
        auto* rows = new QWidget;
        auto* rcol = new QVBoxLayout(rows);
        rcol->setContentsMargins(0, 0, 6, 0);
        rcol->setSpacing(8);
        const QColor primary = appPrimaryColor(AppColors::of(this));
        for (const auto& book : *state.list) {
            // Marks the one row whose book is being saved. It changes the row's "on" property, the
            // end icon and that icon's object name and colour.
            const bool on = saving_ && savingBookId_ == book.id;
            auto* row = new QPushButton(rows);
            row->setObjectName(QStringLiteral("recordRow"));
            row->setProperty("bookId", book.id);
            row->setMinimumHeight(60);
            row->setProperty("on", on);
            row->setProperty("recordsKind", QStringLiteral("row"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(10, 8, 12, 8);
            auto* dot = new CoverDot(kitIconGlyph(0xea19), coverColorOr(book.coverColor, primary), row);  // menu_book
            dot->setObjectName(QStringLiteral("recordDot"));
            dot->setFixedSize(40, 40);
            dot->setAlignment(Qt::AlignCenter);
            dot->setFont(kitIconFont(22));
            auto* texts = new QVBoxLayout;
            auto* t = new QLabel(book.title, row);
            inkText(t, ThemeToken::recordsText, 15, QFont::DemiBold);
            auto* n = new QLabel(gameCountText(book.gameCount), row);
            n->setObjectName(QStringLiteral("recordRowCount"));
            inkText(n, ThemeToken::recordsLabel, 13);
            texts->addWidget(t);
            texts->addWidget(n);
            auto* end = new QLabel(kitIconGlyph(on ? 0xe88b : 0xe5cc), row);  // hourglass_empty, chevron_right
            end->setObjectName(on ? QStringLiteral("rowProgress") : QStringLiteral("rowChevron"));
            end->setFont(kitIconFont(22));
            if (on) setInk(end, ThemeToken::gold);
            else setInk(end, ThemeToken::midGrey);
            // These labels lie on top of the button. Letting mouse events pass through them makes
            // the whole row respond as one button.
            for (auto* w : {static_cast<QWidget*>(dot), static_cast<QWidget*>(t), static_cast<QWidget*>(n), static_cast<QWidget*>(end)})
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
            h->addWidget(dot);
            h->addLayout(texts, 1);
            h->addWidget(end);
            // The book is captured by copy, because the list in the provider's state may be
            // replaced while this row is still on screen.
            connect(row, &QPushButton::clicked, this, [this, book] { saveTo(book); });
            rcol->addWidget(row);
        }
        rcol->addStretch();
        // The scroll area takes ownership of rows, which was made without a parent. The layout is
        // set on it beforehand, as QScrollArea requires.
        scroll->setWidget(rows);
        col->addWidget(scroll);
    }
    listArea_->addWidget(content);
    // What it holds changed: the layer fits it again.
    if (layout()) layout()->invalidate();
}

// Files the game in the given book. The source is either named in the input or first made by
// sourceMaker; both paths end in the file lambda, and the answers may arrive after the sheet has
// gone.
void SaveToCustomBookSheet::saveTo(const CustomBook& book) {
    // One save at a time: further clicks are ignored until failed() clears the flag. After a
    // success it stays set, so a click while the layer closes can't file the game again.
    if (saving_) return;
    saving_ = true;
    savingBookId_ = book.id;
    rebuild();
    // The callbacks hold guarded pointers instead of this, since the sheet or its window may be
    // destroyed before they run. A QPointer then reads as null.
    QPointer<SaveToCustomBookSheet> self(this);
    QPointer<QWidget> host(window());
    // Only what the sheet shows waits for it to be open; the source's undo and
    // filed calls run whatever became of the sheet.
    auto shown = [self]() -> ModalLayer* {
        // Null means there is nothing left to update: the sheet is destroyed, sits in no layer, or
        // its layer is already closing.
        if (!self) return nullptr;
        ModalLayer* layer = enclosingLayer(self);
        return layer && !layer->isClosing() ? layer : nullptr;
    };
    auto failed = [self, host, shown](const QString& error) {
        if (!shown()) return;
        // Cleared before rebuild(), so the rows come back with chevrons instead of the progress
        // icon and can be clicked again.
        self->saving_ = false;
        self->savingBookId_.reset();
        self->rebuild();
        snack(host,
              error.contains(QStringLiteral("DUPLICATE"))
                  ? /*% "This game is already in the record." */ qtTrId("library_game_already_record")
                  : errorText(error),
              ThemeToken::recordsAlert);
    };
    auto entries = container_.read(customBookEntriesProvider(book.id));
    // A copy, because the callbacks below may need the titles and names when the sheet and its
    // input_ no longer exist.
    const SaveToRecordsInput input = input_;
    // The last step of both paths. Either callback may be empty: undo takes back a source made for
    // this save when the entry is refused, and filed runs once the entry is in.
    auto file = [entries, input, host, book, shown, failed](CustomBookSourceType type, const QString& id,
                                                            std::function<void()> undo, std::function<void()> filed) {
        entries->addEntry(type, id, input.customTitle, input.customRed, input.customBlack,
                          [host, book, shown, failed, undo, filed](RecordsOutcome<CustomBookEntry> outcome) {
                              if (!outcome.ok()) {
                                  // Undo comes first and outside failed(), which returns early
                                  // when the sheet is no longer shown.
                                  if (undo) undo();
                                  failed(outcome.error);
                                  return;
                              }
                              if (filed) filed();
                              if (ModalLayer* layer = shown()) {
                                  layer->close(true);
                                  snack(host, /*% "Saved to \"" */ qtTrId("library_saved") + book.title + "\"",
                                        ThemeToken::recordsSaved);
                              }
                          });
    };
    // Without a maker the input already names its source, so nothing was created for this save and
    // there is nothing to undo or confirm.
    if (!input.sourceMaker) {
        file(input.sourceType, input.sourceGameId, {}, {});
        return;
    }
    input.sourceMaker([file, failed](std::optional<MadeRecordSource> source, const QString& error) {
        if (!source) return failed(error);
        // By now the maker has produced a source. If its type is not recognised it can't be filed,
        // so it is undone before the error is reported.
        const auto type = trySourceTypeFromWire(source->sourceType);
        if (!type) {
            if (source->undo) source->undo();
            return failed(QStringLiteral("Unknown source_type: ") + source->sourceType);
        }
        file(*type, source->sourceGameId, source->undo, source->filed);
    });
}

// Nothing is refreshed here after the dialog; the list redraws when books_ reports a change.
void SaveToCustomBookSheet::openCreateDialog() { CustomBookEditDialog::open(container_, this, std::nullopt); }

}  // namespace pelvaro
