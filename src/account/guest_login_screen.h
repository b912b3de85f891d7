#pragma once

// The guest sign-in dialog over the login screen: online through the auth
// repository, or, with the server known to be down, a guest on this device.

#include "account/sign_in_forms.h"

namespace pelvaro {

struct LoginResult;

class GuestLoginScreen : public AuthDialog {
    Q_OBJECT
public:
    explicit GuestLoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AuthField* nameField() const { return name_; }
    CountryRow* countryRow() const { return country_; }
    ErrorBox* errorBox() const { return errorBox_; }
    BusyButton* submitButton() const { return submit_; }
    bool isLoading() const { return isLoading_; }
    QString traceId() const { return traceId_; }

    void submit();
    void pickCountry();
    void setCountry(const SimpleCountry& country);
    // An error that follows the dialog's language; none hides the box.
    void showError(std::function<QString(bool vietnamese)> text);

protected:
    void retranslate() override;

private:
    void loadDefaultCountry();
    void signInOffline(const std::optional<QString>& name, const QString& country);
    void onGuestLoginSuccess(const LoginResult& result);
    void setLoading(bool loading);

    AuthField* name_;
    CountryRow* country_;
    ErrorBox* errorBox_;
    BusyButton* submit_;
    QString traceId_;
    std::function<QString(bool)> error_;
    bool isLoading_ = false;
};

}  // namespace pelvaro
