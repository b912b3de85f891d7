/*
 * Decides what saving does with the game on the page and carries it out. planSave turns the page's
 * arguments and its tree into a plan, and save() either writes over the linked game or entry or
 * opens a sheet that files the game. The two overwrite cases raise saving_ and end in finishSave,
 * which lowers it and reports the outcome. When the tree needs a recorded game first, save() gives
 * the sheet the function from newGameMaker, which creates that game when called. The callbacks
 * hold the session through a QPointer, because a reply can arrive after the page is gone.
 */
#include "analysis/page/analysis_save.h"

#include "core/text_translator.h"
#include "core/app_localizations.h"
#include "analysis/page/analysis_session.h"
#include "core/app_localizations.h"
#include "services/failure_text.h"

#include <QPointer>

#include <algorithm>

namespace pelvaro {

namespace analysis {

namespace {

bool nonEmpty(const std::optional<QString>& v) { return v && !v->isEmpty(); }

}  // namespace

// The order of the tests is the rule: a studio game id wins over a book entry, and both win over
// gameId. A page with both studioGameId and gameId overwrites the studio game, whatever its tree
// holds.
SavePlan planSave(const AnalyticArgs& args, const VariationMap& lines) {
    if (nonEmpty(args.studioGameId)) return {SaveKind::overwriteGame, {}, *args.studioGameId};
    if (args.customBookId && args.customBookEntryId) return {SaveKind::overwriteEntry, {}, {}};
    // True for an empty tree as well, since all_of holds for no elements. One branch beside the
    // main line makes it false, and the game then goes to fileNewGame although it has a gameId.
    const bool onlyMainLine =
        std::all_of(lines.cbegin(), lines.cend(), [](const AnalysisVariation& line) { return line.id == kMainLineId; });
    if (nonEmpty(args.gameId) && onlyMainLine)
        return {SaveKind::fileByReference, args.sourceType.value_or(QStringLiteral("game_history")), *args.gameId};
    return {SaveKind::fileNewGame, QStringLiteral("studio"), {}};
}

QStringList mainLineMoves(const VariationMap& lines) {
    const int i = indexOfLine(lines, kMainLineId);
    return i < 0 ? QStringList() : lines.at(i).movesUci;
}

QList<CustomVariation> entryLinesAfterSave(const QList<CustomVariation>& stored, const VariationMap& lines) {
    QList<CustomVariation> out;
    // Entries that fail the plain test are left out; the main line and the branches are written
    // from the tree instead. Two plain entries, a main line and three branches give 2 + 1 + 3 = 6
    // entries.
    for (const auto& v : stored)
        if (isPlainUserVariation(v)) out.append(v);
    out.append(CustomVariation{kMainLineTag, mainLineMoves(lines), 0});
    out.append(buildStoredVariations(lines));
    return out;
}

QString saveSheetTitle(const AnalyticArgs& args) {
    if (nonEmpty(args.openingName)) return *args.openingName;
    if (nonEmpty(args.bookTitle)) return *args.bookTitle;
    return {};
}

QString newGameTitle(const AnalyticArgs& args, bool vietnamese) {
    const QString t = saveSheetTitle(args);
    if (!t.isEmpty()) return t;
    return /*% "Custom game" */ translatedText(QT_TRID_NOOP("library_custom_game"), vietnamese);
}

}  // namespace analysis

using namespace analysis;

// True for the same arguments that planSave sends to an overwrite, so the two conditions must
// change together.
bool AnalysisSession::linkedToRecord() const {
    return (args_.studioGameId && !args_.studioGameId->isEmpty()) || (args_.customBookId && args_.customBookEntryId);
}

// saving_ falls before the signals go out, so a slot that calls save() from saveReported is not
// turned away.
void AnalysisSession::finishSave(const QString& text, bool failed) {
    saving_ = false;
    emit saveReported(text, failed);
    emit changed();
}

void AnalysisSession::save() {
    if (saving_) return;
    auto records = saveHooks_.records ? saveHooks_.records : std::make_shared<PersonalRecordsAccess>();
    const SavePlan plan = planSave(args_, variations_);
    QPointer<AnalysisSession> self(this);
    const auto failText = [](const QString& error) {
        return /*% "Could not save the game: " */ qtTrId("analysis_could_not_save_game") +
               failureMessageFor(error);
    };
    switch (plan.kind) {
    case SaveKind::overwriteGame:
        saving_ = true;
        emit changed();
        records->callUpdateGame(plan.sourceId, mainLineMoves(variations_), storedVariations(),
                                [self, failText](const QString& error) {
                                    if (!self) return;
                                    if (error.isEmpty()) self->finishSave(/*% "The game was overwritten." */ qtTrId("analysis_game_was_overwritten"), false);
                                    else self->finishSave(failText(error), true);
                                });
        return;
    case SaveKind::overwriteEntry: {
        saving_ = true;
        emit changed();
        // The stored list is read first, because entryLinesAfterSave needs its plain entries, and
        // the merged list is then written back. The lambda captures records so that the access
        // object still exists for the second call. A failed read ends the save before anything is
        // written.
        const qint64 book = *args_.customBookId, entry = *args_.customBookEntryId;
        records->callUserVariations(book, entry, [self, records, book, entry, failText](
                                                     std::optional<QList<CustomVariation>> stored, const QString& error) {
            if (!self) return;
            if (!stored) return self->finishSave(failText(error), true);
            // The lines as they are now, not as they were when the save began.
            records->callSetUserVariations(book, entry, entryLinesAfterSave(*stored, self->variations_),
                                           [self, failText](const QString& e) {
                                               if (!self) return;
                                               if (e.isEmpty())
                                                   self->finishSave(/*% "The game was overwritten in the record." */ qtTrId("analysis_game_was_overwritten_record"),
                                                            false);
                                               else self->finishSave(failText(e), true);
                                           });
        });
        return;
    }
    // Neither case raises saving_ or writes here. By reference, the sheet gets the gameId and an
    // empty maker; for a new game sourceId is empty and the maker supplies the id later.
    case SaveKind::fileByReference:
    case SaveKind::fileNewGame: {
        SaveToRecordsArgs sheet;
        sheet.title = saveSheetTitle(args_);
        sheet.redPlayerName = args_.redPlayerName.value_or(QString());
        sheet.blackPlayerName = args_.blackPlayerName.value_or(QString());
        sheet.sourceType = plan.sourceType;
        sheet.sourceGameId = plan.sourceId;
        if (!saveHooks_.openSheet) return;
        saveHooks_.openSheet(sheet, plan.kind == SaveKind::fileNewGame ? newGameMaker() : RecordSourceMaker());
        return;
    }
    }
}

// The returned function reads title, moves and lines when it is called, not when save() opened the
// sheet.
RecordSourceMaker AnalysisSession::newGameMaker() {
    QPointer<AnalysisSession> self(this);
    auto records = saveHooks_.records ? saveHooks_.records : std::make_shared<PersonalRecordsAccess>();
    return [self, records](std::function<void(std::optional<MadeRecordSource>, const QString&)> done) {
        if (!self) return done(std::nullopt, QStringLiteral("The analysis page was closed"));
        RecordedGameDraft draft;
        draft.title = newGameTitle(self->args_, self->options_.vietnamese);
        const QString fen = completeFenFields(self->args_.fen.value_or(QString()));
        if (!fen.isEmpty()) draft.initialFen = fen;
        draft.moves = mainLineMoves(self->variations_);
        draft.variations = self->storedVariations();
        draft.redName = self->args_.redPlayerName;
        draft.blackName = self->args_.blackPlayerName;
        records->callCreateGame(draft, [self, records, done](std::optional<QString> id, const QString& error) {
            if (!id) return done(std::nullopt, error);
            const QString made = *id;
            // undo captures the records access and the id but not the session, so it does not
            // depend on the page being open.
            MadeRecordSource source;
            source.sourceType = QStringLiteral("studio");
            source.sourceGameId = made;
            // A made game that no record holds would be lost to the player.
            source.undo = [records, made] { records->callDeleteGame(made, [](const QString&) {}); };
            // Setting studioGameId links the page to the filed game, so the next planSave returns
            // overwriteGame and no second game is made.
            source.filed = [self, made] {
                if (!self) return;
                self->args_.studioGameId = made;
                emit self->changed();
            };
            done(source, {});
        });
    };
}

}  // namespace pelvaro
