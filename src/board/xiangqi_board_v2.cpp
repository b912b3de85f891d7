/*
 * Shows a xiangqi board as a widget and turns mouse, touch and drop events into move requests.
 * Events go to input_, which reports back through perform(), and that emits signals or starts
 * effects. The owner answers with setParams(), where applyUpdate() compares the board state's last
 * move and arrows with those seen before and starts the animations that fit. Painting collects the
 * whole picture into a BoardScene first, and both painting and input take their geometry from
 * grid(), so they agree on where a square lies. Two clocks run side by side: Qt animations for
 * slides and pulses, and ticker_ with clock_ for the tweens, the spring back and the reveal flip.
 */
#include "board/xiangqi_board_v2.h"

#include "board/board_side_views.h"

#include "board/board_style_settings.h"
#include "board/easing.h"
#include "board/piece_palette.h"
#include "board/piece_views.h"
#include "core/work_pool.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QThreadPool>

#include <cmath>

namespace pelvaro {

namespace {

// Row by row over 9 columns, the key used in lift_ and scaleT_: row 2, col 3 gives 21.
int cellIndex(BoardSquare s) { return s.row * 9 + s.col; }

// Cells a piece dragged by touch is drawn above its place, clear of the finger.
constexpr double kDragRaise = 0.42;

// One loop goes from 0 to 1 and back to 0, so the endless repeat has no jump at the seam. A halfMs
// of 950 makes a period of 1900 ms.
void pingPong(QVariantAnimation& a, int halfMs) {
    a.setDuration(2 * halfMs);
    a.setStartValue(0.0);
    a.setKeyValueAt(0.5, 1.0);
    a.setEndValue(0.0);
    a.setLoopCount(-1);
}

void oneShot(QVariantAnimation& a, int ms) {
    a.setDuration(ms);
    a.setStartValue(0.0);
    a.setEndValue(1.0);
}

// A stopped or paused animation gives idle instead of its last value, so each caller states what
// rest looks like: 1.0 for a last-move mark that is fully shown, 0.0 for a selection that does not
// pulse.
double animValue(const QVariantAnimation& a, double idle) {
    return a.state() == QAbstractAnimation::Running ? a.currentValue().toDouble() : idle;
}

// Material's emphasized curve: two cubic segments joined at (0.166666, 0.4).
double emphasized(double t) {
    t = clamp01(t);
    const double jx = 0.166666, jy = 0.4;
    // Each segment is rescaled to its own unit square so that an ordinary cubic ease can draw it.
    // The first rises to jy over t up to jx; at t = jx the second takes over with u = 0 and starts
    // from that same jy, so the joint shows no step.
    if (t < jx) return jy * CubicEase{0.05 / jx, 0, 0.133333 / jx, 0.06 / jy}(t / jx);
    const double u = (t - jx) / (1 - jx);
    return jy + (1 - jy) * CubicEase{(0.208333 - jx) / (1 - jx), (0.82 - jy) / (1 - jy), (0.25 - jx) / (1 - jx), 1}(u);
}

}  // namespace

XiangqiBoardV2::XiangqiBoardV2(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), input_([this](const BoardAction& a) { perform(a); }) {
    // Queued signal connections can only carry argument types that the meta-type system knows.
    qRegisterMetaType<BoardSquare>();
    qRegisterMetaType<std::optional<BoardSquare>>();
    input_.setSettings(inputSettings());
    setAcceptDrops(true);
    // With tracking off, Qt sends mouse moves only while a button is held, so mouseMoveEvent()
    // sees drags and not idle hovering.
    setMouseTracking(false);
    // Without this attribute Qt turns touches into mouse events and the touch cases in event()
    // would not be reached.
    setAttribute(Qt::WA_AcceptTouchEvents);
    clock_.start();
    pingPong(checkPulse_, 950);
    pingPong(selectionPulse_, 950);
    oneShot(arrowAnimation_, 500);
    oneShot(moveAnimation_, params_.moveAnimationMs);
    oneShot(lastMoveAnimation_, 520);
    oneShot(impactAnimation_, 480);
    // These are members that also have a parent. They are destroyed before the QWidget base and
    // leave its child list as they go, so the base does not delete them a second time.
    for (QVariantAnimation* a : {&checkPulse_, &selectionPulse_, &arrowAnimation_, &moveAnimation_,
                                 &lastMoveAnimation_, &impactAnimation_}) {
        // Parented so whoever waits for the screen to come to rest finds them.
        a->setParent(this);
        connect(a, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    // Hands over from the slide to the landing: applyUpdate() has set landing_ but left the impact
    // stopped, so the squash begins when the piece arrives. Stopping the slide halfway does not
    // emit finished, so a slide replaced by a newer one starts no impact.
    connect(&moveAnimation_, &QVariantAnimation::finished, this, [this] {
        slideFrom_.reset();
        slideTo_.reset();
        if (landing_) impactAnimation_.start();
        update();
    });
    connect(&impactAnimation_, &QVariantAnimation::finished, this, [this] {
        landing_.reset();
        update();
    });
    // Drives the effects timed by clock_ at about 60 repaints a second. It stops itself once none
    // is left, and ensureTicking() wakes it again.
    ticker_.setInterval(16);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        update();
        const qint64 now = clock_.elapsed();
        bool busy = springSquare_ && now - springStart_ < params_.moveAnimationMs;
        if (revealSquare_ && now - revealStart_ >= 400) revealSquare_.reset();
        busy = busy || revealSquare_.has_value();
        for (const auto* map : {&lift_, &scaleT_})
            for (const Tween& t : *map) busy = busy || now - t.start < t.duration;
        // The update() above only schedules a paint, so the last frame is drawn with springSquare_
        // already cleared. Finished tweens stay in their maps and go on giving their target value.
        if (!busy) {
            springSquare_.reset();
            ticker_.stop();
        }
    });
    if (BoardStyleSettingsNotifier* style = boardStyleOf(this))
        connect(style, &BoardStyleSettingsNotifier::changed, this, [this] { update(); });
    // The constructor does not call applyUpdate(), so a board that opens in check needs its pulse
    // started here.
    if (params_.boardState && params_.boardState->bridge().isInCheck() && !params_.editMode) checkPulse_.start();
    // Built even outside edit mode, because layoutChildren() uses palette_ without a null check
    // and decides there whether it shows.
    palette_ = new PiecePalette({fullSideSet(Side::red), 48, [](std::optional<BoardPiece>) {}}, this);
    // The current last move and arrows are replayed by the first update, not here.
    layoutChildren();
}

// The finished handlers touch other members, such as landing_ and impactAnimation_. Cutting them
// off first keeps them from running while the members are being destroyed.
XiangqiBoardV2::~XiangqiBoardV2() {
    moveAnimation_.disconnect(this);
    impactAnimation_.disconnect(this);
}

// The new params must be stored before anything else, since the input settings, the comparison in
// applyUpdate() and the layout all read params_.
void XiangqiBoardV2::setParams(Params params) {
    params_ = std::move(params);
    input_.setSettings(inputSettings());
    moveAnimation_.setDuration(params_.moveAnimationMs);
    applyUpdate();
    layoutChildren();
    update();
}

// ---- geometry ----

XiangqiBoardV2::CapturedPieces XiangqiBoardV2::capturedPieces() const {
    CapturedPieces out;
    if (!params_.boardState) return out;
    for (const MoveRecord& r : params_.boardState->moveHistory()) {
        auto type = r.capturedRevealedType ? r.capturedRevealedType : r.capturedType;
        // Taken while still face down, or named only by the server's letters.
        bool faceDown = r.capturedType == PieceType::unknown;
        // An entry whose key begins with the move's uci overrides the type from the record. The
        // test for an empty uci matters because every string starts with the empty one. A letter
        // that yields no type empties type, and the capture is then left out below.
        if (!params_.capturedPieceLetters.isEmpty() && !r.uci.isEmpty()) {
            for (auto it = params_.capturedPieceLetters.constBegin(); it != params_.capturedPieceLetters.constEnd(); ++it)
                if (it.key().startsWith(r.uci)) {
                    type = pieceTypeFromAnyLetter(it.value());
                    faceDown = type.has_value();
                    break;
                }
        }
        // Moves that took nothing have no type and end here. A piece taken face down whose type
        // was not learned still has one, PieceType::unknown, and is counted under it.
        if (!type) continue;
        const Side side = r.side == Side::red ? Side::black : Side::red;  // captured pieces belong to the other side
        // List 0 holds the black pieces and list 1 the red ones; layoutChildren() puts them in the
        // left and right half of the strip in that order.
        const int k = side == Side::black ? 0 : 1;
        out.pieces[k].append(BoardPiece{*type, side});
        // hidden is a share of pieces, not an addition to it: the piece has already been appended
        // above, and this only counts how many of its type were face down.
        if (faceDown) out.hidden[k][*type] += 1;
    }
    return out;
}

double XiangqiBoardV2::stripHeight() const {
    const double s = clampScale(params_.scale);
    double h = 32 * s;
    if (!params_.boardState) return h;
    // Groups per side: face-up and face-down pieces of a type count separately.
    const CapturedPieces captured = capturedPieces();
    for (int k = 0; k < 2; ++k) {
        QHash<PieceType, int> total;
        for (const BoardPiece& piece : captured.pieces[k]) total[piece.type] += 1;
        int groups = 0;
        for (auto it = total.constBegin(); it != total.constEnd(); ++it) {
            // A type can make two groups: of 3 taken with 1 face down, 2 are left face up, so both
            // parts count. qMin keeps the hidden share from exceeding the total.
            const int hidden = qMin(it.value(), captured.hidden[k].value(it.key()));
            groups += (it.value() - hidden > 0 ? 1 : 0) + (hidden > 0 ? 1 : 0);
        }
        // One side with too many groups is enough to raise the strip for both. At scale 1 and
        // width 360 the limit is 162: 5 groups need 140 and keep the height at 32, while 6 need
        // 168 and make it 60.
        if (groups * 28 * s > 0.45 * width()) h = 60 * s;
    }
    return h;
}

// Height kept free under the board. The palette of edit mode comes before the captured pieces, so
// the two are not added together.
double XiangqiBoardV2::reservedHeight() const {
    if (params_.editMode && params_.showPiecePalette) return 0.24 * width();
    return params_.showCapturedPieces ? 4 + stripHeight() : 0;
}

// Fits the width against a height so large that it never limits the board, then adds the reserved
// part. Rounding up keeps the widget from ending a fraction of a pixel too short.
int XiangqiBoardV2::fittedHeight(int width) const {
    const double reserved = params_.editMode && params_.showPiecePalette ? 0.24 * width : reservedHeight();
    return int(std::ceil(fitBoardBox(QSizeF(width, 1e6), 0).height() + reserved));
}

QRectF XiangqiBoardV2::boardRect() const {
    const QSizeF box = fitBoardBox(size(), reservedHeight());
    double left = (width() - box.width()) / 2;
    double w = box.width();
    // The bar's room is taken off the left, and reserveEvaluationBar keeps it free even without an
    // evaluation, so the board does not shift when one arrives. A box 400 wide starting at 10
    // becomes 376 wide starting at 34. The height stays as it was; drawnSkin() fits the picture
    // into the narrower area.
    if ((params_.evaluation || params_.reserveEvaluationBar) && !params_.evaluationBarInside) {
        left += 24;  // bar 16 and gap 8
        w = std::max(0.0, w - 24);
    }
    return {left, 0, w, box.height()};
}

namespace {
struct DrawnSkin {
    QRectF frame;
    GridRect grid;
};

// The skin's picture fitted into the board's box and centred there, as the paint lays it.
DrawnSkin drawnSkin(const XiangqiBoardSkinV3& skin, const QRectF& area) {
    const QSizeF box = fitBoardBox(area.size(), 0);
    const QRectF boardArea(area.left() + (area.width() - box.width()) / 2, area.top() + (area.height() - box.height()) / 2,
                           box.width(), box.height());
    const auto layout = layoutSkinBoard(skin, boardArea.size());
    const QPointF origin(boardArea.left() + (boardArea.width() - layout.imageSize.width()) / 2,
                         boardArea.top() + (boardArea.height() - layout.imageSize.height()) / 2);
    // The layout's grid counts from the picture's own corner. Moving it by the origin puts it in
    // widget coordinates, the ones pointer positions arrive in; the cell sizes do not change.
    GridRect g = layout.grid;
    g.left += origin.x();
    g.top += origin.y();
    return {QRectF(origin, layout.imageSize), g};
}
}  // namespace

QRectF XiangqiBoardV2::drawnBoardRect() const {
    const XiangqiBoardSkinV3& skin = params_.boardSkin ? *params_.boardSkin
                                                       : XiangqiBoardSkinV3::byId(boardStyleSettingsOf(this).boardSkinId);
    return drawnSkin(skin, boardRect()).frame;
}

// Worked out anew on each call from the widget's size, the params and the skin, so there is no
// stored grid to refresh after a resize or a change of style.
GridRect XiangqiBoardV2::grid() const {
    const XiangqiBoardSkinV3& skin = params_.boardSkin ? *params_.boardSkin
                                                       : XiangqiBoardSkinV3::byId(boardStyleSettingsOf(this).boardSkinId);
    return drawnSkin(skin, boardRect()).grid;
}

QPointF XiangqiBoardV2::squareCentre(BoardSquare square) const { return grid().pointOf(square, params_.flipped); }

// Gives the place where buildScene() draws the dragged piece once its lift tween has finished: the
// source square's centre plus the drag offset, raised by kDragRaise for a touch drag. The two must
// be changed together.
std::optional<QPointF> XiangqiBoardV2::draggedPieceCentre() const {
    const std::optional<BoardSquare> source = input_.dragSource();
    if (!source) return std::nullopt;
    const GridRect g = grid();
    const double raise = input_.dragLifted() ? kDragRaise * g.cellHeight() : 0.0;
    return g.pointOf(*source, params_.flipped) + input_.dragOffset() - QPointF(0, raise);
}

// One box per occupied square, in widget coordinates, reaching 0.45 of a grid unit to each side of
// the centre; empty without a board state.
QVariantList XiangqiBoardV2::pieceRects() const {
    QVariantList boxes;
    if (!params_.boardState) return boxes;
    const double r = grid().unit() * 0.45;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 9; ++col)
            if (params_.boardState->pieceAt({row, col})) {
                const QPointF c = squareCentre({row, col});
                boxes << QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r);
            }
    return boxes;
}

std::optional<BoardSquare> XiangqiBoardV2::squareAt(QPointF pos) const { return hitTest(grid(), pos, params_.flipped); }

// Can be run again at any time: it creates the children now wanted, removes those that are not and
// updates the rest. That is why the constructor, setParams() and each resize can all call it.
void XiangqiBoardV2::layoutChildren() {
    // The evaluation bar: beside the board (16 wide, 8 gap) or inside its frame.
    if (params_.evaluation) {
        if (!evaluationBar_) {
            evaluationBar_ = new EvaluationBar(*params_.evaluation, params_.flipped, this);
            evaluationBar_->show();
        }
        evaluationBar_->setEvaluation(*params_.evaluation);
        evaluationBar_->setFlipped(params_.flipped);
        // Against the drawn frame, not the box it fits in: a skin shorter than
        // the box left the bar standing out above and below it.
        const QRectF frame = drawnBoardRect();
        if (params_.evaluationBarInside) {
            evaluationBar_->setGeometry(QRectF(frame.left() + 4, frame.top() + 8, EvaluationBar::kWidth,
                                               qMax(0.0, frame.height() - 16))
                                            .toRect());
        } else {
            evaluationBar_->setGeometry(
                QRectF(frame.left() - 24, frame.top(), EvaluationBar::kWidth, frame.height()).toRect());
        }
        evaluationBar_->raise();
    } else if (evaluationBar_) {
        // Deleting the bar also takes it off this widget's child list. The pointer must be cleared
        // too, as a null pointer is what makes a later layout build a new bar.
        delete evaluationBar_;
        evaluationBar_ = nullptr;
    }
    // The captured-pieces strip: two lists, 2 below the board.
    const bool strip = params_.showCapturedPieces && !params_.editMode;
    for (int k = 0; k < 2; ++k) {
        if (!strip) {
            // Deleting a null pointer does nothing, so this branch need not know whether the list
            // was ever made.
            delete captured_[k];
            captured_[k] = nullptr;
            continue;
        }
        const double s = clampScale(params_.scale);
        if (!captured_[k]) {
            captured_[k] = new RevealedPiecesList(k == 0 ? Qt::AlignLeft : Qt::AlignRight, s, this);
            captured_[k]->show();
        }
        captured_[k]->setPieceScale(s);
    }
    if (strip) {
        const CapturedPieces captured = capturedPieces();
        const QRectF box = boardRect();
        const QRectF row(box.left(), box.bottom() + 2, box.width(), stripHeight());
        for (int k = 0; k < 2; ++k) {
            captured_[k]->setPieces(captured.pieces[k], captured.hidden[k]);
            captured_[k]->setGeometry(QRectF(k == 0 ? row.left() : row.center().x(), row.top(), row.width() / 2,
                                             row.height())
                                          .toRect());
        }
    }
    const bool showPalette = params_.editMode && params_.showPiecePalette;
    palette_->setVisible(showPalette);
    if (showPalette) {
        const QRectF box = boardRect();
        const double h = 0.12 * box.width();
        PiecePalette::Params pp{fullSideSet(Side::red), h, [](std::optional<BoardPiece>) {}};
        palette_->setParams(pp);
        palette_->setGeometry(QRect(int(box.left()), int(box.bottom() + 2), int(box.width()), int(std::ceil(h))));
    }
}

void XiangqiBoardV2::resizeEvent(QResizeEvent*) {
    layoutChildren();
    // Laid out before its first frame: the art of the new size is prepared
    // meanwhile on workers, and the paint waits only for what is left (or,
    // warming ahead, is put off until the skin is ready).
    if (params_.warmArtAhead) artReady();
    const BoardStyleSettings style = boardStyleSettingsOf(this);
    const XiangqiBoardSkinV3& skin =
        params_.boardSkin ? *params_.boardSkin : XiangqiBoardSkinV3::byId(style.boardSkinId);
    const XiangqiPieceSetV3& set = params_.pieceSet ? *params_.pieceSet : XiangqiPieceSetV3::byId(style.pieceSetId);
    const QRectF box = boardRect();
    const QSizeF area = box.size();
    const double roomBelow = height() - box.bottom();
    const QString key =
        skin.id + '/' + set.id + QStringLiteral("@%1x%2/%3").arg(area.width()).arg(area.height()).arg(roomBelow);
    // Remembering the key keeps repeated resize events with the same skin, set and sizes from
    // queuing the same preparation again. An empty area is not remembered, so the first real size
    // still gets through.
    if (area.isEmpty() || key == preparedAhead_) return;
    preparedAhead_ = key;
    prepareBoardArtAhead(skin, set, area, devicePixelRatioF(), roomBelow);
}

// A plain query: unlike artReady() it starts no work and changes no field. An empty space counts
// as not made here, while artReady() calls it ready because there is nothing to wait for.
bool XiangqiBoardV2::artMade() const {
    const BoardStyleSettings style = boardStyleSettingsOf(this);
    const XiangqiBoardSkinV3& skin =
        params_.boardSkin ? *params_.boardSkin : XiangqiBoardSkinV3::byId(style.boardSkinId);
    const XiangqiPieceSetV3& set = params_.pieceSet ? *params_.pieceSet : XiangqiPieceSetV3::byId(style.pieceSetId);
    const QSizeF space = fitBoardBox(boardRect().size(), 0);
    return !space.isEmpty() && boardArtReady(skin, set, space, devicePixelRatioF());
}

bool XiangqiBoardV2::artReady() {
    const BoardStyleSettings style = boardStyleSettingsOf(this);
    const XiangqiBoardSkinV3 skin = params_.boardSkin ? *params_.boardSkin : XiangqiBoardSkinV3::byId(style.boardSkinId);
    const XiangqiPieceSetV3 set = params_.pieceSet ? *params_.pieceSet : XiangqiPieceSetV3::byId(style.pieceSetId);
    const QSizeF space = fitBoardBox(boardRect().size(), 0);
    if (space.isEmpty()) return true;
    const double dpr = devicePixelRatioF();
    const QString key = skin.id + '/' + set.id + QStringLiteral("@%1x%2/%3").arg(space.width()).arg(space.height()).arg(dpr);
    // Once ready (or warmed) at this key, what a cache dropped since the paint redoes itself.
    if (key == artReadyFor_) return true;
    // The pieces too: sizing them and their shadows would otherwise fall in the first frame.
    if (boardArtReady(skin, set, space, dpr)) {
        artReadyFor_ = key;
        return true;
    }
    // warming_ names the key being worked on, so the paints that come while the worker runs do not
    // start it again. A new size or skin has another key and gets its own job.
    if (warming_ == key) return false;
    warming_ = key;
    QPointer<XiangqiBoardV2> self(this);
    // Everything is captured by value, since params_ may change or the board may be destroyed
    // while the worker runs. The worker itself does not look at self.
    workPool().start([self, skin, set, space, dpr, key] {
        warmBoardArt(skin, set, space, dpr);
        // Its pool belongs to the application, which waits for it on the way out.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        // Queued to the application object, so the lambda runs in its thread and self is tested
        // where widgets live and die. The board could not be the target, as it may be gone by
        // then.
        QMetaObject::invokeMethod(
            app,
            [self, key] {
                if (!self) return;
                // A job overtaken by a newer key must not mark the board as ready. It still asks
                // for a repaint, and paintEvent() then checks again.
                if (self->warming_ == key) {
                    self->warming_.clear();
                    self->artReadyFor_ = key;
                }
                self->update();
            },
            Qt::QueuedConnection);
    });
    return false;
}

// ---- input ----

BoardInput::Settings XiangqiBoardV2::inputSettings() const {
    // Filled by position, so the order must follow the fields of BoardInput::Settings.
    return {params_.boardState, params_.flipped, params_.editMode, params_.interactive, params_.playerSide,
            params_.placingPiece};
}

// moveRequested, dragStarted, dragHoverTarget and landed read *a.square without a test, so input_
// must supply a square with these kinds. For selectionChanged an empty square means that nothing
// is selected.
void XiangqiBoardV2::perform(const BoardAction& a) {
    using Kind = BoardAction::Kind;
    switch (a.kind) {
    case Kind::selectionChanged:
        if (!a.square) {
            selectionPulse_.stop();
        } else if (selectionPulse_.state() != QAbstractAnimation::Running) {
            // A pulse that already runs is left alone, so moving the choice from one piece to
            // another does not restart its rhythm.
            selectionPulse_.start();
        }
        update();
        emit selectionChanged(a.square);
        break;
    case Kind::moveRequested:
        // The page's rebuild must not slide a piece the pointer already carried there.
        if (a.byDrag) droppedByDrag_ = true;
        // droppedByDrag_ must be set before this signal: a directly connected receiver may call
        // setParams() at once, and applyUpdate() reads and clears the flag there.
        emit moveRequested(*a.square, a.to);
        break;
    case Kind::boardEdited:
        emit boardEdited();
        update();
        break;
    case Kind::dragStarted:
        emit dragStarted(*a.square);
        break;
    case Kind::dragHoverTarget:
        emit dragHoverTarget(*a.square, a.to);
        break;
    case Kind::dragLeftTarget:
        emit dragLeftTarget();
        break;
    case Kind::dragEnded:
        emit dragEnded();
        break;
    case Kind::landed:
        playLanding(*a.square);
        break;
    case Kind::sprangBack:
        // Records where the piece was let go and when. buildScene() shrinks that offset to nothing
        // over moveAnimationMs, and the ticker clears the square afterwards.
        springSquare_ = a.square;
        springFrom_ = a.offset;
        springStart_ = clock_.elapsed();
        ensureTicking();
        break;
    }
}

void XiangqiBoardV2::clearSelection() { input_.clearSelection(); }

void XiangqiBoardV2::replayArrows() { arrowAnimation_.start(); }

void XiangqiBoardV2::showMoveHint(BoardSquare from, BoardSquare, std::function<void()> onShown) {
    if (selectionPulse_.state() != QAbstractAnimation::Running) selectionPulse_.start();
    input_.select(from);
    update();
    QPointer<XiangqiBoardV2> self(this);
    // onShown runs after 600 ms, and not at all if the board is destroyed first. An empty function
    // is skipped.
    QTimer::singleShot(600, this, [self, onShown = std::move(onShown)] {
        if (self && onShown) onShown();
    });
}

void XiangqiBoardV2::playLanding(BoardSquare square) {
    landing_ = square;
    // start() does nothing on a running animation, so without the stop a second landing would join
    // the first effect halfway. A stop before the end emits no finished, so landing_ keeps the new
    // square.
    impactAnimation_.stop();
    impactAnimation_.start();
    update();
}

namespace {

// A mouse event the system made from a finger still follows the touch rules.
BoardInput::Pointer pointerOf(const QPointerEvent* e) {
    const bool finger = e->pointerType() == QPointingDevice::PointerType::Finger ||
                        e->deviceType() == QInputDevice::DeviceType::TouchScreen;
    return finger ? BoardInput::Pointer::touch : BoardInput::Pointer::mouse;
}

}  // namespace

bool XiangqiBoardV2::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // The first finger drives the board; accepting the touch keeps Qt from
        // sending the same gesture again as mouse events.
        auto* touch = static_cast<QTouchEvent*>(e);
        e->accept();
        if (touch->points().isEmpty()) return true;
        const QEventPoint& point = touch->points().first();
        // The grid is computed afresh for each call, so a gesture during which the widget is
        // resized is measured against the present layout.
        if (e->type() == QEvent::TouchBegin) input_.press(point.position(), grid(), BoardInput::Pointer::touch);
        else if (e->type() == QEvent::TouchUpdate) input_.move(point.position(), grid());
        else input_.release(point.position(), grid());
        update();
        return true;
    }
    case QEvent::TouchCancel:
        // No release follows a cancelled touch, so input_ has to be told here that the gesture is
        // over.
        input_.cancel(grid());
        update();
        return true;
    default: return QWidget::event(e);
    }
}

void XiangqiBoardV2::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    input_.press(e->position(), grid(), pointerOf(e));
    update();
}

void XiangqiBoardV2::mouseMoveEvent(QMouseEvent* e) {
    input_.move(e->position(), grid());
    update();
}

void XiangqiBoardV2::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    input_.release(e->position(), grid());
    update();
}

void XiangqiBoardV2::dragEnterEvent(QDragEnterEvent* e) {
    if (params_.editMode && e->mimeData()->hasFormat(kPieceMimeType)) e->acceptProposedAction();
}

void XiangqiBoardV2::dragMoveEvent(QDragMoveEvent* e) {
    // Qt sends move events only after the enter event was accepted, so entering asks just for edit
    // mode and the format. The square is tested here on each move, and ignore() marks places off
    // the grid as no drop target.
    if (params_.editMode && e->mimeData()->hasFormat(kPieceMimeType) && squareAt(e->position()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void XiangqiBoardV2::dropEvent(QDropEvent* e) {
    const auto piece = decodePieceMime(e->mimeData()->data(kPieceMimeType));
    // The drop is accepted only if the data decodes to a piece and dropPiece() reports success.
    if (piece && dropPiece(*piece, e->position())) e->acceptProposedAction();
}

bool XiangqiBoardV2::dropPiece(const BoardPiece& piece, QPointF pos) { return input_.dropPiece(piece, pos, grid()); }

// ---- updates and animation ----

void XiangqiBoardV2::applyUpdate() {
    BoardState* state = params_.boardState;
    if (!state) return;
    if (state->bridge().isInCheck() && !params_.editMode) {
        if (checkPulse_.state() != QAbstractAnimation::Running) checkPulse_.start();
    } else if (checkPulse_.state() == QAbstractAnimation::Running) {
        checkPulse_.pause();
    }
    const auto from = state->highlightFrom();
    const auto to = state->highlightTo();
    // Only a changed last move gets past this, so a setParams() that alters something else replays
    // nothing. Going back to a position without a last move also counts as a change, but then from
    // and to are not both set and no slide starts.
    if (from != lastSeenFrom_ || to != lastSeenTo_) {
        if (from && to) {
            landing_ = *to;
            impactAnimation_.stop();
            lastMoveAnimation_.stop();
            lastMoveAnimation_.start();
            // After a drag the piece already lies under the pointer, and a slide would take it
            // back to its start. Such a move goes straight to the impact; otherwise the impact
            // waits for the slide to finish.
            if (!input_.dragSource() && !droppedByDrag_) {
                slideFrom_ = *from;
                slideTo_ = *to;
                moveAnimation_.stop();
                moveAnimation_.start();
            } else {
                impactAnimation_.start();
            }
        }
        // A piece that moved face down turns up with the reveal flip.
        const auto& record = state->lastMove();
        const auto landed = to ? state->pieceAt(*to) : std::nullopt;
        if (record && record->wasHidden && landed && landed->type != PieceType::unknown) {
            // landed can only hold a piece when to is set, so reading *to is valid here.
            revealSquare_ = *to;
            revealStart_ = clock_.elapsed();
            ensureTicking();
        }
        // Noted whether or not anything was animated. Clearing droppedByDrag_ along with it limits
        // the flag to the one move that the drop caused.
        lastSeenFrom_ = from;
        lastSeenTo_ = to;
        droppedByDrag_ = false;
    }
    const QList<BoardArrow> arrows = state->arrows();
    if (arrows != seenArrows_) {
        qDebug().noquote() << QStringLiteral("[XiangqiBoardV2] Arrows changed: %1 arrows. Triggering animation.")
                                  .arg(arrows.size());
        // An emptied list is noted as well but starts nothing, so the same arrows set again later
        // count as new and are animated.
        seenArrows_ = arrows;
        if (!arrows.isEmpty()) arrowAnimation_.start();
    }
}

void XiangqiBoardV2::ensureTicking() {
    if (!ticker_.isActive()) ticker_.start();
}

// The clamp holds a finished tween at its target, so an entry can still be read long after its
// time has run out.
double XiangqiBoardV2::tweenValue(const Tween& t, bool easeOut) const {
    const double p = clamp01(double(clock_.elapsed() - t.start) / t.duration);
    const double e = easeOut ? CubicEase{0, 0, 0.58, 1}(p) : p;
    return t.from + (t.to - t.from) * e;
}

// Sends a square's tween to a new target, starting from the value shown at this moment so that a
// change halfway causes no jump. rest is the value of a square that has no entry yet.
void XiangqiBoardV2::retarget(QHash<int, Tween>& map, int index, double target, double rest) {
    auto it = map.find(index);
    if (it == map.end()) {
        if (target == rest) return;
        // The start far in the past makes this placeholder count as long finished, so tweenValue()
        // below returns rest as the value to begin from.
        it = map.insert(index, Tween{rest, rest, -1000000, 150});
    }
    if (it->to == target) return;
    // The curve must be the one buildScene() reads with: eased for lift_, linear for scaleT_. A
    // scale going from 1 to 1.1 stands at 1.05 after 75 of its 150 ms; if the target returns to 1
    // then, the new tween starts from 1.05.
    const double current = tweenValue(*it, &map == &lift_);
    *it = Tween{current, target, clock_.elapsed(), 150};
    ensureTicking();
}

// Reads the board state without a null check, which paintEvent() does beforehand. It is more than
// a read: retarget() records new tweens and can start the ticker from within a paint. The scene
// points at the skin and piece set inside params_, so it must not be kept past a setParams().
BoardScene XiangqiBoardV2::buildScene() {
    BoardScene scene;
    BoardState* state = params_.boardState;
    scene.flipped = params_.flipped;
    scene.skin = params_.boardSkin ? &*params_.boardSkin : nullptr;
    scene.pieceSet = params_.pieceSet ? &*params_.pieceSet : nullptr;
    scene.editMode = params_.editMode;
    const GridRect g = grid();
    const double ch = g.cellHeight();
    const std::optional<BoardSquare> selected = input_.selected(), dragSource = input_.dragSource(),
                                     pressed = input_.pressed(), hover = input_.hover();
    const QList<BoardSquare>& targets = input_.targets();
    const bool nothingChosen = !selected && !dragSource;
    // Scores of moves come before evaluations of pieces as the source of the best score. The
    // emptiness tests are needed because max_element() on an empty range returns its end, which
    // must not be read.
    if (!params_.moveScores.isEmpty()) {
        scene.bestScore = *std::max_element(params_.moveScores.cbegin(), params_.moveScores.cend());
    } else if (!params_.pieceEvaluations.isEmpty()) {
        scene.bestScore = *std::max_element(params_.pieceEvaluations.cbegin(), params_.pieceEvaluations.cend());
    }
    const auto& last = state->lastMove();
    for (const auto& [square, piece] : state->pieceEntries()) {
        if (!piece) continue;
        ScenePiece sp;
        sp.letter = pieceLetter(piece->type);
        sp.red = piece->side == Side::red;
        sp.faceDown = piece->type == PieceType::unknown;
        sp.opacity = params_.squareOpacity.value(square, 1.0);
        sp.pulse = params_.highlightedSquares.contains(square);
        const bool dragged = dragSource && *dragSource == square;
        const bool pressedHere = pressed && *pressed == square;
        const bool selectedHere = selected && *selected == square;
        sp.highlight = dragged || selectedHere;
        // Evaluations on the pieces give way as soon as a piece is selected or dragged; the same
        // test leaves out pieceScores further down.
        if (nothingChosen) {
            auto it = params_.pieceEvaluations.constFind(squareText(square));
            if (it != params_.pieceEvaluations.constEnd()) sp.score = *it;
        }
        Q_UNUSED(last);
        // Lift and scale tween towards the state's targets.
        const int idx = cellIndex(square);
        // A touch drag holds the piece above the finger; a mouse carries it under the pointer.
        retarget(lift_, idx, dragged ? (input_.dragLifted() ? kDragRaise : 0.0) : pressedHere ? 0.08 : 0.0, 0.0);
        // The first state that holds wins, so a piece that is selected and also dragged gets 1.1
        // and not 1.055.
        retarget(scaleT_, idx, dragged ? 1.1 : pressedHere ? 1.035 : selectedHere ? 1.055 : 1.0, 1.0);
        // A piece that never left rest has no entry. Asking contains() first also keeps operator[]
        // from inserting an empty tween.
        const double lift = lift_.contains(idx) ? tweenValue(lift_[idx], true) : 0.0;
        sp.scale = scaleT_.contains(idx) ? tweenValue(scaleT_[idx], false) : 1.0;
        // Lift is measured in cell heights and y grows downwards: 0.42 with cells 50 high moves
        // the piece up by 21.
        sp.offset = QPointF(0, -lift * ch);
        if (dragged) {
            sp.offset += input_.dragOffset();
        } else if (springSquare_ && *springSquare_ == square) {
            // The drop offset counts in full at p = 0 and not at all at p = 1. std::max avoids a
            // division by zero when moves are set to take no time.
            const double p = clamp01(double(clock_.elapsed() - springStart_) / std::max(1, params_.moveAnimationMs));
            sp.offset += springFrom_ * (1 - kEaseOutBack(p));
        }
        if (moveAnimation_.state() == QAbstractAnimation::Running && slideFrom_ && slideTo_ && *slideTo_ == square) {
            const double e = emphasized(moveAnimation_.currentValue().toDouble());
            const QPointF fromPt = g.pointOf(*slideFrom_, params_.flipped);
            const QPointF toPt = g.pointOf(square, params_.flipped);
            // The state already has the piece on its target, so the slide is an offset back to the
            // start square that fades away: e = 0 shows it on the start, e = 1 on the target. The
            // sine adds an arc of 0.14 cell heights, and below it a growth of 5.5 percent, both
            // greatest at e = 0.5 and gone at either end.
            sp.offset += (fromPt - toPt) * (1 - e) + QPointF(0, -0.14 * ch * std::sin(M_PI * e));
            sp.squashX = sp.squashY = 1 + 0.055 * std::sin(M_PI * e);
        }
        if (impactAnimation_.state() == QAbstractAnimation::Running && landing_ && *landing_ == square) {
            const double t = CaptureImpactPainter::squash(impactAnimation_.currentValue().toDouble());
            // A squash value of 1 makes the piece 2.5 percent wider and 3.5 percent lower.
            sp.squashX *= 1 + 0.025 * t;
            sp.squashY *= 1 - 0.035 * t;
        }
        if (revealSquare_ && *revealSquare_ == square) {
            const double v = clamp01(double(clock_.elapsed() - revealStart_) / 400.0);
            // For the first 200 ms the piece narrows to nothing while still shown face down, then
            // it widens again with its real letter. The faces change at the moment the scale is
            // zero, so the swap itself is not seen.
            sp.flipScale = v < 0.5 ? 1 - kEaseInQuad(v / 0.5) : kEaseOutQuad((v - 0.5) / 0.5);
            if (v < 0.5) {
                sp.shownLetter = QStringLiteral("u");
                sp.shownFaceDown = true;
            }
        }
        scene.at(square) = sp;
    }
    if (!params_.editMode) {
        scene.lastFrom = state->highlightFrom();
        scene.lastTo = state->highlightTo();
        scene.lastMoveProgress = animValue(lastMoveAnimation_, 1.0);
        scene.inCheck = state->bridge().isInCheck();
        if (scene.inCheck) {
            const Side side = state->bridge().sideToMove();
            // The side to move is the one in check, so its general is sought. break leaves only
            // the inner loop; the outer condition ends the search.
            for (int row = 0; row < 10 && !scene.checkedGeneral; ++row)
                for (int col = 0; col < 9; ++col) {
                    const auto pc = state->pieceAt({row, col});
                    if (pc && pc->type == PieceType::general && pc->side == side) {
                        scene.checkedGeneral = BoardSquare{row, col};
                        break;
                    }
                }
        }
        scene.checkPulse = checkPulse_.currentValue().toDouble();
        for (const BoardArrow& a : state->arrows()) {
            scene.arrowSquares.push_back({a.from, a.to});
            // A colour of 0 counts as not set and falls back to kArrowGreen.
            scene.arrowColours.push_back(a.color ? QRgb(a.color) : kArrowGreen);
        }
        // When the animation is not running, its time tells two cases apart: 0 means it never ran
        // and the arrows stay undrawn, anything later means they are fully drawn.
        scene.arrowProgress = animValue(arrowAnimation_, arrowAnimation_.currentTime() > 0 ? 1.0 : 0.0);
    }
    scene.selected = selected;
    scene.selectionPulse = animValue(selectionPulse_, 0.0);
    scene.targets = targets;
    // The hovered square is marked only if the piece may go there.
    if (hover && targets.contains(*hover)) scene.dropTarget = hover;
    // landing_ is already set while the slide runs, so the progress stays 0 until the impact
    // itself starts.
    if (landing_) {
        scene.impact = landing_;
        scene.impactProgress = impactAnimation_.state() == QAbstractAnimation::Running
                                   ? impactAnimation_.currentValue().toDouble()
                                   : 0.0;
    }
    scene.dragSource = dragSource;
    scene.moveLabelSource = dragSource ? dragSource : selected;
    if (nothingChosen) scene.pieceScores = params_.pieceScores;
    scene.moveScores = params_.moveScores;
    scene.showDeleteButton = input_.showsDeleteButton();
    return scene;
}

void XiangqiBoardV2::paintEvent(QPaintEvent*) {
    if (!params_.boardState) return;
    QPainter p(this);
    const QRectF box = boardRect();
    if (box.width() < 1 || box.height() < 1) return;
    if (params_.warmArtAhead && !artReady()) return;  // painted when the worker is done
    BoardScene scene = buildScene();
    scene.art = pieceArtOf(this);
    scene.roomBelow = height() - box.bottom();
    paintBoardScene(p, box, scene);
    if (const std::optional<QRectF> badge = qualityBadgeRect()) {
        // The last move's quality: a disc with a white ring and the icon in white.
        const QRectF disc = *badge;
        QColor shade(Qt::black);
        // Comes to 25 of 255 for each of four discs, drawn from the largest, 2 pixels out, to the
        // smallest. They overlap, so the shadow is darkest next to the badge and fades outwards.
        shade.setAlpha(int(0.4 * 255 / 4));
        for (int i = 4; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawEllipse(disc.translated(1, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5));
        }
        // A badge rectangle exists only when lastMoveQuality is set, which is why it is read here
        // without a test.
        p.setBrush(params_.lastMoveQuality->fill);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(disc);
        QFont icon(params_.lastMoveQuality->iconFamily);
        // The disc is the icon size plus 4, so this gets the icon size back. qMax is there because
        // a pixel size must be above zero.
        icon.setPixelSize(qMax(1, int(std::lround(disc.width() - 4))));
        p.setFont(icon);
        p.setPen(Qt::white);
        p.drawText(disc, Qt::AlignCenter, params_.lastMoveQuality->glyph);
    }
}

std::optional<QRectF> XiangqiBoardV2::qualityBadgeRect() const {
    if (!params_.lastMoveQuality || params_.editMode || !params_.boardState) return std::nullopt;
    std::optional<BoardSquare> to = params_.boardState->highlightTo();
    // Without a highlighted target square, the badge goes by the last recorded move.
    if (!to && params_.boardState->lastMove()) {
        const MoveRecord& r = *params_.boardState->lastMove();
        to = BoardSquare{r.toRow, r.toCol};
    }
    if (!to) return std::nullopt;
    const GridRect g = grid();
    const QPointF point = g.pointOf(*to, params_.flipped);
    // Places the badge over the piece's upper right corner. With cells 40 wide, s is 41.4 and t
    // about 18.6; for a centre at (100, 100) the box starts at about (101.4, 77.3) and is about
    // 22.6 on each side.
    const double s = 1.035 * g.cellWidth();
    const double t = 0.45 * s;
    // The icon of size t with 2 of space inside the ring.
    return QRectF(point.x() + s / 2 - t / 2 - 10, point.y() - s / 2 - 2, t + 4, t + 4);
}

}  // namespace pelvaro

#include "moc_xiangqi_board_v2.cpp"
