/*
 * Invites a guest to pick a display name and avatar, and decides when that invitation appears. The
 * check reads the current user, notes the user's id, then asks for the play history and opens the
 * dialog in a modal layer only if games were played. The dialog shows the avatar, sends a new name
 * to the account service and asks to be closed through a signal that the layer answers. The stored
 * reminder flag links the two: a successful rename or a ticked box sets it, and the check stops
 * when it finds it set. Replies arrive later, so callbacks hold guarded pointers to the widgets
 * they touch.
 */
#include "app/profile/brand_prompt_dialog.h"
#include "support/future_callbacks.h"

#include "account/avatar/avatar_picker.h"
#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/history/game_history.h"
#include "account/stored_profile.h"
#include "account/user_storage.h"
#include "app/profile/profile_settings_tab.h"
#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/loading_service.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QCheckBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// The avatar circle: a tap asks for a new avatar.
class PromptAvatar : public QWidget {
public:
    // The widget is larger than its 100 pixel disc: the disc ends at 104 and the badge at 108, so
    // both fit in 112 with room for the ring's pen.
    PromptAvatar(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setFixedSize(112, 112);
        setCursor(Qt::PointingHandCursor);
    }
    QImage picture;
    QColor accent, surface, icon;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF c(4, 4, 100, 100);
        QPainterPath clip;
        clip.addEllipse(c);
        p.save();
        p.setClipPath(clip);
        p.fillRect(c, surface);
        if (!picture.isNull()) {
            // The picture covers the disc and keeps its proportions. A 200 by 100 picture stays
            // 200 wide, is centred on 54, so it runs from -46 to 154, and the clip cuts the sides.
            const QSizeF s = QSizeF(picture.size()).scaled(c.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(c.center() - QPointF(s.width() / 2, s.height() / 2), s), picture);
        } else {
            p.setFont(kitIconFont(60));
            p.setPen(icon);
            p.drawText(c, Qt::AlignCenter, kitIconGlyph(0xe7fd));
        }
        // Dropping the clip before the ring matters: the 3 pixel pen straddles the circle's edge,
        // and the clip would cut its outer half.
        p.restore();
        p.setPen(QPen(accent, 3));
        p.drawEllipse(c);
        // The edit badge at the lower right.
        const QRectF badge(78, 78, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(badge);
        p.setFont(kitIconFont(17));
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, kitIconGlyph(0xe3c9));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release can arrive with the pointer already outside, so sliding off the avatar
        // before letting go cancels the tap.
        if (onTap_ && rect().contains(e->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The continuation is bound to the container and captures nothing of the prompt, so applying the
// chosen avatar doesn't depend on the dialog still being there.
void changeAvatarFromPrompt(ProviderContainer* c, QWidget* prompt) {
    whenFinished(showAvatarPicker(*c, prompt), c, [c](QFuture<std::optional<QString>> done) {
        // onPromptAvatarChosen: the prompt stays open either way.
        if (done.resultCount() == 0 || !done.result()) return;
        const QString url = *done.result();
        AppNotice n = AppNotice::create(NoticeLevel::success, QStringLiteral("Avatar updated successfully!"),
                                        QStringLiteral("notice_success"));
        NoticeList::add(c, n);
        c->read(updateStoredAvatarUrlProvider(url));
    });
}

}  // namespace

// Builds and connects the widgets but sets no texts; those come from retranslate(), which can run
// again at every change of look or language. onChangeAvatar may be empty, in which case a tap on
// the avatar does nothing.
BrandPromptDialog::BrandPromptDialog(ProviderContainer& container, std::function<void()> onChangeAvatar, QWidget* parent)
    : QWidget(parent), container_(container), onChangeAvatar_(std::move(onChangeAvatar)) {
    setObjectName(QStringLiteral("brandPromptDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(460);
    auto* col = new QVBoxLayout(this);
    // No side or top margin here, so the title spans the full width and paintEvent can take its
    // bottom edge as the end of the coloured band.
    col->setContentsMargins(0, 0, 0, 22);
    col->setSpacing(12);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("brandPromptTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(kitTextFont(21, QFont::Bold));
    title_->setMinimumHeight(60);
    col->addWidget(title_);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(26, 4, 26, 0);
    inner->setSpacing(12);
    welcome_ = new QLabel(this);
    welcome_->setWordWrap(true);
    welcome_->setAlignment(Qt::AlignCenter);
    inner->addWidget(welcome_);
    // The avatar and the button below both go through changeAvatar(), which looks up the callback
    // at the time of the tap. That is why it can still be set after construction.
    avatar_ = new PromptAvatar([this] { changeAvatar(); }, this);
    avatar_->setObjectName(QStringLiteral("brandPromptAvatar"));
    inner->addWidget(avatar_, 0, Qt::AlignHCenter);
    changeAvatar_ = new QPushButton(this);
    changeAvatar_->setObjectName(QStringLiteral("brandPromptChangeAvatar"));
    changeAvatar_->setCursor(Qt::PointingHandCursor);
    connect(changeAvatar_, &QPushButton::clicked, this, [this] { changeAvatar(); });
    inner->addWidget(changeAvatar_, 0, Qt::AlignHCenter);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("brandPromptName"));
    name_->setAlignment(Qt::AlignCenter);
    inner->addWidget(name_);
    dontShow_ = new QCheckBox(this);
    dontShow_->setObjectName(QStringLiteral("brandPromptDontShow"));
    inner->addWidget(dontShow_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("brandPromptClose"));
    update_ = new QPushButton(this);
    update_->setObjectName(QStringLiteral("brandPromptUpdate"));
    for (auto* b : {close_, update_}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(42);
        buttons->addWidget(b, 1);
    }
    connect(close_, &QPushButton::clicked, this, &BrandPromptDialog::closePrompt);
    connect(update_, &QPushButton::clicked, this, &BrandPromptDialog::submitDisplayName);
    inner->addLayout(buttons);
    col->addLayout(inner);
    container_.listen(currentUserProvider, this, [this](const CurrentUserState&) { refreshAvatar(); });
    // Its name field and texts take the theme's roles, so a theme switch while it is open restyles them too.
    followLookAndLanguage(this, container_, [this] { retranslate(); });
    // Starts the first load directly instead of waiting for the user state to change.
    refreshAvatar();
}

// Must stay repeatable: it sets absolute sizes and whole texts, so running it again on a theme or
// language switch adds nothing up.
void BrandPromptDialog::retranslate() {
    const AppVisualStyle style = container_.read(visualStyleProvider);
    const QColor accent = themeTokenOf(this, ThemeToken::themedSheetAccent);
    // Texts straight on the sheet's ground, which follows the theme: a style's text colour can be as dark
    // as the style's own wood.
    const ThemeToken onSheet = ThemeToken::themedSheetInk;
    // Starts from the widget's present font and changes only size and weight. Passing false for
    // bold leaves the weight alone; it doesn't reset it.
    auto sized = [](QWidget* w, int px, bool bold) {
        QFont f = w->font();
        f.setPixelSize(px);
        if (bold) f.setWeight(QFont::Bold);
        w->setFont(f);
    };
    title_->setText(/*% "Affirm Your Brand" */ qtTrId("app_affirm_brand"));
    setInk(title_, ThemeToken::headerCardTop);
    //% "Welcome to %1! Change your display name and avatar to make a unique impression on your opponents."
    welcome_->setText(qtTrId("app_brand_welcome").arg(appTitle()));
    setInk(welcome_, onSheet);
    sized(welcome_, 15, false);
    changeAvatar_->setText(/*% "Change Avatar" */ qtTrId("app_change_avatar"));
    setInk(changeAvatar_, ThemeToken::themedSheetAccent);
    setSurface(changeAvatar_, {ThemeToken::themedSheetAccent, ThemeToken::themedSheetAccent, std::nullopt, 0, 0, 0});
    sized(changeAvatar_, 15, true);
    name_->setPlaceholderText(/*% "New Display Name" */ qtTrId("app_new_display_name"));
    // The sheets' own field (near white on parchment, a dark veil with a gold edge on the wood), in the
    // application sheet's rule for it, which follows the theme.
    name_->setProperty("sheetField", true);
    name_->setTextMargins(1, 3, 1, 3);  // the prompt's roomier field over the rule's padding
    QPalette field = name_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        field.setColor(group, QPalette::PlaceholderText, themeTokenOf(this, ThemeToken::sheetPlaceholder));
    name_->setPalette(field);
    sized(name_, 15, false);
    dontShow_->setText(/*% "Don't show again" */ qtTrId("app_dont_show_again"));
    setInk(dontShow_, onSheet);
    sized(dontShow_, 14, false);
    close_->setText(/*% "Close" */ qtTrId("common_close"));
    setInk(close_, onSheet);
    setSurface(close_, {ThemeToken::themedSheetAccent, ThemeToken::themedSheetAccent, std::nullopt, 12, 0, -1});
    update_->setText(/*% "Update Now" */ qtTrId("force_update_button"));
    setPrimaryLook(update_, 12);
    for (QPushButton* b : {close_, update_}) sized(b, 15, true);
    // The member is a plain QWidget because PromptAvatar is local to this source file. The cast
    // holds as long as the constructor puts nothing else there.
    auto* a = static_cast<PromptAvatar*>(avatar_);
    a->accent = accent;
    // The style's surface is cream in both themes: on the dark sheet the empty disc is the sheets' field.
    const SheetLook sheet = sheetLook(this);
    a->surface = sheet.dark ? sheet.field : styleSurfaceColor(style);
    a->icon = styleSecondaryTextColor(style);
    // Ground, band and border read their colours while painting, so a repaint is enough to restyle
    // them.
    update();
}

// Goes back to the icon first, then loads the picture if there is an address, so a former user's
// picture never stays up during the load.
void BrandPromptDialog::refreshAvatar() {
    const auto user = container_.read(currentUserProvider).user();
    const QString url = user ? user->avatarUrl.value_or(QString()) : QString();
    auto* a = static_cast<PromptAvatar*>(avatar_);
    a->picture = QImage();
    avatarKind_ = QStringLiteral("icon");
    // Numbers each refresh so that only the newest load may set the picture. If load 1 is under
    // way when the user changes, the counter becomes 2 and the late image of load 1 is dropped. It
    // rises even when the new address is empty, which also cancels a pending load.
    const int generation = ++generation_;
    if (!url.isEmpty()) {
        QPointer<BrandPromptDialog> self(this);
        loadWebAvatar(url, 200, this, [self, generation](const QImage& image) {
            if (!self || generation != self->generation_ || image.isNull()) return;
            static_cast<PromptAvatar*>(self->avatar_)->picture = image;
            self->avatarKind_ = QStringLiteral("web");
            self->avatar_->update();
        });
    }
    a->update();
}

void BrandPromptDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const AppVisualStyle style = container_.read(visualStyleProvider);
    // One pixel inside the widget leaves room for the outer half, 0.75 pixel, of the border's pen.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(r, 22, 22);
    p.fillPath(path, themedSheetGround(this));
    p.save();
    // Clipping to the rounded path keeps the square band from showing past the top corners.
    p.setClipPath(path);
    QLinearGradient g(0, 0, width(), 0);
    // Both band colours are read for the light theme and one fixed style, so the band looks the
    // same whatever theme is active.
    g.setColorAt(0, themeToken(Brightness::light, kAppVisualStyle, ThemeToken::woodCrimson));
    g.setColorAt(1, themeToken(Brightness::light, kAppVisualStyle, ThemeToken::crimsonDeep));
    // QRect::bottom() is the last row inside, so a title 60 high at the top gives 59, and the
    // added 1 makes the band 60 high.
    p.fillRect(QRectF(0, 0, width(), title_->geometry().bottom() + 1), g);
    p.restore();
    p.setPen(QPen(styleAccentColor(style), 1.5));
    p.drawPath(path);
}

// Sends the trimmed name; a blank one is ignored without a message. On failure the prompt stays
// open with the text still in the field, so the user can try again.
void BrandPromptDialog::submitDisplayName() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) return;
    ProviderContainer* c = &container_;
    QPointer<BrandPromptDialog> self(this);
    // QPromise can't be copied, so a shared pointer lets the outer lambda and the reply callback
    // use the same one and keeps it alive until the reply.
    auto promise = std::make_shared<QPromise<bool>>();
    auto run = LoadingService::run<bool>(this, [c, name, self, promise] {
        promise->start();
        // The reply may come after the dialog is gone. It therefore works through the container
        // pointer, which must outlive the request, and checks self before showing a message or
        // emitting the signal.
        c->read(authRepositoryProvider)->updateProfile(name, std::nullopt, std::nullopt, [c, self, promise](Result<UserSession> r) {
            if (!r.isOk()) {
                if (self) showProfileSnack(*c, /*% "Error: " */ qtTrId("common_error_2") + r.failure().message, true);
            } else {
                // A late success after the time-out still takes effect.
                try {
                    // An exception here changes only what the user is told: the account service
                    // has already accepted the name, so the reminder is still marked and the
                    // prompt still asked to close.
                    c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r.value()));
                } catch (const std::exception& e) {
                    if (self) showProfileSnack(*c, failureMessage(FailureKind::Unexpected), true);
                }
                c->read(userStorageProvider)->markGuestRenameReminderShown();
                if (self) emit self->closeRequested();
            }
            promise->addResult(r.isOk());
            // Success and failure both arrive here; finishing the promise is what ends the wait on
            // the returned future.
            promise->finish();
        });
        return promise->future();
    });
    // The reply callback has already dealt with the outcome, so nothing is left to do with the
    // run's own future.
    whenFinished(run, this, [](QFuture<bool>) {});
}

// Without the tick the stored flag stays as it is, and the prompt may return in a later run of the
// app.
void BrandPromptDialog::closePrompt() {
    if (dontShow_->isChecked()) container_.read(userStorageProvider)->markGuestRenameReminderShown();
    emit closeRequested();
}

ModalLayer* showBrandPromptDialog(ProviderContainer& container, QWidget* host) {
    ProviderContainer* c = &container;
    auto* dialog = new BrandPromptDialog(container, {});
    QPointer<BrandPromptDialog> guard(dialog);
    ModalLayer::Options options;
    options.label = QStringLiteral("brand_prompt");
    auto* layer = new ModalLayer(host, dialog, options);
    layer->setObjectName(QStringLiteral("brandPromptLayer"));
    QPointer<ModalLayer> weak(layer);
    // Set here so the callback can name the dialog the picker opens over.
    dialog->setOnChangeAvatar([c, guard] {
        if (guard) changeAvatarFromPrompt(c, guard);
    });
    // Closing can be asked for twice, for example by the Close button and then by a late rename
    // reply. The isClosing() test lets only the first one through.
    QObject::connect(dialog, &BrandPromptDialog::closeRequested, layer, [weak] {
        if (weak && !weak->isClosing()) weak->close();
    });
    layer->open();
    return layer;
}

// ---------------------------------------------------------------- check

const StateProvider<QString> brandPromptCheckedUserProvider{"brandPromptCheckedUserProvider",
                                                            [](Ref&) { return QString(); }};

// The home is the parent, so the check is destroyed with it; the guarded pointer is used later to
// see whether the home can still host the prompt.
BrandPromptCheck::BrandPromptCheck(ProviderContainer& container, QWidget* home)
    : QObject(home), container_(container), home_(home) {}

void BrandPromptCheck::finish() { running_ = false; }

// Goes from the cheap local tests to the history request, and returns at the first reason not to
// show the prompt.
void BrandPromptCheck::maybeShow() {
    // One check at a time, and none while the prompt is open.
    if (running_ || prompt_) return;
    const auto user = container_.read(currentUserProvider).user();
    if (!user || !user->isGuest) return;
    if (container_.read(brandPromptCheckedUserProvider) == user->id) return;
    // Noted before the remaining tests, so a failed request isn't repeated for this user in the
    // same run. Only the last id is kept: after users a, b and a again, the third call checks once
    // more.
    container_.set(brandPromptCheckedUserProvider, user->id);
    auto storage = container_.read(userStorageProvider);
    // A guest who already has a name or an avatar needs no invitation, so the flag is stored and
    // later runs stop at the test below.
    if ((user->displayName && !user->displayName->isEmpty()) || (user->avatarUrl && !user->avatarUrl->isEmpty())) {
        storage->markGuestRenameReminderShown();
        return;
    }
    if (storage->isGuestRenameReminderShown()) return;
    running_ = true;
    QFuture<HistoryPage> page;
    try {
        page = container_.read(userHistoryApiProvider)->fetchHistory(1, std::nullopt, 0);
    } catch (...) {
        // The request can also throw before it returns a future. Without this reset running_ would
        // stay true and block later checks.
        finish();
        return;
    }
    QPointer<BrandPromptCheck> self(this);
    whenFinished(page, this, [self](QFuture<HistoryPage> done) {
        if (!self) return;
        // Cleared before the result is examined, so each early return below leaves the check ready
        // for another call.
        self->finish();
        int total = 0;
        try {
            // The future has already finished, so this doesn't block; it rethrows a stored
            // exception into the catch below.
            done.waitForFinished();
            if (done.resultCount() == 0) return;
            total = done.result().totalGamesPlayed;
        } catch (...) {
            return;  // silently: no prompt, the flag unchanged
        }
        // Time has passed since the request, so the home and the prompt are tested again. A total
        // of 0 shows nothing; a total of 3 over a visible home opens the prompt.
        if (total <= 0 || !self->home_ || !self->home_->isVisible() || self->prompt_) return;
        ++self->shown_;
        self->prompt_ = showBrandPromptDialog(self->container_, self->home_);
    });
}

}  // namespace pelvaro

#include "moc_brand_prompt_dialog.cpp"
