/*
 * Walks the user through password recovery as three pages in one dialog, where step_ decides which
 * page shows and which action may run. sendCode moves from the address page to the code page,
 * resetPassword from there to the closing page, and resend goes back to the first. Both requests
 * go through the auth repository and answer later, so isLoading_ holds off further actions until
 * the reply is handled. The address typed on the first page stays in its field and is read again
 * for the reset. Texts are filled in by retranslate and showStepTexts, not where the widgets are
 * made.
 */
#include "account/forgot_password_screen.h"

#include "account/custom_auth_repo.h"
#include "core/app_colors.h"
#include "core/text_translator.h"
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

// Only wrapping and font are set here. The colours depend on the theme and come from styleInfoBox,
// which retranslate calls for both boxes.
QLabel* infoBox(QWidget* parent) {
    auto* box = new QLabel(parent);
    box->setWordWrap(true);
    box->setFont(kitTextFont(13));
    return box;
}

// Takes the colours as a parameter because the fill's strength differs by theme: 0.12 in the dark,
// 0.16 otherwise.
void styleInfoBox(QLabel* box, const AppColors& colors) {
    setInk(box, ThemeToken::signInLink);
    // The border is the gold at half, the fill the gold at a sixth (an eighth in the dark).
    setSurface(box, {ThemeToken::gold, ThemeToken::gold, std::nullopt, 10, colors.isDark() ? 0.12 : 0.16, 0.5,
                     QMargins(12, 10, 12, 10)});
}

}  // namespace

// The failure arrives as text, so the cause is found by searching it for a server code or a
// Vietnamese phrase. The search is case-sensitive, and a text that matches nothing gets the
// general message.
QString resetFailureMessage(const QString& text, bool vi) {
    // The code is tested before the password, so a text holding both INVALID_OTP and WEAK_PASSWORD
    // gives the message about the code.
    if (text.contains(QLatin1String("INVALID_OTP")) || text.contains(QStringLiteral("không đúng")) ||
        text.contains(QStringLiteral("hết hạn")))
        return translatedText(/*% "Invalid or expired verification code." */ QT_TRID_NOOP("account_invalid_or_expired_verification_code"), vi);
    if (text.contains(QLatin1String("WEAK_PASSWORD")) || text.contains(QStringLiteral("ký tự")))
        return translatedText(/*% "Password must be at least 6 characters." */ QT_TRID_NOOP("account_password_must_at_least_6"), vi);
    return translatedText(/*% "An error occurred. Please try again." */ QT_TRID_NOOP("account_error_occurred_please_try_again"), vi);
}

ForgotPasswordScreen::ForgotPasswordScreen(ProviderContainer& container, QWidget* parent)
    : AuthDialog(container, 560, 0.9, 800, parent) {
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    // makeHeader hands the subtitle label back through the last argument. showStepTexts writes to
    // it without a null check, so this must come before the first call of setStep.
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
    // The pattern accepts zero to six digits so that a half-typed code is not rejected while
    // typing. That there are exactly six is checked later, in validateReset.
    code_->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code_));
    code_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    code_->edit()->setAlignment(Qt::AlignCenter);
    QFont codeFont = kitTextFont(22, QFont::Bold);
    // Absolute spacing adds 8 pixels after each digit, whatever the font size, so the code reads
    // as separate figures.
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

    // All three pages go into the same column. Hidden widgets take no room in a Qt layout, so the
    // dialog shows just the page that setStep made visible.
    for (QWidget* s : steps_) column()->addWidget(s);
    // The button and the field's submit signal lead to the same slot. The checks for a running
    // request and for the step therefore sit in the slot and not in the button.
    connect(send_, &BusyButton::activated, this, &ForgotPasswordScreen::sendCode);
    connect(email_, &AuthField::submitted, this, &ForgotPasswordScreen::sendCode);
    connect(reset_, &BusyButton::activated, this, &ForgotPasswordScreen::resetPassword);
    for (AuthField* f : {code_, newPassword_, confirm_})
        connect(f, &AuthField::submitted, this, &ForgotPasswordScreen::resetPassword);
    connect(resend_, &QPushButton::clicked, this, &ForgotPasswordScreen::resend);
    connect(close_, &BusyButton::activated, this, &AuthDialog::closeDialog);
    // setTabOrder links one pair at a time, so the pairs are given from first to last: code, new
    // password, confirmation, button.
    setTabOrder(code_->edit(), newPassword_->edit());
    setTabOrder(newPassword_->edit(), confirm_->edit());
    setTabOrder(confirm_->edit(), reset_);
    // retranslate and setStep write to widgets of all the pages, and most of those pointers have
    // no initial value in the class. Both calls must stay behind the creation of the last widget.
    followLanguage();
    setStep(0);
}

void ForgotPasswordScreen::retranslate() {
    const bool vi = vietnamese();
    const AppColors colors = AppColors::of(this);
    setHeaderTitle(translatedText(/*% "Forgot Password" */ QT_TRID_NOOP("account_forgot_password"), vi));
    codeInfo_->setText(translatedText(/*% "Enter your registered email to receive a 6-digit code. The code is valid for 10 minutes." */ QT_TRID_NOOP("account_enter_registered_email_receive_6"), vi));
    send_->setText(translatedText(/*% "Send Code" */ QT_TRID_NOOP("account_send_code"), vi));
    code_->setLabel(translatedText(/*% "Verification code (6 digits)" */ QT_TRID_NOOP("account_verification_code_6_digits"), vi));
    newPassword_->setLabel(translatedText(/*% "New password" */ QT_TRID_NOOP("account_new_password"), vi));
    confirm_->setLabel(translatedText(/*% "Confirm new password" */ QT_TRID_NOOP("account_confirm_new_password"), vi));
    reset_->setText(translatedText(/*% "Reset Password" */ QT_TRID_NOOP("account_reset_password"), vi));
    resend_->setText(translatedText(/*% "Resend code" */ QT_TRID_NOOP("account_resend_code"), vi));
    doneTitle_->setText(translatedText(/*% "Password reset successfully!" */ QT_TRID_NOOP("account_password_reset_successfully"), vi));
    doneText_->setText(translatedText(/*% "Your new password has been set. Please log in with your new password." */ QT_TRID_NOOP("account_new_password_has_been_set"), vi));
    close_->setText(translatedText(/*% "Close" */ QT_TRID_NOOP("common_close"), vi));
    // The colours are applied again along with the texts, with the AppColors read at the start of
    // this call.
    for (QLabel* box : {codeInfo_, sentInfo_}) styleInfoBox(box, colors);
    setInk(resend_, ThemeToken::signInLink);
    // The two zeros at the end are the strengths of fill and border, so the button shows neither
    // and looks like a plain link.
    setSurface(resend_, {ThemeToken::signInLink, ThemeToken::signInLink, std::nullopt, 0, 0, 0});
    // The underline is added to a copy of the button's current font, which keeps the size and
    // weight set in the constructor. Repeating this on a later call changes nothing more.
    QFont link = resend_->font();
    link.setUnderline(true);
    resend_->setFont(link);
    setInk(doneTitle_, ThemeToken::textPrimary);
    setInk(doneText_, ThemeToken::textSecondary);
    // The subtitle and the notice about the sent code depend on the current step as well as on the
    // language, so they have their own method, shared with setStep.
    showStepTexts();
    // Validation runs again only where an error is already showing, to put that error into the new
    // language. A form without errors is left alone, so changing the language does not mark empty
    // fields as wrong.
    if (!email_->error().isEmpty()) validateEmail();
    if (!code_->error().isEmpty() || !newPassword_->error().isEmpty() || !confirm_->error().isEmpty()) validateReset();
}

void ForgotPasswordScreen::showStepTexts() {
    const bool vi = vietnamese();
    const QString subtitles[3] = {translatedText(/*% "Enter your email to receive a verification code" */ QT_TRID_NOOP("account_enter_email_receive_verification_code"), vi),
                                  translatedText(/*% "Enter the code and your new password" */ QT_TRID_NOOP("account_enter_code_new_password"), vi),
                                  translatedText(/*% "Password reset successfully" */ QT_TRID_NOOP("account_password_reset_successfully_2"), vi)};
    // step_ is the index here, so it must stay within 0 to 2.
    subtitle_->setText(subtitles[step_]);
    // The notice names the address, so it is written when the code page is shown and not earlier,
    // when the field may still be empty. The address is masked before it goes on the screen.
    if (step_ == 1) {
        const QString masked = maskEmailAddress(email_->text());
        //% "A verification code was sent to %1. Check your inbox (including Spam)."
        sentInfo_->setText(translatedText(QT_TRID_NOOP("account_verification_code_sent_to"), vi).arg(masked));
    }
}

// step_ is stored first because showStepTexts reads it. Nothing typed is cleared, so going back to
// step 0 finds the address still filled in.
void ForgotPasswordScreen::setStep(int step) {
    step_ = step;
    showStepTexts();
    for (int i = 0; i < 3; ++i) steps_[i]->setVisible(i == step);
    // This comes after the visibility loop, since the layer is to fit the page now showing.
    // layer() can be null, and then there is nothing to fit.
    if (ModalLayer* l = layer()) l->setContentOffset(0);  // fits the layer to the new step
    // Focus goes to the first field of a page once the page is visible. Step 2 has no field and
    // leaves the focus alone.
    if (step == 0) email_->edit()->setFocus();
    if (step == 1) code_->edit()->setFocus();
}

// Both buttons are switched together although they sit on different pages, so the caller need not
// know the step. The flag is what stops a submit from a field or a tap on the resend link.
void ForgotPasswordScreen::setLoading(bool loading) {
    isLoading_ = loading;
    send_->setBusy(loading);
    reset_->setBusy(loading);
}

// Writes or clears the field's error and derives its answer from that error, so what the user sees
// and what sendCode acts on agree. Outer spaces are ignored, so a field of blanks counts as empty.
bool ForgotPasswordScreen::validateEmail() {
    const QString email = email_->text().trimmed();
    if (email.isEmpty())
        email_->setError(translatedText(/*% "Required" */ QT_TRID_NOOP("app_required"), vietnamese()));
    else if (!isValidRecoveryEmail(email))
        email_->setError(translatedText(/*% "Invalid email" */ QT_TRID_NOOP("account_invalid_email"), vietnamese()));
    else
        email_->setError({});
    return email_->error().isEmpty();
}

// All three checks run before the answer is formed, so the user sees every problem at once and a
// corrected field loses its old error.
bool ForgotPasswordScreen::validateReset() {
    code_->setError(code_->text().trimmed().size() != 6 ? translatedText(/*% "Enter a 6-digit code" */ QT_TRID_NOOP("account_enter_6_digit_code"), vietnamese()) : QString());
    const QString password = newPassword_->text();
    // The empty case is tested first to give its own message. Nothing typed gives "Required",
    // "abcde" with a size of 5 gives "Min 6 characters", and "abcdef" passes.
    newPassword_->setError(password.isEmpty()      ? translatedText(/*% "Required" */ QT_TRID_NOOP("app_required"), vietnamese())
                           : password.size() < 6 ? translatedText(/*% "Min 6 characters" */ QT_TRID_NOOP("account_min_6_characters"), vietnamese())
                                                   : QString());
    // Two empty passwords match and give no error here; the check above is what refuses them.
    confirm_->setError(confirm_->text() != password ? translatedText(/*% "Passwords do not match" */ QT_TRID_NOOP("app_passwords_do_not_match"), vietnamese()) : QString());
    return code_->error().isEmpty() && newPassword_->error().isEmpty() && confirm_->error().isEmpty();
}

void ForgotPasswordScreen::sendCode() {
    if (isLoading_ || step_ != 0) return;
    if (!validateEmail()) return;
    setLoading(true);
    // The reply may come after the dialog has gone. QPointer turns null when the dialog is
    // destroyed, and isOpen covers one that is closed but still exists.
    QPointer<ForgotPasswordScreen> self(this);
    container_.read(authRepositoryProvider)->forgotPassword(email_->text().trimmed(), [self](Result<Unit> result) {
        if (!self || !self->isOpen()) return;
        // A failure keeps the address page and its text, so the user can press the button again.
        if (result.isOk())
            self->setStep(1);
        else
            showErrorSnack(self->container_,
                           translatedText(/*% "An error occurred. Please try again." */ QT_TRID_NOOP("account_error_occurred_please_try_again"), self->vietnamese()));
        self->setLoading(false);
    });
}

void ForgotPasswordScreen::resetPassword() {
    if (isLoading_ || step_ != 1) return;
    if (!validateReset()) return;
    setLoading(true);
    QPointer<ForgotPasswordScreen> self(this);
    // The address comes from the hidden first page, trimmed as it was for sendCode. The code is
    // trimmed too, but the password is sent exactly as typed, since spaces can be part of it.
    container_.read(authRepositoryProvider)
        ->resetPassword(email_->text().trimmed(), newPassword_->text(), code_->text().trimmed(),
                        [self](Result<Unit> result) {
                            if (!self || !self->isOpen()) return;
                            // Unlike in sendCode, the failure's text is examined, because a wrong
                            // code and a weak password need different corrections. The page and
                            // its entries stay for another try.
                            if (result.isOk())
                                self->setStep(2);
                            else
                                showErrorSnack(self->container_,
                                               resetFailureMessage(result.failure().message, self->vietnamese()));
                            self->setLoading(false);
                        });
}

// Sends nothing by itself. It returns to the address page, where sendCode has to be started again
// and may use a corrected address.
void ForgotPasswordScreen::resend() {
    if (isLoading_) return;
    setStep(0);
}

}  // namespace pelvaro

#include "moc_forgot_password_screen.cpp"
