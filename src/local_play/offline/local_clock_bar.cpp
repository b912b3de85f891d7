#include "local_play/offline/local_clock_bar.h"

#include "board/piece_views.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "shared/widgets/widget_support.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QSvgRenderer>

namespace pelvaro {

QString formatClockTime(qint64 ms) {
    const qint64 totalSeconds = qMax<qint64>(0, ms) / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 - hours * 60;
    const qint64 seconds = totalSeconds - (totalSeconds / 60) * 60;
    const QString mmss =
        QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return hours == 0 ? mmss : QString::number(hours) + QLatin1Char(':') + mmss;
}

LocalClockBar::LocalClockBar(Params params, QWidget* parent) : QWidget(parent), params_(params) {
    setObjectName(QStringLiteral("localClockBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(params_.height);
}

void LocalClockBar::setParams(const Params& params) {
    params_ = params;
    setFixedHeight(params_.height);
    update();
}

void LocalClockBar::setRedTime(qint64 ms) {
    if (params_.redMs == ms) return;
    params_.redMs = ms;
    update();
}

void LocalClockBar::setBlackTime(qint64 ms) {
    if (params_.blackMs == ms) return;
    params_.blackMs = ms;
    update();
}

void LocalClockBar::setRedToMove(bool red) {
    params_.redToMove = red;
    update();
}

void LocalClockBar::setUnlimited(bool unlimited) {
    params_.unlimited = unlimited;
    update();
}

QString LocalClockBar::redText() const {
    return params_.unlimited ? QStringLiteral("∞") : formatClockTime(params_.redMs);
}
QString LocalClockBar::blackText() const {
    return params_.unlimited ? QStringLiteral("∞") : formatClockTime(params_.blackMs);
}

QColor LocalClockBar::redColor() const {
    QColor idle = QColor::fromRgba(kIdleColor);
    idle.setAlphaF(0.6f);
    return params_.redToMove ? QColor::fromRgba(kTurnColor) : idle;
}

QColor LocalClockBar::blackColor() const {
    QColor idle = QColor::fromRgba(kIdleColor);
    idle.setAlphaF(0.6f);
    return params_.redToMove ? idle : QColor::fromRgba(kTurnColor);
}

QSize LocalClockBar::sizeHint() const { return {240, params_.height}; }

void LocalClockBar::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const qreal h = params_.height;
    QPainterPath pill;
    pill.addRoundedRect(r, qMin(h, r.height()) / 2, qMin(h, r.height()) / 2);
    // Nearly opaque: the gold times must read on the cream page as well as the dark one.
    p.fillPath(pill, QColor(0x3E, 0x27, 0x23, 230));
    const QRectF inner = r.adjusted(params_.insetX, params_.insetY, -params_.insetX, -params_.insetY);
    const qreal disc = h * 0.6;
    const PieceArt art = pieceArtOf(this);
    PieceFaceSpec red;
    red.letter = QStringLiteral("k");
    red.red = true;
    PieceFaceSpec black = red;
    black.red = false;
    paintPieceFace(p, QPointF(inner.left() + disc / 2, inner.center().y()), disc, red, art);
    paintPieceFace(p, QPointF(inner.right() - disc / 2, inner.center().y()), disc, black, art);

    QFont font = kitTextFont(h * 0.4, 800);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    p.setFont(font);
    const qreal iconBox = h * 0.7;
    const QRectF middle(inner.center().x() - iconBox / 2, inner.center().y() - iconBox / 2, iconBox, iconBox);
    const QRectF left(inner.left() + disc + 8, inner.top(), middle.left() - inner.left() - disc - 8, inner.height());
    const QRectF right(middle.right(), inner.top(), inner.right() - disc - 8 - middle.right(), inner.height());
    p.setPen(redColor());
    p.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, redText());
    p.setPen(blackColor());
    p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, blackText());
    p.setFont(kitIconFont(h * 0.6));
    p.setPen(QColor::fromRgba(kTurnColor));
    p.drawText(middle, Qt::AlignCenter, kitIconGlyph(0xe425));  // timer
}

namespace {
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

class GeneralImage : public QWidget {
public:
    GeneralImage(bool red, QWidget* parent = nullptr) : QWidget(parent), red_(red) { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QSvgRenderer svg(assetPath(red_ ? QStringLiteral("assets/images/yuji/K.svg")
                                        : QStringLiteral("assets/images/yuji/kb.svg")));
        QImage image(size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            svg.render(&ip);
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(image.rect(), red_ ? QColor(0xE5, 0x39, 0x35) : QColor(0xF5, 0xE6, 0xC8));
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), image);
    }

private:
    bool red_;
};
}  // namespace

PlaySideSettingsPanel::PlaySideSettingsPanel(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("playSideSettingsPanel"));
    // The sliders on the dark panel: gold on faint cream.
    useSheetControlColors(this, QColor(0xF5, 0xE6, 0xC8));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    for (int side = 0; side < 2; ++side) {
        const bool red = side == 0;
        if (side == 1) row->addSpacing(48);
        row->addWidget(new GeneralImage(red));
        for (int ai = 0; ai < 2; ++ai) {
            auto* b = new QPushButton;
            b->setObjectName(QStringLiteral("playSide_%1_%2").arg(red ? "red" : "black", ai ? "ai" : "human"));
            b->setCursor(Qt::PointingHandCursor);
            b->setMinimumSize(56, 30);
            connect(b, &QPushButton::clicked, this, [this, red, ai] {
                const auto& callback = red ? params_.onRedToggle : params_.onBlackToggle;
                if (callback) callback(ai == 1);
            });
            toggles_[side][ai] = b;
            row->addWidget(b);
        }
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("playSideSlider_%1").arg(red ? "red" : "black"));
        slider->setRange(1, 20);  // 0.5 s steps
        slider->setMinimumWidth(80);
        slider->setGraphicsEffect(new QGraphicsOpacityEffect(slider));
        connect(slider, &QSlider::valueChanged, this, [this, red](int v) {
            const auto& callback = red ? params_.onRedTime : params_.onBlackTime;
            if (callback) callback(v * 0.5);
        });
        sliders_[side] = slider;
        row->addWidget(slider, 1);
        auto* time = new QLabel;
        time->setObjectName(QStringLiteral("playSideTime_%1").arg(red ? "red" : "black"));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(14);
        time->setFont(mono);
        time->setMinimumWidth(40);
        time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        times_[side] = time;
        row->addWidget(time);
    }
    followLookAndLanguage(this, [this] { refresh(); });
}

void PlaySideSettingsPanel::setParams(Params params) {
    params_ = std::move(params);
    refresh();
}

QPushButton* PlaySideSettingsPanel::toggle(bool red, bool ai) const { return toggles_[red ? 0 : 1][ai ? 1 : 0]; }
QSlider* PlaySideSettingsPanel::slider(bool red) const { return sliders_[red ? 0 : 1]; }
QLabel* PlaySideSettingsPanel::timeLabel(bool red) const { return times_[red ? 0 : 1]; }

double PlaySideSettingsPanel::sliderOpacity(bool red) const {
    return (red ? params_.redIsAi : params_.blackIsAi) ? 1.0 : 0.3;
}
double PlaySideSettingsPanel::timeOpacity(bool red) const {
    return (red ? params_.redIsAi : params_.blackIsAi) ? 1.0 : 0.5;
}

void PlaySideSettingsPanel::refresh() {
    const QColor gold = QColor::fromRgba(0xFFD4A843);
    const QColor light(0xF5, 0xE6, 0xC8);
    for (int side = 0; side < 2; ++side) {
        const bool red = side == 0;
        const bool isAi = red ? params_.redIsAi : params_.blackIsAi;
        const double seconds = red ? params_.redSeconds : params_.blackSeconds;
        for (int ai = 0; ai < 2; ++ai) {
            QPushButton* b = toggles_[side][ai];
            b->setText(ai ? pickText(QStringLiteral("Máy"), QStringLiteral("AI"))
                          : pickText(QStringLiteral("Người"), QStringLiteral("Human")));
            const bool chosen = bool(ai) == isAi;
            QColor faded = light;
            faded.setAlphaF(0.6f);
            b->setFont(kitTextFont(13, chosen ? QFont::Bold : QFont::Normal));
            b->setStyleSheet(chosen ? QStringLiteral("QPushButton{background:%1;color:#2A1A0E;border:none;"
                                                     "border-radius:8px;padding:4px 8px;}")
                                          .arg(rgba(gold))
                                    : QStringLiteral("QPushButton{background:transparent;color:%1;border:none;"
                                                     "padding:4px 8px;}")
                                          .arg(rgba(faded)));
        }
        QSlider* slider = sliders_[side];
        {
            const QSignalBlocker block(slider);
            slider->setValue(qBound(1, int(std::lround(seconds * 2)), 20));
        }
        // A human side keeps its time but the slider takes no input.
        slider->setAttribute(Qt::WA_TransparentForMouseEvents, !isAi);
        slider->setFocusPolicy(isAi ? Qt::StrongFocus : Qt::NoFocus);
        static_cast<QGraphicsOpacityEffect*>(slider->graphicsEffect())->setOpacity(sliderOpacity(red));
        QColor ink = light;
        ink.setAlphaF(float(timeOpacity(red)));
        times_[side]->setText(QString::number(seconds, 'f', 1) + QLatin1Char('s'));
        times_[side]->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(ink)));
    }
}

void PlaySideSettingsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x2B, 0x1B, 0x12));
    p.setPen(QPen(QColor(0xD4, 0xA8, 0x43, 160), 1));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

}  // namespace pelvaro

#include "moc_local_clock_bar.cpp"
