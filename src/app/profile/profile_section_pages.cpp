#include "app/profile/profile_section_pages.h"

#include "shared/coach_marks/coach_clock.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {
constexpr int kFrameMs = 16;
}

// ---------------------------------------------------------------- eased progress

EasedProgress::EasedProgress(std::shared_ptr<CoachClock> clock, QObject* context, int durationMs,
                             std::function<void(qreal)> onStep)
    : clock_(std::move(clock)),
      duration_(durationMs),
      onStep_(std::move(onStep)),
      ticker_(std::make_unique<CoachTicker>(*clock_, context, kFrameMs, [this] { step(); })) {}

EasedProgress::~EasedProgress() = default;

qreal EasedProgress::ease(qreal t) {
    t = std::clamp<qreal>(t, 0, 1);
    // x(s) and y(s) of the Bézier with P1 (0.25, 0.1), P2 (0.25, 1); find s for x = t.
    auto coord = [](qreal s, qreal p1, qreal p2) {
        const qreal u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    qreal lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        (coord(s, 0.25, 0.25) < t ? lo : hi) = s;
    }
    return coord(s, 0.1, 1.0);
}

qreal EasedProgress::easeInverse(qreal value) {
    qreal lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const qreal mid = (lo + hi) / 2;
        (ease(mid) < value ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

void EasedProgress::start(qreal from) {
    from_ = easeInverse(std::clamp<qreal>(from, 0, 1));
    linear_ = from_;
    startedAt_ = clock_->now();
    if (duration_ <= 0 || from >= 1) {
        ticker_->stop();
        linear_ = 1;
        value_ = 1;
        onStep_(1);
        return;
    }
    value_ = std::clamp<qreal>(from, 0, 1);
    ticker_->start();
    onStep_(value_);
}

void EasedProgress::stop() { ticker_->stop(); }

bool EasedProgress::running() const { return ticker_->running(); }

void EasedProgress::step() {
    linear_ = std::min<qreal>(1, from_ + qreal(clock_->now() - startedAt_) / duration_);
    value_ = ease(linear_);
    if (linear_ >= 1) {
        value_ = 1;
        ticker_->stop();
    }
    onStep_(value_);
}

// ---------------------------------------------------------------- pages

ProfileSectionPages::ProfileSectionPages(std::shared_ptr<CoachClock> clock, QList<QWidget*> pages, QWidget* parent)
    : QWidget(parent), pages_(std::move(pages)) {
    setObjectName(QStringLiteral("profileSectionPages"));
    for (QWidget* p : pages_) p->setParent(this);
    motion_ = std::make_unique<EasedProgress>(std::move(clock), this, kSwitchMs, [this](qreal) { place(); });
    place();
}

ProfileSectionPages::~ProfileSectionPages() { motion_->stop(); }

bool ProfileSectionPages::switching() const { return motion_->running(); }

void ProfileSectionPages::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == to_) return;
    if (switching() && index == from_) {
        // Back to where the slide came from: turn round where it stands.
        const qreal done = motion_->value();
        std::swap(from_, to_);
        motion_->start(1 - done);
        return;
    }
    // A new slide starts from the section in view (a running one is finished first).
    from_ = to_;
    to_ = index;
    motion_->start(0);
}

qreal ProfileSectionPages::pagePosition(int index) const {
    if (from_ == to_ || !switching()) return index == to_ ? 0 : (index < to_ ? -1 : 1);
    // The two sections of a slide stand next to each other, whatever lies between.
    const qreal dir = to_ > from_ ? 1 : -1;
    const qreal done = motion_->value();
    if (index == from_) return -dir * done;
    if (index == to_) return dir * (1 - done);
    return index < to_ ? -1 : 1;
}

void ProfileSectionPages::place() {
    for (int i = 0; i < pages_.size(); ++i) {
        const qreal at = pagePosition(i);
        // Sections out of sight get no input and no painting; the chosen one is
        // shown from the start of its slide, so it can take the focus at once.
        const bool inView = i == to_ || std::abs(at) < 1.0;
        if (inView) pages_[i]->setGeometry(qRound(at * width()), 0, width(), height());
        pages_[i]->setVisible(inView);
    }
}

void ProfileSectionPages::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

}  // namespace pelvaro

#include "moc_profile_section_pages.cpp"
