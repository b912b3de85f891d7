#pragma once

// The quick settings sheet behind the settings button of most screens, and the
// language picker it opens.

#include "core/provider_container.h"
#include "shell/popups/popup_types.h"

#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QFrame;
class QGridLayout;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace pelvaro {

class ModalLayer;

// The sheet's widest: min(90 % of the window, 800).
int quickSettingsSheetMaxWidth(int windowWidth);

// "Version: 1.2.3" from "1.2.3+45"; empty for an empty version.
QString quickSettingsVersionLine(const QString& version, bool vietnamese);

// Opens the sheet as a modal bottom sheet over `anchor`'s window; completes when it closes.
QFuture<PopupResult> showQuickSettingsSheet(ProviderContainer& container, QWidget* anchor,
                                            bool showBackToHome = false, std::function<void()> onBackToHome = {});

// What hands an address to the system browser; tests override the entry.
using ExternalLinkOpener = std::function<bool(const QUrl&)>;
ExternalLinkOpener systemLinkOpener();
inline const Provider<ExternalLinkOpener> externalLinkOpenerProvider{
    "externalLinkOpenerProvider", [](Ref&) { return std::make_shared<ExternalLinkOpener>(systemLinkOpener()); }};
// Opens http and https addresses through the container's opener; anything else
// does nothing. Answers whether it was handed on.
bool openExternalLink(ProviderContainer& container, const QString& url);

// One row of the sheet.
class SheetEntry : public QWidget {
    Q_OBJECT
public:
    SheetEntry(uint icon, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    void setColors(QColor icon, QColor title, QColor subtitle);
    void setIcon(uint icon);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    void click() { emit clicked(); }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint icon_;
    QString title_, subtitle_;
    QColor iconColor_, titleColor_, subtitleColor_;
};

class QuickSettingsSheet : public QWidget {
    Q_OBJECT
public:
    QuickSettingsSheet(ProviderContainer& container, bool showBackToHome = false,
                       std::function<void()> onBackToHome = {}, QWidget* parent = nullptr);

    // Null entries are absent (the back-to-home row without showBackToHome).
    SheetEntry* entry(const QString& name) const;
    QWidget* firstDivider() const { return firstDivider_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* versionLabel() const { return version_; }
    QWidget* closeButton() const { return close_; }

    // Whether the sheet is still on screen (not closed nor closing).
    bool isStillShown() const;
    void closeSheet();
    ProviderContainer& container() const { return container_; }

    QString languageName() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void arrange();
    void click();
    void onBackToHome();
    void onLanguage();
    void onTheme();
    void onSound();
    void onBoardAndPieces();
    void onSupport();
    void onLink(const QString& path);
    SheetEntry* addEntry(QVBoxLayout* column, const QString& name, uint icon);

    ProviderContainer& container_;
    bool showBackToHome_;
    std::function<void()> onBackToHome_;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* close_ = nullptr;
    QWidget* firstDivider_ = nullptr;
    QLabel* version_ = nullptr;
    QHash<QString, SheetEntry*> entries_;
    QList<SheetEntry*> gridEntries_;
    QGridLayout* grid_ = nullptr;
    bool twoColumns_ = false;
};

// The two-option language dialog over the sheet.
class LanguagePickerDialog : public QWidget {
    Q_OBJECT
public:
    explicit LanguagePickerDialog(ProviderContainer& container, QWidget* parent = nullptr);
    // "en" or "vi"; empty when neither is selected.
    QString selected() const;
    void choose(const QString& code);
    // #343C44 in the dark theme, #EBEEF0 in the light.
    QColor fill() const;
    QSize sizeHint() const override;

signals:
    void chosen(const QString& code);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    ProviderContainer& container_;
    QFrame* rule_ = nullptr;
    QRadioButton* english_ = nullptr;
    QRadioButton* vietnamese_ = nullptr;
    QLabel* title_ = nullptr;
};

QFuture<PopupResult> showLanguagePicker(ProviderContainer& container, QWidget* context);

}  // namespace pelvaro
