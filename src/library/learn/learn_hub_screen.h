#pragma once

// The Learn tab: the position-creation promo, the personal records card, the
// user's bookshelf and the library's five category shelves.

#include "core/provider_container.h"
#include "shared/widgets/coach_mark_overlay.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QScrollArea;

namespace pelvaro {

class LearnHeaderCard;

struct ShelfBook {
    qint64 id = 0;
    QString title;
    std::optional<QString> thumbUrl;
    QString titleVi, titleEn;  // where the server sent both: the collection shows the app's
};

// "/book/xiangqi/collections/<id>?lang=vi&title=<title>&category=<key>".
QString shelfBookRoute(const ShelfBook& book, const QString& categoryKey);
// The narrow form: narrower than 600 and taller than wide.
bool learnNarrowForm(const QSize& window);

class LearnHubScreen;

// The Learn tab's coach-mark tour: the promo, the personal records card, then
// a swipe up to the library. Once per installation; checked once per page,
// on the page's first frame (the home builds its tabs hidden, so that is when
// the Learn tab is first opened).
class LearnTutorial : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMs = 600;
    static constexpr int loadPollMs = 100;
    LearnTutorial(ProviderContainer& container, LearnHubScreen* screen);
    // The page's first frame: starts the check, once.
    void pageShown();
    QList<LearnTutorialStep> steps() const;
    void finish();
    CoachMarkOverlay* overlay() const { return overlay_; }

private:
    void openWhenLoaded();
    ProviderContainer& container_;
    QPointer<LearnHubScreen> screen_;
    QPointer<CoachMarkOverlay> overlay_;
    bool started_ = false;
    bool finished_ = false;
};

class LearnHubScreen : public QWidget {
    Q_OBJECT
public:
    explicit LearnHubScreen(ProviderContainer& container, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }
    // The tour's two targets, as the current build shows them.
    QWidget* promoCard() const { return promo_; }
    QWidget* recordsCard() const { return records_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* shelf(const QString& title, const QString& key, qint64 count, const QList<ShelfBook>& books);

    ProviderContainer& container_;
    LearnHeaderCard* header_;
    QScrollArea* scroll_;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool narrow_ = false;
    QPointer<QWidget> promo_;
    QPointer<QWidget> records_;
    LearnTutorial* tutorial_ = nullptr;
};

}  // namespace pelvaro
