#pragma once

// The guest brand prompt: a guest who has played without a name or an avatar
// is invited, once, to choose them. The check runs when the home starts, once
// per signed-in user and run of the app (a home rebuilt on a return is no new
// start, so a closed prompt stays closed); none while it is open.

#include "core/provider_container.h"

#include <QObject>
#include <QPointer>
#include <QImage>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pelvaro {

class ModalLayer;

class BrandPromptDialog : public QWidget {
    Q_OBJECT
public:
    BrandPromptDialog(ProviderContainer& container, std::function<void()> onChangeAvatar, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QCheckBox* dontShowAgainBox() const { return dontShow_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* updateButton() const { return update_; }
    QPushButton* changeAvatarButton() const { return changeAvatar_; }

    void submitDisplayName();
    void closePrompt();
    void setOnChangeAvatar(std::function<void()> fn) { onChangeAvatar_ = std::move(fn); }
    void changeAvatar() {
        if (onChangeAvatar_) onChangeAvatar_();
    }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void refreshAvatar();

    ProviderContainer& container_;
    std::function<void()> onChangeAvatar_;
    QLabel* title_ = nullptr;
    QLabel* welcome_ = nullptr;
    QWidget* avatar_ = nullptr;
    QLineEdit* name_ = nullptr;
    QCheckBox* dontShow_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* changeAvatar_ = nullptr;
    QImage picture_;
    QString avatarKind_ = QStringLiteral("icon");
    int generation_ = 0;
};

// Opens the prompt over `host`'s window (a tap outside closes it).
ModalLayer* showBrandPromptDialog(ProviderContainer& container, QWidget* host);

// The user id the check last ran for in this run of the app.
extern const StateProvider<QString> brandPromptCheckedUserProvider;

// The home's check, one per home screen.
class BrandPromptCheck : public QObject {
    Q_OBJECT
public:
    BrandPromptCheck(ProviderContainer& container, QWidget* home);
    void maybeShow();
    bool running() const { return running_; }
    ModalLayer* prompt() const { return prompt_; }
    int promptsShown() const { return shown_; }

private:
    void finish();
    ProviderContainer& container_;
    QPointer<QWidget> home_;
    QPointer<ModalLayer> prompt_;
    bool running_ = false;
    int shown_ = 0;
};

}  // namespace pelvaro
