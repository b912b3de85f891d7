#pragma once

// The support dialog of the quick settings: a bug report (category, title,
// description, up to three screenshots) sent to the server, and the contact
// channels of the service.

#include "core/provider_container.h"
#include "core/visual_style.h"
#include "shell/popups/content_height.h"
#include "telemetry/feedback/bug_report_service.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pelvaro {

class ModalLayer;

// Upload time-outs; tests scale them down.
inline const StateProvider<BugReportService::Timing> bugReportTimingProvider{
    "bugReportTimingProvider", [](Ref&) { return BugReportService::Timing{}; }};

// Only http(s) links and "mailto:" with an address as its path; anything else
// is refused (an invalid URL).
QUrl safeContactUrl(const QString& link);

class SupportFeedbackDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxImages = 3;

    explicit SupportFeedbackDialog(ProviderContainer& container, QWidget* parent = nullptr);

    void submitBugReport();
    void pickImage();
    // Appends a picked file (the picker's answer); a fourth is refused with a warning.
    void addImage(const QString& path);
    void removeImage(int index);
    // False when the link was refused.
    bool openLink(const QString& url);

    const QStringList& images() const { return images_; }
    bool isSubmitting() const { return submitting_; }
    BugCategory category() const { return category_; }
    void setCategory(BugCategory category);
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    void showTab(int index);
    int currentTab() const;

    QSize sizeHint() const override;
    // Its height fitted to the tab in view or to the tallest tab.
    int fitted(StackPages pages) const;
    // The tabs scroll: the panel's height is its own, not its texts'.
    bool hasHeightForWidth() const override { return false; }
    // The colours of the theme in force: the visual style's in the light
    // theme, the dark wood's in the dark one.
    AppVisualStyle lookStyle() const;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int panelWidth() const;
    QWidget* buildReportTab();
    QWidget* buildContactTab();
    QWidget* linkRow(const QString& name, const QString& icon, const QString& first, const QString& second,
                     std::function<QString()> link, const char* firstId = nullptr);
    void rebuildStrip();
    void restyle();
    void setSubmitting(bool on);
    void snack(const QString& kind, const QString& text);

    ProviderContainer& container_;
    AppVisualStyle style_;
    QStringList images_;
    BugCategory category_ = BugCategory::ui;
    bool submitting_ = false;
    QPushButton* tabs_[2] = {nullptr, nullptr};
    QStackedWidget* pages_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QHBoxLayout* strip_ = nullptr;
    QPushButton* submit_ = nullptr;
    QWidget* spinner_ = nullptr;
};

// Opens the dialog over `host`'s window.
SupportFeedbackDialog* showSupportFeedbackDialog(ProviderContainer& container, QWidget* host);

}  // namespace pelvaro
