#include "local_play/ai/ai_opponent_selection_screen.h"

#include "shared/widgets/progress_ring.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "local_play/local_look.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QEasingCurve>
#include <QHash>
#include <QPointer>
#include <QtConcurrent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QElapsedTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace pelvaro {

namespace {

bool darkOf(const QWidget* w) { return AppColors::of(w).isDark(); }
QColor cardFill(const QWidget* w) { return localToken(w, ThemeToken::sheetFill); }

// A wide window shows a stage (five opponents) per row; the offline levels
// take the same columns, so the two tabs of one window share one grid.
int columnsFor(int width) { return width >= 1000 ? 5 : width >= 600 ? 3 : 2; }

// A card's portrait as the card draws it: the picture scaled to cover the
// card, made on a worker for the card's size in device pixels, so a paint
// copies it instead of scaling it. One size per portrait is kept (the last
// asked for): the twenty hold what the cards show, not the pictures' own size.
QImage portraitLayer(const QString& file, QSize pixels, qreal dpr) {
    const QImage source = decodeImageFile(file, {});
    if (source.isNull() || pixels.isEmpty()) return {};
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(pixels) / dpr).adjusted(1, 1, -1, -1);
    const QSizeF scaled = QSizeF(source.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2, scaled.width(),
                       scaled.height()),
                source);
    return out;
}

// One worker for the portraits, so making them never takes every core from the page's frames.
QThreadPool& portraitPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

struct MadePortrait {
    QSize pixels;
    QFuture<QImage> image;
    bool ahead = false;
};

QHash<QString, MadePortrait>& madePortraits() {
    static QHash<QString, MadePortrait> made;  // UI thread only
    return made;
}

// `ahead`: made before the cards exist, for the size they will have; a
// portrait already made for a card is left alone.
QFuture<QImage> opponentPortrait(const QString& avatar, QSize pixels, qreal dpr, bool ahead = false) {
    MadePortrait& slot = madePortraits()[avatar];
    if (!ahead && slot.pixels == pixels) slot.ahead = false;  // a card shows it now
    if (slot.pixels != pixels && !(ahead && slot.pixels.isValid() && !slot.ahead)) {
        slot.pixels = pixels;
        slot.ahead = ahead;
        slot.image = QtConcurrent::run(&portraitPool(), [file = assetPath(avatar), pixels, dpr] { return portraitLayer(file, pixels, dpr); });
    }
    return slot.image;
}

// The portrait made last (for `pixels` when given), or null: one made for a
// card of another size stands in until the card's own is made.
QImage madePortrait(const QString& avatar, QSize pixels = {}) {
    const auto it = madePortraits().constFind(avatar);
    if (it == madePortraits().cend() || !it->image.isFinished()) return {};
    if (pixels.isValid() && it->pixels != pixels) return {};
    return it->image.result();
}

// The opponent cards' size in a row of `columns` (as sizeCards gives their
// height and the grid their widths, which share out the odd pixels as Qt's
// layouts do), before the cards exist.
int opponentCardHeight(int viewportWidth, int columns) {
    const int inner = std::max(200, viewportWidth);
    const int cardW = (inner - 12 * (columns - 1)) / columns;
    return std::max(150, int(cardW * 1.22));
}

QList<int> opponentCardWidths(int viewportWidth, int columns) {
    const int space = std::max(200, viewportWidth) - 12 * (columns - 1);
    QList<int> widths;
    qint64 share = 0;  // in 1/256 px
    for (int i = 0; i < columns; ++i) {
        share += qint64(space) * 256 / columns;
        const int w = int(share % 256 < 128 ? share / 256 : share / 256 + 1);
        widths << w;
        share -= qint64(w) * 256;
    }
    return widths;
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// A level colour as the ink of a text on `background`: deepened (or, on the
// dark card, lightened) until it reads at 3:1 at least.
QColor readableInk(const QColor& color, const QColor& background) { return legibleOn(color, background, 3.5); }

// The unlock bar: crimson to gold up to the share unlocked, on the card's groove.
class AiProgressBar : public QWidget {
public:
    AiProgressBar() { setObjectName(QStringLiteral("aiProgressBar")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF r = rect();
        p.setBrush(localToken(this, darkOf(this) ? ThemeToken::woodHeaderBand : ThemeToken::headerCardFoot));
        p.drawRoundedRect(r, 4, 4);
        const double fraction = std::clamp(property("fraction").toDouble(), 0.0, 1.0);
        if (fraction <= 0) return;
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, fixedToken(ThemeToken::woodCrimson));
        g.setColorAt(fraction, fixedToken(ThemeToken::gold));
        QPainterPath clip;
        clip.addRoundedRect(r, 4, 4);
        p.setClipPath(clip);
        p.fillRect(QRectF(r.left(), r.top(), r.width() * fraction, r.height()), g);
    }
};

}  // namespace

// ---- segment switch ----

AiSegmentSwitch::AiSegmentSwitch(QList<Segment> segments, int selected, int animationMs, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)), selected_(selected), position_(selected),
      animation_(new QVariantAnimation(this)) {
    setMinimumHeight(46);
    setCursor(Qt::PointingHandCursor);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        position_ = v.toDouble();
        update();
    });
}

void AiSegmentSwitch::setSelected(int index) {
    if (index == selected_) return;
    selected_ = index;
    animation_->stop();
    animation_->setStartValue(position_);
    animation_->setEndValue(double(index));
    animation_->start();
    update();
}

void AiSegmentSwitch::setLabels(const QStringList& labels) {
    for (int i = 0; i < segments_.size() && i < labels.size(); ++i) segments_[i].label = labels[i];
    update();
}

QRect AiSegmentSwitch::segmentRect(int index) const {
    const int n = std::max<int>(1, int(segments_.size()));
    const QRect r = rect().adjusted(4, 4, -4, -4);
    const int w = r.width() / n;
    return QRect(r.left() + index * w, r.top(), w, r.height());
}

void AiSegmentSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(localToken(this, ThemeToken::woodCardEdge), 1));
    p.setBrush(localToken(this, ThemeToken::sheetFillEnd));
    p.drawRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    const QRect first = segmentRect(0);
    QRectF pill(first.left() + position_ * first.width(), first.top(), first.width(), first.height());
    // The chosen segment is the app's primary, as every chosen control.
    const AppColors colors = AppColors::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(appPrimaryColor(colors));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    for (int i = 0; i < segments_.size(); ++i) {
        const QRect r = segmentRect(i);
        const bool on = i == selected_;
        const QColor ink = on ? appOnPrimaryColor(colors) : localToken(this, ThemeToken::sheetFieldInk);
        const QColor symbol = on ? appOnPrimaryColor(colors) : localToken(this, ThemeToken::labelBrown);
        QFont text = kitTextFont(15, on ? QFont::Bold : QFont::Medium);
        const QString label = segments_[i].label;
        const int textW = QFontMetrics(text).horizontalAdvance(label);
        const int iconW = segments_[i].glyph ? 26 : 0;
        int x = r.left() + (r.width() - textW - iconW) / 2;
        if (segments_[i].glyph) {
            p.setFont(kitIconFont(20));
            p.setPen(symbol);
            p.drawText(QRect(x, r.top(), 22, r.height()), Qt::AlignCenter, kitIconGlyph(segments_[i].glyph));
            x += iconW;
        }
        p.setFont(text);
        p.setPen(ink);
        p.drawText(QRect(x, r.top(), textW + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    }
}

void AiSegmentSwitch::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < segments_.size(); ++i) {
        if (!segmentRect(i).contains(event->position().toPoint())) continue;
        if (i == selected_) return;
        emit picked(i);
        return;
    }
}

// ---- opponent card ----

AiOpponentCard::AiOpponentCard(AiOpponent opponent, QWidget* parent)
    : QAbstractButton(parent), opponent_(std::move(opponent)) {
    setObjectName(opponent_.id);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(120, 156);
}

void AiOpponentCard::askPortrait() {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (pixels.isEmpty() || pixels == portraitAsked_) return;
    portraitAsked_ = pixels;
    QFuture<QImage> portrait = opponentPortrait(opponent_.avatar, pixels, dpr);
    if (portrait.isFinished()) {
        portrait_ = portrait.result();
        art_ = QImage();
        update();
        return;
    }
    QPointer<AiOpponentCard> self(this);
    (void)portrait.then(this, [self, pixels](const QImage& image) {
        if (!self || self->portraitAsked_ != pixels) return;
        self->portrait_ = image;
        self->art_ = QImage();
        self->update();
    });
}

bool AiOpponentCard::portraitSettled() const {
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // Portraits are made at the size they are asked for; a stand-in has another card's.
    return pixels == portraitAsked_ && portrait_.size() == pixels && !art_.isNull();
}

namespace {

// The time cards spent making their art in the paint under way: reset once
// the event loop runs again, that is, in the next frame.
double& cardArtSpentMs() {
    static double spent = 0;
    return spent;
}

bool cardArtBudgetLeft() {
    constexpr double kFrameShareMs = 5;
    return cardArtSpentMs() < kFrameShareMs;
}

struct CardArtSpent {
    QElapsedTimer clock;
    CardArtSpent() {
        if (cardArtSpentMs() == 0) QTimer::singleShot(0, [] { cardArtSpentMs() = 0; });
        clock.start();
    }
    ~CardArtSpent() { cardArtSpentMs() += std::max(0.01, clock.nsecsElapsed() / 1e6); }
};

}  // namespace

// The portrait's smooth scale under a rounded clip costs about half a millisecond
// a card and an entrance repaints every card more than once: the card is painted
// once per look and copied after.
void AiOpponentCard::paintEvent(QPaintEvent*) {
    // Asked once the card has kept its size a moment: the sizes it passes
    // through while its list fills and its scroll bar comes are never made.
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    // A portrait taken here (made meanwhile for another card of the size, or a stand-in) is drawn at once:
    // the card painted before it is dropped.
    if (pixels != portraitAsked_) {
        if (const QImage made = madePortrait(opponent_.avatar, pixels); !made.isNull()) {
            // The art kept was drawn without it (the silhouette, or another size).
            portrait_ = made;
            portraitAsked_ = pixels;
            art_ = QImage();
        }
    }
    if (pixels != portraitAsked_) {
        if (portrait_.isNull()) {
            portrait_ = madePortrait(opponent_.avatar);
            if (!portrait_.isNull()) art_ = QImage();
        }
        if (!portraitDue_) {
            portraitDue_ = new QTimer(this);
            portraitDue_->setSingleShot(true);
            portraitDue_->setInterval(60);
            connect(portraitDue_, &QTimer::timeout, this, &AiOpponentCard::askPortrait);
        }
        if (portraitDueFor_ != pixels || !portraitDue_->isActive()) portraitDue_->start();
        portraitDueFor_ = pixels;
    }
    const qreal dpr = devicePixelRatioF();
    const int state = (darkOf(this) ? 1 : 0) | (isDown() ? 2 : 0) | (underMouse() ? 4 : 0);
    const QString look = opponent_.displayName() + u'|' + kitTextFont(15, QFont::Bold).key();
    if (art_.isNull() || art_.size() != (QSizeF(size()) * dpr).toSize() || art_.devicePixelRatio() != dpr ||
        artState_ != state || artLook_ != look) {
        // A card's art is about a millisecond or two: a frame in which the list
        // fills makes a few, and the rest show their plain card until the next.
        // Only frames on screen share the budget: a picture of the card (a
        // grab, a sheet's backdrop) must show it whole.
        if (isVisible() && !cardArtBudgetLeft()) {
            QPainter p(this);
            if (!art_.isNull()) {
                p.drawImage(QRectF(rect()), art_);
            } else {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(themeToken(Brightness::dark, kAppVisualStyle,
                                      darkOf(this) ? ThemeToken::sheetFillEnd : ThemeToken::sheetFill));
                p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
            }
            QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
            return;
        }
        const CardArtSpent spent;
        art_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        art_.setDevicePixelRatio(dpr);
        art_.fill(Qt::transparent);
        QPainter ap(&art_);
        paintCard(ap);
        artState_ = state;
        artLook_ = look;
    }
    QPainter p(this);
    p.drawImage(QPointF(0, 0), art_);
}

void AiOpponentCard::paintCard(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor diff = QColor::fromRgba(aiDifficultyColor(opponent_.difficulty));
    const bool open = opponent_.isUnlocked;
    QPainterPath clip;
    clip.addRoundedRect(r, 14, 14);
    p.save();
    p.setClipPath(clip);
    // The card is dark wood under its portrait in both themes.
    p.fillRect(r, themeToken(Brightness::dark, kAppVisualStyle, darkOf(this) ? ThemeToken::sheetFillEnd : ThemeToken::sheetFill));
    if (!portrait_.isNull()) {
        p.setOpacity(open ? 1.0 : 0.4);
        // Made for this size it is copied as it is; one of the last size stands in until then.
        if (portrait_.size() == art_.size()) p.drawImage(QPointF(0, 0), portrait_);
        else p.drawImage(QRectF(rect()), portrait_);
        p.setOpacity(1);
    } else {
        p.fillRect(r, withAlpha(diff, 0.1));
        p.setFont(kitIconFont(r.width() * 0.4));
        p.setPen(withAlpha(diff, open ? 1.0 : 0.4));
        p.drawText(r.adjusted(0, 0, 0, -r.height() * 0.2), Qt::AlignCenter, kitIconGlyph(0xe7fd));
    }
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, fixedToken(ThemeToken::shadow, 0));
    shade.setColorAt(0.4, fixedToken(ThemeToken::shadow, 26 / 255.0));
    shade.setColorAt(1, fixedToken(ThemeToken::shadow, 217 / 255.0));
    p.fillRect(r, shade);
    if (isDown() || underMouse()) p.fillRect(r, withAlpha(diff, isDown() ? 0.22 : 0.1));
    p.restore();

    // Difficulty patch.
    const QRectF patch(r.right() - 34, r.top() + 8, 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(diff, open ? 0.9 : 0.6));
    p.drawRoundedRect(patch, 7, 7);
    p.setPen(contrastingTextColor(diff));
    p.setFont(kitTextFont(14, QFont::Bold));
    p.drawText(patch, Qt::AlignCenter, aiDifficultyLetter(opponent_.difficulty));

    if (!open) {
        const QPointF c(r.center().x(), r.top() + r.height() * 0.42);
        p.setPen(Qt::NoPen);
        p.setBrush(fixedToken(ThemeToken::shadow, 0.5));
        p.drawEllipse(c, 24, 24);
        p.setPen(fixedToken(ThemeToken::onScheme));
        p.setFont(kitIconFont(26));
        p.drawText(QRectF(c.x() - 24, c.y() - 24, 48, 48), Qt::AlignCenter, kitIconGlyph(0xe897));
    }

    // Name and level badge at the foot.
    const QString level = QStringLiteral("Lv.") + QString::number(opponent_.level);
    QFont badgeFont = kitTextFont(12, QFont::Bold);
    const int badgeW = QFontMetrics(badgeFont).horizontalAdvance(level) + 14;
    const QRectF badge(r.left() + 10, r.bottom() - 30, badgeW, 22);
    QFont nameFont = kitTextFont(15, QFont::Bold);
    const QRectF nameBox(r.left() + 10, r.top(), r.width() - 20, badge.top() - 4 - r.top());
    p.setFont(nameFont);
    p.setPen(fixedToken(ThemeToken::onScheme));
    const QFontMetrics fm(nameFont);
    const QString name = opponent_.displayName();
    // Two lines at most, the second cut with an ellipsis.
    QStringList lines;
    QString rest = name;
    for (int i = 0; i < 2 && !rest.isEmpty(); ++i) {
        if (i == 1 || fm.horizontalAdvance(rest) <= nameBox.width()) {
            lines << fm.elidedText(rest, Qt::ElideRight, int(nameBox.width()));
            break;
        }
        int cut = int(rest.size());
        while (cut > 1 && fm.horizontalAdvance(rest.left(cut)) > nameBox.width()) {
            const int space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            cut = space > 0 ? space : cut - 1;
        }
        lines << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    const int lineH = fm.height();
    double y = badge.top() - 4 - lineH * lines.size();
    for (const QString& l : lines) {
        p.drawText(QRectF(nameBox.left(), y, nameBox.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += lineH;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor::fromRgba(aiLevelColor(opponent_.level)), 0.9));
    p.drawRoundedRect(badge, 11, 11);
    p.setPen(contrastingTextColor(QColor::fromRgba(aiLevelColor(opponent_.level))));
    p.setFont(badgeFont);
    p.drawText(badge, Qt::AlignCenter, level);
    if (!open && opponent_.unlockRequirement) {
        p.setFont(kitIconFont(16));
        p.setPen(fixedToken(ThemeToken::onScheme, 220 / 255.0));
        p.drawText(QRectF(badge.right() + 4, badge.top(), 22, badge.height()), Qt::AlignCenter, kitIconGlyph(0xe88e));
    }
}

// ---- offline level card ----

// The offline grid: a card's least height, the gap between cards, and the
// column's margins above and below the grid.
constexpr int kOfflineCardHeight = 132;
constexpr int kOfflineGridGap = 12;
constexpr int kOfflineGridFrame = 4 + 16;

AiOfflineLevelCard::AiOfflineLevelCard(int level, QWidget* parent) : QAbstractButton(parent), level_(level) {
    setObjectName(QStringLiteral("offline-%1").arg(level));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(120, 128);
}

QString AiOfflineLevelCard::labelText() const {
    return /*% "Offline Bot" */ qtTrId("local_play_offline_bot") + QStringLiteral(" Lv.") +
           QString::number(level_);
}

void AiOfflineLevelCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = QColor::fromRgba(aiOfflineLevelColor(level_));
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.12));
    p.drawRoundedRect(r.translated(0, 2), 14, 14);
    p.setBrush(isDown() ? cardFill(this).darker(108) : cardFill(this));
    p.setPen(QPen(withAlpha(color, underMouse() ? 0.8 : 0.45), 1));
    p.drawRoundedRect(r, 14, 14);
    // A card taller than its least height draws its disc, label and badge
    // larger, in its middle, so the height a tall window shares out is not
    // left empty above and below them (up to what its width holds).
    const qreal k = std::clamp(std::min(r.height() / (kOfflineCardHeight - 7.0), r.width() / 200.0), 1.0, 1.8);
    const QPointF c(r.center().x(), r.top() + 34 * k + std::max<qreal>(0, r.height() - (kOfflineCardHeight - 7) * k) / 2);
    // A thin tint of the level's colour over the dark card reads olive or mauve: the raised dark
    // parchment there, the level's colour kept in the glyph and the badge's ink.
    const bool dark = AppColors::of(this).isDark();
    const QColor wash = dark ? localToken(this, ThemeToken::parchmentPressed) : withAlpha(color, 0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawEllipse(c, 22 * k, 22 * k);
    p.setPen(color);
    p.setFont(kitIconFont(24 * k));
    p.drawText(QRectF(c.x() - 22 * k, c.y() - 22 * k, 44 * k, 44 * k), Qt::AlignCenter, kitIconGlyph(0xe322));
    p.setPen(localToken(this, ThemeToken::sheetInk));
    p.setFont(kitTextFont(15 * k, QFont::Bold));
    p.drawText(QRectF(r.left() + 4, c.y() + 26 * k, r.width() - 8, 22 * k), Qt::AlignCenter, labelText());
    const QString depth = /*% "Depth " */ qtTrId("local_play_depth") + QString::number(level_);
    QFont f = kitTextFont(12 * k, QFont::Bold);
    const qreal w = QFontMetrics(f).horizontalAdvance(depth) + 16 * k;
    const QRectF badge(r.center().x() - w / 2.0, c.y() + 52 * k, w, 20 * k);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(badge, 10 * k, 10 * k);
    // On the badge's own tint over the card.
    const QColor card = cardFill(this);
    const QColor tint = dark ? wash
                             : QColor::fromRgbF(card.redF() * 0.85 + color.redF() * 0.15,
                                                card.greenF() * 0.85 + color.greenF() * 0.15,
                                                card.blueF() * 0.85 + color.blueF() * 0.15);
    p.setPen(readableInk(color, tint));
    p.setFont(f);
    p.drawText(badge, Qt::AlignCenter, depth);
}

// ---- screen ----

AiOpponentSelectionScreen::AiOpponentSelectionScreen(ProviderContainer& container, Hooks hooks, QWidget* parent)
    : QWidget(parent), container_(container), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("aiOpponentSelection"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    back_ = localIconButton(0xe5c4, QStringLiteral("aiSelectionBack"), /*% "Back" */ qtTrId("common_back"));
    connect(back_, &QPushButton::clicked, this, &AiOpponentSelectionScreen::leave);
    top->addWidget(back_);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("aiSelectionTitle"));
    title->setFont(kitTextFont(22, QFont::Bold));
    setInk(title, ThemeToken::sheetInk);
    title->setWordWrap(true);
    top->addWidget(title, 1);
    guide_ = localIconButton(0xe887, QStringLiteral("aiGuide"), /*% "Guide" */ qtTrId("local_play_guide"));
    connect(guide_, &QPushButton::clicked, this, &AiOpponentSelectionScreen::openGuide);
    top->addWidget(guide_);
    settings_ = localIconButton(0xe8b8, QStringLiteral("aiSelectionSettings"), /*% "Settings" */ qtTrId("placeholder_settings"));
    connect(settings_, &QPushButton::clicked, this, [this] { openQuickSettings(this); });
    top->addWidget(settings_);
    col->addLayout(top);

    connection_ = new AiSegmentSwitch({{0xe2bd, /*% "Online Mode" */ qtTrId("local_play_online_mode")},
                                       {0xe2c1, /*% "Offline Mode" */ qtTrId("local_play_offline_mode")}},
                                      container_.read(aiConnectionModeProvider) == AiConnectionMode::online ? 0 : 1, 220, this);
    connection_->setObjectName(QStringLiteral("aiConnectionSwitch"));
    connect(connection_, &AiSegmentSwitch::picked, this, [this](int i) {
        container_.set(aiConnectionModeProvider, i == 0 ? AiConnectionMode::online : AiConnectionMode::offline);
    });
    col->addWidget(connection_);
    modes_ = new AiSegmentSwitch({{0xe80c, /*% "Practice" */ qtTrId("local_play_practice")},
                                  {0xea23, /*% "Challenge" */ qtTrId("local_play_challenge")}},
                                 container_.read(aiGameModeProvider) == GameMode::practice ? 0 : 1, 250, this);
    modes_->setObjectName(QStringLiteral("aiModeTabs"));
    connect(modes_, &AiSegmentSwitch::picked, this, [this](int i) {
        container_.set(aiGameModeProvider, i == 0 ? GameMode::practice : GameMode::challenge);
    });
    col->addWidget(modes_);
    modesGap_ = new QWidget(this);
    modesGap_->setFixedHeight(8);
    col->addWidget(modesGap_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("aiSelectionBody"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->viewport()->installEventFilter(this);
    useThinScrollBars(scroll_);
    // The bar stands in the page's margin: the cards end where the toggles above them end.
    keepScrollBarBeside(scroll_, this);
    col->addWidget(scroll_, 1);

    progress_ = new QWidget(this);
    progress_->setObjectName(QStringLiteral("aiProgressCard"));
    progress_->setAttribute(Qt::WA_StyledBackground);
    setSurface(progress_, {ThemeToken::sheetFill, ThemeToken::woodCardEdge, std::nullopt, 14});
    auto* pc = new QGridLayout(progress_);
    pc->setContentsMargins(16, 12, 16, 12);
    pc->setVerticalSpacing(6);
    progressTitle_ = new QLabel(/*% "Unlock Progress" */ qtTrId("local_play_unlock_progress"));
    progressTitle_->setFont(kitTextFont(16, QFont::Bold));
    setInk(progressTitle_, ThemeToken::sheetInk);
    progressSubtitle_ = new QLabel;
    progressSubtitle_->setObjectName(QStringLiteral("aiProgressSubtitle"));
    progressSubtitle_->setFont(kitTextFont(13));
    setInk(progressSubtitle_, ThemeToken::labelBrown);
    progressCount_ = new QLabel;
    progressCount_->setObjectName(QStringLiteral("aiProgressCount"));
    progressCount_->setFont(kitTextFont(20, QFont::Bold));
    setInk(progressCount_, ThemeToken::woodAccentInk);
    progressBar_ = new AiProgressBar;
    progressBar_->setObjectName(QStringLiteral("aiProgressBar"));
    progressBar_->setFixedHeight(8);
    pc->addWidget(progressTitle_, 0, 0);
    pc->addWidget(progressCount_, 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    pc->addWidget(progressSubtitle_, 1, 0);
    pc->addWidget(progressBar_, 2, 0, 1, 2);
    col->addWidget(progress_);

    snack_ = new QLabel(this);
    snack_->setObjectName(QStringLiteral("aiSelectionSnack"));
    snack_->setWordWrap(true);
    snack_->setAlignment(Qt::AlignCenter);
    snack_->setFont(kitTextFont(14, QFont::DemiBold));
    setInk(snack_, ThemeToken::headerCardTop);
    setSurface(snack_, {ThemeToken::inkOnLight, ThemeToken::inkOnLight, std::nullopt, 12, 235 / 255.0, 0, QMargins(18, 12, 18, 12)});
    snack_->hide();
    snackTimer_ = new QTimer(this);
    snackTimer_->setSingleShot(true);
    connect(snackTimer_, &QTimer::timeout, snack_, &QWidget::hide);

    container_.listen(aiOpponentsProvider, this, [this](const AsyncValue<QList<AiOpponent>>&) { rebuild(); });
    container_.listen(aiGameModeProvider, this, [this](GameMode m) {
        modes_->setSelected(m == GameMode::practice ? 0 : 1);
        rebuild();
    });
    container_.listen(aiConnectionModeProvider, this, [this](AiConnectionMode m) {
        connection_->setSelected(m == AiConnectionMode::online ? 0 : 1);
        rebuild();
    });
    followLookAndLanguage(this, [this, title] {
        back_->setToolTip(/*% "Back" */ qtTrId("common_back"));
        guide_->setToolTip(/*% "Guide" */ qtTrId("local_play_guide"));
        settings_->setToolTip(/*% "Settings" */ qtTrId("placeholder_settings"));
        title->setText(/*% "Practice with AI" */ qtTrId("local_play_practice_with_ai"));
        connection_->setLabels({/*% "Online Mode" */ qtTrId("local_play_online_mode"),
                                /*% "Offline Mode" */ qtTrId("local_play_offline_mode")});
        modes_->setLabels({/*% "Practice" */ qtTrId("local_play_practice"),
                           /*% "Challenge" */ qtTrId("local_play_challenge")});
        progressTitle_->setText(/*% "Unlock Progress" */ qtTrId("local_play_unlock_progress"));
        rebuild();
    });
}

AiOpponentSelectionScreen::~AiOpponentSelectionScreen() { *alive_ = false; }

QList<AiOpponentCard*> AiOpponentSelectionScreen::opponentCards() const { return findChildren<AiOpponentCard*>(); }
QList<AiOfflineLevelCard*> AiOpponentSelectionScreen::offlineCards() const { return findChildren<AiOfflineLevelCard*>(); }
QString AiOpponentSelectionScreen::progressText() const { return progress_->isHidden() ? QString() : progressCount_->text(); }
QString AiOpponentSelectionScreen::snackText() const { return snack_->isHidden() ? QString() : snack_->text(); }

void AiOpponentSelectionScreen::rebuild() {
    const bool online = container_.read(aiConnectionModeProvider) == AiConnectionMode::online;
    const bool practice = container_.read(aiGameModeProvider) == GameMode::practice;
    modes_->setVisible(online);
    modesGap_->setVisible(!online);
    const AsyncValue<QList<AiOpponent>> list = container_.read(aiOpponentsProvider);

    // A refresh keeps the shown list until the new one is there.
    if (online && list.isLoading() && scroll_->widget() && scroll_->widget()->property("online").toBool()) return;

    auto* body = new QWidget;
    body->setProperty("online", online && list.hasValue());
    body->setAutoFillBackground(false);
    // In the scroll area before the cards go in: handing it a filled widget
    // moves every card under a new parent, which resolves its style again.
    scroll_->setWidget(body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 4, 0, 16);
    col->setSpacing(12);
    if (!online) {
        auto* grid = new QGridLayout;
        grid->setSpacing(kOfflineGridGap);
        const int columns = columnsFor(width());
        for (int n = 1; n <= 10; ++n) {
            auto* card = new AiOfflineLevelCard(n, body);
            connect(card, &QAbstractButton::clicked, this, [this, n] { startGame(std::nullopt, n); });
            grid->addWidget(card, (n - 1) / columns, (n - 1) % columns);
        }
        col->addLayout(grid);
    } else if (list.isLoading()) {
        col->addStretch(1);
        auto* spin = new ProgressRing(36, localToken(this, ThemeToken::woodAccentInk), body);
        auto* text = new QLabel(/*% "Loading opponents..." */ qtTrId("local_play_loading_opponents"), body);
        text->setObjectName(QStringLiteral("aiLoading"));
        text->setAlignment(Qt::AlignCenter);
        setInk(text, ThemeToken::sheetInk);
        col->addWidget(spin, 0, Qt::AlignHCenter);
        col->addWidget(text);
        col->addStretch(1);
    } else if (list.hasError()) {
        col->addStretch(1);
        auto* mark = new QLabel(kitIconGlyph(0xe000), body);
        mark->setFont(kitIconFont(40));
        mark->setAlignment(Qt::AlignCenter);
        mark->setFixedSize(72, 72);
        setInk(mark, ThemeToken::danger);
        setSurface(mark, {ThemeToken::danger, ThemeToken::danger, std::nullopt, 36, 26 / 255.0, 0});
        auto* t = new QLabel(/*% "Error occurred" */ qtTrId("local_play_error_occurred"), body);
        t->setObjectName(QStringLiteral("aiErrorTitle"));
        t->setFont(kitTextFont(18, QFont::Bold));
        t->setAlignment(Qt::AlignCenter);
        setInk(t, ThemeToken::sheetInk);
        auto* m = new QLabel(list.error(), body);
        m->setWordWrap(true);
        m->setAlignment(Qt::AlignCenter);
        setInk(m, ThemeToken::sheetInk);
        auto* b = new QPushButton(/*% "Back" */ qtTrId("common_back"), body);
        b->setObjectName(QStringLiteral("aiErrorBack"));
        b->setFont(kitTextFont(14, QFont::Bold));
        setPrimaryLook(b, 12, QMargins(28, 10, 28, 10));
        connect(b, &QPushButton::clicked, this, &AiOpponentSelectionScreen::leave);
        col->addWidget(mark, 0, Qt::AlignHCenter);
        col->addWidget(t);
        col->addWidget(m);
        col->addWidget(b, 0, Qt::AlignHCenter);
        col->addStretch(1);
    } else {
        const QList<AiOpponent> all = list.value();
        QStringList order;
        for (const AiOpponent& o : all)
            if (!order.contains(o.titleKey)) order << o.titleKey;
        const int columns = columnsFor(width());
        // The stages the first frame shows come with the list; those below it
        // follow a frame apart, so no frame builds all twenty cards.
        const int shown = scroll_->viewport()->height();
        const int cardHeight = opponentCardHeight(scroll_->viewport()->width(), columns);
        int reach = 0;
        int now = 0;
        for (const QString& key : order) {
            if (now == 0 || reach <= shown) ++now;
            const int cards = int(std::count_if(all.begin(), all.end(), [&](const AiOpponent& o) { return o.titleKey == key; }));
            reach += 40 + ((cards + columns - 1) / columns) * (cardHeight + 12);
        }
        for (int i = 0; i < now; ++i) addStage(body, col, col->count(), order[i], all, columns);
        col->addSpacing(24);
        for (int i = now; i < order.size(); ++i) {
            QTimer::singleShot(16 * (i - now + 1), body, [this, body, col, key = order[i], order, all, columns] {
                if (scroll_->widget() != body) return;
                addStage(body, col, col->count() - 2, key, all, columns);
                sizeCards();
            });
        }
    }
    col->addStretch(1);
    sizeCards();

    const bool showProgress = online && list.hasValue();
    progress_->setVisible(showProgress);
    if (showProgress) {
        const QList<AiOpponent>& all = list.value();
        const int open = int(std::count_if(all.begin(), all.end(), [](const AiOpponent& o) { return o.isUnlocked; }));
        progressCount_->setText(QString::number(open) + QLatin1Char('/') + QString::number(all.size()));
        progressSubtitle_->setText(practice ? /*% "Win Matches to unlock" */ qtTrId("local_play_win_matches_unlock")
                                            : /*% "Win to advance to next level" */ qtTrId("local_play_win_advance_next_level"));
        const double fraction = all.isEmpty() ? 0 : double(open) / all.size();
        progressBar_->setProperty("fraction", fraction);
        progressBar_->update();
    }
}

void AiOpponentSelectionScreen::addStage(QWidget* body, QVBoxLayout* col, int at, const QString& key,
                                         const QList<AiOpponent>& all, int columns) {
    auto* head = new QLabel(aiStageName(key), body);
    head->setObjectName(QStringLiteral("stage-") + key);
    head->setFont(kitTextFont(17, QFont::Bold));
    setInk(head, ThemeToken::woodAccentInk);
    head->setContentsMargins(0, 4, 0, 0);
    col->insertWidget(at, head);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    int i = 0;
    for (const AiOpponent& o : all) {
        if (o.titleKey != key) continue;
        auto* card = new AiOpponentCard(o, body);
        connect(card, &QAbstractButton::clicked, this, [this, o] {
            if (!o.isUnlocked) {
                showSnack(/*% "You need to defeat the previous opponent to unlock this one" */ qtTrId("local_play_need_defeat_previous_opponent_unlock"),
                          2000);
                return;
            }
            startGame(o, std::nullopt);
        });
        grid->addWidget(card, i / columns, i % columns);
        ++i;
    }
    col->insertLayout(at + 1, grid);
}

// Cards keep their shape: the grid's width decides their height. Called
// whenever the viewport changes size, as only then is its width the one the
// cards get (the screen's own resize comes before its scroll area's).
void AiOpponentSelectionScreen::sizeCards() {
    const int columns = columnsFor(width());
    // The levels share the height a tall window gives them, each card at
    // most half again as tall as it is wide, rather than leaving the foot of
    // the page empty.
    if (const QList<AiOfflineLevelCard*> levels = offlineCards(); !levels.isEmpty()) {
        const int rows = int(levels.size() + columns - 1) / columns;
        const QSize view = scroll_->viewport()->size();
        const int room = view.height() - kOfflineGridFrame - kOfflineGridGap * (rows - 1);
        const int cardWidth = (view.width() - kOfflineGridGap * (columns - 1)) / columns;
        const int h = std::clamp(room / rows, kOfflineCardHeight, std::max(kOfflineCardHeight, cardWidth * 3 / 2));
        for (AiOfflineLevelCard* card : levels) card->setFixedHeight(h);
    }
    const int h = opponentCardHeight(scroll_->viewport()->width(), columns);
    for (AiOpponentCard* card : opponentCards()) card->setFixedHeight(h);
}

void AiOpponentSelectionScreen::resizeEvent(QResizeEvent*) {
    const int columns = columnsFor(width());
    // The portraits are made for the cards' size while the list loads, so its cards come with them.

    if (property("columns").toInt() != columns) {
        setProperty("columns", columns);
        rebuild();
    }
    if (!snack_->isHidden()) {
        const int w = std::min(width() - 48, 520);
        snack_->setFixedWidth(w);
        const int h = snack_->heightForWidth(w);
        snack_->setGeometry((width() - w) / 2, height() - h - 28, w, h);
    }
}

// The portraits are made for the cards' size while the list loads, so its
// cards come with them.
bool AiOpponentSelectionScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        sizeCards();
        const int columns = columnsFor(width());
        // At the size of the list's first frame, before its scroll bar shows:
        // the narrower cards beside the bar get theirs a moment later.
        const int viewport = scroll_->viewport()->width();
        const qreal dpr = devicePixelRatioF();
        const QList<int> widths = opponentCardWidths(viewport, columns);
        const int cardHeight = opponentCardHeight(viewport, columns);
        QHash<QString, int> placed;  // cards so far in each stage
        for (const AiOpponent& o : AiOpponentRepository::catalogue()) {
            const QSize card(widths[placed[o.titleKey]++ % columns], cardHeight);
            opponentPortrait(o.avatar, (QSizeF(card) * dpr).toSize(), dpr, true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AiOpponentSelectionScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalGround(p, rect(), this);
}

void AiOpponentSelectionScreen::showSnack(const QString& text, int ms) {
    snack_->setText(text);
    snack_->show();
    snack_->raise();
    const int w = std::min(width() - 48, 520);
    snack_->setFixedWidth(w);
    const int h = snack_->heightForWidth(w);
    snack_->setGeometry((width() - w) / 2, height() - h - 28, w, h);
    snackTimer_->start(ms);
}

void AiOpponentSelectionScreen::leave() {
    if (hooks_.leave) return hooks_.leave();
    std::shared_ptr<AppRouter> router = container_.read(routerProvider);
    if (router->canPop()) router->pop();
    else router->go(QStringLiteral("/"));
}

void AiOpponentSelectionScreen::startGame(const std::optional<AiOpponent>& opponent, std::optional<int> offlineLevel) {
    XiangqiAiPageArgs args;
    args.opponent = opponent;
    args.isPracticeMode = container_.read(aiGameModeProvider) == GameMode::practice;
    args.isOfflineLevel = offlineLevel.has_value();
    args.offlineLevel = offlineLevel;
    auto* page = new XiangqiAiPage(args, hooks_.pageHooks ? hooks_.pageHooks() : XiangqiAiPage::Hooks{});
    QFuture<QVariant> closed =
        hooks_.pushPage ? hooks_.pushPage(page) : container_.read(routerProvider)->pushPage(page);
    if (!opponent) return;
    std::shared_ptr<bool> alive = alive_;
    ProviderContainer* c = &container_;
    closed.then(this, [alive, c](QFuture<QVariant>) {
        if (*alive) c->invalidate(aiOpponentsProvider);
    });
}

void AiOpponentSelectionScreen::openGuide() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("aiGuideDialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setFixedWidth(380);
    followLookAndLanguage(box, [this, box] { fillGuide(box); });
    ModalLayer::Options options;
    options.label = QStringLiteral("ai_guide");
    auto* layer = new ModalLayer(this, box, options);
    layer->open();
}

void AiOpponentSelectionScreen::fillGuide(QWidget* box) {
    clearWidget(box);
    setSurface(box, {ThemeToken::sheetFill, ThemeToken::woodCardEdge, std::nullopt, 18});
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(22, 18, 22, 18);
    col->setSpacing(10);
    auto* head = new QLabel(QStringLiteral("<span style='font-family:\"%1\";font-size:22px;'>%2</span>&nbsp;&nbsp;%3")
                                .arg(kitIconFont(22).family(), kitIconGlyph(0xe887),
                                     /*% "Guide" */ qtTrId("local_play_guide")));
    head->setTextFormat(Qt::RichText);
    head->setFont(kitTextFont(19, QFont::Bold));
    setInk(head, ThemeToken::sheetInk);
    col->addWidget(head);
    auto section = [&](uint glyph, QRgb mark, const QString& heading, const QStringList& lines) {
        const QString color = readableInk(QColor::fromRgba(mark), cardFill(this)).name();
        auto* h = new QLabel(QStringLiteral("<span style='font-family:\"%1\";font-size:20px;color:%2;'>%3</span>&nbsp;&nbsp;"
                                            "<b style='color:%2;'>%4</b>")
                                 .arg(kitIconFont(20).family(), color, kitIconGlyph(glyph), heading));
        h->setTextFormat(Qt::RichText);
        h->setFont(kitTextFont(16, QFont::Bold));
        col->addWidget(h);
        for (const QString& l : lines) {
            auto* row = new QLabel(QStringLiteral("<span style='font-family:\"%1\";color:%2;'>%3</span>&nbsp;&nbsp;%4")
                                       .arg(kitIconFont(14).family(), color, kitIconGlyph(0xe86c), l.toHtmlEscaped()));
            row->setTextFormat(Qt::RichText);
            row->setFont(kitTextFont(14));
            setInk(row, ThemeToken::sheetInk);
            row->setContentsMargins(8, 0, 0, 0);
            col->addWidget(row);
        }
    };
    // Practice in the easiest level's green, challenge in the advanced difficulty's orange.
    section(0xe80c, aiOfflineLevelColor(1), /*% "Practice Mode" */ qtTrId("local_play_practice_mode"),
            {/*% "Play with unlocked opponents" */ qtTrId("local_play_play_with_unlocked_opponents"),
             /*% "Progress not saved" */ qtTrId("local_play_progress_not_saved"),
             /*% "Good for training" */ qtTrId("local_play_good_training")});
    col->addSpacing(4);
    section(0xea23, aiDifficultyColor(AiDifficulty::advanced), /*% "Challenge Mode" */ qtTrId("local_play_challenge_mode"),
            {/*% "Win to unlock new opponents" */ qtTrId("local_play_win_unlock_new_opponents"),
             /*% "Progress saved" */ qtTrId("local_play_progress_saved"),
             /*% "Real challenge" */ qtTrId("local_play_real_challenge")});
    col->addSpacing(6);
    auto* ok = new QPushButton(/*% "Got it" */ qtTrId("local_play_got_it"));
    ok->setObjectName(QStringLiteral("aiGuideOk"));
    ok->setCursor(Qt::PointingHandCursor);
    ok->setFont(kitTextFont(14, QFont::Bold));
    setPrimaryLook(ok, 12, QMargins(28, 10, 28, 10));
    col->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, box, [box] {
        if (auto* layer = qobject_cast<ModalLayer*>(box->parentWidget()); layer && !layer->isClosing()) layer->close();
    });
}

void installAiSelectionScreen(AppRouter& router, ProviderContainer& container,
                              std::function<XiangqiAiPage::Hooks()> pageHooks) {
    ProviderContainer* c = &container;
    router.setBuilder(QStringLiteral("/ai-opponent-selection"), [c, pageHooks](const NavigationState&) -> QWidget* {
        AiOpponentSelectionScreen::Hooks hooks;
        hooks.pageHooks = pageHooks;
        return new AiOpponentSelectionScreen(*c, hooks);
    });
}

}  // namespace pelvaro

#include "moc_ai_opponent_selection_screen.cpp"
