// The analysis page's save button and its snack bars.
#include "analysis/page/xiangqi_analytic.h"
#include "analysis/colour_box.h"
#include "core/theme_tokens.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/widgets/round_icon_button.h"
#include "shared/widgets/widget_support.h"
#include "shell/neighbour_dialogs.h"
#include "shell/personal_records_access.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace pelvaro {

namespace {

constexpr uint kSaveLinkedIcon = 0xe161;    // save: the stored game is overwritten
constexpr uint kSaveUnlinkedIcon = 0xe02e;  // library_add: the game is filed into a record
constexpr int kSnackMs = 4000;
const QColor kSnackGreen = fixedRole(ThemeToken::recordsSaved);
const QColor kSnackRed = fixedRole(ThemeToken::recordsAlert);

}  // namespace

// Builds the button and wires both directions: clicks go to saveGame, and the session's
// saveReported comes back as a snack bar. Until this has run save_ is null, which
// refreshSaveButton checks for.
void XiangqiAnalytic::setUpSaving() {
    const QColor accent = moveListAccent(moveListStyleOf(this));
    // Remembers which state the icon shows, so refreshSaveButton changes glyph and property only
    // when the link state differs.
    saveLinkedShown_ = session_->linkedToRecord();
    save_ = roundIconButton(saveLinkedShown_ ? kSaveLinkedIcon : kSaveUnlinkedIcon, QStringLiteral("analyticSave"),
                            /*% "Save game" */ qtTrId("analysis_save_game"), accent);
    save_->setProperty("linked", saveLinkedShown_);
    connect(save_, &QPushButton::clicked, this, &XiangqiAnalytic::saveGame);
    AnalysisSession::SaveHooks hooks;
    hooks.records = container_.read(personalRecordsAccessProvider);
    ProviderContainer* c = &container_;
    QPointer<XiangqiAnalytic> self(this);
    // The session may ask for the sheet after the page has gone, so the hook holds the page
    // through a QPointer and does nothing once it is null.
    hooks.openSheet = [c, self](const SaveToRecordsArgs& args, RecordSourceMaker maker) {
        if (self) c->read(saveToPersonalRecordsSheetProvider)->show(self, args, std::move(maker));
    };
    session_->setSaveHooks(std::move(hooks));
    // The session goes with the page, so a reply after closing shows nothing.
    connect(session_, &AnalysisSession::saveReported, this,
            [this](const QString& text, bool failed) { showSnack(text, failed ? kSnackRed : kSnackGreen); });
}

void XiangqiAnalytic::saveGame() {
    // A click during a running save is dropped here, before the sound, because the button itself
    // stays enabled.
    if (session_->saving()) return;
    container_.read(soundServiceProvider)->play(SoundEffect::click);
    session_->save();
}

void XiangqiAnalytic::refreshSaveButton() {
    if (!save_) return;
    const bool linked = session_->linkedToRecord();
    if (linked != saveLinkedShown_) {
        saveLinkedShown_ = linked;
        save_->setText(kitIconGlyph(linked ? kSaveLinkedIcon : kSaveUnlinkedIcon));
        save_->setProperty("linked", linked);
    }
    // Inert, not greyed, while a save runs: one at a time.
    save_->setCursor(session_->saving() ? Qt::BusyCursor : Qt::PointingHandCursor);
}

void XiangqiAnalytic::showSnack(const QString& text, const QColor& fill) {
    if (snack_) snack_->deleteLater();
    auto* snack = new QLabel(text, this);
    snack->setObjectName(QStringLiteral("analyticSnack"));
    snack->setWordWrap(true);
    snack->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    snack->setFont(kitTextFont(14, QFont::DemiBold));
    setInk(snack, ThemeToken::onScheme);
    setColourBox(snack, {fill}, 10, QMargins(18, 12, 18, 12));
    // The bar keeps 16 px each side within limits: a 500 px page gives 468, a 900 px page is
    // capped at 560.
    const int w = std::clamp(width() - 32, 200, 560);
    snack->setFixedWidth(w);
    // The width is fixed first so that the height found here fits the wrapped text; the move below
    // needs that height.
    snack->adjustSize();
    snack->move((width() - w) / 2, height() - snack->height() - 24);
    snack->show();
    snack->raise();
    snack_ = snack;
    // The label is the timer's context, so a bar replaced early takes its timer with it and the
    // newer bar keeps its full time.
    QTimer::singleShot(kSnackMs, snack, &QObject::deleteLater);
}

QLabel* XiangqiAnalytic::snackBar() const { return snack_; }

}  // namespace pelvaro
