/*
 * Declares a modal form on top of AuthDialog that holds three text fields, a country row, an error
 * box and a submit button, and hands them out through plain accessors. The base class calls back
 * through retranslate(), so the texts can change while the form is on screen.
 */
#pragma once

// The registration dialog over the login screen.

#include "account/sign_in_forms.h"

namespace pelvaro {

struct LoginResult;

class RegisterScreen : public AuthDialog {
    Q_OBJECT
public:
    explicit RegisterScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AuthField* nameField() const { return name_; }
    AuthField* emailField() const { return email_; }
    AuthField* passwordField() const { return password_; }
    CountryRow* countryRow() const { return country_; }
    ErrorBox* errorBox() const { return errorBox_; }
    BusyButton* submitButton() const { return submit_; }
    bool isLoading() const { return isLoading_; }

    void submit();
    void pickCountry();
    // The chosen country (the picker's answer).
    void setCountry(const SimpleCountry& country);

protected:
    // Can run repeatedly, from setVietnamese() and followLanguage() in the base, so it has to set
    // each text afresh.
    void retranslate() override;

private:
    bool validate();
    void loadDefaultCountry();
    void onRegisterSuccess(const LoginResult& result);
    void setLoading(bool loading);

    // These pointers have no initialiser: the constructor must set them before an accessor is
    // used.
    AuthField* name_;
    AuthField* email_;
    AuthField* password_;
    CountryRow* country_;
    ErrorBox* errorBox_;
    BusyButton* submit_;
    bool isLoading_ = false;
};

}  // namespace pelvaro
