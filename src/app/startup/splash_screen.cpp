#include "app/startup/splash_screen.h"

#include "account/user_storage.h"
#include "app/startup/initializer.h"
#include "app/startup/startup_timing.h"
#include "core/app_analytics.h"
#include "core/asset_paths.h"
#include "core/local_store.h"
#include "shell/popups/box_painter.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "core/work_pool.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace pelvaro {

namespace {

const QColor kBackground = fixedRole(ThemeToken::splashGround);
const QColor kGold = fixedRole(ThemeToken::brandGold);

QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// The controller value mapped into [begin, end] and through the curve.
double interval(double value, double begin, double end, const QEasingCurve& curve) {
    const double t = std::clamp((value - begin) / (end - begin), 0.0, 1.0);
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return curve.valueForProgress(t);
}

}  // namespace

SplashFrame SplashFrame::at(double value, bool forward) {
    static const QEasingCurve entranceCurve = cubic(0.175, 0.885, 0.32, 1.275);
    static const QEasingCurve fadeCurve = cubic(0.42, 0.0, 1.0, 1.0);
    static const QEasingCurve pulseCurve = cubic(0.42, 0.0, 0.58, 1.0);
    SplashFrame f;
    f.value = value;
    f.forward = forward;
    const double entrance = 0.8 + 0.2 * interval(value, 0.0, 0.32, entranceCurve);
    const double pulse = 1.0 + 0.05 * interval(value, 0.32, 1.0, pulseCurve);
    f.opacity = interval(value, 0.0, 0.32, fadeCurve);
    f.logoScale = entrance * ((forward && value < 0.32) ? 1.0 : pulse);
    return f;
}

SplashFrame SplashFrame::afterMs(qint64 elapsedMs) {
    if (elapsedMs < kFirstRunMs) return at(double(std::max<qint64>(elapsedMs, 0)) / kFirstRunMs, true);
    const qint64 since = elapsedMs - kFirstRunMs;
    const qint64 leg = since / kLegMs;
    const double t = double(since % kLegMs) / kLegMs;
    const bool down = leg % 2 == 0;
    return down ? at(1.0 - t, false) : at(t, true);
}

SplashScreen::SplashScreen(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : QWidget(parent), container_(container), router_(router) {
    setObjectName(QStringLiteral("splashScreen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    stopwatch_.start();
    // Decoded on a worker: the first frames are faded out and need no logo.
    QPointer<SplashScreen> self(this);
    workPool().start([self, path = assetPath(QStringLiteral("assets/images/Icons/logo.webp"))] {
        QImageReader reader(path);
        reader.setScaledSize(QSize(256, 256));
        const QImage logo = reader.read();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, logo] {
                if (!self) return;
                self->logo_ = logo;
                self->logoDecoded_ = true;
                self->update();
            },
            Qt::QueuedConnection);
    });
    startController();
    // The decision reads the key store and asks the server: work the first
    // frame does not need, so it starts once that frame is out. A splash that
    // is not painted (a hidden or minimised window) decides all the same.
    QTimer::singleShot(kUnpaintedDecisionMs, this, &SplashScreen::startDecisionOnce);
}

void SplashScreen::startDecisionOnce() {
    if (decisionStarted_) return;
    decisionStarted_ = true;
    awaitStartupDecision();
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::startController() {
    controller_ = new QVariantAnimation(this);
    controller_->setStartValue(0.0);
    controller_->setEndValue(1.0);
    controller_->setDuration(SplashFrame::kLegMs);
    controller_->setLoopCount(-1);
    // The controller only paces the frames; where the logo stands comes from
    // the clock (SplashFrame::afterMs: the first run, then the legs), since a
    // restarted animation lands a tick late and drifts on a busy machine.
    connect(controller_, &QVariantAnimation::valueChanged, this, [this] {
        frame_ = SplashFrame::afterMs(stopwatch_.elapsed());
        update();
    });
    controller_->start();

    spinner_ = new QVariantAnimation(this);
    spinner_->setStartValue(0.0);
    spinner_->setEndValue(1.0);
    spinner_->setDuration(1333);
    spinner_->setLoopCount(-1);
    connect(spinner_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    spinner_->start();
}

bool SplashScreen::stillShown() const {
    if (navigated_) return false;
    if (!router_) return true;
    return router_->currentLocation().startsWith(QLatin1String("/splash"));
}

void SplashScreen::awaitStartupDecision() {
    // The decision starts now, beside the minimum wait.
    (void)container_.read(initializerProvider);
    QPointer<SplashScreen> self(this);
    auto waiting = std::make_shared<int>(2);
    auto hasLocal = std::make_shared<bool>(false);
    auto bothDone = [self, waiting, hasLocal] {
        if (--*waiting > 0 || !self) return;
        if (!self->stillShown()) return;
        if (!*hasLocal) {
            const qint64 ms = self->stopwatch_.elapsed();
            self->container_.read(analyticsProvider)->logFirstOpenDuration(ms);
            self->container_.read(userStorageProvider)->saveFirstOpenTime(QDateTime::currentMSecsSinceEpoch());
        }
        // Await the Initializer's result.
        const AsyncValue<InitResult> now = self->container_.read(initializerProvider);
        if (now.hasValue()) return self->goTo(now.value().route);
        self->decision_ = std::make_unique<ProviderSubscription>(self->container_.listen(
            initializerProvider, [self](const AsyncValue<InitResult>& next) {
                if (self && next.hasValue()) self->goTo(next.value().route);
            }));
    };
    // The minimum counts from the splash's creation, not from the decision's start.
    const qint64 minimum = container_.read(startupTimingProvider).splashMinimumMs;
    QTimer::singleShot(int(std::max<qint64>(0, minimum - stopwatch_.elapsed())), this, bothDone);
    container_.read(userStorageProvider)->hasLocalData([self, hasLocal, bothDone](bool has) {
        *hasLocal = has;
        bothDone();
    });
}

void SplashScreen::goTo(const QString& decided) {
    if (!stillShown() || !router_) return;
    navigated_ = true;
    decision_.reset();
    // A first start meets the companion before the home.
    QString route = decided;
    if (route == QLatin1String("/") &&
        !container_.read(localStoreProvider)->getBool(QStringLiteral("onboarding_completed")).value_or(false))
        route = QStringLiteral("/onboarding");
    // Not from inside the container's notification.
    QPointer<AppRouter> router = router_;
    QTimer::singleShot(0, router.data(), [router, route] {
        if (router) router->go(route);
    });
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), kBackground);
    // The first frames are fully faded out: nothing but the background shows.
    if (frame_.opacity <= 0) {
        notePainted();
        return;
    }

    // Logo 128, gap 32, title, gap 64, ring 24: centred as one column.
    QFont title = AppFonts::textFont(24, QFont::Light);
    title.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif"), QStringLiteral("serif"),
                       AppFonts::textFamily()});
    title.setStyleHint(QFont::Serif);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    const QFontMetricsF metrics(title);
    const qreal titleHeight = metrics.height();
    const qreal total = 128 + 32 + titleHeight + 64 + 24;
    const qreal top = (height() - total) / 2;
    const QPointF centre(width() / 2.0, top + 64);

    p.setOpacity(frame_.opacity);
    p.save();
    p.translate(centre);
    p.scale(frame_.logoScale, frame_.logoScale);
    const QRectF box(-64, -64, 128, 128);
    // The gold glow: 20 % gold, blur 30, spread 5, no offset.
    BoxShadowSpec glow;
    glow.color = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::brandGold);
    glow.color.setAlpha(51);
    glow.blur = 30;
    glow.spread = 5;
    paintBoxShadow(p, box, 0, glow);
    if (!logo_.isNull()) {
        p.drawImage(box, logo_);
    } else if (logoDecoded_) {
        p.setPen(kGold);
        p.setFont(AppFonts::iconFont(80));
        p.drawText(box, Qt::AlignCenter, iconGlyph(MaterialIcon::sportsEsportsRounded));
    }
    p.restore();

    const QRectF titleBox(0, top + 128 + 32, width(), titleHeight);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(titleBox, Qt::AlignCenter, appTitle());

    // Indeterminate ring: a growing and shrinking arc that turns.
    const QRectF ring(width() / 2.0 - 11, titleBox.bottom() + 64 + 1, 22, 22);
    const double t = spinner_ ? spinner_->currentValue().toDouble() : 0;
    const double sweep = 30 + 240 * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
    const double start = -t * 720.0;
    QPen pen(kGold, 2);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, int(start * 16), int(-sweep * 16));

    notePainted();
}

void SplashScreen::notePainted() {
    if (painted_) return;
    painted_ = true;
    QTimer::singleShot(0, this, &SplashScreen::startDecisionOnce);
    emit firstFramePainted();
}

}  // namespace pelvaro

#include "moc_splash_screen.cpp"
