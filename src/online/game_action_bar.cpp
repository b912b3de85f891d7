/*
 * Paints the strip that puts a two-button question to the player and passes the answer to a
 * callback. The params decide which question it is: the texts, labels, icon and tap handlers all
 * ask showsDrawOffer() when they are needed, so they cannot disagree with each other. New params
 * go through setParams(), which lays the pills out again because their widths follow the labels.
 * paintEvent() then reads the pills' geometry to find how much room the title and message have, so
 * layoutButtons() has to run before a paint.
 */
#include "online/game_action_bar.h"

#include "shell/theme.h"
#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "online/game_view_support.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <cmath>

namespace pelvaro {

using namespace gameview;

namespace {

// Both colours are read once, at static initialisation, so a later theme change does not reach
// them.
const QColor kRefuse = fixedRole(ThemeToken::errorMark);
const QColor kAgree = fixedRole(ThemeToken::agreeGreen);

QFont buttonFont() { return textFont(u(24), QFont::Bold); }

// Has to agree with the pill's painter in the constructor. The fixed parts add up to 80 units; the
// painter uses 2 + 56 on the left and 16 + 2 on the right, 76 in all, which leaves the label 4
// units to spare.
qreal pillWidth(const QString& label) { return u(20) + u(28) + u(8) + QFontMetricsF(buttonFont()).horizontalAdvance(label) + u(24); }

}  // namespace

// Adding 999 before the integer division rounds up: 4200 ms gives 5199 / 1000 = 5, and 1 ms still
// gives 1, so a running move does not read as 0. The clamp comes before the narrowing to int.
int moveSecondsLeft(std::optional<qint64> moveTimeRemainingMs) {
    if (!moveTimeRemainingMs) return 0;
    const qint64 seconds = (std::max<qint64>(0, *moveTimeRemainingMs) + 999) / 1000;
    return int(std::clamp<qint64>(seconds, 0, 999));
}

GameActionBar::GameActionBar(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("gameActionBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Its height is its size hint at the scale in force: a fixed height taken
    // at construction would outlast a scale change and run past the foot.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Builds one pill. Its painter and tap handler capture only the side and look up label and
    // callback when they run, so the same two widgets serve both questions.
    const auto pill = [this](bool agree) {
        return new PaintedBox(
            [this, agree](QPainter& p, const QRectF& r) {
                const QColor c = agree ? kAgree : kRefuse;
                // The inset keeps room for the shadow inside the widget, more below than above
                // because the shadow is shifted down by 3. A pill 76 high is painted 64 high, with
                // a corner radius of 32.
                const QRectF box = r.adjusted(u(2), u(4), -u(2), -u(8));
                QPainterPath path;
                path.addRoundedRect(box, box.height() / 2, box.height() / 2);
                drawSoftShadow(p, path, alpha(c, 0.3), u(8), QPointF(0, u(3)));
                p.fillPath(path, c);
                const QString label = agree ? agreeLabel() : refuseLabel();
                drawIcon(p, QRectF(box.left() + u(20), box.center().y() - u(14), u(28), u(28)),
                         agree ? MaterialIcon::check : MaterialIcon::close, Qt::white);
                p.setPen(Qt::white);
                p.setFont(buttonFont());
                p.drawText(box.adjusted(u(20 + 28 + 8), 0, -u(16), 0), Qt::AlignVCenter | Qt::AlignLeft, label);
            },
            [this, agree] { agree ? tapAgree() : tapRefuse(); }, this);
    };
    refuse_ = pill(false);
    refuse_->setObjectName(QStringLiteral("promptRefuse"));
    agree_ = pill(true);
    agree_->setObjectName(QStringLiteral("promptAgree"));
    // Needs both pills to exist, since it sets the geometry of each.
    layoutButtons();
}

// The pills draw the labels themselves, so they are told to repaint as well, even when their
// geometry stays the same.
void GameActionBar::setParams(Params params) {
    params_ = std::move(params);
    layoutButtons();
    update();
    refuse_->update();
    agree_->update();
}

// A draw offer takes precedence and anything else counts as the time prompt, so the bar has no
// blank state. With both flags set it reads "Draw Offer" and the taps go to the draw callbacks.
QString GameActionBar::title() const {
    return showsDrawOffer() ? /*% "Draw Offer" */ qtTrId("online_draw_offer")
                            : /*% "Need more time?" */ qtTrId("online_need_more_time");
}

QString GameActionBar::message() const {
    if (showsDrawOffer()) return /*% "Opponent wants to draw this match" */ qtTrId("online_opponent_wants_draw_match");
    const QString s = QString::number(params_.moveSecondsLeft);
    const QString n = QString::number(params_.extensionsRemaining);
    // The design gives the words with plain integers, so no plural forms.
    //% "%1s left for this move. Tap OK to extend your thinking time. (%2 left)"
    return qtTrId("online_move_seconds_left_extend").arg(s, n);
}

QString GameActionBar::refuseLabel() const {
    return showsDrawOffer() ? /*% "Decline" */ qtTrId("online_decline") : /*% "Cancel" */ qtTrId("common_cancel");
}

QString GameActionBar::agreeLabel() const {
    return showsDrawOffer() ? /*% "Accept" */ qtTrId("online_accept") : /*% "OK" */ qtTrId("common_ok");
}

// The question is chosen at the moment of the tap; an empty callback makes the tap do nothing.
void GameActionBar::tapRefuse() {
    const auto& run = showsDrawOffer() ? params_.onDeclineDraw : params_.onDismissExtension;
    if (run) run();
}

void GameActionBar::tapAgree() {
    const auto& run = showsDrawOffer() ? params_.onAcceptDraw : params_.onRequestExtension;
    if (run) run();
}

QSize GameActionBar::sizeHint() const { return QSize(int(u(1200)), int(u(150))); }

void GameActionBar::resizeEvent(QResizeEvent*) { layoutButtons(); }

// Places the pills from the right edge inwards: a margin of 28, agree, a gap of 14, refuse. The
// top 4 units belong to the shadow, so the centring leaves them out: at height 150, y is 4 + (150
// - 4 - 76) / 2 = 39.
void GameActionBar::layoutButtons() {
    const qreal h = u(76);
    const qreal y = u(4) + (height() - u(4) - h) / 2;
    const qreal wa = pillWidth(agreeLabel());
    const qreal wr = pillWidth(refuseLabel());
    const qreal right = width() - u(28);
    agree_->setGeometry(QRectF(right - wa, y, wa, h).toRect());
    refuse_->setGeometry(QRectF(right - wa - u(14) - wr, y, wr, h).toRect());
}

void GameActionBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The sheets' parchment or wood of the theme in force, as the game's other panels.
    const SheetLook look = sheetLook(this);
    const QColor edge = look.edge;
    const QColor titleColor = look.title;
    const QColor bodyColor = look.mutedInk;
    const QRectF box = QRectF(rect()).adjusted(0, u(4), 0, 0);
    // Shadow upwards, then the panel and its top border.
    for (int i = 1; i <= 4; ++i) p.fillRect(QRectF(box.left(), box.top() - i * u(1.5), box.width(), u(1.5)), roleColour(this, ThemeToken::shadow, (40 - i * 8) / 255.0));
    p.fillRect(box, sheetBodyGradient(look, box));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), u(3)), edge);
    const QRectF badge(u(28), box.center().y() - u(36), u(72), u(72));
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(edge, 0.22));
    p.drawEllipse(badge);
    p.setPen(QPen(alpha(edge, 0.6), u(1.5)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(badge);
    drawIcon(p, badge, showsDrawOffer() ? MaterialIcon::handshake : MaterialIcon::moreTime, look.accentInk, u(40));
    const qreal left = badge.right() + u(22);
    // The text ends 20 units before the leftmost pill. On a narrow bar that can fall left of the
    // badge, hence the floor of 0 on the column's width.
    const qreal right = std::min(refuse_->geometry().left(), agree_->geometry().left()) - u(20);
    const QRectF column(left, box.top() + u(14), std::max<qreal>(0, right - left), box.height() - u(28));
    const QFont titleFont = textFont(u(28), QFont::Bold);
    const QFont bodyFont = textFont(u(22));
    p.setFont(titleFont);
    p.setPen(titleColor);
    const qreal th = QFontMetricsF(titleFont).height();
    // The very tall rectangle lets the message wrap freely, so this is its full height at the
    // column's width.
    const qreal bh = QFontMetricsF(bodyFont).boundingRect(QRectF(0, 0, column.width(), 1e5), Qt::TextWordWrap, message()).height();
    // Centres title and message as one block. The cap on the message height stops a long text from
    // pushing the title up: at height 150 the column's centre is 77 and the block counts for at
    // most 122, so the title starts no higher than 16.
    const qreal top = column.center().y() - (th + u(4) + std::min(bh, column.height() - th)) / 2;
    p.drawText(QRectF(column.left(), top, column.width(), th), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont).elidedText(title(), Qt::ElideRight, column.width()));
    p.setFont(bodyFont);
    p.setPen(bodyColor);
    p.drawText(QRectF(column.left(), top + th + u(4), column.width(), column.bottom() - top - th - u(4)),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, message());
}

}  // namespace pelvaro

#include "moc_game_action_bar.cpp"
