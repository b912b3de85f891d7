#pragma once

// Blocks the app when this build is older than the configured minimum: it
// names the problem and leads nowhere else.

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace pelvaro {

class ProviderContainer;

class ForceUpdateScreen : public QWidget {
    Q_OBJECT
public:
    // `openUrl` opens a page in the system browser (tests record it).
    ForceUpdateScreen(ProviderContainer& container, std::function<void(const QUrl&)> openUrl = {},
                      QWidget* parent = nullptr);

    // The deployment's "update_url" when it is an http or https address.
    static std::optional<QUrl> updateUrl(const QString& configured);

    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* footerLabel() const { return footer_; }
    QPushButton* updateButton() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void retranslate();
    void onUpdatePressed();

    ProviderContainer& container_;
    std::function<void(const QUrl&)> openUrl_;
    QWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* button_ = nullptr;
    QLabel* footer_ = nullptr;
};

}  // namespace pelvaro
