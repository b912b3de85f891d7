#pragma once

#include "core/provider_container.h"

#include <QFuture>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pelvaro {

class AuthField;

// Asks a registered user for the password again before the account is deleted.
class DeleteAccountDialog : public QWidget {
    Q_OBJECT
public:
    DeleteAccountDialog(ProviderContainer& container, QString email, QWidget* parent = nullptr);

    AuthField* password() const { return password_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* fieldError() const { return fieldError_; }
    bool isLoading() const { return loading_; }
    void submit();

signals:
    // True once the account is deleted; false for cancel.
    void finished(bool deleted);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setLoading(bool loading);
    // The error is kept as a way to word it: it follows the language.
    void showError(std::function<QString()> message);
    void restyle();
    void styleDeleteButton();

    ProviderContainer& container_;
    QString email_;
    AuthField* password_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* lines_[2] = {nullptr, nullptr};
    QLabel* error_ = nullptr;
    std::function<QString()> errorText_;
    QLabel* fieldError_ = nullptr;
    QWidget* spinner_ = nullptr;
    bool loading_ = false;
};

// Not dismissible by a tap outside; true once the account is deleted.
QFuture<bool> showDeleteAccountDialog(ProviderContainer& container, QWidget* context, const QString& email);

}  // namespace pelvaro
