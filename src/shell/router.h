#pragma once

#include "core/provider_container.h"
#include "shell/route_table.h"

#include <QFuture>
#include <QPromise>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

#include <QStackedWidget>
class QWidget;

namespace pelvaro {

// Makes a route's page from its navigation state.
using PageBuilder = std::function<QWidget*(const NavigationState&)>;
// Asked at every navigation: a location to go to instead, or none to stay.
using RedirectHook = std::function<QFuture<std::optional<QString>>(const NavigationState&)>;

// Told about changes of the navigator's stack.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const NavigationState& route, const NavigationState* previous) = 0;
    virtual void didPop(const NavigationState& route, const NavigationState* previous) = 0;
};

// The app's router: one navigator stack of pages, reached by location texts.
class AppRouter : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;

    explicit AppRouter(QObject* parent = nullptr);
    ~AppRouter() override;

    // The stack of pages; the app root shows it.
    QStackedWidget* navigator() const { return navigator_; }
    // Whether a route's page is being built now, to be placed in the navigator once built.
    bool isBuilding() const { return building_ > 0; }

    // Replaces the builder of a route (by pattern); routes without one show a placeholder.
    void setBuilder(const QString& pattern, PageBuilder builder);
    void setPlaceholderBuilder(PageBuilder builder);
    // Wraps every page the router shows (overlays that belong to every page).
    void setPageWrapper(std::function<QWidget*(QWidget* page, const NavigationState&)> wrapper);
    void setRedirect(RedirectHook hook);
    // Called with the matched location at every redirect evaluation ("screen_view").
    void setScreenViewLogger(std::function<void(const QString& matchedLocation)> logger);
    void addObserver(NavigatorObserver* observer);
    // An observer the router keeps for its own lifetime.
    void addOwnedObserver(std::unique_ptr<NavigatorObserver> observer);

    // The location of the page on top; empty before the first navigation.
    QString currentLocation() const;
    std::optional<NavigationState> currentState() const;
    int depth() const { return int(stack_.size()); }

    // The location the router starts at: "/splash" for the default "/".
    static QString initialLocationFor(const QString& platformLocation);
    void start(const QString& platformLocation = QStringLiteral("/"));

    // Replaces the whole stack with the location's page.
    void go(const QString& location, const QVariant& extra = {});
    // Puts the location's page on top; the future gives what pop() hands back.
    QFuture<QVariant> push(const QString& location, const QVariant& extra = {});
    // Puts a page made by the caller on top (no location of its own: it keeps the current one).
    QFuture<QVariant> pushPage(QWidget* page);
    bool canPop() const { return stack_.size() > 1; }
    void pop(const QVariant& result = {});
    // Evaluates the redirect again for the current location.
    void refresh();

signals:
    void locationChanged(const QString& location);

private:
    struct Entry;
    enum class Mode { go, push, refresh };
    void navigate(const QString& location, const QVariant& extra, Mode mode,
                  std::shared_ptr<QPromise<QVariant>> promise);
    void evaluate(QString location, QVariant extra, Mode mode, std::shared_ptr<QPromise<QVariant>> promise,
                  int redirects, int generation);
    void commit(const NavigationState& state, Mode mode, std::shared_ptr<QPromise<QVariant>> promise);
    QWidget* build(const NavigationState& state);

    QPointer<QStackedWidget> navigator_;
    QVector<std::shared_ptr<Entry>> stack_;
    QHash<QString, PageBuilder> builders_;
    PageBuilder placeholder_;
    std::function<QWidget*(QWidget*, const NavigationState&)> wrapper_;
    RedirectHook redirect_;
    std::function<void(const QString&)> screenViewLogger_;
    QVector<NavigatorObserver*> observers_;
    std::vector<std::unique_ptr<NavigatorObserver>> ownedObservers_;
    int generation_ = 0;
    int building_ = 0;
};

}  // namespace pelvaro

namespace pelvaro {

// The one router. Its redirect is asked again whenever the analytics
// start-up becomes ready or fails (instead of making a new router, which
// would drop the pages on screen).
extern const Provider<AppRouter> routerProvider;

}  // namespace pelvaro
