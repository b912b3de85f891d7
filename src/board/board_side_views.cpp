/*
 * Draws an evaluation bar and lists one side's captured pieces as badges, with the rules for both
 * kept in free functions. For the bar, an evaluation becomes Red's share, the share is eased over
 * time, and each paint splits the eased value into two labelled segments. A timer requests
 * repaints just while a change is running. For the list, pieces are reduced to keyed badges, and
 * the key decides whether a child widget is reused or replaced before the rows are laid out again.
 */
#include "board/board_side_views.h"

#include "board/easing.h"
#include "board/piece_palette.h"
#include "board/piece_views.h"
#include "core/theme_tokens.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pelvaro {

// Zero gives 0.5 and an evaluation of 10 gives about 0.82. Beyond roughly 26 either way the clamp
// holds the share, so the losing side keeps a visible sliver.
double evaluationRedShare(double evaluation) {
    return std::clamp(1.0 / (1.0 + std::exp(-0.15 * evaluation)), 0.02, 0.98);
}

// A share of 0.8176 unflipped gives flexes 182 and 817 and labels 18 and 82. The flexes are
// truncated and may sum to 999, so a caller must divide by their sum, not by 1000.
EvaluationSplit evaluationSplit(double redShare, bool flipped) {
    const double top = flipped ? redShare : 1 - redShare;
    const double bottom = 1 - top;
    EvaluationSplit s;
    s.redOnTop = flipped;
    s.topFlex = int(top * 1000);
    s.bottomFlex = int(bottom * 1000);
    const int topPct = int(std::lround(top * 100));
    const int bottomPct = int(std::lround(bottom * 100));
    if (topPct > 10) s.topLabel = topPct;
    if (bottomPct > 10) s.bottomLabel = bottomPct;
    return s;
}

EvaluationBar::EvaluationBar(double evaluation, bool flipped, QWidget* parent)
    : QWidget(parent), evaluation_(evaluation), flipped_(flipped) {
    setObjectName(QStringLiteral("evaluationBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    ticker_.setInterval(16);
    // The repaint is requested before the stop test, so the tick that finds the time used up still
    // draws the final position.
    connect(&ticker_, &QTimer::timeout, this, [this] {
        update();
        if (!animating()) ticker_.stop();
    });
    // On first display the bar moves out from the middle.
    from_ = 0.5;
    to_ = evaluationRedShare(evaluation);
    start_ = now();
    ticker_.start();
}

qint64 EvaluationBar::now() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

// The shown share is read on the old clock first, because start_ has no meaning on the new one.
// The animation then restarts from that share, so swapping clocks causes no jump.
void EvaluationBar::setClock(std::function<qint64()> clock) {
    const double shown = shownShare();
    clock_ = std::move(clock);
    from_ = shown;
    start_ = now();
}

// The clamp holds the result at to_ after the animation ends and at from_ if the clock steps back
// behind start_.
double EvaluationBar::shownShare() const {
    const double t = std::clamp(double(now() - start_) / kAnimationMs, 0.0, 1.0);
    return from_ + (to_ - from_) * kEaseOutCubic(t);
}

bool EvaluationBar::animating() const { return now() - start_ < kAnimationMs && from_ != to_; }

void EvaluationBar::setEvaluation(double evaluation) {
    if (evaluation == evaluation_) return;
    // This must be read before to_ and start_ change: a new evaluation arriving in mid-animation
    // then continues from the position on screen.
    const double shown = shownShare();
    evaluation_ = evaluation;
    from_ = shown;
    to_ = evaluationRedShare(evaluation);
    start_ = now();
    if (!ticker_.isActive()) ticker_.start();
    update();
}

// The share itself does not depend on orientation, so the colours swap ends at once without an
// animation.
void EvaluationBar::setFlipped(bool flipped) {
    if (flipped == flipped_) return;
    flipped_ = flipped;
    update();
}

QSize EvaluationBar::sizeHint() const { return {kWidth, 200}; }

void EvaluationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel edge stroke, which is centred on the path, inside
    // the widget.
    const QRectF r = QRectF(0, 0, kWidth, height()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (r.height() <= 1) return;
    QPainterPath clip;
    clip.addRoundedRect(r, 4, 4);
    auto role = [](ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); };
    p.fillPath(clip, role(ThemeToken::evaluationTrack));
    const EvaluationSplit s = shownSplit();
    // Dividing by the actual sum absorbs the truncation in evaluationSplit, and the minimum of 1
    // rules out a division by zero.
    const double topH = r.height() * s.topFlex / double(qMax(1, s.topFlex + s.bottomFlex));
    const QColor red = role(ThemeToken::evaluationRed), black = role(ThemeToken::evaluationBlack);
    p.save();
    p.setClipPath(clip);
    const QRectF top(r.left(), r.top(), r.width(), topH);
    const QRectF bottom(r.left(), r.top() + topH, r.width(), r.height() - topH);
    p.fillRect(top, s.redOnTop ? red : black);
    p.fillRect(bottom, s.redOnTop ? black : red);
    QFont f = font();
    f.setPixelSize(readableTextPx(p, 10));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Widening the rectangle by 4 on both sides gives the digits room without moving their centre,
    // while the clip path still bounds what appears.
    if (s.topLabel) p.drawText(top.adjusted(-4, 4, 4, 0), Qt::AlignHCenter | Qt::AlignTop, QString::number(*s.topLabel));
    if (s.bottomLabel)
        p.drawText(bottom.adjusted(-4, 0, 4, -4), Qt::AlignHCenter | Qt::AlignBottom, QString::number(*s.bottomLabel));
    // The clip is lifted before the edge is stroked, otherwise the outer half of the line would be
    // cut away.
    p.restore();
    p.setPen(QPen(role(ThemeToken::evaluationEdge), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

// ---- captured pieces ----

QString pieceTypeKeyName(PieceType type) {
    switch (type) {
    case PieceType::general: return QStringLiteral("general");
    case PieceType::advisor: return QStringLiteral("advisor");
    case PieceType::elephant: return QStringLiteral("elephant");
    case PieceType::horse: return QStringLiteral("horse");
    case PieceType::chariot: return QStringLiteral("chariot");
    case PieceType::cannon: return QStringLiteral("cannon");
    case PieceType::soldier: return QStringLiteral("soldier");
    case PieceType::unknown: return QStringLiteral("unknown");
    }
    // Reached just for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new type is left out.
    return {};
}

namespace {
// Sort weight of a type. Elephant and advisor tie at 3, so their order comes from the stable sort;
// the types left to the default go last.
int typeValue(PieceType t) {
    switch (t) {
    case PieceType::chariot: return 9;
    case PieceType::cannon: return 7;
    case PieceType::horse: return 5;
    case PieceType::elephant:
    case PieceType::advisor: return 3;
    case PieceType::soldier: return 1;
    default: return 0;
    }
}
}  // namespace

// Three red soldiers with one hidden give red_soldier_revealed_2 at full opacity and
// red_soldier_hidden_1 at 0.6. Grouping looks at the type alone and takes the side from the first
// piece, so the list passed in must belong to one side. A hidden count for a type absent from the
// pieces yields no badge.
QList<RevealedBadge> revealedBadges(const QList<BoardPiece>& pieces, const QHash<PieceType, int>& hiddenCounts) {
    struct Group {
        PieceType type;
        Side side;
        int n = 0;
    };
    QList<Group> groups;
    for (const BoardPiece& piece : pieces) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.type == piece.type; });
        if (it == groups.end())
            groups.append({piece.type, piece.side, 1});
        else
            ++it->n;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return typeValue(a.type) > typeValue(b.type); });
    QList<RevealedBadge> out;
    for (const Group& g : groups) {
        const int h = qMax(0, hiddenCounts.value(g.type, 0));
        const int r = std::clamp(g.n - h, 0, g.n);
        const QString stem = (g.side == Side::red ? QStringLiteral("red_") : QStringLiteral("black_")) +
                             pieceTypeKeyName(g.type);
        if (r > 0) out.append({g.type, g.side, r, 1.0, stem + QStringLiteral("_revealed_") + QString::number(r)});
        if (h > 0) out.append({g.type, g.side, h, 0.6, stem + QStringLiteral("_hidden_") + QString::number(h)});
    }
    return out;
}

RevealedPiecesList::RevealedPiecesList(Qt::Alignment alignment, double pieceScale, QWidget* parent)
    : QWidget(parent), alignment_(alignment), scale_(pieceScale) {
    setObjectName(QStringLiteral("revealedPiecesList"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void RevealedPiecesList::setPieces(const QList<BoardPiece>& pieces, const QHash<PieceType, int>& hiddenCounts) {
    const QList<RevealedBadge> next = revealedBadges(pieces, hiddenCounts);
    if (next == badges_) return;
    badges_ = next;
    // A badge whose key changed (its count is in the key) is a new badge and
    // plays its appearance again; the others stay.
    QHash<QString, PieceCountBadge*> kept;
    for (const RevealedBadge& b : badges_) {
        // Taking a reused view out of views_ leaves just the outdated ones there, which are
        // deleted after the loop.
        if (PieceCountBadge* view = views_.take(b.key)) {
            kept.insert(b.key, view);
            continue;
        }
        auto* view = new PieceCountBadge(pieceLetter(b.type), b.side == Side::red, b.count, b.opacity, scale_, this);
        view->setObjectName(b.key);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        view->show();
        kept.insert(b.key, view);
    }
    qDeleteAll(views_);
    views_ = kept;
    relayout();
}

// Existing views were built at the old scale, so they are all discarded. The pieces are rebuilt
// from the badges: revealed 2 and hidden 1 become three pieces with a hidden count of 1, which
// setPieces turns into the same badges.
void RevealedPiecesList::setPieceScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    qDeleteAll(views_);
    views_.clear();
    const QList<RevealedBadge> was = badges_;
    // Without this, setPieces would find the badges unchanged and return before making new views.
    badges_.clear();
    QList<BoardPiece> pieces;
    QHash<PieceType, int> hidden;
    for (const RevealedBadge& b : was) {
        for (int i = 0; i < b.count; ++i) pieces.append({b.type, b.side});
        if (b.opacity < 1) hidden[b.type] += b.count;
    }
    setPieces(pieces, hidden);
}

QList<PieceCountBadge*> RevealedPiecesList::badgeViews() const {
    QList<PieceCountBadge*> out;
    // The order comes from badges_, since a QHash keeps none.
    for (const RevealedBadge& b : badges_) out << views_.value(b.key);
    return out;
}

QSize RevealedPiecesList::sizeHint() const {
    if (badges_.isEmpty()) return {0, 0};
    int w = 0, h = 0;
    for (PieceCountBadge* v : badgeViews()) w += v->width() + 2, h = qMax(h, v->height());
    return {w, h};
}

void RevealedPiecesList::resizeEvent(QResizeEvent*) { relayout(); }

void RevealedPiecesList::relayout() {
    // Wrapping lines, each aligned to the list's edge.
    const QList<PieceCountBadge*> views = badgeViews();
    QList<QList<PieceCountBadge*>> lines(1);
    int used = 0;
    for (PieceCountBadge* v : views) {
        // The test on used lets a badge wider than the list take the current empty line instead of
        // leaving a blank one. At width 50, two badges of 20 fit (22 + 20 = 42) and a third wraps
        // (44 + 20 = 64).
        if (used > 0 && used + v->width() > width()) lines.append(QList<PieceCountBadge*>()), used = 0;
        lines.last().append(v);
        used += v->width() + 2;
    }
    int y = 0;
    for (const auto& line : lines) {
        int lineW = 0, lineH = 0;
        for (PieceCountBadge* v : line) lineW += v->width() + 2, lineH = qMax(lineH, v->height());
        // lineW counts a gap after the last badge, and the 2 cancels it: two badges of 20 in a
        // width of 50 start at 8 and end exactly at 50.
        int x = alignment_ & Qt::AlignRight ? width() - lineW + 2 : 0;
        for (PieceCountBadge* v : line) {
            v->move(x, y + (lineH - v->height()) / 2);
            x += v->width() + 2;
        }
        y += lineH + 2;
    }
}

}  // namespace pelvaro

#include "moc_board_side_views.cpp"
