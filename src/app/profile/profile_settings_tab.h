#pragma once

// The profile's Settings section: display name, country, the password (a
// registered user) or the guest's upgrade to an e-mail account, and logout.
// Success steps (current user, analytics) run even when the tab has gone
// meanwhile; only the messages need the tab.

#include "account/account_models.h"
#include "core/provider_container.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pelvaro {

// The tab's result messages: a snack bar of 4 s, red (#F44336) for failures.
void showProfileSnack(ProviderContainer& container, const QString& text, bool failure);

class ProfileSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit ProfileSettingsTab(ProviderContainer& container, QWidget* parent = nullptr);

    enum class View { loading, failed, none, guest, registered };
    View view() const { return view_; }
    QLineEdit* displayNameField() const { return displayName_; }
    QPushButton* saveNameButton() const { return saveName_; }
    QLabel* countryCodeLabel() const { return countryCode_; }
    QLineEdit* currentPasswordField() const { return currentPassword_; }
    QLineEdit* newPasswordField() const { return newPassword_; }
    QLineEdit* confirmPasswordField() const { return confirmPassword_; }
    QPushButton* changePasswordButton() const { return changePassword_; }
    QLineEdit* emailField() const { return email_; }
    QLineEdit* upgradePasswordField() const { return upgradePassword_; }
    QLineEdit* upgradeConfirmField() const { return upgradeConfirm_; }
    QPushButton* upgradeButton() const { return upgrade_; }
    QPushButton* logoutButton() const { return logout_; }
    QWidget* changePasswordCard() const { return passwordCard_; }
    QWidget* upgradeCard() const { return upgradeCard_; }
    QLabel* messageLabel() const { return message_; }

    void changeDisplayName();
    void changeCountry();
    void changePassword();
    void upgradeGuest();
    void confirmLogout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QLabel* cardLabel(QWidget* parent, const char* textId);
    void addNameCard(const QString& keptName);
    void addCountryCard();
    void addPasswordCard();
    void addUpgradeCard();
    void retranslate();
    void focusDisplayNameField();
    void applyCountry(const QString& code);
    void performLogout();
    QWidget* card(const QString& objectName, uint icon, QLabel** title);
    QLineEdit* secretField(const QString& objectName, bool withEye);

    ProviderContainer& container_;
    View view_ = View::loading;
    std::optional<CurrentUser> user_;
    QVBoxLayout* list_ = nullptr;
    QLabel* message_ = nullptr;
    QLineEdit* displayName_ = nullptr;
    QPushButton* saveName_ = nullptr;
    QWidget* countryCard_ = nullptr;
    QLabel* countryFlag_ = nullptr;
    QLabel* countryCode_ = nullptr;
    QWidget* passwordCard_ = nullptr;
    QLineEdit* currentPassword_ = nullptr;
    QLineEdit* newPassword_ = nullptr;
    QLineEdit* confirmPassword_ = nullptr;
    QPushButton* changePassword_ = nullptr;
    QWidget* upgradeCard_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* upgradePassword_ = nullptr;
    QLineEdit* upgradeConfirm_ = nullptr;
    QPushButton* upgrade_ = nullptr;
    QPushButton* logout_ = nullptr;
    // Widgets with the text ids they read again on a language switch.
    QList<std::pair<QLabel*, const char*>> texts_;
    QList<std::pair<QLineEdit*, const char*>> hints_;
    QList<std::pair<QPushButton*, const char*>> buttons_;
    bool focusScheduled_ = false;
    bool nameFilled_ = false;
    // The stored name the field last showed: a field still showing it follows a rename.
    QString filledName_;
};

}  // namespace pelvaro
