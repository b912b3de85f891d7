/*
 * Declares the report of a player: its types with their wire values and texts, the service that
 * posts it, and the form that collects it. The form makes its own service for each submission, so
 * a caller needs just a container and the arguments.
 */
#pragma once

#include "core/provider_container.h"
#include "services/http_client.h"
#include "shared/player/player_dialogs.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pelvaro {

enum class ReportType { cheatGame, spam, badWord, harassment, other };
QString reportTypeWireValue(ReportType type);
QString reportTypeLabel(ReportType type);
QString reportTypeDescription(ReportType type);
// The types in display order; a position in this list is also the index in the form's combo box.
const QList<ReportType>& reportTypes();

// Posts one report and keeps no state between calls besides the shared client.
class ReportApiService {
public:
    explicit ReportApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // done(error): empty on success.
    void submitReport(const QString& reportedUserId, ReportType type, const QString& details,
                      const std::optional<QString>& gameId, const std::optional<QString>& roomId,
                      std::function<void(QString error)> done);

private:
    std::shared_ptr<ApiClient> client_;
};

// The form itself. It asks to be closed through closeRequested() and doesn't close anything on its
// own.
class ReportPlayerDialog : public QWidget {
    Q_OBJECT
public:
    ReportPlayerDialog(ProviderContainer& container, ReportPlayerArgs args, QWidget* parent = nullptr);
    ReportType selected() const { return selected_; }
    void select(ReportType type);
    QComboBox* category() const { return category_; }
    QPlainTextEdit* details() const { return details_; }
    QPushButton* submitButton() const { return submit_; }
    QLabel* description() const { return description_; }
    bool isSubmitting() const { return submitting_; }
    // Does nothing while an earlier report is still waiting for its answer.
    void submitReport();

signals:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    void retranslate();
    ProviderContainer& container_;
    ReportPlayerArgs args_;
    ReportType selected_ = ReportType::spam;
    bool submitting_ = false;
    QLabel* title_ = nullptr;
    QLabel* role_ = nullptr;
    QLabel* categoryLabel_ = nullptr;
    QLabel* detailsLabel_ = nullptr;
    QComboBox* category_ = nullptr;
    QLabel* description_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* close_ = nullptr;
    // Expires with the dialog; pending answers watch it through a weak pointer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

ReportPlayerDialog* showReportPlayerDialog(ProviderContainer& container, QWidget* host, const ReportPlayerArgs& args);
// Fills the report entry of this container with the dialog.
void installReportPlayerDialog(ProviderContainer& container);

}  // namespace pelvaro
