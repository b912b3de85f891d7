/*
 * Splits the home shell into three widgets: the screen holds the pager, the bar lays out the
 * buttons, and a button paints itself and reports taps by callback. Buttons know no providers; the
 * bar reads the shared state and pushes selection and badge counts into them. Screen and bar keep
 * the container by reference, so it must outlive both.
 */
#pragma once

// The screen of "/": the four tab pages side by side and the bottom navigation.

#include "core/provider_container.h"
#include "shared/widgets/prepared_art.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace pelvaro {

class AppRouter;
class BrandPromptCheck;
class HomeMainTab;
class HomeTutorial;
class HomePageController;
class HomePageView;
class DeferredHomePage;

struct HomeNavEntry {
    // Counts from 1; the matching page index is one less.
    int tab;
    QString id;
    // The glyph's code, turned into text by kitIconGlyph.
    uint icon;
    // A bare pointer, so it needs text that lives as long as the program, such as a literal.
    const char* labelId;  // read with qtTrId when drawn
};
QList<HomeNavEntry> homeNavEntries();

class HomeNavItem : public QWidget {
    Q_OBJECT
public:
    HomeNavItem(HomeNavEntry entry, std::function<void()> onTap, QWidget* parent = nullptr);
    const HomeNavEntry& entry() const { return entry_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected, bool animate = true);
    void setBadgeCount(int count);
    // The badge as shown; none without one.
    std::optional<QString> badgeText() const;
    QString label() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    HomeNavEntry entry_;
    std::function<void()> onTap_;
    // The target state, set at once; t_ catches up with it during the animation.
    bool selected_ = false;
    // The raw count; badgeText() decides whether and how it is shown.
    int badge_ = 0;
    qreal t_ = 0;  // 0 plain, 1 selected
    // Turns null by itself when the animation is deleted after its end.
    QPointer<QVariantAnimation> anim_;
};

class HomeBottomNav : public QWidget {
    Q_OBJECT
public:
    HomeBottomNav(ProviderContainer& container, QWidget* parent = nullptr);
    QList<HomeNavItem*> items() const { return items_; }
    // Null for a tab outside the list, since value() returns a default instead of failing.
    HomeNavItem* item(int tab) const { return items_.value(tab - 1); }
    // The bar's height with the free strip under it.
    int preferredHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qreal barWidth() const;
    // Brings selection and badges in line with the providers.
    void follow(bool animate);
    void paintBar(QPainter& p, const QImage& picture);

    ProviderContainer& container_;
    QList<HomeNavItem*> items_;
    // The finished drawing of the bar, reused while its key stays the same.
    PreparedArt look_;
};

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    HomeScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    ~HomeScreen() override;

    HomePageController* pageController() const { return controller_; }
    HomePageView* pageView() const { return view_; }
    HomeBottomNav* bottomNav() const { return nav_; }
    HomeMainTab* mainTab() const { return main_; }
    // True once the once-per-shell start steps have finished.
    bool started() const { return started_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startSequence();
    void onTabChanged(int tab);
    void onPageChanged(int index);
    void onStartupDecision();
    QWidget* interimPage(int tab, QWidget* parent);
    QWidget* communityPage(QWidget* parent);

    ProviderContainer& container_;
    // The router may be destroyed first, so test it before use.
    QPointer<AppRouter> router_;
    HomePageController* controller_ = nullptr;
    HomePageView* view_ = nullptr;
    // The same page the pager holds, kept here so it can be built early.
    DeferredHomePage* community_ = nullptr;
    HomeBottomNav* nav_ = nullptr;
    HomeMainTab* main_ = nullptr;
    BrandPromptCheck* brandPrompt_ = nullptr;
    HomeTutorial* tutorial_ = nullptr;
    // Replaced on a theme change, so a copy of this pointer does not stay valid.
    QWidget* background_ = nullptr;
    // Set by the first show event; later ones then skip the start steps.
    bool startScheduled_ = false;
    bool started_ = false;
    // The loading state last seen, used to notice when the decision arrives.
    bool decisionLoading_ = false;
};

}  // namespace pelvaro
