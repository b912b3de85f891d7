#pragma once

// "/review-test": the review prompt's stored counters, whether it would show
// now, fakes for each rule, each dialog on demand, the whole flow with and
// without the rules, and four scenarios that check the rules.

#include "core/provider_container.h"

#include <QLabel>
#include <QList>
#include <QPair>
#include <QTimer>
#include <QWidget>

class QVBoxLayout;

namespace pelvaro {

class AppRouter;
class ReviewPromptService;

class ReviewPromptDebugPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMessageMs = 3000;

    explicit ReviewPromptDebugPage(ProviderContainer& container, AppRouter* router = nullptr, QWidget* parent = nullptr);

    // Actions numbered as on the page, 1 to 15.
    void runAction(int number);
    void reload();

    const QList<QPair<QString, QString>>& statusRows() const { return rows_; }
    QString message() const { return message_->isVisible() ? message_->text() : QString(); }
    QTimer& messageTimer() { return messageTimer_; }
    // How long scenario 12 waits before it runs the flow.
    void setScenarioDelayMs(int ms) { scenarioDelayMs_ = ms; }

private:
    void showMessage(const QString& text);
    void buildStatusCard();
    void addSection(QVBoxLayout* column, const QString& title, const QList<int>& actions);

    ProviderContainer& container_;
    std::shared_ptr<ReviewPromptService> service_;
    QList<QPair<QString, QString>> rows_;
    QWidget* statusCard_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer messageTimer_;
    int scenarioDelayMs_ = 500;
};

}  // namespace pelvaro
