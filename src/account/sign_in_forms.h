#pragma once

// What the sign-in screens share: the field rules, the fields, the busy
// button, the error box, the country row, the dialog frame, the snack bar and
// the step that ends every interactive sign-in.

#include "account/countries.h"
#include "core/provider_container.h"
#include "services/result.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace pelvaro {

class ModalLayer;

// The e-mail rule of the login and registration forms, whole text, case-sensitive.
const QRegularExpression& signInEmailPattern();
bool isValidSignInEmail(const QString& text);
// The recovery form's looser rule (applied to the trimmed text).
bool isValidRecoveryEmail(const QString& text);
// "abc@x.com" -> "ab***@x.com", "ab@x.com" -> "a***@x.com"; unchanged unless exactly one "@".
QString maskEmailAddress(const QString& email);
// The text without its first "Exception: ".
QString withoutFirstException(const QString& text);

// Whether the text table in force in the container is the Vietnamese one.
bool speaksVietnamese(ProviderContainer& container);

// A failure's text in the language in force.
QString failureText(ProviderContainer& container, const Failure& failure);

// Shows a 4 s error snack bar with a finished text.
void showErrorSnack(ProviderContainer& container, const QString& text);

// The last step of every interactive sign-in: when `context` is still shown,
// close the dialog it sits in, then (online sign-ins) confirm the sign-in and
// run one forced health check so the WebSocket comes up, then go to "/" or,
// for a build below the configured minimum, "/force-update".
void goHomeAfterSignIn(ProviderContainer& container, QWidget* context, bool online = true);
// The confirmation part of it alone, for a sign-in whose screen is gone.
void confirmOnlineSignIn(ProviderContainer& container);

// Field looks: the login card's fixed light fields (its parchment is the same in both themes), or the
// dialogs' themed ones.
enum class FieldLook { login, themed };

// A text field with a leading icon, its label inside (never floating), an
// optional eye button, and its message underneath.
class AuthField : public QWidget {
    Q_OBJECT
public:
    AuthField(uint icon, const QString& label, FieldLook look, bool secret = false, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    // Empty hides the message.
    void setError(const QString& message);
    QString error() const;
    bool obscured() const { return obscured_; }
    QToolButton* eyeButton() const { return eye_; }
    void setObscured(bool obscured);

signals:
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    FieldLook look_;
    QLabel* iconLabel_;
    QLineEdit* edit_;
    QToolButton* eye_ = nullptr;
    QLabel* error_;
    bool secret_;
    bool obscured_ = true;
};

// A full-width button that shows a small white spinner instead of its label
// while busy; presses while busy do nothing.
class BusyButton : public QAbstractButton {
    Q_OBJECT
public:
    BusyButton(const QString& label, int height, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    void setBusy(bool busy);
    QSize sizeHint() const override;

signals:
    // A press that was not ignored.
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int height_;
    bool busy_ = false;
    QTimer* spin_;
    int angle_ = 0;
};

// A red-tinted rounded box with an icon and a message; hidden without one.
class ErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBox(bool centred, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The tone follows the theme.
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    QLabel* icon_;
    QLabel* text_;
    bool centred_;
};

// The country row of the forms: flag and name, or a dimmed placeholder.
class CountryRow : public QAbstractButton {
    Q_OBJECT
public:
    CountryRow(const QString& placeholder, QWidget* parent = nullptr);
    const std::optional<SimpleCountry>& country() const { return country_; }
    void setCountry(std::optional<SimpleCountry> country);
    void setPlaceholder(const QString& placeholder);
    // While locked taps do nothing.
    void setLocked(bool locked) { locked_ = locked; }
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString placeholder_;
    std::optional<SimpleCountry> country_;
    bool locked_ = false;
};

// A dialog over the login screen: a themed card at most `maxWidth` wide and
// `maxHeightShare` of the window high whose content scrolls; a tap outside
// closes it. Compact below `compactBelow` window height.
class AuthDialog : public QWidget {
    Q_OBJECT
public:
    AuthDialog(ProviderContainer& container, int maxWidth, qreal maxHeightShare, int maxHeight = 0,
               QWidget* parent = nullptr);

    // Opens it as a modal layer over `context`'s window, in place of `card`
    // (the form it was opened from) when one is given.
    ModalLayer* openOver(QWidget* context, QWidget* card = nullptr);
    ModalLayer* layer() const;
    // Still on screen and not leaving.
    bool isOpen() const;
    void closeDialog();
    bool compact() const;
    // The language of its texts: the opener's (the login screen's own flag)
    // at first, then every language the app switches to while it shows.
    bool vietnamese() const { return vi_; }
    void setVietnamese(bool vi);

    QSize sizeHint() const override;
    // sizeHint() already fits the content to the width.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A message shown or hidden changes the content's height: the layer fits the dialog again.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The column the content goes into.
    QVBoxLayout* column() const { return column_; }
    // A header: icon disc, title and subtitle.
    QWidget* makeHeader(uint icon, const QString& title, const QString& subtitle, QLabel** subtitleOut = nullptr);
    void setHeaderTitle(const QString& title);
    void applyCompact();
    QLabel* subtitle() const { return subtitle_; }
    // Sets every text in vietnamese(); the derived constructor calls
    // followLanguage() once its widgets exist.
    virtual void retranslate() {}
    void followLanguage();
    ProviderContainer& container_;

private:
    int maxWidth_;
    qreal maxHeightShare_;
    int maxHeight_;
    QScrollArea* scroll_;
    QWidget* body_;
    QVBoxLayout* column_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QVBoxLayout* header_ = nullptr;
    QLabel* disc_ = nullptr;
    QPointer<QWidget> opener_;
    bool appliedCompact_ = false;
    const void* table_ = nullptr;
    bool vi_ = true;
};

}  // namespace pelvaro
