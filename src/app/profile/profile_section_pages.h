#pragma once

// The profile's sections side by side: a switch slides the shown section out
// and the chosen one in (300 ms, ease), also between sections that are not
// neighbours; every section stays alive while hidden. The tab bar's indicator
// moves on the same curve. Both run on the coach clock so tests step them.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pelvaro {

class CoachClock;
class CoachTicker;

// A value eased from 0 to 1 over a fixed time on a clock.
class EasedProgress {
public:
    // Holds the clock: a widget may outlive the container that handed it over.
    EasedProgress(std::shared_ptr<CoachClock> clock, QObject* context, int durationMs, std::function<void(qreal)> onStep);
    ~EasedProgress();
    // Starts with the eased value at `from` (0…1).
    void start(qreal from = 0);
    void stop();
    bool running() const;
    qreal value() const { return value_; }
    // The "ease" curve: cubic Bézier (0.25, 0.1), (0.25, 1).
    static qreal ease(qreal t);
    // The time at which `ease` reaches `value`.
    static qreal easeInverse(qreal value);

private:
    void step();
    std::shared_ptr<CoachClock> clock_;
    int duration_;
    std::function<void(qreal)> onStep_;
    std::unique_ptr<CoachTicker> ticker_;
    qint64 startedAt_ = 0;
    qreal from_ = 0;
    qreal linear_ = 1;
    qreal value_ = 1;
};

class ProfileSectionPages : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwitchMs = 300;

    ProfileSectionPages(std::shared_ptr<CoachClock> clock, QList<QWidget*> pages, QWidget* parent = nullptr);
    ~ProfileSectionPages() override;

    int count() const { return int(pages_.size()); }
    QWidget* page(int index) const { return pages_.value(index); }
    // The section chosen last; the slide may still be under way.
    int currentIndex() const { return to_; }
    void setCurrentIndex(int index);
    bool switching() const;
    // Where a page stands now, in widths from the left edge (0 when shown).
    qreal pagePosition(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QList<QWidget*> pages_;
    int from_ = 0;
    int to_ = 0;
    std::unique_ptr<EasedProgress> motion_;
};

}  // namespace pelvaro
