/*
 * Shows the wait for an opponent: a turning sweep, the game's summary, a running clock and
 * changing tips, with Cancel as a child widget. Two self-renewing timers advance the seconds and
 * the tip, two animations drive the sweep and the tip's fade, and each of them changes a few
 * fields and asks for a repaint. paintEvent() stacks everything downwards from blockOffset(),
 * while resizeEvent() places Cancel from the same offset. The distances in these methods must
 * therefore be changed together.
 */
#include "online/matchmaking_search_panel.h"

#include "core/loading_tips.h"
#include "core/app_localizations.h"
#include "core/text_translator.h"
#include "core/theme_tokens.h"
#include "shared/widgets/widget_support.h"
#include "core/app_colors.h"
#include "online/game_view_support.h"
#include "online/view_clock.h"
#include "shell/keep_translated.h"
#include "shell/theme.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme_icons.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace pelvaro {

using namespace gameview;

// Any game type other than xiangqi is named as the hidden variant.
QString searchSummaryText(const RoomConfig& config, bool vi) {
    const QString game = config.gameType == GameVariant::xiangqi ? (translatedText(/*% "Xiangqi" */ QT_TRID_NOOP("common_xiangqi"), vi))
                                                                 : hiddenVariantName(vi);
    // The base time in whole minutes, the increment in whole seconds.
    const qint64 base = config.baseTimeMs / 60000 * 60000;
    // Integer division has already cut the base: 630000 ms became 600000, so ten and a half
    // minutes read as ten. The bonus is passed on uncut.
    return QStringLiteral("%1 • %2 + %3").arg(game, durationText(base, vi), durationText(config.bonusTimeMs, vi));
}

// 75 gives 01:15 and a negative count gives 00:00. Hours are not split off, so 3600 gives 60:00.
QString searchElapsedText(int elapsedSeconds) {
    const int s = std::max(0, elapsedSeconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

MatchmakingSearchPanel::MatchmakingSearchPanel(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), clock_(viewClockOf(parent)),
      sweepAnimation_(new QVariantAnimation(this)), fadeAnimation_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("searchPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Its opaque card covers the page while it searches: what lies under it is not read.
    setProperty("dimsBehind", true);
    const int sweepMs = clock_->animationMs(2000);
    // A duration of zero means no motion: the animation is never started and the sweep is drawn
    // standing still. Otherwise it loops without end, each pass being one full turn.
    if (sweepMs > 0) {
        sweepAnimation_->setStartValue(0.0);
        sweepAnimation_->setEndValue(1.0);
        sweepAnimation_->setDuration(sweepMs);
        sweepAnimation_->setLoopCount(-1);
        connect(sweepAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            sweep_ = v.toReal();
            update(QRect(0, 0, width(), int(u(340))));
        });
        sweepAnimation_->start();
    }
    connect(fadeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        fade_ = v.toReal();
        update();
    });
    cancel_ = new PaintedBox(
        [this](QPainter& p, const QRectF& r) {
            const SheetLook look = sheetLook(this);
            const QRectF box = r.adjusted(u(2), u(2), -u(2), -u(6));
            QPainterPath path;
            path.addRoundedRect(box, box.height() / 2, box.height() / 2);
            p.setPen(QPen(withOpacity(look.edge, 0.6), u(2)));
            p.fillPath(path, withOpacity(look.edge, 0.14));
            p.drawPath(path);
            p.setFont(textFont(u(28), QFont::Bold));
            p.setPen(look.ink);
            p.drawText(box, Qt::AlignCenter, /*% "Cancel" */ qtTrId("common_cancel"));
        },
        [this] {
            // The callback is looked up at the tap, so one replaced through setParams() takes
            // effect at once.
            if (params_.onCancel) params_.onCancel();
        },
        this);
    cancel_->setObjectName(QStringLiteral("searchCancel"));
    clock_->after(1000, this, [this] { secondStep(); });
    clock_->after(10000, this, [this] { tipStep(); });
    // Everything is worded at paint time: a language switch only repaints.
    keepTranslated(this, [this] { update(); });
}

// Swaps only what is shown and the cancel action; the elapsed time, the current tip and the
// running timers carry on.
void MatchmakingSearchPanel::setParams(Params params) {
    params_ = std::move(params);
    update();
}

// elapsed_ counts these steps rather than reading a time. Each step arms the next one, so leaving
// out the last line would stop the clock.
void MatchmakingSearchPanel::secondStep() {
    ++elapsed_;
    update();
    clock_->after(1000, this, [this] { secondStep(); });
}

// The old index is saved before tip_ moves on, since the fade draws both. After the last tip the
// remainder brings the index back to 0.
void MatchmakingSearchPanel::tipStep() {
    previousTip_ = tip_;
    tip_ = (tip_ + 1) % kLoadingTipCount;
    const int ms = clock_->animationMs(500);
    // A fade still running is stopped before fade_ is set, so it cannot overwrite the new start.
    // At 0 the old tip is still fully shown; without animation, 1 shows the new tip straight away.
    fadeAnimation_->stop();
    if (ms > 0) {
        fade_ = 0;
        fadeAnimation_->setStartValue(0.0);
        fadeAnimation_->setEndValue(1.0);
        fadeAnimation_->setDuration(ms);
        fadeAnimation_->start();
    } else {
        fade_ = 1;
    }
    update();
    clock_->after(10000, this, [this] { tipStep(); });
}

QString MatchmakingSearchPanel::tipText() const { return loadingTip(tip_, this); }

QString MatchmakingSearchPanel::statusLine() const {
    return params_.statusText ? params_.statusText->text(vietnamese(this)) : QString();
}

QString MatchmakingSearchPanel::summary() const { return searchSummaryText(params_.roomConfig, vietnamese(this)); }

QSize MatchmakingSearchPanel::sizeHint() const { return QSize(int(u(900)), int(u(900))); }

QFont MatchmakingSearchPanel::tipFont() {
    QFont italic = textFont(u(23));
    italic.setItalic(true);
    return italic;
}

// The width repeats paintEvent()'s insets: 20 for the card's margins, 80 for its padding, 90 for
// the icon side and right edge of the tip box. Every tip is measured and the tallest counts, so
// the box does not change height from tip to tip.
qreal MatchmakingSearchPanel::tipTextHeight() const {
    const qreal textW = width() - u(20) - u(80) - u(90);
    qreal textH = 0;
    for (int i = 0; i < kLoadingTipCount; ++i)
        textH = std::max(textH, QFontMetricsF(tipFont())
                                    .boundingRect(QRectF(0, 0, textW, 1e5), Qt::TextWordWrap, loadingTip(i, this))
                                    .height());
    return textH;
}

// Half the height left over once all rows are stacked, or 0 if they do not fit. In u() units, a
// height of 900 with a 90 tip box and no status line gives a block of 542 + 90 + 134 = 766, so
// (900 - 20 - 766) / 2 = 57.
qreal MatchmakingSearchPanel::blockOffset() const {
    const qreal tipH = std::max<qreal>(u(90), tipTextHeight() + u(40));
    const qreal block = u(190 + 170 + 60 + 46 + 76) + (params_.statusText ? u(42) : 0) + tipH + u(24 + 80 + 30);
    return std::max<qreal>(0, (height() - u(20) - block) / 2);
}

void MatchmakingSearchPanel::resizeEvent(QResizeEvent*) {
    const qreal w = u(260), h = u(80);
    const qreal offset = blockOffset();
    // With spare room the button moves up by the offset, to close the centred block: 900 - 10 - 57
    // - 80 - 30 = 723 in the same example. Without it, the button keeps 30 from the panel's
    // bottom.
    const qreal top = offset > 0 ? height() - u(10) - offset - h - u(30) : height() - h - u(30);
    cancel_->setGeometry(QRectF((width() - w) / 2, top, w, h).toRect());
}

void MatchmakingSearchPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppVisualStyle style = styleOf(this);
    // The sheets' wood or parchment of the brightness shown.
    const SheetLook look = sheetLook(this);
    const QColor accent = look.accentInk;
    const QColor secondary = look.mutedInk;
    const QRectF card = QRectF(rect()).adjusted(u(10), u(10), -u(10), -u(10));
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, u(32), u(32));
    drawSoftShadow(p, cardPath, roleColour(this, ThemeToken::shadow, 70 / 255.0), u(16), QPointF(0, u(4)));
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, look.fill);
    fill.setColorAt(1, look.fillEnd);
    p.fillPath(cardPath, fill);
    p.setPen(QPen(withOpacity(look.edge, 0.5), u(1.5)));
    p.drawPath(cardPath);

    // Rings, the turning sweep and the search disc.
    const QPointF c(card.center().x(), card.top() + blockOffset() + u(190));
    p.setBrush(Qt::NoBrush);
    // Radii of 70, 110 and 150, each ring fainter than the one inside it: 0.14, 0.11, 0.08.
    for (int i = 0; i < 3; ++i) {
        const qreal r = u(70 + i * 40);
        p.setPen(QPen(alpha(accent, 0.14 - i * 0.03), u(2)));
        p.drawEllipse(c, r, r);
    }
    const qreal sr = u(130);
    // Qt runs conical gradients anticlockwise, so the negative angle turns the sweep clockwise as
    // sweep_ grows. The colour is strongest at the start angle and gone a quarter turn on, which
    // leaves a tail behind the motion.
    QConicalGradient sweep(c, -sweep_ * 360.0);
    sweep.setColorAt(0.0, alpha(secondary, 0.9));
    sweep.setColorAt(0.25, alpha(secondary, 0.0));
    sweep.setColorAt(1.0, alpha(secondary, 0.0));
    p.setPen(QPen(QBrush(sweep), u(8), Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(c, sr, sr);
    p.setPen(Qt::NoPen);
    p.setBrush(gradientOver(QRectF(c.x() - u(56), c.y() - u(56), u(112), u(112)), styleHeaderGradient(style)));
    p.drawEllipse(c, u(56), u(56));
    drawIcon(p, QRectF(c.x() - u(56), c.y() - u(56), u(112), u(112)), MaterialIcon::search, styleSurfaceColor(style),
             u(60));

    qreal y = c.y() + u(170);
    const qreal inner = card.width() - u(80);
    const qreal x = card.left() + u(40);
    p.setPen(look.ink);
    p.setFont(textFont(u(38), QFont::Bold));
    //% "Searching for opponent..."
    p.drawText(QRectF(x, y, inner, u(54)), Qt::AlignCenter, qtTrId("online_searching_opponent"));
    y += u(60);
    p.setPen(accent);
    p.setFont(textFont(u(26), QFont::DemiBold));
    p.drawText(QRectF(x, y, inner, u(40)), Qt::AlignCenter, summary());
    y += u(46);
    if (params_.statusText) {
        const QString status = statusLine();
        const QFont f = textFont(u(22));
        // Icon and text are centred as one group, with 34 for the icon and its gap. A text that is
        // too long is capped here and cut with an ellipsis; the extra 2 keeps rounding from
        // cutting one that just fits.
        const qreal tw = std::min(inner - u(40), QFontMetricsF(f).horizontalAdvance(status));
        const qreal sx = card.center().x() - (tw + u(34)) / 2;
        // The card lets the page through: the status line keeps its contrast on it.
        const QColor ink = legibleOn(secondary, look.fillEnd);
        drawIcon(p, QRectF(sx, y + u(4), u(28), u(28)), MaterialIcon::infoOutline, ink);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(sx + u(34), y, tw + 2, u(36)), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(f).elidedText(status, Qt::ElideRight, tw + 2));
        // The same 42 that blockOffset() adds when there is a status text.
        y += u(42);
    }
    // Digits of equal width keep the centred clock from shifting sideways each second.
    p.setFont(AppFonts::monoFont(u(44), QFont::Bold));
    p.setPen(look.ink);
    p.drawText(QRectF(x, y, inner, u(60)), Qt::AlignCenter, elapsedText());
    y += u(76);

    // Tip box; a new tip cross-fades over the old one.
    const QFont italic = tipFont();
    const qreal textH = tipTextHeight();
    const qreal bottom = cancel_->geometry().top() - u(24);
    // The box takes the height its tallest text needs, but stops 24 above Cancel when room is
    // short, with 90 as the floor in both cases. In the example above y is 609 and bottom is 699,
    // which leaves exactly 90.
    const qreal tipH = std::min(std::max<qreal>(u(90), textH + u(40)), std::max<qreal>(u(90), bottom - y));
    const QRectF tip(x, y, inner, tipH);
    QPainterPath tipPath;
    tipPath.addRoundedRect(tip, u(20), u(20));
    p.setBrush(Qt::NoBrush);
    p.fillPath(tipPath, alpha(secondary, 0.08));
    p.setPen(QPen(alpha(secondary, 0.25), u(1)));
    p.drawPath(tipPath);
    drawIcon(p, QRectF(tip.left() + u(18), tip.center().y() - u(18), u(36), u(36)), MaterialIcon::lightbulbOutline,
             accent);
    p.setFont(italic);
    const QRectF tipText = tip.adjusted(u(70), u(16), -u(20), -u(16));
    const auto drawTip = [&](int index, qreal opacity) {
        if (opacity <= 0) return;
        p.save();
        p.setOpacity(opacity);
        p.setPen(look.ink);
        p.drawText(tipText, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, loadingTip(index, this));
        p.restore();
    };
    // At a fade_ of 0.3 the old tip is drawn at 0.7 and the new one at 0.3; at 1 only the new one
    // is drawn.
    if (fade_ < 1) drawTip(previousTip_, 1 - fade_);
    drawTip(tip_, fade_);
}

}  // namespace pelvaro

#include "moc_matchmaking_search_panel.cpp"
