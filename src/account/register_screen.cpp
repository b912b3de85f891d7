#include "account/register_screen.h"

#include "account/current_user.h"
#include "account/custom_auth_repo.h"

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
    for (QWidget* w : std::initializer_list<QWidget*>{name_, email_, password_, country_, errorBox_, submit_})
        column()->addWidget(w);
    for (AuthField* f : {name_, email_, password_}) connect(f, &AuthField::submitted, this, &RegisterScreen::submit);
    connect(submit_, &BusyButton::activated, this, &RegisterScreen::submit);
    connect(country_, &CountryRow::tapped, this, &RegisterScreen::pickCountry);
    setTabOrder(name_->edit(), email_->edit());
    setTabOrder(email_->edit(), password_->edit());
    setTabOrder(password_->edit(), country_);
    setTabOrder(country_, submit_);
    followLanguage();
    // After the first frame.
    QTimer::singleShot(0, this, &RegisterScreen::loadDefaultCountry);
}

void RegisterScreen::retranslate() {
    const bool vi = vietnamese();
    setHeaderTitle(vi ? QStringLiteral("Tạo tài khoản") : QStringLiteral("Create Account"));
    subtitle()->setText(vi ? QStringLiteral("Tham gia và bắt đầu hành trình\ntrở thành ostravel của bạn!")
                           : QStringLiteral("Join and begin your journey\nas a Pelvaro player!"));
    name_->setLabel(vi ? QStringLiteral("Tên hiển thị") : QStringLiteral("Display Name"));
    password_->setLabel(vi ? QStringLiteral("Mật khẩu") : QStringLiteral("Password"));
    country_->setPlaceholder(vi ? QStringLiteral("Chọn quốc gia") : QStringLiteral("Select country"));
    submit_->setText(vi ? QStringLiteral("Đăng ký") : QStringLiteral("Register"));
    if (!name_->error().isEmpty() || !email_->error().isEmpty() || !password_->error().isEmpty()) validate();
}

void RegisterScreen::loadDefaultCountry() {
    QPointer<RegisterScreen> self(this);
    whenDefaultCountryKnown(container_, this, [self](std::optional<SimpleCountry> country, bool) {
        // The default fills only an empty choice: a country picked meanwhile stays.
        if (!self || !self->isOpen() || self->country_->country()) return;
        self->country_->setCountry(country.value_or(SimpleCountry::fallback()));
    });
}

void RegisterScreen::pickCountry() {
    if (isLoading_) return;
    QPointer<RegisterScreen> self(this);
    openCountryPicker(
        container_, this,
        [self](std::optional<SimpleCountry> country) {
            if (self && country) self->setCountry(*country);
        },
        vietnamese());
}

void RegisterScreen::setCountry(const SimpleCountry& country) { country_->setCountry(country); }

bool RegisterScreen::validate() {
    const bool vi = vietnamese();
    const QString empty = vi ? QStringLiteral("Vui lòng điền thông tin") : QStringLiteral("Please fill in this field");
    bool ok = true;
    auto check = [&ok](AuthField* field, const QString& message) {
        field->setError(message);
        if (!message.isEmpty()) ok = false;
    };
    check(name_, name_->text().trimmed().isEmpty() ? empty : QString());
    const QString email = email_->text();
    check(email_, email.isEmpty()                 ? (vi ? QStringLiteral("Vui lòng điền email") : QStringLiteral("Please enter your email"))
                  : !isValidSignInEmail(email) ? (vi ? QStringLiteral("Email không hợp lệ") : QStringLiteral("Invalid email"))
                                                  : QString());
    check(password_, password_->text().trimmed().isEmpty() ? empty : QString());
    return ok;
}

void RegisterScreen::setLoading(bool loading) {
    isLoading_ = loading;
    submit_->setBusy(loading);
    country_->setLocked(loading);
}

void RegisterScreen::submit() {
    if (isLoading_) return;
    if (!validate()) return;
    if (!country_->country()) {
        showErrorSnack(container_, vietnamese() ? QStringLiteral("Vui lòng chọn quốc gia")
                                                                : QStringLiteral("Please select a country"));
        return;
    }
    setLoading(true);
    errorBox_->setMessage({});
    QPointer<RegisterScreen> self(this);
    container_.read(authRepositoryProvider)
        ->registerAccount(email_->text().trimmed(), password_->text(), name_->text().trimmed(),
                          country_->country()->code, [self](Result<LoginResult> result) {
                              if (!self || !self->isOpen()) return;
                              self->setLoading(false);
                              if (!result.isOk()) {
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
    storeLoginExtras(container_, result);
    container_.notifier(currentUserProvider).setUser(CurrentUser::fromSession(result.session));
    goHomeAfterSignIn(container_, this);
}

}  // namespace pelvaro

#include "moc_register_screen.cpp"
