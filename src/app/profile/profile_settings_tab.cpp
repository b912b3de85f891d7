/*
 * Builds the profile's settings page and runs its account actions. rebuild() turns the
 * current-user state into one of five views and makes that view's cards, which register their
 * widgets with text ids in lists that retranslate() walks. The name, country, password and upgrade
 * actions go through runTask(), which shows the loading dialog and reports by snack. A reply with
 * a session goes to adoptSession(), and the changed user comes back through the provider listener
 * into rebuild(). Logging out takes its own path: popup, use case, cleanup, login route. Callbacks
 * that may outlive the tab hold the container and a QPointer to the tab.
 */
#include "app/profile/profile_settings_tab.h"

#include "services/failure_text.h"

#include "account/countries.h"
#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/logout_use_case.h"
#include "account/profile_requests.h"
#include "app/settings/sign_out_cleanup.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/loading_service.h"
#include "shell/popups/notices.h"
#include "shell/popups/popup_controller.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QAction>
#include <QDateTime>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// The channel is made on the first call, so it does not depend on the order in which static
// objects are set up.
const LogChannel& log() {
    static const LogChannel channel(QStringLiteral("ProfileSettingsTab"));
    return channel;
}


// One server action under the loading dialog. `work` calls its finisher with
// none on success (its success steps already done) or the failure's message.
// A late success after the time-out still shows its message.
using Finisher = std::function<void(std::optional<QString> failure)>;
// Two parties can end a task: the finisher, called by `work`, and the watcher at the bottom, which
// sees the dialog's future fail with OperationTimeout. The two shared flags tell each what the
// other has done, so a failure and a time-out are never both reported. Returns at once; the
// outcome comes later through the snacks.
void runTask(ProviderContainer* c, QWidget* tab, const QString& message, std::function<void(Finisher)> work,
             QString successText, QString failurePrefix, std::function<void(QWidget*)> afterSuccess = {}) {
    QPointer<QWidget> self(tab);
    // Held by shared pointers because the finisher and the watcher run after this function has
    // returned, in either order.
    auto promise = std::make_shared<QPromise<bool>>();
    auto timedOut = std::make_shared<bool>(false);
    auto finished = std::make_shared<bool>(false);
    Finisher finish = [c, self, promise, timedOut, finished, successText, failurePrefix,
                       afterSuccess](std::optional<QString> failure) {
        // Only the first call counts. This covers `work` calling its finisher and then throwing,
        // where the catch below calls it again.
        if (std::exchange(*finished, true)) return;
        // The promise is settled before the tab is checked, so the waiting future ends even when
        // the tab is gone. After a time-out that future has already ended for its reader, and the
        // promise is left alone.
        if (!*timedOut) {
            promise->addResult(!failure);
            promise->finish();
        }
        // With the tab gone there is no snack and no afterSuccess, though whatever `work` did
        // before finishing, such as setting the user, stands.
        if (!self) return;
        if (!failure) {
            showProfileSnack(*c, successText, false);
            if (afterSuccess) afterSuccess(self);
        } else if (!*timedOut) {
            // A failure that comes after the time-out stays silent: the user has already been told
            // that the action failed.
            showProfileSnack(*c, failurePrefix + *failure, true);
        }
    };
    LoadingOptions options;
    options.message = message;
    // The lambda copies `work` and `finish`, since the service may keep it longer than this call
    // lasts.
    auto run = LoadingService::run<bool>(tab, [promise, work, finish] {
        // Started before `work` runs, because `work` may call its finisher before it returns and a
        // result has to land in a started promise.
        promise->start();
        try {
            work(finish);
        } catch (const std::exception& e) {
            // An exception thrown while the request is being set up becomes an ordinary failure;
            // otherwise the promise would never be settled from here.
            finish(QString::fromUtf8(e.what()));
        }
        return promise->future();
    }, options);
    // Parent and context are the container, not the tab, so a time-out is still recorded after the
    // tab has been deleted.
    auto* watcher = new QFutureWatcher<bool>(c);
    QObject::connect(watcher, &QFutureWatcherBase::finished, c, [watcher, c, self, timedOut, finished, failurePrefix] {
        watcher->deleteLater();
        try {
            // The future has finished, so this does not block; it is called because it rethrows
            // the exception stored in the future.
            watcher->future().waitForFinished();
        } catch (const OperationTimeout& e) {
            // The finisher got there first and has already reported its outcome, so the time-out
            // adds nothing.
            if (*finished) return;
            *timedOut = true;
            // The flag is set even without a tab, while the message needs one. From here on the
            // finisher reports only a success.
            if (self) showProfileSnack(*c, failurePrefix + appText(QStringLiteral("failure_timeout")), true);
        } catch (...) {
        }
    });
    // Set after the connection is made, so that a future which is already finished cannot signal
    // before anyone listens.
    watcher->setFuture(run);
}

// Sets the current user from a profile reply; the failure text when the reply is unusable.
std::optional<QString> adoptSession(ProviderContainer* c, const UserSession& session) {
    // fromSession() may throw on a reply it cannot use. In that case setUser() is not reached and
    // the previous user stays. None means success, which lets callers hand the result straight to
    // a Finisher.
    try {
        c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(session));
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// A frame that reports clicks through a plain function instead of a signal, so it needs no
// Q_OBJECT. card() makes every card of this type, but one without onClick ignores clicks.
class ClickableCard : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release outside the frame does not count, so a press can be called off by dragging
        // away before letting go.
        if (onClick && rect().contains(e->position().toPoint())) onClick();
    }
};

// The parchment kinds of the theme's sheet (shell/theme.cpp) and the fonts they were drawn in.
void parchmentField(QLineEdit* field) {
    // The style sheet selects on this dynamic property. It is set while the widget is being built,
    // before its first polish, so no repolish is needed.
    field->setProperty("parchment", QStringLiteral("field"));
    QFont f = field->font();
    f.setPixelSize(15);
    field->setFont(f);
}

void parchmentPrimary(QPushButton* button) {
    button->setProperty("parchment", QStringLiteral("primary"));
    button->setFont(kitTextFont(15, QFont::Bold));
}

}  // namespace

// Shared by the tasks and the input checks of this tab. The notice belongs to the container's list
// rather than to a widget, so it can stay up when the tab goes.
void showProfileSnack(ProviderContainer& container, const QString& text, bool failure) {
    AppNotice notice = AppNotice::create(failure ? NoticeLevel::error : NoticeLevel::success, text,
                                         failure ? QStringLiteral("notice_error") : QStringLiteral("notice_success"));
    // The failure colour is taken from the light theme whatever theme is on, unlike the logout
    // error in performLogout(), which follows the current one. Successes keep the notice's own
    // fill.
    if (failure) notice.fill = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::danger);
    NoticeList::add(&container, notice);
}

ProfileSettingsTab::ProfileSettingsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("profileSettingsTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileSettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    useThinScrollBars(scroll);  // the app's gold handle, as the overview's
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(4, 12, 4, 24);
    list_->setSpacing(16);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // Any change of the user leads here, including those made by this tab's own actions through
    // adoptSession(). rebuild() decides whether the cards can stay.
    container_.listen(currentUserProvider, this, [this](const CurrentUserState&) { rebuild(); });
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { retranslate(); });
    // Only a raised request is acted on; focusDisplayNameField() lowers it again when done, and
    // that change is ignored here.
    container_.listen(focusDisplayNameRequest, this, [this](bool on) {
        if (on) focusDisplayNameField();
    });
    // The first build, from the state as it is now; until this call list_ is empty.
    rebuild();
}

// Makes the common shell of a card: a column whose first item is the row with icon and title. The
// title comes back without text, and the caller has to add it to texts_. Callers rely on the
// shape: they cast the layout to QVBoxLayout, and addCountryCard() also casts the frame and takes
// item 0 as the title row. The frame has no parent until it is added to list_.
QWidget* ProfileSettingsTab::card(const QString& objectName, uint icon, QLabel** title) {
    auto* frame = new ClickableCard;
    frame->setObjectName(objectName);
    frame->setProperty("parchment", QStringLiteral("card"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    auto* glyph = new QLabel(kitIconGlyph(icon), frame);
    glyph->setFont(kitIconFont(22));
    setInk(glyph, ThemeToken::parchmentGold);
    *title = new QLabel(frame);
    (*title)->setFont(kitTextFont(17, QFont::Bold));
    setInk(*title, ThemeToken::parchmentInk);
    row->addWidget(glyph);
    row->addWidget(*title, 1);
    column->addLayout(row);
    return frame;
}

// The field comes back without a parent; the card's layout adopts it when it is added. With
// `withEye` set, an action at its trailing end switches between hidden and readable text.
QLineEdit* ProfileSettingsTab::secretField(const QString& objectName, bool withEye) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    // Dots read the same in every language, so this placeholder is not registered in hints_.
    field->setPlaceholderText(QStringLiteral("••••••••"));
    parchmentField(field);
    if (withEye) {
        auto* eye = field->addAction(QIcon(), QLineEdit::TrailingPosition);
        eye->setObjectName(objectName + QStringLiteral("Eye"));
        eye->setText(QStringLiteral("👁"));
        // The field is the connection's context, so the captured pointer cannot be used after the
        // field is deleted.
        connect(eye, &QAction::triggered, field, [field] {
            field->setEchoMode(field->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        });
    }
    return field;
}

// Works in two modes. When the kind of user is unchanged and the cards exist, it refreshes name
// and country in place and returns. Otherwise it throws the cards away, builds those of the new
// view and calls itself once more to fill the country row.
void ProfileSettingsTab::rebuild() {
    const CurrentUserState state = container_.read(currentUserProvider);
    // The order decides: loading wins over an error, an error over a missing user, and only a
    // present user is split into guest and registered.
    View next = state.isLoading() ? View::loading
                : state.value.hasError() ? View::failed
                : !state.user() ? View::none
                : state.user()->isGuest ? View::guest
                                        : View::registered;
    // Typed texts survive rebuilds: a change of the same kind of user only refreshes the country.
    const bool sameShape = next == view_ && (next == View::guest || next == View::registered) && displayName_;
    // Set before either branch, since the refresh below and the card builders both read the user
    // from here.
    user_ = state.user();
    if (sameShape) {
        // The field follows the stored name only while it still shows the last one filled in. If
        // "Ann" was filled in and the user becomes "Bob", an untouched field turns to "Bob", while
        // a typed "Anna" stays. filledName_ moves to "Bob" in both cases.
        if (displayName_->text() == filledName_) displayName_->setText(user_->displayLabel());
        filledName_ = user_->displayLabel();
        countryCode_->setText(user_->countryCode.value_or(QString()));
        const auto flag = flagAssetPath(user_->countryCode.value_or(QString()));
        QPixmap pix;
        if (flag) pix.load(assetPath(*flag));
        // A QLabel holds either a pixmap or a text, and setting one drops the other. So the pixmap
        // is cleared first and the fallback glyph is set after it; the other way round would wipe
        // the glyph. No country code, an unknown flag and a file that fails to load all end in the
        // glyph.
        countryFlag_->setPixmap(pix.isNull() ? QPixmap() : pix.scaledToHeight(22, Qt::SmoothTransformation));
        if (pix.isNull()) countryFlag_->setText(kitIconGlyph(0xe153));
        return;
    }
    // Read while the old field can still be reached; displayName_ is nulled further down.
    const QString keptName = displayName_ ? displayName_->text() : QString();
    view_ = next;
    // These lists hold plain pointers to the widgets about to be deleted, so they are emptied
    // first; retranslate() would otherwise write to dead labels.
    texts_.clear();
    hints_.clear();
    buttons_.clear();
    // takeAt() hands over the layout item, so it is deleted here. Its widget goes by
    // deleteLater(), because a rebuild can be set off from inside a signal of one of these very
    // widgets. The closing stretch has no widget.
    while (auto* item = list_->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Nulled because the actions test these pointers to learn which cards exist: changePassword()
    // returns without currentPassword_, upgradeGuest() without email_.
    message_ = nullptr;
    displayName_ = nullptr;
    saveName_ = changePassword_ = upgrade_ = logout_ = nullptr;
    countryCard_ = passwordCard_ = upgradeCard_ = nullptr;
    countryFlag_ = countryCode_ = nullptr;
    currentPassword_ = newPassword_ = confirmPassword_ = email_ = upgradePassword_ = upgradeConfirm_ = nullptr;
    // Views without cards: loading and failed show one centred message, none shows nothing. There
    // is no logout button in them, since logout_ is made only below.
    if (view_ == View::loading || view_ == View::failed || view_ == View::none) {
        if (view_ != View::none) {
            message_ = new QLabel;
            message_->setObjectName(QStringLiteral("profileSettingsMessage"));
            message_->setAlignment(Qt::AlignCenter);
            message_->setText(view_ == View::loading ? QStringLiteral("…") : failureMessageFor(state.value.error()));
            setInk(message_, ThemeToken::headerCardTop);
            QFont f = message_->font();
            f.setPixelSize(15);
            message_->setFont(f);
            list_->addWidget(message_, 1);
        }
        list_->addStretch(1);
        return;
    }
    // Cards are stacked in the order in which they are added: name, country, then the password
    // card for a registered user or the upgrade card for a guest.
    addNameCard(keptName);
    addCountryCard();
    if (view_ == View::registered) addPasswordCard();
    else addUpgradeCard();
    logout_ = new QPushButton;
    logout_->setObjectName(QStringLiteral("profileLogoutButton"));
    logout_->setProperty("parchment", QStringLiteral("outline"));
    logout_->setFont(kitTextFont(16, QFont::Bold));
    buttons_.append({logout_, /*% "Logout" */ QT_TRID_NOOP("app_settings_logout")});
    connect(logout_, &QPushButton::clicked, this, &ProfileSettingsTab::confirmLogout);
    list_->addWidget(logout_);
    list_->addStretch(1);
    // The labels and buttons made so far have no text; this gives them their first one, from the
    // same lists that serve a change of language.
    retranslate();
    // view_ and displayName_ are set by now, so this second pass takes the in-place branch and
    // returns there; it goes no deeper.
    rebuild();  // the country row
    // A request that is still raised is served now that there is a field to focus.
    if (container_.read(focusDisplayNameRequest)) focusDisplayNameField();
}

// A field's label in a card, retranslated with the tab.
QLabel* ProfileSettingsTab::cardLabel(QWidget* parent, const char* textId) {
    auto* l = new QLabel(parent);
    setInk(l, ThemeToken::parchmentMutedInk);
    l->setFont(kitTextFont(14, QFont::DemiBold));
    texts_.append({l, textId});
    return l;
}

// The display name with its Save button; `keptName` is a name typed before the rebuild.
void ProfileSettingsTab::addNameCard(const QString& keptName) {
    QLabel* title = nullptr;
    auto* nameCard = card(QStringLiteral("profileNameCard"), 0xe3c9, &title);
    texts_.append({title, /*% "Display Name" */ QT_TRID_NOOP("app_settings_display_name")});
    auto* nameRow = new QHBoxLayout;
    displayName_ = new QLineEdit(nameCard);
    displayName_->setObjectName(QStringLiteral("profileDisplayNameField"));
    parchmentField(displayName_);
    // The home's rename request lands on the name to edit.
    // A name typed and not saved stays; an untouched one is the stored name.
    displayName_->setText(nameFilled_ && keptName != filledName_ ? keptName : user_->displayLabel());
    // The name the field is compared with later, to tell an untouched field from an edited one.
    filledName_ = user_->displayLabel();
    nameFilled_ = true;
    hints_.append({displayName_, /*% "Enter display name" */ QT_TRID_NOOP("app_settings_enter_display_name")});
    saveName_ = new QPushButton(nameCard);
    saveName_->setObjectName(QStringLiteral("profileSaveNameButton"));
    parchmentPrimary(saveName_);
    buttons_.append({saveName_, /*% "Save" */ QT_TRID_NOOP("app_settings_save")});
    connect(saveName_, &QPushButton::clicked, this, &ProfileSettingsTab::changeDisplayName);
    // Enter in the field does the same as the Save button.
    connect(displayName_, &QLineEdit::returnPressed, this, &ProfileSettingsTab::changeDisplayName);
    nameRow->addWidget(displayName_, 1);
    nameRow->addWidget(saveName_);
    static_cast<QVBoxLayout*>(nameCard->layout())->addLayout(nameRow);
    list_->addWidget(nameCard);
}

// The country: the whole card is the tap target.
void ProfileSettingsTab::addCountryCard() {
    QLabel* title = nullptr;
    // The cast holds because card() creates a ClickableCard each time, though it returns a plain
    // widget pointer.
    auto* country = static_cast<ClickableCard*>(card(QStringLiteral("profileCountryCard"), 0xe80b, &title));
    countryCard_ = country;
    country->setCursor(Qt::PointingHandCursor);
    country->onClick = [this] { changeCountry(); };
    texts_.append({title, /*% "Country / Area" */ QT_TRID_NOOP("app_settings_country_area")});
    // Item 0 of the card's column is the title row laid by card(). The title has the stretch
    // there, so the three labels added below are pushed to the row's far end.
    auto* titleRow = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(country->layout())->itemAt(0)->layout());
    // Flag and code stay empty here; the second pass of rebuild() fills them.
    countryFlag_ = new QLabel(country);
    countryFlag_->setObjectName(QStringLiteral("profileCountryFlag"));
    // The icon font is for the fallback glyph; a flag picture does not use it.
    countryFlag_->setFont(kitIconFont(20));
    setInk(countryFlag_, ThemeToken::parchmentAccentInk);
    countryCode_ = new QLabel(country);
    countryCode_->setObjectName(QStringLiteral("profileCountryCode"));
    countryCode_->setFont(kitTextFont(16, QFont::Bold));
    setInk(countryCode_, ThemeToken::parchmentInk);
    auto* chevron = new QLabel(kitIconGlyph(layoutDirection() == Qt::RightToLeft ? 0xe5cb : 0xe5cc), country);
    chevron->setFont(kitIconFont(22));
    setInk(chevron, ThemeToken::parchmentAccentInk);
    titleRow->addWidget(countryFlag_);
    titleRow->addWidget(countryCode_);
    titleRow->addWidget(chevron);
    list_->addWidget(country);
}

// For registered users only. The three fields are read and checked in changePassword(), and all
// three are emptied after a success.
void ProfileSettingsTab::addPasswordCard() {
    QLabel* title = nullptr;
    passwordCard_ = card(QStringLiteral("profilePasswordCard"), 0xe897, &title);
    texts_.append({title, /*% "Change Password" */ QT_TRID_NOOP("app_settings_change_password")});
    auto* column = static_cast<QVBoxLayout*>(passwordCard_->layout());
    currentPassword_ = secretField(QStringLiteral("profileCurrentPassword"), true);
    newPassword_ = secretField(QStringLiteral("profileNewPassword"), true);
    confirmPassword_ = secretField(QStringLiteral("profileConfirmPassword"), true);
    column->addWidget(cardLabel(passwordCard_, /*% "Current Password" */ QT_TRID_NOOP("app_settings_current_password")));
    column->addWidget(currentPassword_);
    column->addWidget(cardLabel(passwordCard_, /*% "New Password" */ QT_TRID_NOOP("app_settings_new_password")));
    column->addWidget(newPassword_);
    column->addWidget(cardLabel(passwordCard_, /*% "Confirm New Password" */ QT_TRID_NOOP("app_settings_confirm_new_password")));
    column->addWidget(confirmPassword_);
    changePassword_ = new QPushButton(passwordCard_);
    changePassword_->setObjectName(QStringLiteral("profileChangePasswordButton"));
    parchmentPrimary(changePassword_);
    buttons_.append({changePassword_, /*% "Update Password" */ QT_TRID_NOOP("app_settings_update_password")});
    connect(changePassword_, &QPushButton::clicked, this, &ProfileSettingsTab::changePassword);
    column->addWidget(changePassword_);
    list_->addWidget(passwordCard_);
}

// A guest's card: an e-mail and a password protect the account.
void ProfileSettingsTab::addUpgradeCard() {
    QLabel* title = nullptr;
    upgradeCard_ = card(QStringLiteral("profileUpgradeCard"), 0xe32a, &title);
    texts_.append({title, /*% "Account Update" */ QT_TRID_NOOP("app_settings_account_update")});
    auto* column = static_cast<QVBoxLayout*>(upgradeCard_->layout());
    auto* explain = cardLabel(upgradeCard_, /*% "You are using a guest account. Please update your email and set a password to protect your data and login later." */ QT_TRID_NOOP("app_settings_you_are_using_a_guest"));
    // The explanation is a long sentence; without wrapping, its full length would set the card's
    // minimum width.
    explain->setWordWrap(true);
    column->addWidget(explain);
    column->addWidget(cardLabel(upgradeCard_, /*% "Email" */ QT_TRID_NOOP("app_settings_email")));
    email_ = new QLineEdit(upgradeCard_);
    email_->setObjectName(QStringLiteral("profileUpgradeEmail"));
    parchmentField(email_);
    hints_.append({email_, /*% "your.name@example.com" */ QT_TRID_NOOP("app_settings_your_name_example_com")});
    column->addWidget(email_);
    // The two password columns share the width equally, each with its label above its field.
    auto* pair = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    upgradePassword_ = secretField(QStringLiteral("profileUpgradePassword"), true);
    // No eye here: only the first of the two fields can be made readable, and this one is compared
    // with it in upgradeGuest().
    upgradeConfirm_ = secretField(QStringLiteral("profileUpgradeConfirm"), false);
    left->addWidget(cardLabel(upgradeCard_, /*% "New Password" */ QT_TRID_NOOP("app_settings_new_password")));
    left->addWidget(upgradePassword_);
    right->addWidget(cardLabel(upgradeCard_, /*% "Confirm Password" */ QT_TRID_NOOP("app_settings_confirm_password")));
    right->addWidget(upgradeConfirm_);
    pair->addLayout(left, 1);
    pair->addLayout(right, 1);
    column->addLayout(pair);
    upgrade_ = new QPushButton(upgradeCard_);
    upgrade_->setObjectName(QStringLiteral("profileUpgradeButton"));
    parchmentPrimary(upgrade_);
    buttons_.append({upgrade_, /*% "Save & Protect Account" */ QT_TRID_NOOP("app_settings_save_protect_account")});
    connect(upgrade_, &QPushButton::clicked, this, &ProfileSettingsTab::upgradeGuest);
    column->addWidget(upgrade_);
    list_->addWidget(upgradeCard_);
}

// Walks the lists filled while the cards were built. rebuild() empties them before it deletes the
// widgets, so the pointers here are live.
void ProfileSettingsTab::retranslate() {
    for (auto& [l, t] : texts_) l->setText(qtTrId(t));
    for (auto& [f, t] : hints_) f->setPlaceholderText(qtTrId(t));
    // A button reads "&" as its shortcut mark ("Save & Protect" showed "Save _Protect").
    for (auto& [b, t] : buttons_) b->setText(qtTrId(t).replace(u'&', QStringLiteral("&&")));
}

void ProfileSettingsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The request may have been raised while this section was hidden. Calling again for one that
    // is already being served does nothing, thanks to focusScheduled_.
    if (container_.read(focusDisplayNameRequest)) focusDisplayNameField();
}

// Tries from the event loop until the field is visible, then focuses it and selects its text. The
// first look comes as soon as the loop runs; each look at a hidden field but the twentieth
// schedules another 10 ms later. The twentieth goes on regardless, after about 190 ms of waiting.
void ProfileSettingsTab::focusDisplayNameField() {
    // One run at a time: the listener, showEvent() and rebuild() may all ask for the same request.
    if (focusScheduled_) return;
    focusScheduled_ = true;
    QPointer<ProfileSettingsTab> self(this);
    auto attempts = std::make_shared<int>(0);
    // The function is held by a shared pointer so that it can hand a copy of itself to the next
    // timer.
    auto step = std::make_shared<std::function<void()>>();
    *step = [self, attempts, step] {
        if (!self) return;
        // The section may come into view a frame later; wait for it a little.
        if (self->displayName_ && !self->displayName_->isVisible() && ++*attempts < 20) {
            // The tab is the timer's context, so a retry does not fire once the tab is deleted.
            QTimer::singleShot(10, self, *step);
            return;
        }
        // Cleared before the request is lowered, so a new request can start a new run.
        self->focusScheduled_ = false;
        // A field that already has the focus is left alone: selecting its text would let the next
        // key replace what is being typed.
        if (self->displayName_ && !self->displayName_->hasFocus()) {
            self->displayName_->setFocus(Qt::OtherFocusReason);
            self->displayName_->selectAll();
        }
        // Lowered at the end of the run whether or not there was a field to focus, so one request
        // gives one run.
        self->container_.set(focusDisplayNameRequest, false);
        *step = nullptr;
    };
    // Deferred even on the first try, so that whatever raised the request, such as a rebuild or a
    // section switch, is finished first.
    QTimer::singleShot(0, this, *step);
}

// Surrounding spaces are dropped, and a name of nothing but spaces is refused before any request
// is sent.
void ProfileSettingsTab::changeDisplayName() {
    if (!displayName_) return;
    const QString name = displayName_->text().trimmed();
    if (name.isEmpty()) {
        showProfileSnack(container_, /*% "Please enter a display name" */ qtTrId("app_please_enter_display_name"), true);
        return;
    }
    ProviderContainer* c = &container_;
    // Captures the container and a copy of the name, not the tab or its field, because the reply
    // may come after both are gone.
    runTask(c, this, /*% "Updating..." */ qtTrId("app_updating"), [c, name](Finisher finish) {
        c->read(authRepositoryProvider)->updateProfile(name, std::nullopt, std::nullopt, [c, finish](Result<UserSession> r) {
            if (!r.isOk()) return finish(r.failure().message);
            // The reply has to be usable before the change counts: if the session cannot be
            // adopted, the user sees a failure and no analytics event is logged.
            if (auto bad = adoptSession(c, r.value())) return finish(bad);
            c->read(analyticsProvider)->logProfileChangeName();
            finish(std::nullopt);
        });
    }, /*% "Display name updated!" */ qtTrId("app_display_name_updated"),
       /*% "Could not update the display name: " */ qtTrId("app_could_not_update_display_name"));
}

// Opens the picker only; the request is made in applyCountry(). Without a user there is no country
// to compare with, so it returns.
void ProfileSettingsTab::changeCountry() {
    if (!user_) return;
    const QString current = user_->countryCode.value_or(QString());
    QPointer<ProfileSettingsTab> self(this);
    openCountryPicker(container_, this, [self, current](std::optional<SimpleCountry> picked) {
        // Nothing is sent when the picker gave no country or the one already set. The tab is
        // checked first because it may have gone while the picker was open.
        if (!self || !picked || picked->code == current) return;
        self->applyCountry(picked->code);
    });
}

void ProfileSettingsTab::applyCountry(const QString& code) {
    ProviderContainer* c = &container_;
    runTask(c, this, /*% "Updating country..." */ qtTrId("app_updating_country"),
            [c, code](Finisher finish) {
                c->read(authRepositoryProvider)->updateProfile(std::nullopt, code, std::nullopt, [c, finish](Result<UserSession> r) {
                    if (!r.isOk()) return finish(r.failure().message);
                    // adoptSession() returns none on success, just what the finisher expects, so
                    // no branch is needed.
                    finish(adoptSession(c, r.value()));
                });
            },
            /*% "Country updated!" */ qtTrId("app_country_updated"),
            /*% "Could not update the country: " */ qtTrId("app_could_not_update_country"));
}

// The passwords are taken as typed, with no trimming, since a space may be part of one. An empty
// confirmation is caught by the comparison and not by the empty check, so it gives the mismatch
// message.
void ProfileSettingsTab::changePassword() {
    if (!currentPassword_) return;
    const QString current = currentPassword_->text(), next = newPassword_->text();
    if (current.isEmpty() || next.isEmpty()) {
        showProfileSnack(container_, /*% "Please fill in all fields" */ qtTrId("app_please_fill_all_fields"), true);
        return;
    }
    if (next != confirmPassword_->text()) {
        showProfileSnack(container_, /*% "The new passwords do not match" */ qtTrId("app_new_passwords_do_not_match"), true);
        return;
    }
    ProviderContainer* c = &container_;
    runTask(c, this, /*% "Changing password..." */ qtTrId("app_changing_password"), [c, current, next](Finisher finish) {
        // The reply carries no session, so the current user is not touched and the cards are not
        // rebuilt from here.
        c->read(authRepositoryProvider)->changePassword(current, next, [finish](Result<Unit> r) {
            finish(r.isOk() ? std::nullopt : std::optional<QString>(r.failure().message));
        });
    }, /*% "Password changed!" */ qtTrId("app_password_changed"),
       /*% "Could not change the password: " */ qtTrId("app_could_not_change_password"), [](QWidget* w) {
        // The cast holds because runTask() was given this tab, and it calls back only while the
        // tab exists.
        auto* tab = static_cast<ProfileSettingsTab*>(w);
        // Emptied only after a success, so a failed try can be corrected without typing everything
        // again. The fields may be null if the view changed while the request was running.
        for (auto* f : {tab->currentPasswordField(), tab->newPasswordField(), tab->confirmPasswordField()})
            if (f) f->clear();
    });
}

void ProfileSettingsTab::upgradeGuest() {
    if (!email_) return;
    // The e-mail is trimmed, as pasted addresses often bring spaces; the password is kept exactly
    // as typed.
    const QString email = email_->text().trimmed(), password = upgradePassword_->text();
    if (email.isEmpty() || password.isEmpty()) {
        showProfileSnack(container_, /*% "Please fill in all fields" */ qtTrId("app_please_fill_all_fields"), true);
        return;
    }
    if (password != upgradeConfirm_->text()) {
        showProfileSnack(container_, /*% "Passwords do not match" */ qtTrId("app_passwords_do_not_match"), true);
        return;
    }
    ProviderContainer* c = &container_;
    runTask(c, this, /*% "Upgrading account..." */ qtTrId("app_upgrading_account"), [c, email, password](Finisher finish) {
        // Read when the task runs. Should there be no user, the name becomes "user_" and the
        // millisecond part of the current time, 0 to 999: at 42 ms it is "user_42".
        const auto user = c->read(currentUserProvider).user();
        // The name the guest chose survives the upgrade (the server takes the one sent).
        const QString name = user ? user->displayLabel()
                                  : QStringLiteral("user_") + QString::number(QDateTime::currentDateTime().time().msec());
        c->read(authRepositoryProvider)->registerAccount(email, password, name, std::nullopt, [c, finish](Result<LoginResult> r) {
            if (!r.isOk()) return finish(r.failure().message);
            // Once the adopted user is no longer a guest, the provider's listener rebuilds the tab
            // and the password card takes the place of this one.
            if (auto bad = adoptSession(c, r.value().session)) return finish(bad);
            c->read(analyticsProvider)->logUpgradeGuestToOfficial();
            finish(std::nullopt);
        });
    }, /*% "Account upgraded!" */ qtTrId("app_account_upgraded"),
       /*% "Could not upgrade the account: " */ qtTrId("app_could_not_upgrade_account"));
}

// A guest gets a warning in the centre of the screen, anyone else a plain confirmation at the
// bottom; with no user the plain one is used. Only a yes leads on to performLogout().
void ProfileSettingsTab::confirmLogout() {
    const auto user = container_.read(currentUserProvider).user();
    auto popups = container_.read(popupControllerProvider);
    const bool guest = user && user->isGuest;
    QFuture<PopupResult> answer =
        guest ? showConfirmPopup(*popups, this, QStringLiteral("logout_guest_warning_message"),
                                 QStringLiteral("logout_guest_warning_title"), PopupType::warning, PopupStyle::center)
              : showConfirmPopup(*popups, this, QStringLiteral("confirm_logout_message"),
                                 QStringLiteral("confirm_logout_title"), PopupType::confirm, PopupStyle::bottom);
    QPointer<ProfileSettingsTab> self(this);
    auto* watcher = new QFutureWatcher<PopupResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, self] {
        watcher->deleteLater();
        // A future that was cancelled has finished without a result, and asking for one would be
        // invalid; it counts as dismissed.
        const PopupResult r = watcher->future().resultCount() ? watcher->result() : PopupResult::dismissed;
        if (self && r == PopupResult::yes) self->performLogout();
    });
    watcher->setFuture(answer);
}

// Signs out in a fixed order: the use case first, then the cleanup, then the login page, each
// started only after the step before it has succeeded or called back.
void ProfileSettingsTab::performLogout() {
    log().info(QStringLiteral("🚀 _performLogout bắt đầu"));
    ProviderContainer* c = &container_;
    // Taken before anything is awaited: the tab may be gone when the answers come.
    const bool dark = c->read(themeControllerProvider)->brightness() == Brightness::dark;
    QPointer<ProfileSettingsTab> self(this);
    // Holds only the container and the brightness taken above, so it can be called without the
    // tab.
    auto errorSnack = [c, dark](const QString& text) {
        AppNotice n = AppNotice::create(NoticeLevel::error, text, QStringLiteral("notice_error"));
        n.fill = themeToken(dark ? Brightness::dark : Brightness::light, kAppVisualStyle, ThemeToken::error);
        NoticeList::add(c, n);
    };
    try {
        log().info(QStringLiteral("📞 Gọi logoutUseCaseProvider.call()"));
        auto useCase = c->read(logoutUseCaseProvider);
        useCase->call([c, self, useCase, errorSnack](Result<Unit> result) {
            log().info(QStringLiteral("📥 LogoutUseCase result: ") +
                       (result.isOk() ? QStringLiteral("ok") : QStringLiteral("failure(") + result.failure().message + ")"));
            // A failure ends the logout here: no cleanup and no change of page, so the user stays
            // where they were. The snack is shown only while the tab exists.
            if (!result.isOk()) {
                log().info(QStringLiteral("❌ LogoutUseCase failed: ") + result.failure().message);
                if (self) errorSnack(/*% "Logout failed: " */ qtTrId("app_logout_failed") +
                                     failureMessage(result.failure().kind));
                return;
            }
            log().info(QStringLiteral("✅ LogoutUseCase thành công, bắt đầu cleanup"));
            // The login page follows whether or not the tab is still there.
            runSignOutCleanup(*c, [c] {
                log().info(QStringLiteral("🎉 Logout hoàn tất thành công!"));
                log().info(QStringLiteral("🧭 Navigating to /login"));
                c->read(routerProvider)->go(QStringLiteral("/login"));
            });
        });
    } catch (const std::exception& e) {
        // Catches what is thrown before call() returns; an exception in a later callback does not
        // pass through here. The details go to the log, and the user sees the general message.
        const QString error = QString::fromUtf8(e.what());
        log().severe(QStringLiteral("💥 Unexpected error trong _performLogout: ") + error);
        errorSnack(failureMessage(FailureKind::Unexpected));
    }
}

}  // namespace pelvaro

#include "moc_profile_settings_tab.cpp"
