#pragma once

#include "core/provider_container.h"
#include "core/theme_storage.h"
#include "shell/theme_mode.h"

#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

QT_FORWARD_DECLARE_CLASS(QTimer)

namespace pelvaro {

class AppRouter;
class DeepLinkListener;
class DeepLinkService;
class LocaleNotifier;
class NoticePresenter;
class SessionDialogPresenter;
class SessionEventListener;
class ThemeModeBinding;

// The window size fixed by "--window-size=W,H" or "--window-size W,H" (the
// last occurrence with two parts decides; a part that is no number cancels).
std::optional<QSizeF> windowSizeFromArguments(const QStringList& arguments);

// Fills the share sheet's groups list from the groups repository.
void installShareGroupsSource(ProviderContainer& container);

// What the app root is built from; tests hand in their own.
struct AppRootSetup {
    // Where the theme store keeps "theme_color", "theme_brightness" and
    // "visual_style"; by default its own slot on the app's settings.
    std::shared_ptr<TextSettings> themeSettings;
    SystemBrightnessProbe systemBrightness = defaultSystemBrightnessProbe();
    QString systemLocaleName;  // empty: the process's locale
    // Runs before the router's first navigation (start-up installs its screens and the guard).
    std::function<void(AppRouter&)> beforeRouterStart;
};

// The root view: the router's navigator under the theme, the texts and the
// design-size scaling, with the background services started after the first
// frames. It attaches its container to itself and makes it the default scope
// (see containerOf).
class AppRoot : public QWidget {
    Q_OBJECT
public:
    AppRoot(ProviderContainer& container, AppRootSetup setup = {}, QWidget* parent = nullptr);
    ~AppRoot() override;

    ProviderContainer& container() const { return container_; }
    AppRouter* router() const { return router_; }
    ThemeModeNotifier* themeMode() const { return themeMode_; }
    LocaleNotifier* locale() const { return locale_; }
    NoticePresenter* notices() const { return notices_; }
    // Shows the session dialogs once the first frames are out (none before).
    SessionEventListener* sessionListener() const { return sessionListener_; }
    // The layer above the pages where popups, notices and toasts are shown.
    QWidget* overlayHost() const { return overlay_; }

    // The app's title in the language in force.
    QString title() const;
    // Closes every open modal layer and pops the pushed pages.
    void dismissAll();

signals:
    void started();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyLocale();
    void applyTitle();
    void applyTheme();
    void runStartSequence();
    // Without an OS key store tokens live in memory only; the user is told once.
    void watchSecureStorage();
    void tellSignInNotKept();
    void listenToSessionEvents();

    ProviderContainer& container_;
    AppRootSetup setup_;
    std::shared_ptr<AppRouter> routerHold_;
    std::shared_ptr<ThemeModeNotifier> themeModeHold_;
    std::shared_ptr<LocaleNotifier> localeHold_;
    AppRouter* router_ = nullptr;
    ThemeModeNotifier* themeMode_ = nullptr;
    LocaleNotifier* locale_ = nullptr;
    ThemeModeBinding* binding_ = nullptr;
    DeepLinkService* deepLinks_ = nullptr;
    QWidget* overlay_ = nullptr;
    NoticePresenter* notices_ = nullptr;
    std::unique_ptr<SessionDialogPresenter> sessionPresenter_;
    SessionEventListener* sessionListener_ = nullptr;
    QTimer* heapRelease_ = nullptr;
    bool startScheduled_ = false;
    bool signInNotKeptTold_ = false;
};

}  // namespace pelvaro
