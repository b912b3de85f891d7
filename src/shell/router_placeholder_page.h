#pragma once

#include "shell/route_table.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QComboBox;
class QVBoxLayout;

namespace pelvaro {

class AppRouter;
class LocaleNotifier;
class ProviderContainer;
class ThemeController;
class ThemeModeNotifier;

// The page of a route whose screen is not built yet: names the screen, its
// location and the inputs the route read, and offers the language and theme
// choices so every page can be checked in both.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // Follows the theme, texts and scaling of `container`.
    PlaceholderPage(const NavigationState& state, AppRouter* router, ProviderContainer& container,
                    ThemeModeNotifier* themeMode, LocaleNotifier* locale, QWidget* parent = nullptr);

    QString screenName() const { return screen_; }

    // "name: value" lines of the inputs a route reads from its state.
    static QStringList describeInputs(const NavigationState& state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void restyle();

    NavigationState state_;
    QString screen_;
    AppRouter* router_;
    std::shared_ptr<ThemeController> themeController_;
    ThemeModeNotifier* themeMode_;
    LocaleNotifier* locale_;
    QWidget* card_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* locationLabel_ = nullptr;
    QLabel* inputsLabel_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* home_ = nullptr;
    QLabel* languageLabel_ = nullptr;
    QLabel* themeLabel_ = nullptr;
    QComboBox* language_ = nullptr;
    QComboBox* theme_ = nullptr;
    bool updating_ = false;
};

}  // namespace pelvaro
