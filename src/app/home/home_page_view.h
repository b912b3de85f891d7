#pragma once

// The horizontal pages of the home shell and the controller that moves them.

#include <functional>

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace pelvaro {

class HomePageView;

// Moves the home pages; views that switch tabs find it in
// homePageControllerProvider. Pages are 0-based here (tab value - 1).
class HomePageController : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal page READ page WRITE setPage)
public:
    explicit HomePageController(int initialPage, QObject* parent = nullptr);

    bool attached() const { return !view_.isNull(); }
    qreal page() const { return page_; }
    void setPage(qreal page);
    int nearestPage() const { return qRound(page_); }
    // Animated on the ease-out cubic; nothing when not attached.
    void animateToPage(int index);
    void jumpToPage(int index);
    void setMoveDurationMs(int ms) { moveMs_ = ms; }
    static QEasingCurve moveCurve();

signals:
    // A page settled (after a move or a swipe), not while one is under way.
    void pageChanged(int index);
    void pageMoved();

private:
    friend class HomePageView;
    void settle();

    QPointer<HomePageView> view_;
    QPointer<QPropertyAnimation> animation_;
    qreal page_ = 0;
    int settled_ = 0;
    int moveMs_ = 350;
};

// A home page whose content is made the first time the pager shows it: the
// home opens with only the tab in view built, the others on their first visit.
class DeferredHomePage : public QWidget {
    Q_OBJECT
public:
    DeferredHomePage(std::function<QWidget*(QWidget* parent)> build, QWidget* parent = nullptr);
    void setVisible(bool visible) override;
    bool built() const { return !build_; }
    // Makes the content now (a tab switch that must find it at once).
    void ensureBuilt();

private:
    std::function<QWidget*(QWidget*)> build_;
};

class HomePageView : public QWidget {
    Q_OBJECT
public:
    // The pages are given after the view exists, so they can be made as its
    // children: a tree moved under a new parent is styled again.
    explicit HomePageView(HomePageController* controller, QWidget* parent = nullptr);
    void setPages(QList<QWidget*> pages);
    ~HomePageView() override;
    int count() const { return int(pages_.size()); }
    QWidget* pageAt(int index) const { return pages_.value(index); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class HomePageController;
    void place();

    QPointer<HomePageController> controller_;
    QList<QWidget*> pages_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPos_;
    qreal pressPage_ = 0;
};

}  // namespace pelvaro
