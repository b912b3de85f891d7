#include "account/forgot_password_screen.h"

#include "account/custom_auth_repo.h"
#include "core/app_colors.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

QString t(bool vi, const char* vietnamese, const char* english) { return QString::fromUtf8(vi ? vietnamese : english); }

QLabel* infoBox(QWidget* parent, const QString& text) {
    const AppColors colors = AppColors::of(parent);
    auto* box = new QLabel(text, parent);
    box->setWordWrap(true);
    box->setFont(kitTextFont(13));
    const QColor tone = colors.isDark() ? QColor(0xE8, 0xC9, 0x6A) : QColor(0x7A, 0x4A, 0x1E);
    box->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(212,168,67,%2); border: 1px solid "
                                      "rgba(212,168,67,0.5); border-radius: 10px; padding: 10px 12px; }")
                           .arg(tone.name())
                           .arg(colors.isDark() ? 0.12 : 0.16));
    return box;
}

}  // namespace

QString resetFailureMessage(const QString& text, bool vi) {
    if (text.contains(QLatin1String("INVALID_OTP")) || text.contains(QStringLiteral("không đúng")) ||
        text.contains(QStringLiteral("hết hạn")))
        return t(vi, "Mã xác nhận không đúng hoặc đã hết hạn.", "Invalid or expired verification code.");
    if (text.contains(QLatin1String("WEAK_PASSWORD")) || text.contains(QStringLiteral("ký tự")))
        return t(vi, "Mật khẩu phải có ít nhất 6 ký tự.", "Password must be at least 6 characters.");
    return t(vi, "Có lỗi xảy ra. Vui lòng thử lại.", "An error occurred. Please try again.");
}

ForgotPasswordScreen::ForgotPasswordScreen(ProviderContainer& container, QWidget* parent)
    : AuthDialog(container, 560, 0.9, 800, parent), vi_(speaksVietnamese(container)) {
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    const bool vi = vi_;
    column()->addWidget(makeHeader(0xe897, t(vi, "Quên mật khẩu", "Forgot Password"), QString(), &subtitle_));

    // Step 0: the address.
    steps_[0] = new QWidget(this);
    auto* s0 = new QVBoxLayout(steps_[0]);
    s0->setContentsMargins(0, 0, 0, 0);
    s0->setSpacing(14);
    s0->addWidget(infoBox(steps_[0], t(vi, "Nhập email đăng ký để nhận mã xác nhận 6 số. Mã có hiệu lực trong 10 phút.",
                                       "Enter your registered email to receive a 6-digit code. The code is valid for "
                                       "10 minutes.")));
    email_ = new AuthField(0xe0be, QStringLiteral("Email"), FieldLook::themed, false, steps_[0]);
    s0->addWidget(email_);
    send_ = new BusyButton(t(vi, "Gửi mã xác nhận", "Send Code"), 50, steps_[0]);
    send_->setObjectName(QStringLiteral("sendCodeButton"));
    s0->addWidget(send_);

    // Step 1: the code and the new password.
    steps_[1] = new QWidget(this);
    auto* s1 = new QVBoxLayout(steps_[1]);
    s1->setContentsMargins(0, 0, 0, 0);
    s1->setSpacing(14);
    sentInfo_ = infoBox(steps_[1], QString());
    sentInfo_->setObjectName(QStringLiteral("sentInfo"));
    s1->addWidget(sentInfo_);
    code_ = new AuthField(0xe0da, t(vi, "Mã xác nhận (6 số)", "Verification code (6 digits)"), FieldLook::themed, false,
                          steps_[1]);
    code_->edit()->setMaxLength(6);
    code_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code_));
    code_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    code_->edit()->setAlignment(Qt::AlignCenter);
    QFont codeFont = kitTextFont(22, QFont::Bold);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    code_->edit()->setFont(codeFont);
    s1->addWidget(code_);
    newPassword_ = new AuthField(0xe897, t(vi, "Mật khẩu mới", "New password"), FieldLook::themed, true, steps_[1]);
    s1->addWidget(newPassword_);
    confirm_ = new AuthField(0xe897, t(vi, "Xác nhận mật khẩu mới", "Confirm new password"), FieldLook::themed, true,
                             steps_[1]);
    s1->addWidget(confirm_);
    reset_ = new BusyButton(t(vi, "Đặt lại mật khẩu", "Reset Password"), 50, steps_[1]);
    reset_->setObjectName(QStringLiteral("resetButton"));
    s1->addWidget(reset_);
    const AppColors colors = AppColors::of(this);
    resend_ = new QPushButton(t(vi, "Gửi lại mã", "Resend code"), steps_[1]);
    resend_->setObjectName(QStringLiteral("resendLink"));
    resend_->setFlat(true);
    resend_->setCursor(Qt::PointingHandCursor);
    resend_->setFont(kitTextFont(13, QFont::DemiBold));
    resend_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                                          "text-decoration: underline; }")
                               .arg(colors.isDark() ? QStringLiteral("#E8C96A") : QStringLiteral("#7A4A1E")));
    s1->addWidget(resend_, 0, Qt::AlignHCenter);

    // Step 2: done.
    steps_[2] = new QWidget(this);
    auto* s2 = new QVBoxLayout(steps_[2]);
    s2->setContentsMargins(0, 0, 0, 0);
    s2->setSpacing(12);
    auto* tick = new QLabel(kitIconGlyph(0xe86c), steps_[2]);
    tick->setFixedSize(84, 84);
    tick->setAlignment(Qt::AlignCenter);
    tick->setFont(kitIconFont(52));
    tick->setStyleSheet(QStringLiteral("color: #2E7D32; background: #DCF2DD; border-radius: 42px;"));
    s2->addWidget(tick, 0, Qt::AlignHCenter);
    auto* doneTitle = new QLabel(t(vi, "Đặt lại mật khẩu thành công!", "Password reset successfully!"), steps_[2]);
    doneTitle->setAlignment(Qt::AlignCenter);
    doneTitle->setWordWrap(true);
    doneTitle->setFont(kitTextFont(18, QFont::Bold));
    doneTitle->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textPrimary().name()));
    s2->addWidget(doneTitle);
    auto* doneText = new QLabel(t(vi, "Mật khẩu mới của bạn đã được cập nhật. Hãy đăng nhập bằng mật khẩu mới.",
                                  "Your new password has been set. Please log in with your new password."),
                                steps_[2]);
    doneText->setAlignment(Qt::AlignCenter);
    doneText->setWordWrap(true);
    doneText->setFont(kitTextFont(14));
    doneText->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary().name()));
    s2->addWidget(doneText);
    close_ = new BusyButton(t(vi, "Đóng", "Close"), 50, steps_[2]);
    close_->setObjectName(QStringLiteral("closeButton"));
    s2->addWidget(close_);

    for (QWidget* s : steps_) column()->addWidget(s);
    connect(send_, &BusyButton::activated, this, &ForgotPasswordScreen::sendCode);
    connect(email_, &AuthField::submitted, this, &ForgotPasswordScreen::sendCode);
    connect(reset_, &BusyButton::activated, this, &ForgotPasswordScreen::resetPassword);
    for (AuthField* f : {code_, newPassword_, confirm_})
        connect(f, &AuthField::submitted, this, &ForgotPasswordScreen::resetPassword);
    connect(resend_, &QPushButton::clicked, this, &ForgotPasswordScreen::resend);
    connect(close_, &BusyButton::activated, this, &AuthDialog::closeDialog);
    setTabOrder(code_->edit(), newPassword_->edit());
    setTabOrder(newPassword_->edit(), confirm_->edit());
    setTabOrder(confirm_->edit(), reset_);
    setStep(0);
}

void ForgotPasswordScreen::setStep(int step) {
    step_ = step;
    const bool vi = vi_;
    const QString subtitles[3] = {t(vi, "Nhập email để nhận mã xác nhận", "Enter your email to receive a verification code"),
                                  t(vi, "Nhập mã xác nhận và mật khẩu mới", "Enter the code and your new password"),
                                  t(vi, "Đặt lại mật khẩu thành công", "Password reset successfully")};
    subtitle_->setText(subtitles[step]);
    if (step == 1) {
        const QString masked = maskEmailAddress(email_->text());
        sentInfo_->setText(vi ? QStringLiteral("Mã xác nhận đã được gửi đến ") + masked +
                                    QStringLiteral(". Kiểm tra hộp thư (kể cả Spam).")
                              : QStringLiteral("A verification code was sent to ") + masked +
                                    QStringLiteral(". Check your inbox (including Spam)."));
    }
    for (int i = 0; i < 3; ++i) steps_[i]->setVisible(i == step);
    if (ModalLayer* l = layer()) l->setContentOffset(0);  // fits the layer to the new step
    if (step == 0) email_->edit()->setFocus();
    if (step == 1) code_->edit()->setFocus();
}

void ForgotPasswordScreen::setLoading(bool loading) {
    isLoading_ = loading;
    send_->setBusy(loading);
    reset_->setBusy(loading);
}

bool ForgotPasswordScreen::validateEmail() {
    const QString email = email_->text().trimmed();
    if (email.isEmpty())
        email_->setError(t(vi_, "Bắt buộc", "Required"));
    else if (!isValidRecoveryEmail(email))
        email_->setError(t(vi_, "Email không hợp lệ", "Invalid email"));
    else
        email_->setError({});
    return email_->error().isEmpty();
}

bool ForgotPasswordScreen::validateReset() {
    code_->setError(code_->text().trimmed().size() != 6 ? t(vi_, "Nhập đúng 6 chữ số", "Enter a 6-digit code") : QString());
    const QString password = newPassword_->text();
    newPassword_->setError(password.isEmpty()      ? t(vi_, "Bắt buộc", "Required")
                           : password.size() < 6 ? t(vi_, "Tối thiểu 6 ký tự", "Min 6 characters")
                                                   : QString());
    confirm_->setError(confirm_->text() != password ? t(vi_, "Mật khẩu không khớp", "Passwords do not match") : QString());
    return code_->error().isEmpty() && newPassword_->error().isEmpty() && confirm_->error().isEmpty();
}

void ForgotPasswordScreen::sendCode() {
    if (isLoading_ || step_ != 0) return;
    if (!validateEmail()) return;
    setLoading(true);
    QPointer<ForgotPasswordScreen> self(this);
    container_.read(authRepositoryProvider)->forgotPassword(email_->text().trimmed(), [self](Result<Unit> result) {
        if (!self || !self->isOpen()) return;
        if (result.isOk())
            self->setStep(1);
        else
            showErrorSnack(self->container_,
                           t(self->vi_, "Có lỗi xảy ra. Vui lòng thử lại.", "An error occurred. Please try again."));
        self->setLoading(false);
    });
}

void ForgotPasswordScreen::resetPassword() {
    if (isLoading_ || step_ != 1) return;
    if (!validateReset()) return;
    setLoading(true);
    QPointer<ForgotPasswordScreen> self(this);
    container_.read(authRepositoryProvider)
        ->resetPassword(email_->text().trimmed(), newPassword_->text(), code_->text().trimmed(),
                        [self](Result<Unit> result) {
                            if (!self || !self->isOpen()) return;
                            if (result.isOk())
                                self->setStep(2);
                            else
                                showErrorSnack(self->container_,
                                               resetFailureMessage(result.failure().message, self->vi_));
                            self->setLoading(false);
                        });
}

void ForgotPasswordScreen::resend() {
    if (isLoading_) return;
    setStep(0);
}

}  // namespace pelvaro

#include "moc_forgot_password_screen.cpp"
