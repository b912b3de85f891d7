#pragma once

// The password recovery dialog over the login screen: the address, then the
// e-mailed code with the new password, then the confirmation.

#include "account/sign_in_forms.h"

class QLabel;
class QPushButton;

namespace pelvaro {

// The message a failed reset shows, chosen from the failure's text.
QString resetFailureMessage(const QString& errorText, bool vietnamese);

class ForgotPasswordScreen : public AuthDialog {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(ProviderContainer& container, QWidget* parent = nullptr);

    int step() const { return step_; }
    bool isLoading() const { return isLoading_; }
    AuthField* emailField() const { return email_; }
    AuthField* codeField() const { return code_; }
    AuthField* newPasswordField() const { return newPassword_; }
    AuthField* confirmField() const { return confirm_; }
    QLabel* sentInfo() const { return sentInfo_; }
    QLabel* subtitle() const { return subtitle_; }
    BusyButton* sendButton() const { return send_; }
    BusyButton* resetButton() const { return reset_; }
    BusyButton* closeButton() const { return close_; }
    QPushButton* resendLink() const { return resend_; }

    void sendCode();
    void resetPassword();
    void resend();

protected:
    void retranslate() override;

private:
    void setStep(int step);
    void showStepTexts();
    void setLoading(bool loading);
    bool validateEmail();
    bool validateReset();

    int step_ = 0;
    bool isLoading_ = false;
    QLabel* subtitle_ = nullptr;
    QWidget* steps_[3] = {};
    AuthField* email_;
    AuthField* code_;
    AuthField* newPassword_;
    AuthField* confirm_;
    QLabel* codeInfo_;
    QLabel* sentInfo_;
    QLabel* doneTitle_;
    QLabel* doneText_;
    BusyButton* send_;
    BusyButton* reset_;
    BusyButton* close_;
    QPushButton* resend_;
};

}  // namespace pelvaro
