#include "library/collections/collection_game_card.h"

#include "board/board_thumbnail.h"
#include "shared/widgets/widget_support.h"
#include "core/app_colors.h"
#include "core/theme_tokens.h"
#include "shell/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

constexpr int kInset = 24;
constexpr qreal kRadius = 14;
// The position keeps clear of the card's rim and of the line above the text,
// so its outer pieces read whole.
constexpr int kBoardInset = 10;
// The card's colours: the sheets' cream or wood, a brown or gold rim, the number in crimson or gold.
struct CardColors {
    QColor fill, border, number, title;
};

CardColors cardColors(const QWidget* w) {
    const Brightness b = AppColors::of(w).brightness();
    auto role = [b](ThemeToken t) { return themeToken(b, kAppVisualStyle, t); };
    return {role(ThemeToken::sheetFill), role(ThemeToken::libraryGameCardEdge), role(ThemeToken::libraryGameCardNumber),
            role(ThemeToken::sheetTitle)};
}

}  // namespace

CollectionGameCard::CollectionGameCard(const CollectionGameSummary& game, int number, std::function<void()> onTap,
                                       QWidget* parent)
    : QPushButton(parent), title_text_(game.title), number_(number) {
    setProperty("fen", game.initialFen.value_or(QString()));
    setObjectName(QStringLiteral("game-%1").arg(game.id));
    setProperty("gameNumber", number);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(200);
    setFlat(true);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(1, 1, 1, 1);
    col->setSpacing(0);
    fen_ = game.initialFen.value_or(QString());
    col->addStretch(1);
    auto* text = new QWidget(this);
    text_ = text;
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* textCol = new QVBoxLayout(text);
    textCol->setContentsMargins(kInset, kInset, kInset, kInset);
    textCol->setSpacing(8);
    number_label_ = new QLabel(numberText(), text);
    number_label_->setObjectName(QStringLiteral("gameNumber"));
    number_label_->setFont(kitTextFont(16, QFont::Bold));
    title_ = new QLabel(text);
    title_->setObjectName(QStringLiteral("gameTitle"));
    title_->setFont(kitTextFont(14, QFont::DemiBold));
    title_->setWordWrap(true);
    const QFontMetrics fm(title_->font());
    title_->setFixedHeight(fm.lineSpacing() * 2);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textCol->addWidget(number_label_);
    textCol->addWidget(title_);
    col->addWidget(text);
    if (onTap) connect(this, &QPushButton::clicked, this, [onTap] { onTap(); });
    setInk(number_label_, ThemeToken::libraryGameCardNumber);
    setInk(title_, ThemeToken::sheetTitle);
    // Its box lays itself out after the card when the card is resized while
    // hidden: the title breaks again at the width it is given then.
    title_->installEventFilter(this);
    elideTitle();
}

bool CollectionGameCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == title_ && event->type() == QEvent::Resize) elideTitle();
    return QPushButton::eventFilter(watched, event);
}

QRect CollectionGameCard::boardRect() const {
    return QRect(3, 2, width() - 6, std::max(0, text_->geometry().top() - 2));
}

QString CollectionGameCard::numberText() const { return QStringLiteral("#") + QString::number(number_); }
QString CollectionGameCard::titleText() const { return title_->text(); }

// Two lines at most, the second ending in an ellipsis after a whole word:
// a name cut to its first letters ("Lâ…") reads as another name.
void CollectionGameCard::elideTitle() {
    const QFontMetrics fm(title_->font());
    // Two pixels spare: the label breaks its lines by its text layout, which
    // can round a line that just fits by its advance onto the next.
    const int shown = title_->contentsRect().width() - 2 * title_->margin() - 2;
    const int w = std::max(40, shown > 0 ? shown : width() - 2 * kInset);
    QString rest = title_text_.simplified();
    QStringList lines;
    while (!rest.isEmpty() && lines.size() < 2) {
        if (fm.horizontalAdvance(rest) <= w) {
            lines << rest;
            break;
        }
        if (lines.size() == 1) {
            const QString ellipsis(QChar(0x2026));
            QString kept = rest;
            for (int space = int(kept.lastIndexOf(QLatin1Char(' '))); space > 0; space = int(kept.lastIndexOf(QLatin1Char(' ')))) {
                kept = kept.left(space).trimmed();
                // A dash or colon left at the end reads as a cut of its own.
                while (kept.endsWith(QLatin1Char('-')) || kept.endsWith(QLatin1Char(':'))) kept = kept.chopped(1).trimmed();
                if (fm.horizontalAdvance(kept + ellipsis) <= w) break;
            }
            lines << (fm.horizontalAdvance(kept + ellipsis) <= w && kept != rest ? kept + ellipsis
                                                                                : fm.elidedText(rest, Qt::ElideRight, w));
            break;
        }
        int cut = int(rest.size());
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > w) {
            const int space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            cut = space > 0 ? space : cut - 1;
        }
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    title_->setText(lines.join(QLatin1Char('\n')));
}

void CollectionGameCard::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    elideTitle();
}

QString CollectionGameCard::boardArtKey() const {
    const QRect board = boardRect();
    if (board.isEmpty()) return {};
    return QStringLiteral("collection-board:%1x%2:%3:%4|")
               .arg(board.width())
               .arg(board.height())
               .arg(devicePixelRatioF())
               .arg(font().key()) +
           fen_;
}

// The position as the card paints it over its board area. Made on the
// painting thread as the card is shown, not ahead on a worker: a worker's
// first text (the pieces' glyphs) loads its own fonts, slower than the
// painting thread's warm ones.
PreparedArt::Maker CollectionGameCard::boardArtMaker() const {
    return [board = boardRect(), dpr = devicePixelRatioF(), typeface = font(), fen = fen_] {
        QImage art((QSizeF(board.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        art.setDevicePixelRatio(dpr);
        art.fill(Qt::transparent);
        QPainter p(&art);
        p.setFont(typeface);
        p.translate(-board.topLeft());
        p.fillRect(board, BoardThumbnail::kBackground);
        paintBoardThumbnail(p, thumbnailBoardRect(QRectF(board), kBoardInset), fen);
        return art;
    };
}

void CollectionGameCard::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    // A page's cards are shown as it is put in place: their boards are made
    // now, not all in its first frame.
    if (const QString key = boardArtKey(); !key.isEmpty()) (void)boardArt_.take(key, boardArtMaker());
}

void CollectionGameCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -4);
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(fixedRole(ThemeToken::libraryGameCardShadow, 14 / 255.));
        p.drawRoundedRect(r.translated(0, i), kRadius, kRadius);
    }
    const CardColors c = cardColors(this);
    p.setBrush(isDown() ? c.fill.darker(104) : c.fill);
    p.setPen(QPen(underMouse() ? c.number : c.border, 1));
    p.drawRoundedRect(r, kRadius, kRadius);
    // The board picture is clipped to the top corners, a thin line beneath.
    const QRect board = boardRect();
    QPainterPath clip;
    clip.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.save();
    p.setClipPath(clip);
    if (!board.isEmpty()) p.drawImage(board.topLeft(), boardArt_.take(boardArtKey(), boardArtMaker()));
    p.restore();
    p.setPen(QPen(c.border.lighter(120), 1));
    p.drawLine(QPointF(r.left(), board.bottom() + 0.5), QPointF(r.right(), board.bottom() + 0.5));
}

}  // namespace pelvaro

#include "moc_collection_game_card.cpp"
