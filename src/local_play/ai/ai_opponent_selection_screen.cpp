#include "local_play/ai/ai_opponent_selection_screen.h"

#include "shared/widgets/progress_ring.h"
#include "shared/widgets/round_icon_button.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"

#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace pelvaro {

namespace {

constexpr QRgb kSelectedFill = 0xFF8D2F20;
constexpr QRgb kSelectedOutline = 0xFF5B1F18;
constexpr QRgb kSelectedInk = 0xFFF3E8D3;
constexpr QRgb kUnselectedInk = 0xFF22150D;
constexpr QRgb kUnselectedSymbol = 0xFF5E4A39;

bool darkOf(const QWidget* w) { return AppColors::of(w).isDark(); }
QColor inkOf(const QWidget* w) { return darkOf(w) ? QColor(0xF5, 0xE6, 0xC8) : QColor(0x3A, 0x22, 0x14); }
QColor cardFill(const QWidget* w) { return darkOf(w) ? QColor(0x33, 0x23, 0x18) : QColor(0xFF, 0xF8, 0xEC); }

QPushButton* iconButton(uint glyph, const QString& name, const QString& tip, const QColor& ink) {
    auto* b = roundIconButton(glyph, name, tip, ink);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A wide window shows a stage (five opponents) per row.
int columnsFor(int width) { return width >= 1000 ? 5 : width >= 600 ? 3 : 2; }

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// A level colour as the ink of a text on `background`: deepened (or, on the
// dark card, lightened) until it reads at 3:1 at least.
QColor readableInk(QColor color, const QColor& background) {
    const bool lighten = relativeLuminance(background) < 0.2;
    for (int i = 0; i < 12 && contrastRatio(color, background) < 3.5; ++i)
        color = lighten ? color.lighter(112) : color.darker(112);
    return color;
}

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
    const bool dark = darkOf(this);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(dark ? QColor(0x6B, 0x4A, 0x30) : QColor(0xD9, 0xC3, 0x9E), 1));
    p.setBrush(dark ? QColor(0x2A, 0x1C, 0x13) : QColor(0xF3, 0xE4, 0xC8));
    p.drawRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    const QRect first = segmentRect(0);
    QRectF pill(first.left() + position_ * first.width(), first.top(), first.width(), first.height());
    p.setPen(QPen(QColor::fromRgba(kSelectedOutline), 1.5));
    p.setBrush(QColor::fromRgba(kSelectedFill));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    for (int i = 0; i < segments_.size(); ++i) {
        const QRect r = segmentRect(i);
        const bool on = i == selected_;
        const QColor ink = on ? QColor::fromRgba(kSelectedInk) : (dark ? QColor(0xE8, 0xD5, 0xB5) : QColor::fromRgba(kUnselectedInk));
        const QColor symbol = on ? QColor::fromRgba(kSelectedInk) : (dark ? QColor(0xBF, 0xA8, 0x8A) : QColor::fromRgba(kUnselectedSymbol));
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
    portrait_ = decodedImage(assetPath(opponent_.avatar), QSize(320, 416));
}

// The portrait's smooth scale under a rounded clip costs about half a millisecond
// a card and an entrance repaints every card more than once: the card is painted
// once per look and copied after.
void AiOpponentCard::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const int state = (darkOf(this) ? 1 : 0) | (isDown() ? 2 : 0) | (underMouse() ? 4 : 0);
    const QString look = opponent_.displayName() + u'|' + kitTextFont(15, QFont::Bold).key();
    if (art_.isNull() || art_.size() != (QSizeF(size()) * dpr).toSize() || art_.devicePixelRatio() != dpr ||
        artState_ != state || artLook_ != look) {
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
    p.fillRect(r, darkOf(this) ? QColor(0x24, 0x18, 0x10) : QColor(0x3A, 0x28, 0x1C));
    if (!portrait_.isNull()) {
        p.setOpacity(open ? 1.0 : 0.4);
        const QSizeF scaled = QSizeF(portrait_.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2, scaled.width(),
                           scaled.height()),
                    portrait_);
        p.setOpacity(1);
    } else {
        p.fillRect(r, withAlpha(diff, 0.1));
        p.setFont(kitIconFont(r.width() * 0.4));
        p.setPen(withAlpha(diff, open ? 1.0 : 0.4));
        p.drawText(r.adjusted(0, 0, 0, -r.height() * 0.2), Qt::AlignCenter, kitIconGlyph(0xe7fd));
    }
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.4, QColor(0, 0, 0, 26));
    shade.setColorAt(1, QColor(0, 0, 0, 217));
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
        p.setBrush(QColor(0, 0, 0, 128));
        p.drawEllipse(c, 24, 24);
        p.setPen(Qt::white);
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
    p.setPen(Qt::white);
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
        p.setPen(QColor(255, 255, 255, 220));
        p.drawText(QRectF(badge.right() + 4, badge.top(), 22, badge.height()), Qt::AlignCenter, kitIconGlyph(0xe88e));
    }
}

// ---- offline level card ----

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
    const QPointF c(r.center().x(), r.top() + 34);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.15));
    p.drawEllipse(c, 22, 22);
    p.setPen(color);
    p.setFont(kitIconFont(24));
    p.drawText(QRectF(c.x() - 22, c.y() - 22, 44, 44), Qt::AlignCenter, kitIconGlyph(0xe322));
    p.setPen(inkOf(this));
    p.setFont(kitTextFont(15, QFont::Bold));
    p.drawText(QRectF(r.left() + 4, c.y() + 26, r.width() - 8, 22), Qt::AlignCenter, labelText());
    const QString depth = /*% "Depth " */ qtTrId("local_play_depth") + QString::number(level_);
    QFont f = kitTextFont(12, QFont::Bold);
    const int w = QFontMetrics(f).horizontalAdvance(depth) + 16;
    const QRectF badge(r.center().x() - w / 2.0, c.y() + 52, w, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.15));
    p.drawRoundedRect(badge, 10, 10);
    // On the badge's own tint over the card.
    const QColor card = cardFill(this);
    const QColor tint = QColor::fromRgbF(card.redF() * 0.85 + color.redF() * 0.15, card.greenF() * 0.85 + color.greenF() * 0.15,
                                         card.blueF() * 0.85 + color.blueF() * 0.15);
    p.setPen(readableInk(color, tint));
    p.setFont(f);
    p.drawText(badge, Qt::AlignCenter, depth);
}

// ---- screen ----

AiOpponentSelectionScreen::AiOpponentSelectionScreen(ProviderContainer& container, Hooks hooks, QWidget* parent)
    : QWidget(parent), container_(container), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("aiOpponentSelection"));
    const QColor ink = inkOf(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    back_ = iconButton(0xe5c4, QStringLiteral("aiSelectionBack"), /*% "Back" */ qtTrId("common_back"), ink);
    connect(back_, &QPushButton::clicked, this, &AiOpponentSelectionScreen::leave);
    top->addWidget(back_);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("aiSelectionTitle"));
    title->setFont(kitTextFont(22, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color:%1;").arg(ink.name()));
    title->setWordWrap(true);
    top->addWidget(title, 1);
    guide_ = iconButton(0xe887, QStringLiteral("aiGuide"), /*% "Guide" */ qtTrId("local_play_guide"), ink);
    connect(guide_, &QPushButton::clicked, this, &AiOpponentSelectionScreen::openGuide);
    top->addWidget(guide_);
    settings_ = iconButton(0xe8b8, QStringLiteral("aiSelectionSettings"), /*% "Settings" */ qtTrId("placeholder_settings"), ink);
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
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll_->viewport()->setAutoFillBackground(false);
    useThinScrollBars(scroll_);
    col->addWidget(scroll_, 1);

    progress_ = new QWidget(this);
    progress_->setObjectName(QStringLiteral("aiProgressCard"));
    progress_->setAttribute(Qt::WA_StyledBackground);
    const bool dark = darkOf(this);
    progress_->setStyleSheet(QStringLiteral("#aiProgressCard{background:%1;border:1px solid %2;border-radius:14px;}")
                                 .arg(cardFill(this).name(), dark ? "#6B4A30" : "#D9C39E"));
    auto* pc = new QGridLayout(progress_);
    pc->setContentsMargins(16, 12, 16, 12);
    pc->setVerticalSpacing(6);
    progressTitle_ = new QLabel(/*% "Unlock Progress" */ qtTrId("local_play_unlock_progress"));
    progressTitle_->setFont(kitTextFont(16, QFont::Bold));
    progressTitle_->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(ink.name()));
    progressSubtitle_ = new QLabel;
    progressSubtitle_->setObjectName(QStringLiteral("aiProgressSubtitle"));
    progressSubtitle_->setFont(kitTextFont(13));
    progressSubtitle_->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(dark ? "#BFA88A" : "#6B5440"));
    progressCount_ = new QLabel;
    progressCount_->setObjectName(QStringLiteral("aiProgressCount"));
    progressCount_->setFont(kitTextFont(20, QFont::Bold));
    progressCount_->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(dark ? "#D4AF37" : "#8D2F20"));
    progressBar_ = new QWidget;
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
    snack_->setStyleSheet(QStringLiteral("QLabel{background:rgba(34,21,13,235);color:#F3E8D3;border-radius:12px;"
                                         "padding:12px 18px;}"));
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
        const QColor lookInk = inkOf(this);
        const bool lookDark = darkOf(this);
        setRoundIconInk(back_, lookInk);
        back_->setToolTip(/*% "Back" */ qtTrId("common_back"));
        setRoundIconInk(guide_, lookInk);
        guide_->setToolTip(/*% "Guide" */ qtTrId("local_play_guide"));
        setRoundIconInk(settings_, lookInk);
        settings_->setToolTip(/*% "Settings" */ qtTrId("placeholder_settings"));
        title->setText(/*% "Practice with AI" */ qtTrId("local_play_practice_with_ai"));
        title->setStyleSheet(QStringLiteral("color:%1;").arg(lookInk.name()));
        connection_->setLabels({/*% "Online Mode" */ qtTrId("local_play_online_mode"),
                                /*% "Offline Mode" */ qtTrId("local_play_offline_mode")});
        modes_->setLabels({/*% "Practice" */ qtTrId("local_play_practice"),
                           /*% "Challenge" */ qtTrId("local_play_challenge")});
        progress_->setStyleSheet(QStringLiteral("#aiProgressCard{background:%1;border:1px solid %2;border-radius:14px;}")
                                     .arg(cardFill(this).name(), lookDark ? "#6B4A30" : "#D9C39E"));
        progressTitle_->setText(/*% "Unlock Progress" */ qtTrId("local_play_unlock_progress"));
        progressTitle_->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(lookInk.name()));
        progressSubtitle_->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(lookDark ? "#BFA88A" : "#6B5440"));
        progressCount_->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(lookDark ? "#D4AF37" : "#8D2F20"));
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
    const QColor ink = inkOf(this);

    // A refresh keeps the shown list until the new one is there.
    if (online && list.isLoading() && scroll_->widget() && scroll_->widget()->property("online").toBool()) return;

    auto* body = new QWidget;
    body->setProperty("online", online && list.hasValue());
    body->setAutoFillBackground(false);
    // In the scroll area before the cards go in: handing it a filled widget
    // moves every card under a new parent, which resolves its style again.
    scroll_->setWidget(body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 4, 8, 16);
    col->setSpacing(12);
    if (!online) {
        auto* grid = new QGridLayout;
        grid->setSpacing(12);
        for (int n = 1; n <= 10; ++n) {
            auto* card = new AiOfflineLevelCard(n, body);
            connect(card, &QAbstractButton::clicked, this, [this, n] { startGame(std::nullopt, n); });
            grid->addWidget(card, (n - 1) / 2, (n - 1) % 2);
        }
        col->addLayout(grid);
    } else if (list.isLoading()) {
        col->addStretch(1);
        auto* spin = new ProgressRing(36, darkOf(this) ? QColor(0xD4AF37) : QColor(0x8D2F20), body);
        auto* text = new QLabel(/*% "Loading opponents..." */ qtTrId("local_play_loading_opponents"), body);
        text->setObjectName(QStringLiteral("aiLoading"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color:%1;").arg(ink.name()));
        col->addWidget(spin, 0, Qt::AlignHCenter);
        col->addWidget(text);
        col->addStretch(1);
    } else if (list.hasError()) {
        col->addStretch(1);
        auto* mark = new QLabel(kitIconGlyph(0xe000), body);
        mark->setFont(kitIconFont(40));
        mark->setAlignment(Qt::AlignCenter);
        mark->setFixedSize(72, 72);
        mark->setStyleSheet(QStringLiteral("color:#EF4444;background:rgba(239,68,68,26);border-radius:36px;"));
        auto* t = new QLabel(/*% "Error occurred" */ qtTrId("local_play_error_occurred"), body);
        t->setObjectName(QStringLiteral("aiErrorTitle"));
        t->setFont(kitTextFont(18, QFont::Bold));
        t->setAlignment(Qt::AlignCenter);
        t->setStyleSheet(QStringLiteral("color:%1;").arg(ink.name()));
        auto* m = new QLabel(list.error(), body);
        m->setWordWrap(true);
        m->setAlignment(Qt::AlignCenter);
        m->setStyleSheet(QStringLiteral("color:%1;").arg(ink.name()));
        auto* b = new QPushButton(/*% "Back" */ qtTrId("common_back"), body);
        b->setObjectName(QStringLiteral("aiErrorBack"));
        b->setStyleSheet(QStringLiteral("QPushButton{background:#8D2F20;color:#F3E8D3;border:none;border-radius:12px;padding:10px 28px;font-weight:700;}"));
        connect(b, &QPushButton::clicked, this, &AiOpponentSelectionScreen::leave);
        col->addWidget(mark, 0, Qt::AlignHCenter);
        col->addWidget(t);
        col->addWidget(m);
        col->addWidget(b, 0, Qt::AlignHCenter);
        col->addStretch(1);
    } else {
        QStringList order;
        for (const AiOpponent& o : list.value())
            if (!order.contains(o.titleKey)) order << o.titleKey;
        const int columns = columnsFor(width());
        for (const QString& key : order) {
            auto* head = new QLabel(aiStageName(key), body);
            head->setObjectName(QStringLiteral("stage-") + key);
            head->setFont(kitTextFont(17, QFont::Bold));
            head->setStyleSheet(QStringLiteral("color:%1;padding-top:4px;").arg(darkOf(this) ? "#D4AF37" : "#8D2F20"));
            col->addWidget(head);
            auto* grid = new QGridLayout;
            grid->setSpacing(12);
            int i = 0;
            for (const AiOpponent& o : list.value()) {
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
            col->addLayout(grid);
        }
        col->addSpacing(24);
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
        const bool dark = darkOf(this);
        progressBar_->setStyleSheet(
            QStringLiteral("#aiProgressBar{border:none;border-radius:4px;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                           "stop:0 #8D2F20,stop:%1 #D4AF37,stop:%2 %3,stop:1 %3);}")
                .arg(std::max(0.0, fraction - 0.0001))
                .arg(std::min(1.0, fraction + 0.0001))
                .arg(dark ? "#4A3526" : "#EAD9BB"));
        progressBar_->setProperty("fraction", fraction);
    }
}

// Cards keep their shape: the grid's width decides their height.
void AiOpponentSelectionScreen::sizeCards() {
    const int columns = columnsFor(width());
    const int inner = std::max(200, scroll_->viewport()->width() - 8);
    const int cardW = (inner - 12 * (columns - 1)) / columns;
    for (AiOpponentCard* card : opponentCards()) card->setFixedHeight(std::max(150, int(cardW * 1.22)));
    for (AiOfflineLevelCard* card : offlineCards()) card->setFixedHeight(132);
}

void AiOpponentSelectionScreen::resizeEvent(QResizeEvent*) {
    const int columns = columnsFor(width());
    if (property("columns").toInt() != columns) {
        setProperty("columns", columns);
        rebuild();
    }
    sizeCards();
    if (!snack_->isHidden()) {
        const int w = std::min(width() - 48, 520);
        snack_->setFixedWidth(w);
        const int h = snack_->heightForWidth(w);
        snack_->setGeometry((width() - w) / 2, height() - h - 28, w, h);
    }
}

void AiOpponentSelectionScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = darkOf(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, dark ? QColor(0x2A, 0x1C, 0x13) : QColor(0xF6, 0xEC, 0xDA));
    g.setColorAt(1, dark ? QColor(0x17, 0x0F, 0x0A) : QColor(0xE9, 0xD7, 0xBA));
    p.fillRect(rect(), g);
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
    const bool dark = darkOf(this);
    box->setStyleSheet(QStringLiteral("#aiGuideDialog{background:%1;border:1px solid %2;border-radius:18px;}")
                           .arg(cardFill(this).name(), dark ? "#6B4A30" : "#D9C39E"));
    const QColor ink = inkOf(this);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(22, 18, 22, 18);
    col->setSpacing(10);
    auto* head = new QLabel(QStringLiteral("<span style='font-family:\"%1\";font-size:22px;'>%2</span>&nbsp;&nbsp;%3")
                                .arg(kitIconFont(22).family(), kitIconGlyph(0xe887),
                                     /*% "Guide" */ qtTrId("local_play_guide")));
    head->setTextFormat(Qt::RichText);
    head->setFont(kitTextFont(19, QFont::Bold));
    head->setStyleSheet(QStringLiteral("color:%1;border:none;").arg(ink.name()));
    col->addWidget(head);
    auto section = [&](uint glyph, const QString& colorName, const QString& heading, const QStringList& lines) {
        const QString color = readableInk(QColor(colorName), cardFill(this)).name();
        auto* h = new QLabel(QStringLiteral("<span style='font-family:\"%1\";font-size:20px;color:%2;'>%3</span>&nbsp;&nbsp;"
                                            "<b style='color:%2;'>%4</b>")
                                 .arg(kitIconFont(20).family(), color, kitIconGlyph(glyph), heading));
        h->setTextFormat(Qt::RichText);
        h->setFont(kitTextFont(16, QFont::Bold));
        h->setStyleSheet(QStringLiteral("border:none;"));
        col->addWidget(h);
        for (const QString& l : lines) {
            auto* row = new QLabel(QStringLiteral("<span style='font-family:\"%1\";color:%2;'>%3</span>&nbsp;&nbsp;%4")
                                       .arg(kitIconFont(14).family(), color, kitIconGlyph(0xe86c), l.toHtmlEscaped()));
            row->setTextFormat(Qt::RichText);
            row->setFont(kitTextFont(14));
            row->setStyleSheet(QStringLiteral("color:%1;border:none;padding-left:8px;").arg(ink.name()));
            col->addWidget(row);
        }
    };
    section(0xe80c, QStringLiteral("#4CAF50"), /*% "Practice Mode" */ qtTrId("local_play_practice_mode"),
            {/*% "Play with unlocked opponents" */ qtTrId("local_play_play_with_unlocked_opponents"),
             /*% "Progress not saved" */ qtTrId("local_play_progress_not_saved"),
             /*% "Good for training" */ qtTrId("local_play_good_training")});
    col->addSpacing(4);
    section(0xea23, QStringLiteral("#FF9800"), /*% "Challenge Mode" */ qtTrId("local_play_challenge_mode"),
            {/*% "Win to unlock new opponents" */ qtTrId("local_play_win_unlock_new_opponents"),
             /*% "Progress saved" */ qtTrId("local_play_progress_saved"),
             /*% "Real challenge" */ qtTrId("local_play_real_challenge")});
    col->addSpacing(6);
    auto* ok = new QPushButton(/*% "Got it" */ qtTrId("local_play_got_it"));
    ok->setObjectName(QStringLiteral("aiGuideOk"));
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(QStringLiteral("QPushButton{background:#8D2F20;color:#F3E8D3;border:1px solid #5B1F18;border-radius:12px;"
                                     "padding:10px 28px;font-weight:700;}QPushButton:hover{background:#A33A28;}"));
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
