#pragma once

// The first screen of every start: the logo's entrance and pulse, the title
// and a ring while the start-up decision is made, then the decided route.

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace pelvaro {

class AppRouter;
class ProviderContainer;
class ProviderSubscription;

// The look of one controller frame: the controller runs 0 → 1 in 2,500 ms,
// then back and forth in 1,500 ms legs starting downwards.
struct SplashFrame {
    double value = 0;      // controller value
    bool forward = true;   // running forward
    double logoScale = 0.8;
    double opacity = 0;

    static SplashFrame at(double value, bool forward);
    // The frame `elapsedMs` after the screen started.
    static SplashFrame afterMs(qint64 elapsedMs);

    static constexpr int kFirstRunMs = 2500;
    static constexpr int kLegMs = 1500;
};

class SplashScreen : public QWidget {
    Q_OBJECT
public:
    SplashScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    ~SplashScreen() override;

    const SplashFrame& frame() const { return frame_; }
    // The logo is decoded on a worker; loaded once it has arrived.
    bool logoLoaded() const { return !logo_.isNull(); }
    qint64 shownMs() const { return stopwatch_.elapsed(); }
    // The decision starts at the first frame, or this long after creation without one.
    static constexpr int kUnpaintedDecisionMs = 100;

signals:
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startController();
    void awaitStartupDecision();
    void startDecisionOnce();
    void goTo(const QString& route);
    bool stillShown() const;
    void notePainted();

    ProviderContainer& container_;
    QPointer<AppRouter> router_;
    QElapsedTimer stopwatch_;
    QVariantAnimation* controller_ = nullptr;
    QVariantAnimation* spinner_ = nullptr;
    SplashFrame frame_ = SplashFrame::at(0, true);
    QImage logo_;
    bool logoDecoded_ = false;  // the worker answered (a null logo then failed)
    std::unique_ptr<ProviderSubscription> decision_;
    bool painted_ = false;
    bool decisionStarted_ = false;
    bool navigated_ = false;
};

}  // namespace pelvaro
