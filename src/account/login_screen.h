#pragma once

// The page of "/login": e-mail sign-in, the language switch, and the doors to
// password recovery, registration and guest sign-in (dialogs over it).

#include "core/provider_container.h"
#include "shared/widgets/prepared_art.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pelvaro {

class AuthDialog;
class AuthField;
class BusyButton;
class DecoratedBox;
class ErrorBox;
struct LoginResult;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool isVietnamese() const { return isVietnamese_; }
    bool isLoading() const { return isLoading_; }
    std::optional<QString> errorMessage() const { return errorMessage_; }

    AuthField* emailField() const { return email_; }
    AuthField* passwordField() const { return password_; }
    BusyButton* loginButton() const { return login_; }
    QPushButton* languageChip() const { return chip_; }
    QString languageChipText() const;
    QPushButton* forgotLink() const { return forgot_; }
    QPushButton* registerLink() const { return register_; }
    QPushButton* guestLink() const { return guest_; }
    ErrorBox* errorBox() const { return errorBox_; }
    // Shown while no game server is configured; nullptr otherwise.
    ErrorBox* serverNotice() const { return serverNotice_; }
    // Short windows (1280×720 among them) take the tighter gaps, so the whole form shows.
    bool compact() const { return height() < 800; }

    // The language chip's action.
    void toggleLanguage();
    // The login button's action.
    void submit();
    void openForgotPassword();
    void openRegister();
    void openGuest();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Field messages; true when every field passes.
    bool validate();
    void openDialog(AuthDialog* dialog);
    void onLoginSuccess(const LoginResult& result);
    void setError(std::optional<QString> message);
    void addGap(int compact, int normal);
    void buildForm();
    void buildOtherWays();
    void buildLanguageChip();
    void retranslate();
    void relayout();
    // backdrop_ at the page's size now (the fade's cover asks for it as it is shown).
    const QImage& backdrop();

    ProviderContainer& container_;
    bool isVietnamese_ = true;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    // The text key of the notice shown at opening (loginNoticeProvider) while it is the message.
    std::optional<QString> noticeKey_;

    QImage background_;
    // The background scaled to cover and veiled, at the page's size: the form's
    // fade repaints behind it every frame. Kept in the shared art cache, so a
    // visit again only copies it.
    QImage backdrop_;
    PreparedArt backdropArt_;
    QPushButton* chip_;
    QLabel* chipText_;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    QLabel* logo_;
    QWidget* panel_;
    QLabel* title_;
    AuthField* email_;
    AuthField* password_;
    QPushButton* forgot_;
    ErrorBox* errorBox_;
    ErrorBox* serverNotice_ = nullptr;
    QString settingsFile_;  // where the server's address is written, when none is
    QWidget* errorGap_;
    BusyButton* login_;
    QLabel* divider_;
    QLabel* prompt_;
    QPushButton* register_;
    QPushButton* guest_;
    // Gaps that shrink on compact screens: the widget and its (compact, normal) heights.
    struct Gap {
        QWidget* spacer;
        int compact;
        int normal;
    };
    QList<Gap> gaps_;
};

}  // namespace pelvaro
