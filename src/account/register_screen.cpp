/*
 * Builds the registration form and carries it from input to a signed-in user. A submit checks the
 * fields and the country, locks the form, and sends the account to the repository. The answer
 * either unlocks the form with an error message or stores the session's user and leaves for the
 * home page. The default country, the picker and the repository all answer through callbacks,
 * which check that the dialog still exists before they use it.
 */
#include "account/register_screen.h"

#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "core/app_localizations.h"
#include "core/text_translator.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

RegisterScreen::RegisterScreen(ProviderContainer& container, QWidget* parent)
    : AuthDialog(container, 420, 0.88, 0, parent) {
    setObjectName(QStringLiteral("registerScreen"));
    column()->addWidget(makeHeader(0xe7fe, QString(), QString()));
    name_ = new AuthField(0xe7fd, QString(), FieldLook::themed, false, this);
    email_ = new AuthField(0xe0be, QStringLiteral("Email"), FieldLook::themed, false, this);
    password_ = new AuthField(0xe897, QString(), FieldLook::themed, true, this);
    country_ = new CountryRow(QString(), this);
    errorBox_ = new ErrorBox(false, this);
    submit_ = new BusyButton(QString(), 50, this);
    submit_->setObjectName(QStringLiteral("registerButton"));
    // The order of this list is the order of the rows from top to bottom.
    for (QWidget* w : std::initializer_list<QWidget*>{name_, email_, password_, country_, errorBox_, submit_})
        column()->addWidget(w);
    for (AuthField* f : {name_, email_, password_}) connect(f, &AuthField::submitted, this, &RegisterScreen::submit);
    connect(submit_, &BusyButton::activated, this, &RegisterScreen::submit);
    connect(country_, &CountryRow::tapped, this, &RegisterScreen::pickCountry);
    // Each call links one pair, so the calls must follow the chain: name, e-mail, password,
    // country, button.
    setTabOrder(name_->edit(), email_->edit());
    setTabOrder(email_->edit(), password_->edit());
    setTabOrder(password_->edit(), country_);
    setTabOrder(country_, submit_);
    // retranslate() uses the widgets made above, most of them built with empty texts, so this must
    // come after them.
    followLanguage();
    // After the first frame.
    QTimer::singleShot(0, this, &RegisterScreen::loadDefaultCountry);
}

void RegisterScreen::retranslate() {
    const bool vi = vietnamese();
    setHeaderTitle(translatedText(/*% "Create Account" */ QT_TRID_NOOP("account_create_account"), vi));
    // The product's name comes from the one place that names it, never from the text's own spelling.
    subtitle()->setText(translatedText(/*% "Join and begin your journey\nas a %1 player!" */ QT_TRID_NOOP("account_join_begin_journey_as_pelvaro"), vi)
                            .arg(appTitle(vi)));
    name_->setLabel(translatedText(/*% "Display Name" */ QT_TRID_NOOP("app_settings_display_name"), vi));
    password_->setLabel(translatedText(/*% "Password" */ QT_TRID_NOOP("app_password"), vi));
    country_->setPlaceholder(translatedText(/*% "Select country" */ QT_TRID_NOOP("account_select_country"), vi));
    submit_->setText(translatedText(/*% "Register" */ QT_TRID_NOOP("account_register"), vi));
    // Messages already shown are in the old language, so the check runs again to replace them. A
    // form without messages is left alone, or a language switch would mark fields the user has not
    // filled in yet.
    if (!name_->error().isEmpty() || !email_->error().isEmpty() || !password_->error().isEmpty()) validate();
}

void RegisterScreen::loadDefaultCountry() {
    QPointer<RegisterScreen> self(this);
    // The answer may come after the dialog was closed or destroyed, hence the guarded pointer and
    // the isOpen() test. When no country is known, the fallback is set.
    whenDefaultCountryKnown(container_, this, [self](std::optional<SimpleCountry> country, bool) {
        // The default fills only an empty choice: a country picked meanwhile stays.
        if (!self || !self->isOpen() || self->country_->country()) return;
        self->country_->setCountry(country.value_or(SimpleCountry::fallback()));
    });
}

void RegisterScreen::pickCountry() {
    // The request under way has already taken its country, so the choice stays fixed until the
    // answer.
    if (isLoading_) return;
    QPointer<RegisterScreen> self(this);
    openCountryPicker(
        container_, this,
        [self](std::optional<SimpleCountry> country) {
            // No country in the answer leaves the earlier choice as it was.
            if (self && country) self->setCountry(*country);
        },
        vietnamese());
}

void RegisterScreen::setCountry(const SimpleCountry& country) { country_->setCountry(country); }

bool RegisterScreen::validate() {
    const bool vi = vietnamese();
    const QString empty = translatedText(/*% "Please fill in this field" */ QT_TRID_NOOP("account_please_fill_field"), vi);
    bool ok = true;
    // An empty message is set as well, which clears the error of an earlier try. There is no early
    // return, so all faulty fields are marked at once.
    auto check = [&ok](AuthField* field, const QString& message) {
        field->setError(message);
        if (!message.isEmpty()) ok = false;
    };
    check(name_, name_->text().trimmed().isEmpty() ? empty : QString());
    const QString email = email_->text();
    check(email_, email.isEmpty()                 ? (translatedText(/*% "Please enter your email" */ QT_TRID_NOOP("account_please_enter_email"), vi))
                  : !isValidSignInEmail(email) ? (translatedText(/*% "Invalid email" */ QT_TRID_NOOP("account_invalid_email"), vi))
                                                  : QString());
    // Trimmed for the test only: a password of three spaces is refused, while " ab " passes and
    // submit() sends it with its spaces.
    check(password_, password_->text().trimmed().isEmpty() ? empty : QString());
    return ok;
}

// The flag makes submit() and pickCountry() return at once, while the button and the country row
// show the state.
void RegisterScreen::setLoading(bool loading) {
    isLoading_ = loading;
    submit_->setBusy(loading);
    country_->setLocked(loading);
}

void RegisterScreen::submit() {
    if (isLoading_) return;
    if (!validate()) return;
    // The country has no field message of its own, so validate() does not cover it. The test also
    // guards the dereference of the country in the request below.
    if (!country_->country()) {
        showErrorSnack(container_, translatedText(/*% "Please select a country" */ QT_TRID_NOOP("account_please_select_country"), vietnamese()));
        return;
    }
    setLoading(true);
    // Clears the server's message from the last try, so it does not stand there during the new
    // one.
    errorBox_->setMessage({});
    QPointer<RegisterScreen> self(this);
    container_.read(authRepositoryProvider)
        ->registerAccount(email_->text().trimmed(), password_->text(), name_->text().trimmed(),
                          country_->country()->code, [self](Result<LoginResult> result) {
                              if (!self || !self->isOpen()) return;
                              // Done before the result is looked at, so a failed registration
                              // leaves a form that can be sent again.
                              self->setLoading(false);
                              if (!result.isOk()) {
                                  // The language is read when the answer arrives, so a switch made
                                  // during the request is respected.
                                  const QString text =
                                      withoutFirstException(result.failure().localizedMessage(
                                          self->vietnamese() ? QStringLiteral("vi") : QStringLiteral("en")));
                                  self->errorBox_->setMessage(text);
                                  showErrorSnack(self->container_, text);
                                  return;
                              }
                              self->onRegisterSuccess(result.value());
                          });
}

void RegisterScreen::onRegisterSuccess(const LoginResult& result) {
    // Setting the user notifies those who follow currentUserProvider, so the extras are handed
    // over first, and the page is left only once the user is set.
    storeLoginExtras(container_, result);
    container_.notifier(currentUserProvider).setUser(CurrentUser::fromSession(result.session));
    goHomeAfterSignIn(container_, this);
}

}  // namespace pelvaro

#include "moc_register_screen.cpp"
