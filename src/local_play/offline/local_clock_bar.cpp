/*
 * Paints both sides' clocks into one pill, with a piece at each end and a timer glyph in the
 * middle. The bar does not count time: its owner pushes values through the setters, which store
 * them in params_ and request a repaint. Texts and colours are worked out from params_ and the
 * current theme when they are asked for, so nothing derived has to be kept in step.
 */
#include "local_play/offline/local_clock_bar.h"

#include "board/piece_views.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/theme_tokens.h"
#include "local_play/local_look.h"
#include "shared/widgets/widget_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pelvaro {

// Negative times count as zero. 3725999 ms gives 3725 whole seconds: 1 hour, 62 - 60 = 2 minutes
// and 3725 - 62 * 60 = 5 seconds, shown as "1:02:05".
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
    // The height is fixed on the widget, so new parameters have to set it again.
    setFixedHeight(params_.height);
    update();
}

void LocalClockBar::setRedTime(qint64 ms) {
    // An unchanged value costs no repaint, which matters when the owner pushes the time on a
    // timer. The comparison is in milliseconds, so a change too small to alter the text still
    // repaints.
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

// An unlimited game shows the infinity sign whatever time is stored.
QString LocalClockBar::redText() const {
    return params_.unlimited ? QStringLiteral("∞") : formatClockTime(params_.redMs);
}
QString LocalClockBar::blackText() const {
    return params_.unlimited ? QStringLiteral("∞") : formatClockTime(params_.blackMs);
}

// The gold and cream times read on the dark pill only: on the light theme's parchment pill the sheet's
// deep gold marks the turn and its brown the other side.
bool LocalClockBar::darkPill() const { return AppColors::of(this).isDark(); }

QColor LocalClockBar::turnColor() const {
    return darkPill() ? QColor::fromRgba(kTurnColor) : localToken(this, ThemeToken::sheetAccentInk);
}

QColor LocalClockBar::idleColor() const {
    QColor idle = darkPill() ? QColor::fromRgba(kIdleColor) : localToken(this, ThemeToken::sheetMutedInk);
    // The idle side is faded less in the light theme, 85 % against 60 % in the dark.
    idle.setAlphaF(darkPill() ? 0.6f : 0.85f);
    return idle;
}

// redColor() and blackColor() test the same flag in opposite ways, so exactly one side has the
// turn colour.
QColor LocalClockBar::redColor() const { return params_.redToMove ? turnColor() : idleColor(); }

QColor LocalClockBar::blackColor() const { return params_.redToMove ? idleColor() : turnColor(); }

QSize LocalClockBar::sizeHint() const { return {240, params_.height}; }

void LocalClockBar::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const qreal h = params_.height;
    QPainterPath pill;
    // Half the height as radius gives fully round ends, 20 for a height of 40; the smaller of the
    // set and actual heights is used.
    pill.addRoundedRect(r, qMin(h, r.height()) / 2, qMin(h, r.height()) / 2);
    // A sheet of the page: the nearly opaque dark pill in the dark theme, parchment with a rim in the light.
    if (darkPill()) {
        p.fillPath(pill, fixedToken(ThemeToken::clockPill));
    } else {
        p.fillPath(pill, localToken(this, ThemeToken::sheetPanel));
        p.setPen(QPen(localToken(this, ThemeToken::sheetEdge), 1));
        p.drawPath(pill);
    }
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
    // At the default sizes and a width of 240, inner runs from 12 to 228, each disc is 24 wide and
    // this box spans 106 to 134. The left text then gets 44 to 106 and the right one 134 to 196,
    // 62 each, with 8 between text and disc.
    const QRectF middle(inner.center().x() - iconBox / 2, inner.center().y() - iconBox / 2, iconBox, iconBox);
    const QRectF left(inner.left() + disc + 8, inner.top(), middle.left() - inner.left() - disc - 8, inner.height());
    const QRectF right(middle.right(), inner.top(), inner.right() - disc - 8 - middle.right(), inner.height());
    p.setPen(redColor());
    p.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, redText());
    p.setPen(blackColor());
    p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, blackText());
    p.setFont(kitIconFont(h * 0.6));
    // The glyph keeps the turn colour whichever side is to move.
    p.setPen(turnColor());
    p.drawText(middle, Qt::AlignCenter, kitIconGlyph(0xe425));  // timer
}

}  // namespace pelvaro

#include "moc_local_clock_bar.cpp"
