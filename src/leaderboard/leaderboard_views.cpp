/*
 * Turns leaderboard entries into display texts and into card widgets with a rank badge, avatar,
 * name, statistics and score. The row and own-place constructors format their entry and hand plain
 * strings to build(), which lays them out through the shared fillRow. Card grounds are drawn apart
 * from the labels: a show event prepares the picture and a paint event lays it down, both from
 * colours that LeaderboardLook::of reads afresh from the style and theme. The two events must ask
 * for the same fill, border, radius and shadow, or the prepared picture is not the one painted.
 */
#include "leaderboard/leaderboard_views.h"

#include "core/theme_tokens.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shell/theme.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/header_cards.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/player_name_text.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace pelvaro {

QString formatPeriodDate(const QString& date) {
    if (date.size() < 10) return date;
    const QStringList parts = date.split(QLatin1Char('-'));
    // Guards the index below: a text of ten or more characters may still have fewer than two
    // hyphens.
    if (parts.size() < 3) return date;
    return parts[2] + QLatin1Char('/') + parts[1];
}

QString formatResetCountdown(const QString& resetAt, const QDateTime& now) {
    QDateTime at = QDateTime::fromString(resetAt, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(resetAt, Qt::ISODate);
    if (!at.isValid()) return QStringLiteral("--");
    // msecsTo compares instants, so `now` and the reset time may be in different time zones. A
    // reset text without an offset is read as local time.
    const qint64 ms = now.msecsTo(at);
    if (ms < 0) return /*% "0 hours" */ qtTrId("leaderboard_0_hours");
    // Whole minutes only: 59,999 ms counts as 0 minutes.
    const qint64 minutes = ms / 60'000;
    const qint64 days = minutes / (24 * 60);
    // The hours left after whole days: 3180 minutes are 53 hours, so days is 2 and hours is 53 %
    // 24 = 5, shown as "2 days 05 hours" with the minutes dropped.
    const qint64 hours = (minutes / 60) % 24;
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (days >= 1)
        return QString::number(days) + (/*% " days " */ qtTrId("leaderboard_days")) + two(hours) +
               (/*% " hours" */ qtTrId("leaderboard_hours"));
    // Reached only below one day, so minutes / 60 is at most 23: 187 minutes give "3 hours 07
    // minutes". The translated units carry their own spaces.
    return QString::number(minutes / 60) + (/*% " hours " */ qtTrId("leaderboard_hours_2")) +
           two(minutes % 60) + (/*% " minutes" */ qtTrId("common_minutes"));
}

// Expects a percentage, not a fraction: 0.5 gives "0.5%", not "50.0%".
QString leaderboardRate(double percent) { return QString::number(percent, 'f', 1) + QLatin1Char('%'); }

QString goodMoveRowStats(const BestMovesEntry& e) {
    return QString::number(e.validGames) + QLatin1Char(' ') + (/*% "Games" */ qtTrId("leaderboard_games")) +
           QStringLiteral(" · ") + leaderboardRate(e.goodMoveRate);
}

QString eloRowStats(const EloRankEntry& e) {
    return /*% "Games" */ qtTrId("leaderboard_games") + QStringLiteral(": ") +
           QString::number(e.totalGames) + QStringLiteral(" · ") + (/*% "Wins" */ qtTrId("leaderboard_wins")) +
           QStringLiteral(": ") + leaderboardRate(e.winRate);
}

QString ownGoodMoveStats(const MyBestMovesRank& p) {
    return /*% "Games" */ qtTrId("leaderboard_games") + QStringLiteral(": ") +
           QString::number(p.validGames) + QStringLiteral(" · ") +
           (/*% "Good Rate" */ qtTrId("leaderboard_good_rate")) + QStringLiteral(": ") +
           leaderboardRate(p.goodMoveRate);
}

// Picks one hint at most. The next rank comes first, the missing games second, and a player with
// neither gets none.
std::optional<QString> ownGoodMoveHint(const MyBestMovesRank& p) {
    // Both values must be present and the distance at least 1: 3 moves and next rank 7 speak of 3
    // more good moves to rank #7. A distance of 0 falls through to the games check.
    if (p.movesToNextRank && *p.movesToNextRank >= 1 && p.nextRank) {
        const QString n = QString::number(*p.movesToNextRank), r = QString::number(*p.nextRank);
        //% "%1 more good moves to reach rank #%2"
        return qtTrId("leaderboard_more_good_moves_rank").arg(n, r);
    }
    // The fixed threshold of the hint, not the board's own minimum.
    if (p.validGames < 5) {
        // With 3 valid games this asks for 2 more. The 5 here and in the condition must change
        // together, or the count could reach zero or below.
        const QString n = QString::number(5 - p.validGames);
        //% "%1 more games needed to enter the leaderboard"
        return qtTrId("leaderboard_more_games_needed").arg(n);
    }
    return std::nullopt;
}

// Trimming serves only the blank test; a name with outer spaces is returned unchanged.
QString ownPlaceName(const QString& username) {
    return username.trimmed().isEmpty() ? /*% "You" */ qtTrId("leaderboard_you") : username;
}

QString bestMovesHeaderTitle(const BestMovesLeaderboard& board, BestMovesPeriod selected) {
    // The board's own period wins over the chosen one, since the previous board stays in place
    // while another period loads and its title must still fit its data.
    const QString noun = periodNoun(periodFromCode(board.period, selected));
    //% "Best moves of the %1."
    return qtTrId("leaderboard_best_moves_of").arg(noun);
}

// A weekly board from 2025-01-06 to 2025-01-12 reads "Week 06/01 - 12/01 | Resets in 2 days 05
// hours". The countdown is worked out once from `now` and does not tick.
QString bestMovesResetLine(const BestMovesLeaderboard& board, BestMovesPeriod selected, const QDateTime& now) {
    return periodLabel(periodFromCode(board.period, selected)) + QLatin1Char(' ') + formatPeriodDate(board.periodStart) +
           QStringLiteral(" - ") + formatPeriodDate(board.periodEnd) +
           (/*% " | Resets in " */ qtTrId("leaderboard_resets")) +
           formatResetCountdown(board.resetAt, now);
}

QString bestMovesThresholdLine(const BestMovesLeaderboard& board) {
    const QString n = QString::number(board.minValidGames);
    //% "Minimum %1 valid games to enter the leaderboard"
    return qtTrId("leaderboard_minimum_valid_games").arg(n);
}

namespace {

QColor alpha(QColor c, qreal a) {
    c.setAlphaF(a);
    return c;
}
// Scales design units to whole pixels, never below 1, so a very small window cannot collapse a
// size to nothing.
int px(qreal units) { return qMax(1, qRound(sr(units))); }

// Looks for the widget's own container, then the default one. A container that is being disposed
// is not read; the built-in style stands in for it.
AppVisualStyle styleOf(const QWidget* w) {
    ProviderContainer* c = containerOf(w);
    if (!c) c = defaultContainer();
    return c && !c->isDisposing() ? c->read(visualStyleProvider) : kAppVisualStyle;
}

// Same lookup as styleOf, with light as the answer when there is no usable container or no theme
// controller.
bool darkOf(const QWidget* w) {
    ProviderContainer* c = containerOf(w);
    if (!c) c = defaultContainer();
    if (!c || c->isDisposing()) return false;
    const auto theme = c->read(themeControllerProvider);
    return theme && theme->colors().isDark();
}

// `size` is in design units and scaled here. The ink is handed to setInk as a role, not as a
// resolved colour, and the parent owns the label.
QLabel* text(const QString& t, qreal size, int weight, ThemeToken ink, QWidget* parent, const char* name,
             qreal opacity = 1) {
    auto* l = new QLabel(t, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(kitTextFont(sr(size), weight));
    setInk(l, ink, opacity);
    return l;
}

// The shared badge draws its number in height units; drawn into a box of the
// rows' units it keeps its proportions on tall and wide windows alike.
class ScaledRankBadge : public QWidget {
public:
    ScaledRankBadge(qint64 rank, qreal units, const QColor& ink, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("rankBadge"));
        const int side = px(units);
        setFixedSize(side, side);
        // The badge is drawn at its height-based size and later scaled into the width-based
        // square. If px(64) is 60 and sh(64) is 80, an 80-pixel badge is laid down at three
        // quarters of its size.
        const int drawn = qMax(1, qRound(sh(units)));
        // The clamp keeps the rank within an int before the cast, since 1,000,000,000 is below
        // 2,147,483,647. The key repeats it so that it names the number really drawn.
        badge_ = new RankBadge(int(std::clamp<qint64>(rank, 0, 1'000'000'000)), drawn, this);
        badge_->setFixedSize(drawn, drawn);
        badge_->setNumberInk(ink);
        // The child only serves as a source for render(); left visible, it would also paint itself
        // over this widget, unscaled.
        badge_->hide();
        // Holds what is fixed at construction. Theme and pixel ratio can change later, so badge()
        // appends them on each call.
        key_ = QStringList{QStringLiteral("rankBadge"), QString::number(std::clamp<qint64>(rank, 0, 1'000'000'000)),
                           ink.name(QColor::HexArgb), QString::number(drawn)}
                   .join(QLatin1Char('|'));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), badge());
    }
    // Prepares the picture ahead of the first paint; only the kept copy matters here, so the
    // returned image is dropped.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        (void)badge();
    }

private:
    // The badge drawn at its own size (a widget's render, a millisecond),
    // kept and laid on the row scaled as before.
    QImage badge() {
        const qreal dpr = devicePixelRatioF();
        const QString key = key_ + QStringLiteral("|%1|%2").arg(darkOf(this)).arg(dpr);
        return look_.take(key, [&] {
            // The image is allocated in device pixels but painted in logical ones: a 40-pixel
            // badge at ratio 2 gets an 80 by 80 image and stays sharp.
            QImage picture(badge_->size() * dpr, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(dpr);
            // A new QImage starts with undefined pixels, so it must be cleared before the badge is
            // drawn on it.
            picture.fill(Qt::transparent);
            // DrawChildren alone leaves out the window background, which would otherwise fill the
            // corners around the badge.
            badge_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            return picture;
        });
    }

    // Owned by this widget as its child, and never shown.
    RankBadge* badge_;
    QString key_;
    PreparedArt look_;
};

// A card's ground: every row of a board has the same, so one picture serves them all.
QString cardKey(const QColor& fill, const QColor& border, qreal radius, bool raised) {
    // Names what drawCard varies by, apart from the widget's rectangle. A new drawing parameter
    // must be added here too, or two different cards would share one key. HexArgb keeps the alpha,
    // so a translucent border differs from an opaque one.
    return QStringList{QStringLiteral("leaderboardCard"), fill.name(QColor::HexArgb), border.name(QColor::HexArgb),
                       QString::number(radius), QString::number(raised)}
        .join(QLatin1Char('|'));
}

void drawCard(QPainter& p, const QRect& rect, const QColor& fill, const QColor& border, qreal radius, bool raised) {
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the outline inside the widget, and a raised card gives up two more pixels
    // below for its shadow. At height 100 the card spans 1 to 97 and the shadow 3 to 99.
    const QRectF r = QRectF(rect).adjusted(1, 1, -1, raised ? -3 : -1);
    if (raised) {
        p.setPen(Qt::NoPen);
        // The shadow colour is the same in each theme and style, which is why cardKey need not
        // name it. It is drawn first so that the card covers all but its lower edge.
        p.setBrush(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::softShadow));
        p.drawRoundedRect(r.translated(0, 2), radius, radius);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// Must build the same key and drawing as keepCard, so that the picture made on show is the one
// asked for here.
void paintCard(QWidget* w, PreparedArt& art, const QColor& fill, const QColor& border, qreal radius, bool raised) {
    QPainter p(w);
    paintKeptLook(p, art, w, cardKey(fill, border, radius, raised),
                  [&](QPainter& into) { drawCard(into, w->rect(), fill, border, radius, raised); });
}

// Made as the card is shown, inside the page's navigation or list's build, not in its first frame.
void keepCard(QWidget* w, PreparedArt& art, const QColor& fill, const QColor& border, qreal radius, bool raised) {
    (void)keptLook(art, w, cardKey(fill, border, radius, raised),
                   [&](QPainter& into) { drawCard(into, w->rect(), fill, border, radius, raised); });
}

// Avatar, then a column with flag and name over the statistics (and a hint), then the score.
void fillRow(QWidget* host, const LeaderboardLook& look, qint64 rank, qreal badge, const std::optional<QString>& avatar,
             const QString& userId, const QString& name, const std::optional<QString>& country, const QString& stats,
             const std::optional<QString>& hint, const std::optional<QString>& scoreLabel, const QString& score,
             qreal scoreSize, int scoreWeight, QHBoxLayout* row) {
    // The widgets get the host as parent at once, so `row` need not be installed on the host yet;
    // OwnPlaceCard adds its row only afterwards.
    auto* rankBadge = new ScaledRankBadge(rank, badge, look.text, host);
    row->addWidget(rankBadge);
    UserAvatar::Options o;
    o.avatarUrl = avatar;
    o.userId = userId;
    o.displayName = name;
    o.size = sr(72);
    // The flag stands beside the name instead, so the avatar must not show a second one.
    o.showFlag = false;
    auto* pic = new UserAvatar(o, containerOf(host), host);
    pic->setFixedSize(px(72), px(72));
    row->addWidget(pic);
    auto* col = new QVBoxLayout;
    col->setSpacing(px(4));
    auto* line = new QHBoxLayout;
    line->setSpacing(px(10));
    if (country && !country->isEmpty()) {
        auto* flag = new CountryFlag(*country, host);
        flag->setObjectName(QStringLiteral("rowFlag"));
        flag->setFixedSize(px(42), px(28));
        // A flag without a picture is deleted at once. Merely left out of the layout, it would
        // remain a child of the host, sitting unplaced in its corner.
        if (flag->loaded()) line->addWidget(flag);
        else delete flag;
    }
    QFont nameFont = kitTextFont(sr(28), QFont::Bold);
    auto* nameText = new PlayerNameText(name, nameFont, look.text, host);
    nameText->setObjectName(QStringLiteral("rowName"));
    // Ignoring the name's own width keeps a long name from widening the row; it gets whatever the
    // line has left.
    nameText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(nameText, 1);
    col->addLayout(line);
    auto* statLine = text(stats, 21, QFont::Medium, ThemeToken::rankSecondary, host, "rowStats");
    // Without an explicit minimum the label would insist on its full text width and push the score
    // outward on narrow rows.
    statLine->setMinimumWidth(1);
    col->addWidget(statLine);
    if (hint) {
        auto* h = text(*hint, 20, QFont::DemiBold, ThemeToken::rankAccent, host, "ownHint");
        // The hint is the one text in the row that may wrap, so a long translation makes the card
        // taller rather than wider.
        h->setWordWrap(true);
        h->setMinimumWidth(1);
        col->addWidget(h);
    }
    // The stretch gives spare width to this column, while the score column keeps its natural width
    // at the right edge.
    row->addLayout(col, 1);
    auto* scoreCol = new QVBoxLayout;
    scoreCol->setSpacing(0);
    if (scoreLabel) {
        auto* l = text(*scoreLabel, 17, QFont::Medium, ThemeToken::rankSecondary, host, "scoreLabel");
        l->setAlignment(Qt::AlignRight);
        scoreCol->addWidget(l);
    }
    auto* s = text(score, scoreSize, scoreWeight, ThemeToken::rankScore, host, "scoreValue");
    s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scoreCol->addWidget(s);
    row->addLayout(scoreCol);
}

}  // namespace

// Resolves the colours from the current style and theme on each call. The paint events call it
// again, so a card's ground follows a theme change at its next paint.
LeaderboardLook LeaderboardLook::of(const QWidget* w) {
    LeaderboardLook l;
    const AppVisualStyle style = styleOf(w);
    l.dark = darkOf(w);
    const Brightness brightness = l.dark ? Brightness::dark : Brightness::light;
    auto token = [&](ThemeToken t) { return themeToken(brightness, style, t); };
    l.card = token(ThemeToken::rankCard);
    l.cardBorder = token(ThemeToken::rankCardBorder);
    l.text = token(ThemeToken::rankText);
    l.secondary = token(ThemeToken::rankSecondary);
    l.accent = token(ThemeToken::rankAccent);
    l.score = token(ThemeToken::rankScore);
    l.own = token(ThemeToken::rankOwn);
    l.chip = token(ThemeToken::rankChip);
    // Over a dark chip the texts are light.
    const bool darkChip = !l.dark && relativeLuminance(l.chip) < 0.25;
    // The luminance test applies to the light theme only. There a chip at 0.1 takes inkOnDark and
    // one at 0.6 takes styleText, while the dark theme uses rankText whatever the chip.
    l.chipInk = l.dark ? ThemeToken::rankText : darkChip ? ThemeToken::inkOnDark : ThemeToken::styleText;
    l.chipText = token(l.chipInk);
    l.chipSelected = token(ThemeToken::rankChipSelected);
    // Whichever ink reads better on the chosen chip: the gold one is too light for cream.
    const QColor darkInk = token(ThemeToken::inkOnLight), lightInk = token(ThemeToken::inkOnDark);
    // Compares the contrast of both inks against the chosen chip: 9 for the dark ink and 2 for the
    // light one picks inkOnLight. A tie goes to the dark ink as well.
    l.chipSelectedInk = contrastRatio(darkInk, l.chipSelected) >= contrastRatio(lightInk, l.chipSelected)
                            ? ThemeToken::inkOnLight
                            : ThemeToken::inkOnDark;
    l.chipSelectedText = token(l.chipSelectedInk);
    return l;
}
// Only the user id and the callback outlive construction; the rest of the entry is turned into
// child widgets. The callback may be empty, in which case a tap does nothing.
LeaderboardRow::LeaderboardRow(const BestMovesEntry& e, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), userId_(e.userId), onTap_(std::move(onTap)) {
    build(e.rank, e.avatarUrl, e.userId, e.username, e.country, goodMoveRowStats(e),
          /*% "Good Moves" */ qtTrId("leaderboard_good_moves"), QString::number(e.goodMoves));
}

LeaderboardRow::LeaderboardRow(const EloRankEntry& e, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), userId_(e.userId), onTap_(std::move(onTap)) {
    // No score label: the number stands alone here, while the rating's own-place card captions it.
    build(e.rank, e.avatarUrl, e.userId, e.username, e.country, eloRowStats(e), std::nullopt, QString::number(e.eloRating));
}

void LeaderboardRow::build(qint64 rank, const std::optional<QString>& avatar, const QString& userId, const QString& name,
                           const std::optional<QString>& country, const QString& stats,
                           const std::optional<QString>& scoreLabel, const QString& score) {
    setObjectName(QStringLiteral("leaderboardRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    const LeaderboardLook look = LeaderboardLook::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(20), px(14), px(28), px(16));
    row->setSpacing(px(16));
    fillRow(this, look, rank, 64, avatar, userId, name, country, stats, std::nullopt, scoreLabel, score, 36, QFont::Bold,
            row);
}

// A press wins over hover. Factors are percentages of brightness: 104 lifts a value of 200 to 208,
// but a dark 40 only to about 42, so the dark theme uses 115 and reaches 46.
QColor LeaderboardRow::fill(const LeaderboardLook& look) const {
    if (pressed_) return look.card.darker(112);
    if (hover_) return look.card.lighter(look.dark ? 115 : 104);
    return look.card;
}

void LeaderboardRow::paintEvent(QPaintEvent*) {
    const LeaderboardLook look = LeaderboardLook::of(this);
    // The fill is part of the key, so the normal, hovered and pressed grounds count as separate
    // pictures.
    paintCard(this, look_, fill(look), look.cardBorder, sr(24), true);
}

void LeaderboardRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const LeaderboardLook look = LeaderboardLook::of(this);
    keepCard(this, look_, fill(look), look.cardBorder, sr(24), true);
}

// The base handler, which would ignore the event, is not called. The row therefore keeps the mouse
// and receives the matching release even outside its area.
void LeaderboardRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
}

void LeaderboardRow::mouseReleaseEvent(QMouseEvent* event) {
    const bool was = pressed_;
    pressed_ = false;
    update();
    // A tap needs a left press that began here and a release still inside, so dragging off cancels
    // it. The callback runs last, after the pressed state has been cleared.
    if (was && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void LeaderboardRow::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

// Clears the press along with the hover, so a release that follows does not count as a tap.
void LeaderboardRow::leaveEvent(QEvent*) {
    hover_ = false;
    pressed_ = false;
    update();
}

OwnPlaceCard::OwnPlaceCard(const MyBestMovesRank& p, QWidget* parent) : QWidget(parent) {
    // The good-move card is the one that can carry a hint; the rating card below passes none.
    build(p.rank, p.avatarUrl, p.userId, ownPlaceName(p.username), p.country, ownGoodMoveStats(p), ownGoodMoveHint(p),
          /*% "Good Moves" */ qtTrId("leaderboard_good_moves"), QString::number(p.goodMoves));
}

OwnPlaceCard::OwnPlaceCard(const EloRankEntry& p, QWidget* parent) : QWidget(parent) {
    build(p.rank, p.avatarUrl, p.userId, ownPlaceName(p.username), p.country, eloRowStats(p), std::nullopt,
          QStringLiteral("ELO"), QString::number(p.eloRating));
}

void OwnPlaceCard::build(qint64 rank, const std::optional<QString>& avatar, const QString& userId, const QString& name,
                         const std::optional<QString>& country, const QString& stats, const std::optional<QString>& hint,
                         const QString& scoreLabel, const QString& score) {
    setObjectName(QStringLiteral("ownPlaceCard"));
    const LeaderboardLook look = LeaderboardLook::of(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(px(24), px(18), px(28), px(20));
    col->setSpacing(px(10));
    col->addWidget(text(/*% "Your Rank" */ qtTrId("leaderboard_rank"), 24, QFont::Bold,
                        ThemeToken::rankAccent, this, "ownTitle"));
    auto* row = new QHBoxLayout;
    row->setSpacing(px(16));
    // Same row as on the boards, with a larger badge (76 against 64) and score (42 against 36).
    fillRow(this, look, rank, 76, avatar, userId, name, country, stats, hint, scoreLabel, score, 42, QFont::ExtraBold, row);
    col->addLayout(row);
}

void OwnPlaceCard::paintEvent(QPaintEvent*) {
    const LeaderboardLook look = LeaderboardLook::of(this);
    // The translucent accent outline sets this card apart from the ordinary rows. showEvent must
    // repeat these exact values, since they form the picture's key.
    paintCard(this, look_, look.own, alpha(look.accent, 0.7), sr(26), true);
}

void OwnPlaceCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const LeaderboardLook look = LeaderboardLook::of(this);
    keepCard(this, look_, look.own, alpha(look.accent, 0.7), sr(26), true);
}

// The texts are fixed at construction, including the countdown, so showing a later time or another
// board takes a new header.
BestMovesHeader::BestMovesHeader(const BestMovesLeaderboard& board, BestMovesPeriod selected, const QDateTime& now,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bestMovesHeader"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(px(24), px(16), px(24), px(18));
    col->setSpacing(px(6));
    auto* top = new QHBoxLayout;
    top->setSpacing(px(10));
    auto* icon = new QLabel(kitIconGlyph(0xE0B7), this);
    icon->setFont(kitIconFont(sr(32)));
    setInk(icon, ThemeToken::rankAccent);
    top->addWidget(icon);
    auto* title = text(bestMovesHeaderTitle(board, selected), 28, QFont::Bold, ThemeToken::rankText, this, "headerTitle");
    // Wrapping together with a minimum width of 1 lets a long translation break onto further lines
    // instead of forcing the header wider. The two lines below do the same.
    title->setWordWrap(true);
    title->setMinimumWidth(1);
    top->addWidget(title, 1);
    col->addLayout(top);
    auto* reset = text(bestMovesResetLine(board, selected, now), 21, QFont::Medium, ThemeToken::rankSecondary, this, "headerReset");
    reset->setWordWrap(true);
    reset->setMinimumWidth(1);
    col->addWidget(reset);
    auto* threshold = text(bestMovesThresholdLine(board), 20, QFont::Normal, ThemeToken::rankSecondary, this,
                           "headerThreshold", 0.85);
    threshold->setWordWrap(true);
    threshold->setMinimumWidth(1);
    col->addWidget(threshold);
}

void BestMovesHeader::paintEvent(QPaintEvent*) {
    const LeaderboardLook look = LeaderboardLook::of(this);
    // Drawn flat: without the raised flag the card has no shadow and is inset by one pixel on all
    // four sides.
    paintCard(this, look_, look.card, look.cardBorder, sr(22), false);
}

void BestMovesHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const LeaderboardLook look = LeaderboardLook::of(this);
    keepCard(this, look_, look.card, look.cardBorder, sr(22), false);
}

}  // namespace pelvaro

#include "moc_leaderboard_views.cpp"
