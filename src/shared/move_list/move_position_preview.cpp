/*
 * Shows one position of a move list on a private board in a small card, with a header above and
 * four step buttons below. The constructor builds the widgets once; each change of index then goes
 * through showIndex(), which loads the entry into state_, and refresh(), which brings the texts,
 * the buttons and the board into line with it. An index outside the list gives an empty card: its
 * parts are hidden and paintEvent() draws nothing.
 */
#include "shared/move_list/move_position_preview.h"

#include "board/xiangqi_board_v2.h"
#include "rules/board_state.h"
#include "rules/rules_log.h"
#include "shared/move_list/move_list_analysis.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// The close disc: the ink on a faint round tint of itself.
void paintCloseButton(QToolButton* close, const QColor& ink) {
    setTextColour(close, ink);
    setSurface(close, {ThemeToken::styleAccent, ThemeToken::styleAccent, std::nullopt, 11, -1, 0});
    setSurfaceColours(close, {withOpacity(ink, 0.18)});
}

// The board box at 0.9 (width / height), centred in the space it is given.
class AspectBox : public QWidget {
public:
    AspectBox(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) { child_->setParent(this); }

protected:
    void resizeEvent(QResizeEvent*) override {
        // In a card of 200 by 280 this box gets 182 by 198. The full width would need a height of
        // 182 / 0.9 = 202.2, which is too much, so the height of 198 leads and the width becomes
        // 178.2, with 1.9 free on either side.
        qreal w = width(), h = w / 0.9;
        if (h > height()) h = height(), w = h * 0.9;
        child_->setGeometry(QRectF((width() - w) / 2, (height() - h) / 2, w, h).toRect());
    }

private:
    QWidget* child_;
};

}  // namespace

MovePositionPreview::MovePositionPreview(QList<MoveHistoryEntry> moves, int initialIndex, std::function<void()> onClose,
                                         QWidget* parent)
    : QWidget(parent), moves_(std::move(moves)), shown_(initialIndex), onClose_(std::move(onClose)),
      state_(std::make_unique<BoardState>()) {
    setObjectName(QStringLiteral("movePositionPreview"));
    setAttribute(Qt::WA_TranslucentBackground);
    const AppVisualStyle style = moveListStyleOf(parent ? parent : this);
    const QColor ink = moveListOnAccent(style);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("previewHeader"));
    header_->setFixedHeight(30);
    auto* top = new QHBoxLayout(header_);
    top->setContentsMargins(10, 0, 4, 0);
    title_ = new QLabel(header_);
    title_->setFont(AppFonts::textFont(12, QFont::Bold));
    setTextColour(title_, ink);
    top->addWidget(title_, 1);
    auto* close = new QToolButton(header_);
    close->setObjectName(QStringLiteral("previewClose"));
    close->setText(iconGlyph(MaterialIcon::closeRounded));
    close->setFont(AppFonts::iconFont(14));
    close->setFixedSize(22, 22);
    close->setCursor(Qt::PointingHandCursor);
    paintCloseButton(close, ink);
    connect(close, &QToolButton::clicked, this, &MovePositionPreview::close);
    top->addWidget(close);
    column->addWidget(header_);

    XiangqiBoardV2::Params params;
    // A plain pointer: state_ stays with the card and has to outlive the board, which the
    // destructor sees to.
    params.boardState = state_.get();
    params.interactive = false;
    params.moveAnimationMs = 200;
    board_ = new XiangqiBoardV2(params, nullptr);
    board_->setObjectName(QStringLiteral("previewBoard"));
    auto* box = new AspectBox(board_, this);
    auto* boardMargin = new QVBoxLayout;
    boardMargin->setContentsMargins(8, 8, 8, 8);
    boardMargin->addWidget(box);
    column->addLayout(boardMargin, 1);

    navBar_ = new QWidget(this);
    navBar_->setObjectName(QStringLiteral("previewNavigation"));
    navBar_->setFixedHeight(34);
    auto* nav = new QHBoxLayout(navBar_);
    nav->setContentsMargins(6, 3, 6, 3);
    nav->setSpacing(4);
    const auto button = [&](uint icon, MoveNavigation action) {
        auto* b = new ReplayIconButton(icon, [this, action] { navigate(action); }, navBar_);
        b->setFixedSize(28, 26);
        // Buttons are collected in the order they are made: first, previous, next, last. refresh()
        // pairs them by position with its own array, so both orders must change together.
        buttons_ << b;
        return b;
    };
    nav->addWidget(button(MaterialIcon::firstPage, MoveNavigation::first));
    nav->addWidget(button(MaterialIcon::chevronLeft, MoveNavigation::previous));
    counter_ = new QLabel(navBar_);
    counter_->setAlignment(Qt::AlignCenter);
    counter_->setFont(AppFonts::textFont(12, QFont::Bold));
    setTextColour(counter_, ink);
    nav->addWidget(counter_, 1);
    nav->addWidget(button(MaterialIcon::chevronRight, MoveNavigation::next));
    nav->addWidget(button(MaterialIcon::lastPage, MoveNavigation::last));
    column->addWidget(navBar_);
    // A theme change may turn the style (the dark theme's walnut): the inks follow.
    followLookAndLanguage(this, [this, parent, close] {
        const QColor now = moveListOnAccent(moveListStyleOf(parent ? parent : this));
        setTextColour(title_, now);
        setTextColour(counter_, now);
        paintCloseButton(close, now);
        update();
    });
    showIndex();
}

// state_ is a member and would be destroyed before QWidget deletes the remaining children, so the
// board has to go first by hand; its parent is the box, which takes the board along.
MovePositionPreview::~MovePositionPreview() {
    // The board view reads the state while it goes.
    delete board_->parentWidget();
}

// Only tells the owner; the card neither hides nor deletes itself.
void MovePositionPreview::close() {
    if (onClose_) onClose_();
}

bool MovePositionPreview::isEmptyCard() const { return shown_ < 0 || shown_ >= moves_.size(); }
QString MovePositionPreview::headerText() const { return previewHeaderText(moves_, shown_); }
QString MovePositionPreview::counterText() const { return previewCounterText(moves_, shown_); }

bool MovePositionPreview::canNavigate(MoveNavigation action) const {
    return !isEmptyCard() && previewNavigationTarget(action, shown_, int(moves_.size())).has_value();
}

void MovePositionPreview::navigate(MoveNavigation action) {
    if (!canNavigate(action)) return;
    // canNavigate() has just asked for the same target, so the optional holds a value here.
    shown_ = *previewNavigationTarget(action, shown_, int(moves_.size()));
    showIndex();
}

// An entry without a FEN skips the load and keeps the position already on the board. The last step
// is refresh() in every case, also for an empty card and after a failed parse.
void MovePositionPreview::showIndex() {
    if (!isEmptyCard()) {
        const MoveHistoryEntry& e = moves_[shown_];
        if (e.fen && !e.fen->isEmpty()) {
            // The exception must not leave this function, which also runs inside Qt's handling of
            // a click; a FEN that fails is logged and the card still refreshes.
            try {
                state_->loadFromFen(previewFenText(*e.fen), true);
            } catch (const std::exception& error) {
                rulesLog(QStringLiteral("Preview FEN Load Error: ") + QString::fromUtf8(error.what()));
            }
        }
        // Fewer than four characters can't name two squares, so the previous entry's highlight is
        // removed.
        if (!e.uci || e.uci->size() < 4) {
            state_->clearHighlight();
        } else {
            try {
                // "h2e2" splits into "h2" and "e2"; anything after the fourth character is
                // ignored. Both squares are parsed before the highlight is set, so a bad second
                // one never sets half a move.
                const BoardSquare from = parseAlgebraicSquare(e.uci->left(2).toStdString());
                const BoardSquare to = parseAlgebraicSquare(e.uci->mid(2, 2).toStdString());
                state_->setHighlight(from, to);
            } catch (const std::exception& error) {
                rulesLog(QStringLiteral("Preview UCI Parse Error: ") + QString::fromUtf8(error.what()));
            }
        }
    }
    refresh();
}

void MovePositionPreview::refresh() {
    const bool empty = isEmptyCard();
    for (QWidget* w : {header_, navBar_, board_->parentWidget()}) w->setVisible(!empty);
    title_->setText(QFontMetrics(title_->font()).elidedText(headerText(), Qt::ElideRight, 150));
    title_->setToolTip(headerText());
    counter_->setText(counterText());
    const MoveNavigation actions[] = {MoveNavigation::first, MoveNavigation::previous, MoveNavigation::next,
                                      MoveNavigation::last};
    for (int k = 0; k < buttons_.size(); ++k) {
        const MoveNavigation a = actions[k];
        // An empty function disables the button, so a step without a target is drawn dimmed and
        // can't be clicked.
        buttons_[k]->setOnPressed(canNavigate(a) ? std::function<void()>([this, a] { navigate(a); }) : nullptr);
    }
    board_->rebuild();
    update();
}

void MovePositionPreview::paintEvent(QPaintEvent*) {
    if (isEmptyCard()) return;
    const AppVisualStyle style = moveListStyleOf(this);
    const QColor accent = moveListAccent(style);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(r, 12, 12);
    p.fillPath(card, styleCardColor(1.0, style));
    p.save();
    p.setClipPath(card);
    // The fills are plain rectangles, and the clip gives them the card's rounded corners. They
    // reach one pixel past the header and the bar to cover the layout's margin of 1.
    p.fillRect(QRectF(header_->geometry()).adjusted(-1, -1, 1, 0), accent);
    p.fillRect(QRectF(navBar_->geometry()).adjusted(-1, 0, 1, 1), accent);
    p.restore();
    // The outline comes after restore(), as the clip would cut off the outer half of its stroke.
    p.setPen(QPen(withOpacity(accent, 0.5), 1));
    p.drawPath(card);
}

}  // namespace pelvaro

#include "moc_move_position_preview.cpp"
