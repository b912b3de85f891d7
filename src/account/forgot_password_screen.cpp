#include "account/forgot_password_screen.h"

#include "account/custom_auth_repo.h"
#include "core/app_colors.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"

#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

QLabel* infoBox(QWidget* parent) {
    auto* box = new QLabel(parent);
    box->setWordWrap(true);
    box->setFont(kitTextFont(13));
    return box;
}

void styleInfoBox(QLabel* box, const AppColors& colors) {
    setInk(box, ThemeToken::signInLink);
    // The border is the gold at half, the fill the gold at a sixth (an eighth in the dark).
    setSurface(box, {ThemeToken::gold, ThemeToken::gold, std::nullopt, 10, colors.isDark() ? 0.12 : 0.16, 0.5,
                     QMargins(12, 10, 12, 10)});
}

}  // namespace

QString resetFailureMessage(const QString& text, bool vi) {
    if (text.contains(QLatin1String("INVALID_OTP")) || text.contains(QStringLiteral("không đúng")) ||
        text.contains(QStringLiteral("hết hạn")))
        return wordIn(vi, "Mã xác nhận không đúng hoặc đã hết hạn.", "Invalid or expired verification code.");
    if (text.contains(QLatin1String("WEAK_PASSWORD")) || text.contains(QStringLiteral("ký tự")))
        return wordIn(vi, "Mật khẩu phải có ít nhất 6 ký tự.", "Password must be at least 6 characters.");
    return wordIn(vi, "Có lỗi xảy ra. Vui lòng thử lại.", "An error occurred. Please try again.");
}

ForgotPasswordScreen::ForgotPasswordScreen(ProviderContainer& container, QWidget* parent)
    : AuthDialog(container, 560, 0.9, 800, parent) {
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    column()->addWidget(makeHeader(0xe897, QString(), QString(), &subtitle_));

    // Step 0: the address.
    steps_[0] = new QWidget(this);
    auto* s0 = new QVBoxLayout(steps_[0]);
    s0->setContentsMargins(0, 0, 0, 0);
    s0->setSpacing(14);
    codeInfo_ = infoBox(steps_[0]);
    s0->addWidget(codeInfo_);
    email_ = new AuthField(0xe0be, QStringLiteral("Email"), FieldLook::themed, false, steps_[0]);
    s0->addWidget(email_);
    send_ = new BusyButton(QString(), 50, steps_[0]);
    send_->setObjectName(QStringLiteral("sendCodeButton"));
    s0->addWidget(send_);

    // Step 1: the code and the new password.
    steps_[1] = new QWidget(this);
    auto* s1 = new QVBoxLayout(steps_[1]);
    s1->setContentsMargins(0, 0, 0, 0);
    s1->setSpacing(14);
    sentInfo_ = infoBox(steps_[1]);
    sentInfo_->setObjectName(QStringLiteral("sentInfo"));
    s1->addWidget(sentInfo_);
    code_ = new AuthField(0xe0da, QString(), FieldLook::themed, false, steps_[1]);
    code_->edit()->setMaxLength(6);
    code_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code_));
    code_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    code_->edit()->setAlignment(Qt::AlignCenter);
    QFont codeFont = kitTextFont(22, QFont::Bold);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    code_->edit()->setFont(codeFont);
    s1->addWidget(code_);
    newPassword_ = new AuthField(0xe897, QString(), FieldLook::themed, true, steps_[1]);
    s1->addWidget(newPassword_);
    confirm_ = new AuthField(0xe897, QString(), FieldLook::themed, true, steps_[1]);
    s1->addWidget(confirm_);
    reset_ = new BusyButton(QString(), 50, steps_[1]);
    reset_->setObjectName(QStringLiteral("resetButton"));
    s1->addWidget(reset_);
    resend_ = new QPushButton(steps_[1]);
    resend_->setObjectName(QStringLiteral("resendLink"));
    resend_->setCursor(Qt::PointingHandCursor);
    resend_->setFont(kitTextFont(13, QFont::DemiBold));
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
    setInk(tick, ThemeToken::schemeTertiary);
    setSurface(tick, {ThemeToken::successSurface, ThemeToken::successSurface, std::nullopt, 42, -1, 0});
    s2->addWidget(tick, 0, Qt::AlignHCenter);
    doneTitle_ = new QLabel(steps_[2]);
    doneTitle_->setAlignment(Qt::AlignCenter);
    doneTitle_->setWordWrap(true);
    doneTitle_->setFont(kitTextFont(18, QFont::Bold));
    s2->addWidget(doneTitle_);
    doneText_ = new QLabel(steps_[2]);
    doneText_->setAlignment(Qt::AlignCenter);
    doneText_->setWordWrap(true);
    doneText_->setFont(kitTextFont(14));
    s2->addWidget(doneText_);
    close_ = new BusyButton(QString(), 50, steps_[2]);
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
    followLanguage();
    setStep(0);
}

void ForgotPasswordScreen::retranslate() {
    const bool vi = vietnamese();
    const AppColors colors = AppColors::of(this);
    setHeaderTitle(wordIn(vi, "Quên mật khẩu", "Forgot Password"));
    codeInfo_->setText(wordIn(vi, "Nhập email đăng ký để nhận mã xác nhận 6 số. Mã có hiệu lực trong 10 phút.",
                         "Enter your registered email to receive a 6-digit code. The code is valid for 10 minutes."));
    send_->setText(wordIn(vi, "Gửi mã xác nhận", "Send Code"));
    code_->setLabel(wordIn(vi, "Mã xác nhận (6 số)", "Verification code (6 digits)"));
    newPassword_->setLabel(wordIn(vi, "Mật khẩu mới", "New password"));
    confirm_->setLabel(wordIn(vi, "Xác nhận mật khẩu mới", "Confirm new password"));
    reset_->setText(wordIn(vi, "Đặt lại mật khẩu", "Reset Password"));
    resend_->setText(wordIn(vi, "Gửi lại mã", "Resend code"));
    doneTitle_->setText(wordIn(vi, "Đặt lại mật khẩu thành công!", "Password reset successfully!"));
    doneText_->setText(wordIn(vi, "Mật khẩu mới của bạn đã được cập nhật. Hãy đăng nhập bằng mật khẩu mới.",
                         "Your new password has been set. Please log in with your new password."));
    close_->setText(wordIn(vi, "Đóng", "Close"));
    for (QLabel* box : {codeInfo_, sentInfo_}) styleInfoBox(box, colors);
    setInk(resend_, ThemeToken::signInLink);
    setSurface(resend_, {ThemeToken::signInLink, ThemeToken::signInLink, std::nullopt, 0, 0, 0});
    QFont link = resend_->font();
    link.setUnderline(true);
    resend_->setFont(link);
    setInk(doneTitle_, ThemeToken::textPrimary);
    setInk(doneText_, ThemeToken::textSecondary);
    showStepTexts();
    if (!email_->error().isEmpty()) validateEmail();
    if (!code_->error().isEmpty() || !newPassword_->error().isEmpty() || !confirm_->error().isEmpty()) validateReset();
}

void ForgotPasswordScreen::showStepTexts() {
    const bool vi = vietnamese();
    const QString subtitles[3] = {wordIn(vi, "Nhập email để nhận mã xác nhận", "Enter your email to receive a verification code"),
                                  wordIn(vi, "Nhập mã xác nhận và mật khẩu mới", "Enter the code and your new password"),
                                  wordIn(vi, "Đặt lại mật khẩu thành công", "Password reset successfully")};
    subtitle_->setText(subtitles[step_]);
    if (step_ == 1) {
        const QString masked = maskEmailAddress(email_->text());
        sentInfo_->setText(vi ? QStringLiteral("Mã xác nhận đã được gửi đến ") + masked +
                                    QStringLiteral(". Kiểm tra hộp thư (kể cả Spam).")
                              : QStringLiteral("A verification code was sent to ") + masked +
                                    QStringLiteral(". Check your inbox (including Spam)."));
    }
}

void ForgotPasswordScreen::setStep(int step) {
    step_ = step;
    showStepTexts();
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
        email_->setError(wordIn(vietnamese(), "Bắt buộc", "Required"));
    else if (!isValidRecoveryEmail(email))
        email_->setError(wordIn(vietnamese(), "Email không hợp lệ", "Invalid email"));
    else
        email_->setError({});
    return email_->error().isEmpty();
}

bool ForgotPasswordScreen::validateReset() {
    code_->setError(code_->text().trimmed().size() != 6 ? wordIn(vietnamese(), "Nhập đúng 6 chữ số", "Enter a 6-digit code") : QString());
    const QString password = newPassword_->text();
    newPassword_->setError(password.isEmpty()      ? wordIn(vietnamese(), "Bắt buộc", "Required")
                           : password.size() < 6 ? wordIn(vietnamese(), "Tối thiểu 6 ký tự", "Min 6 characters")
                                                   : QString());
    confirm_->setError(confirm_->text() != password ? wordIn(vietnamese(), "Mật khẩu không khớp", "Passwords do not match") : QString());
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
                           wordIn(self->vietnamese(), "Có lỗi xảy ra. Vui lòng thử lại.", "An error occurred. Please try again."));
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
                                               resetFailureMessage(result.failure().message, self->vietnamese()));
                            self->setLoading(false);
                        });
}

void ForgotPasswordScreen::resend() {
    if (isLoading_) return;
    setStep(0);
}

}  // namespace pelvaro

#include "moc_forgot_password_screen.cpp"
