/*
 * Signs a guest in with an optional name and a required country. submit checks the form, then
 * either asks the auth repository or, when serverLiveProvider is false, builds the guest locally
 * in signInOffline. Both ways set the current user before they leave for the home screen.
 * isLoading_ blocks a second submit and the country picker until the attempt ends. Errors are kept
 * as functions of the language, so retranslate can write them anew.
 */
#include "account/guest_login_screen.h"

#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/user_storage.h"
#include "core/log_fields.h"
#include "core/structured_logger.h"
#include "core/text_translator.h"
#include "services/server_state.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// The failure types' own names, as the record's "reason".
QString failureKindName(FailureKind kind) {
    // There is no default branch, so a compiler can warn when a new kind is added without a name.
    // Unexpected leaves the switch and shares the final return with any value not listed.
    switch (kind) {
    case FailureKind::Network: return QStringLiteral("NetworkFailure");
    case FailureKind::Server: return QStringLiteral("ServerFailure");
    case FailureKind::Cache: return QStringLiteral("CacheFailure");
    case FailureKind::Auth: return QStringLiteral("AuthFailure");
    case FailureKind::NotFound: return QStringLiteral("NotFoundFailure");
    case FailureKind::Unexpected: break;
    }
    return QStringLiteral("UnexpectedFailure");
}

// Builds a record's fields with an empty JSON object as meta unless one is given. The feature name
// is read as Latin-1, so it should be plain ASCII.
LogFields fields(const char* feature, Json meta = Json::object()) {
    LogFields f;
    f.feature = QString::fromLatin1(feature);
    f.meta = std::move(meta);
    return f;
}

// Shared by the online and the offline sign-in, so both leave the same record just before going
// home.
void logNavigateHome(const StructuredLogger& log) {
    LogFields f = fields("navigation");
    f.route = QStringLiteral("/");
    log.info(QStringLiteral("navigate_home"), f);
}

}  // namespace

GuestLoginScreen::GuestLoginScreen(ProviderContainer& container, QWidget* parent)
    : AuthDialog(container, 420, 0.85, 0, parent) {
    setObjectName(QStringLiteral("guestLoginScreen"));
    column()->addWidget(makeHeader(0xea28, QString(), QString()));
    errorBox_ = new ErrorBox(false, this);
    name_ = new AuthField(0xe7fd, QString(), FieldLook::themed, false, this);
    country_ = new CountryRow(QString(), this);
    submit_ = new BusyButton(QString(), 50, this);
    submit_->setObjectName(QStringLiteral("guestButton"));
    // The list's type is spelled out because the four pointers have different types and would not
    // deduce a common one. Its order is the order on screen, with the error box on top.
    for (QWidget* w : std::initializer_list<QWidget*>{errorBox_, name_, country_, submit_}) column()->addWidget(w);
    connect(name_, &AuthField::submitted, this, &GuestLoginScreen::submit);
    connect(submit_, &BusyButton::activated, this, &GuestLoginScreen::submit);
    connect(country_, &CountryRow::tapped, this, &GuestLoginScreen::pickCountry);
    setTabOrder(name_->edit(), country_);
    setTabOrder(country_, submit_);
    followLanguage();
    // A zero timer runs this from the event loop, after the constructor has returned. With the
    // dialog as context object, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, &GuestLoginScreen::loadDefaultCountry);
}

void GuestLoginScreen::retranslate() {
    const bool vi = vietnamese();
    setHeaderTitle(translatedText(/*% "Play as Guest" */ QT_TRID_NOOP("account_play_as_guest"), vi));
    subtitle()->setText(translatedText(/*% "Start playing immediately without registration!" */ QT_TRID_NOOP("account_start_playing_immediately_without_registration"), vi));
    name_->setLabel(translatedText(/*% "Display Name" */ QT_TRID_NOOP("app_settings_display_name"), vi));
    country_->setPlaceholder(translatedText(/*% "Country" */ QT_TRID_NOOP("account_country"), vi));
    submit_->setText(translatedText(/*% "Start Playing" */ QT_TRID_NOOP("account_start_playing"), vi));
    // The stored function is called again with the new language, so a message already showing is
    // translated too.
    if (error_) errorBox_->setMessage(error_(vi));
}

// Keeps the function and not just its text, because the language may change while the error shows.
// An empty function clears the message, which is how submit removes an old error.
void GuestLoginScreen::showError(std::function<QString(bool)> text) {
    error_ = std::move(text);
    errorBox_->setMessage(error_ ? error_(vietnamese()) : QString());
}

void GuestLoginScreen::loadDefaultCountry() {
    QPointer<GuestLoginScreen> self(this);
    whenDefaultCountryKnown(container_, this, [self](std::optional<SimpleCountry> country, bool) {
        // The default may arrive after the user has picked a country, and that choice must not be
        // overwritten.
        if (!self || !self->isOpen() || self->country_->country()) return;
        // With no default known the fallback country is used, so the required field is filled
        // without the user's help.
        self->country_->setCountry(country.value_or(SimpleCountry::fallback()));
    });
}

void GuestLoginScreen::pickCountry() {
    if (isLoading_) return;
    QPointer<GuestLoginScreen> self(this);
    openCountryPicker(
        container_, this,
        [self](std::optional<SimpleCountry> country) {
            // An empty answer from the picker leaves the current country as it is.
            if (self && country) self->setCountry(*country);
        },
        vietnamese());
}

void GuestLoginScreen::setCountry(const SimpleCountry& country) { country_->setCountry(country); }

void GuestLoginScreen::setLoading(bool loading) {
    isLoading_ = loading;
    submit_->setBusy(loading);
    country_->setLocked(loading);
}

// Reached from the button and from the name field's submit signal, so the loading check is needed
// here as well as on the button.
void GuestLoginScreen::submit() {
    if (isLoading_) return;
    if (!country_->country()) {
        showError([](bool vi) { return translatedText(/*% "Required" */ QT_TRID_NOOP("app_required"), vi); });
        return;
    }
    // The id is the clock in milliseconds behind a prefix, for example "trace_1700000000000". It
    // is put into the container before this attempt writes its first record.
    traceId_ = QStringLiteral("trace_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    setLoading(true);
    showError({});
    container_.set(traceIdProvider, traceId_);
    const auto log = container_.read(loggerProvider(QStringLiteral("Auth")));
    const QString trimmed = name_->text().trimmed();
    // A blank name becomes no name at all, so that it is not sent as an empty string. "  An "
    // gives "An" with a logged length of 2; three spaces give a length of 0 and username_missing
    // true.
    const std::optional<QString> name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const QString country = country_->country()->code;
    log->info(QStringLiteral("auth_guest_submit"),
              fields("auth", Json{{"username_len", name ? name->size() : 0},
                                  {"username_missing", !name.has_value()},
                                  {"country", country.toStdString()}}));
    // With the server known to be down no request is made. The loading state is already on here,
    // and signInOffline releases it itself.
    if (!container_.read(serverLiveProvider)) {
        signInOffline(name, country);
        return;
    }
    QPointer<GuestLoginScreen> self(this);
    container_.read(authRepositoryProvider)
        ->guestLogin(country, name, std::nullopt, [self, log](Result<LoginResult> result) {
            // A reply for a closed or destroyed dialog is dropped, so it neither sets the current
            // user nor moves to the home screen.
            if (!self || !self->isOpen()) return;
            self->setLoading(false);
            if (!result.isOk()) {
                // The failure is copied because the error function outlives this result and may be
                // called again when the language changes.
                const Failure failure = result.failure();
                LogFields f = fields("auth", Json{{"reason", failureKindName(failure.kind).toStdString()}});
                log->error(QStringLiteral("auth_guest_failed"), f);
                self->showError([failure](bool vi) {
                    return failure.localizedMessage(vi ? QStringLiteral("vi") : QStringLiteral("en"));
                });
                return;
            }
            self->onGuestLoginSuccess(result.value());
        });
}

// The order matters: the extras of the reply are stored and the current user is set before
// goHomeAfterSignIn, so the home screen opens with the guest already known.
void GuestLoginScreen::onGuestLoginSuccess(const LoginResult& result) {
    storeLoginExtras(container_, result);
    const CurrentUser user = CurrentUser::fromSession(result.session);
    container_.notifier(currentUserProvider).setUser(user);
    const auto log = container_.read(loggerProvider(QStringLiteral("Auth")));
    log->info(QStringLiteral("auth_guest_success"),
              fields("auth", Json{{"user_id", user.id.toStdString()}, {"username", user.username.toStdString()}}));
    logNavigateHome(*log);
    goHomeAfterSignIn(container_, this);
}

void GuestLoginScreen::signInOffline(const std::optional<QString>& name, const QString& country) {
    QPointer<GuestLoginScreen> self(this);
    try {
        // The id comes from the device's clock, for example "guest_1700000000000". The same id
        // goes into the profile, the credentials and the current user, which ties the three
        // together.
        const QString id = QStringLiteral("guest_") + QString::number(QDateTime::currentMSecsSinceEpoch());
        const QString username = name.value_or(QStringLiteral("Khách"));
        UserProfile profile;
        profile.id = id;
        profile.username = username;
        profile.email = QString();
        profile.isGuest = true;
        profile.countryCode = country;
        profile.ratings = QList<ProfileRating>();
        auto storage = container_.read(userStorageProvider);
        // The profile is stored first, and a failure jumps to the catch below. Neither credentials
        // nor a current user are set then, and the dialog stays open with the error.
        if (!storage->saveUserProfile(profile)) throw std::runtime_error("the guest profile could not be stored");
        UserStorage::Credentials credentials;
        credentials.isGuest = true;
        credentials.country = country;
        // The name is kept as the user gave it, possibly none, while the profile and the current
        // user get the substitute "Khách".
        credentials.displayName = name;
        credentials.firebaseUid = id;
        credentials.loginIdentifier = QString();
        credentials.password = QString();
        storage->saveAuthCredentials(credentials);
        CurrentUser user;
        user.id = id;
        user.username = username;
        user.isGuest = true;
        user.countryCode = country;
        container_.notifier(currentUserProvider).setUser(user);
        logNavigateHome(*container_.read(loggerProvider(QStringLiteral("Auth"))));
        goHomeAfterSignIn(container_, this, false);
    } catch (const std::exception& e) {
        if (self) {
            // The exception's text is copied into the function, since the exception ends with this
            // block. It has no translation, so the language argument is ignored.
            const QString what = QString::fromUtf8(e.what());
            showError([what](bool) { return what; });
        }
    }
    // The pointer is tested before isOpen because the dialog may no longer exist after going home.
    // After an error it is still open, and this lets the user try again.
    if (self && isOpen()) setLoading(false);
}

}  // namespace pelvaro

#include "moc_guest_login_screen.cpp"
