#include "app/home/home_main_tab.h"

#include "shared/coach_marks/tutorial_flags.h"
#include "app/settings/quick_settings_sheet.h"

#include "account/current_user.h"
#include "account/profile_requests.h"
#include "account/stored_profile.h"
#include "app/home/home_page_view.h"
#include "shell/home_state.h"
#include "app/startup/initializer.h"
#include "board/soft_shapes.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/scaling.h"
#include "online/lobby/online_play_panel.h"
#include "services/server_state.h"
#include "services/ws_providers.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/ornate_background_button.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "board/art_cache.h"
#include "shell/theme_icons.h"
#include "shell/shell_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QFontMetricsF>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace pelvaro {

namespace {

QColor tone(const QWidget* w, ThemeToken t) { return themeTokenOf(w, t); }
QColor tone(const QWidget* w, ThemeToken t, int alpha) {
    QColor c = themeTokenOf(w, t);
    c.setAlpha(alpha);
    return c;
}

// The parchment panel the top bar and the cards share, in the theme's own tone.
void paintCream(const QWidget* w, QPainter& p, const QRectF& r, qreal radius) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, tone(w, ThemeToken::parchmentCardTop));
    g.setColorAt(1, tone(w, ThemeToken::parchmentCardFoot));
    p.setPen(QPen(tone(w, ThemeToken::parchmentCardEdge), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
}

QImage asset(const QString& path, const QSize& box) { return decodedImage(path, box); }

// A card's art as the dark theme shows it: the paper around the figures lifted off (the paper taken as
// the colour of the art's top left corner, where no figure stands), the figures kept in their colours
// over the wood, cream within an outline (a piece's disc) kept too; `grey` also takes the colour out,
// for a card that cannot be opened. Veiling the whole art in the wood washed the figures out, and a
// disabled card then differed little. Kept with the looks, by image and kind.
QImage darkCardArt(const QImage& art, bool grey) {
    const QString key = QStringLiteral("home-dark-card-art:") + QString::number(art.cacheKey()) + (grey ? u'g' : u'c');
    if (const std::optional<QImage> hit = lookCache().find(key)) return *hit;
    QImage out = art.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) return out;
    const int w = out.width(), h = out.height();
    const QRgb corner = out.pixel(std::min(2, w - 1), std::min(2, h - 1));
    const float paper[3] = {qRed(corner) / 255.f, qGreen(corner) / 255.f, qBlue(corner) / 255.f};
    // The least opacity that gives a pixel's colour over the paper.
    std::vector<float> opacity(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const float c[3] = {qRed(line[x]) / 255.f, qGreen(line[x]) / 255.f, qBlue(line[x]) / 255.f};
            float a = 0;
            for (int i = 0; i < 3; ++i) {
                const float d = c[i] - paper[i];
                if (d > 0) a = std::max(a, paper[i] < 1 ? d / (1 - paper[i]) : 1.f);
                else if (d < 0) a = std::max(a, paper[i] > 0 ? -d / paper[i] : 1.f);
            }
            opacity[size_t(y) * w + x] = std::min(a, 1.f);
        }
    }
    // The paper is what is reached from the edges without crossing a figure's line.
    constexpr float kLine = 0.55f;
    std::vector<char> ground(size_t(w) * h, 0);
    std::vector<int> todo;
    const auto reach = [&](int x, int y) {
        const size_t i = size_t(y) * w + x;
        if (ground[i] || opacity[i] >= kLine) return;
        ground[i] = 1;
        todo.push_back(int(i));
    };
    for (int x = 0; x < w; ++x) reach(x, 0), reach(x, h - 1);
    for (int y = 0; y < h; ++y) reach(0, y), reach(w - 1, y);
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % w, y = i / w;
        if (x > 0) reach(x - 1, y);
        if (x + 1 < w) reach(x + 1, y);
        if (y > 0) reach(x, y - 1);
        if (y + 1 < h) reach(x, y + 1);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            float c[3] = {qRed(line[x]) / 255.f, qGreen(line[x]) / 255.f, qBlue(line[x]) / 255.f};
            float a = 1;
            if (ground[i]) {
                a = opacity[i];
                if (a <= 0.01f) {
                    line[x] = 0;
                    continue;
                }
                for (int k = 0; k < 3; ++k) c[k] = std::clamp((c[k] - paper[k]) / a + paper[k], 0.f, 1.f);
            }
            if (grey) c[0] = c[1] = c[2] = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
            line[x] = QColor::fromRgbF(c[0], c[1], c[2], a * qAlpha(line[x]) / 255.f).rgba();
        }
    }
    lookCache().insert(key, out);
    return out;
}

}  // namespace

// The home column is drawn from a design 1032 units wide: its parts scale with
// the column, not the window, so they keep their proportions at any width.
qreal homeColumnUnit(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* tab = qobject_cast<const HomeMainTab*>(w)) return tab->columnWidth() / 1032.0;
    return ScreenScale::current().scaleMin() * 0.5;
}

namespace {

qreal cu(const QWidget* w, qreal v) { return v * homeColumnUnit(w); }
// Text never drops below a readable size.
qreal cuText(const QWidget* w, qreal v, qreal minimum) { return qMax(minimum, cu(w, v)); }

}  // namespace

void switchHomeTab(ProviderContainer& container, int tab) {
    container.set(homeTabIndexProvider, tab);
    if (auto* controller = qobject_cast<HomePageController*>(container.read(homePageControllerProvider).data()))
        if (controller->attached()) controller->animateToPage(tab - 1);
}

// ---- BlurFadeEffect

void BlurFadeEffect::setAmount(qreal amount) {
    amount_ = qBound<qreal>(0, amount, 1);
    update();
}

void BlurFadeEffect::draw(QPainter* painter) {
    if (amount_ <= 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull()) return;
    QImage blurred = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blurImage(blurred, 4.0 * source.devicePixelRatio());
    const QTransform saved = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1.0 - amount_);
    painter->drawPixmap(offset, source);
    painter->setOpacity(amount_ * 0.66);
    painter->drawImage(offset, blurred);
    painter->setOpacity(1.0);
    painter->setWorldTransform(saved);
}

// ---- HomeIconButton

HomeIconButton::HomeIconButton(uint iconCodePoint, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), icon_(iconCodePoint), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

QSize HomeIconButton::sizeHint() const {
    const int s = qRound(cu(this, 132));
    return {s, s};
}

void HomeIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const QRectF r((width() - side) / 2 + 1, (height() - side) / 2 + 1, side - 2, side - 2);
    p.setPen(QPen(tone(this, ThemeToken::parchmentCardEdge), 1.5));
    p.setBrush(tone(this, pressed_ ? ThemeToken::parchmentPressed : ThemeToken::parchmentWash));
    p.drawRoundedRect(r, side * 0.22, side * 0.22);
    p.setPen(tone(this, ThemeToken::parchmentInk));
    p.setFont(kitIconFont(side * 0.5));
    p.drawText(r, Qt::AlignCenter, kitIconGlyph(icon_));
}

void HomeIconButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void HomeIconButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool was = pressed_;
    pressed_ = false;
    update();
    if (was && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

// ---- HomeRatingLine

HomeRatingLine::HomeRatingLine(QString imagePath, QString text, QWidget* parent)
    : QWidget(parent), imagePath_(std::move(imagePath)), text_(std::move(text)) {}

void HomeRatingLine::setText(const QString& text) {
    text_ = text;
    update();
}

QSize HomeRatingLine::sizeHint() const { return {qRound(cu(this, 400)), qRound(qMax(cu(this, 56), cu(this, 20) * 2.6))}; }

QRectF HomeRatingLine::textBox() const {
    const qreal s = qMin<qreal>(cu(this, 56), height());
    return QRectF(s + cu(this, 12), 0, width() - s - cu(this, 12), height());
}

QFont HomeRatingLine::lineFont(QStringList* lines) const {
    const qreal width = textBox().width();
    const qreal size = cuText(this, 20, 12);
    // A size down or two before the line is broken; never below 11 px.
    for (qreal tried = size; tried >= qMax<qreal>(11, size * 0.8); tried -= 0.5) {
        QFont f = kitTextFont(tried, QFont::Medium);
        if (QFontMetricsF(f).horizontalAdvance(text_) <= width) {
            *lines = {text_};
            return f;
        }
    }
    QFont f = kitTextFont(qMax<qreal>(11, size * 0.8), QFont::Medium);
    const QFontMetricsF m(f);
    // The game's name, then its rating and rank whole.
    const int colon = text_.indexOf(QStringLiteral(": "));
    if (colon > 0)
        *lines = {m.elidedText(text_.left(colon + 1), Qt::ElideRight, width),
                  m.elidedText(text_.mid(colon + 2), Qt::ElideRight, width)};
    else
        *lines = {m.elidedText(text_, Qt::ElideRight, width)};
    return f;
}

QStringList HomeRatingLine::shownLines() const {
    QStringList lines;
    lineFont(&lines);
    return lines;
}

void HomeRatingLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin<qreal>(cu(this, 56), height());
    const QRectF box(0, (height() - s) / 2, s, s);
    const QImage image = asset(imagePath_, QSize(qRound(s * devicePixelRatioOf(this)), 0));
    if (!image.isNull()) {
        p.drawImage(box, image);
    } else {
        p.setPen(tone(this, ThemeToken::woodCrimson));
        p.setFont(kitIconFont(s * 0.8));
        p.drawText(box, Qt::AlignCenter, kitIconGlyph(0xe3f4));  // image
    }
    p.setPen(tone(this, ThemeToken::parchmentInk));
    QStringList lines;
    p.setFont(lineFont(&lines));
    const QRectF text = textBox();
    const qreal lh = QFontMetricsF(p.font()).height();
    const qreal top = text.center().y() - lh * lines.size() / 2;
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(text.left(), top + i * lh, text.width(), lh), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
}

// ---- HomeUserCard

HomeUserCard::HomeUserCard(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("homeUserCard"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    xiangqi_ = new HomeRatingLine(QStringLiteral("images/Icons/king.webp"), QString(), this);
    hidden_ = new HomeRatingLine(QStringLiteral("images/Icons/hide.webp"), QString(), this);
    column->addWidget(xiangqi_);
    column->addWidget(hidden_);
    column->addStretch(1);
    container_.listen(playerFiguresProvider, this, [this](const PlayerFigures&) { refreshTexts(); });
}

int HomeUserCard::ratingFor(const PlayerFigures& figures, GameKind kind) { return figures.rating(kind).value_or(1000); }

QString HomeUserCard::lineText(const QString& game, int elo) {
    return game + QStringLiteral(": ") + QString::number(elo) + QStringLiteral(" (") +
           (/*% "Beginner" */ qtTrId("app_beginner")) + QStringLiteral(")");
}

void HomeUserCard::setUser(const CurrentUser& user) {
    user_ = user;
    refreshTexts();
}

void HomeUserCard::refreshTexts() {
    if (!user_) return;
    name_ = user_->displayLabel();
    const PlayerFigures figures = container_.read(playerFiguresProvider);
    xiangqi_->setText(lineText(/*% "Xiangqi" */ qtTrId("common_xiangqi"),
                               ratingFor(figures, GameKind::xiangqi)));
    hidden_->setText(lineText(hiddenVariantName(),
                              ratingFor(figures, GameKind::xiangqi_hidden)));
    update();
}

void HomeUserCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) refreshTexts();
    QWidget::changeEvent(event);
}

void HomeUserCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = kitTextFont(cuText(this, 30, 15), QFont::Bold);
    p.setFont(f);
    p.setPen(tone(this, ThemeToken::parchmentInk));
    const QFontMetricsF m(f);
    const qreal top = xiangqi_->geometry().top() - m.height() * 1.15;
    p.drawText(QRectF(0, top, width(), m.height()), Qt::AlignLeft | Qt::AlignVCenter,
               m.elidedText(name_, Qt::ElideRight, width()));
}

void HomeUserCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!isTapInside(this, event)) return;
    container_.set(focusDisplayNameRequest, true);
    switchHomeTab(container_, 4);
}

// ---- HomeTopBarPlaceholder

void HomeTopBarPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tone(this, ThemeToken::parchmentCardEdge, 60));
    const qreal total = cu(this, 48) + cu(this, 28) + cu(this, 44) + cu(this, 20) + cu(this, 44);
    qreal y = (height() - total) / 2;
    const struct { qreal w, h, gap; } bars[] = {{240, 48, 28}, {500, 44, 20}, {440, 44, 0}};
    for (const auto& b : bars) {
        const qreal bw = qMin<qreal>(cu(this, b.w), width());
        p.drawRoundedRect(QRectF(0, y, bw, cu(this, b.h)), cu(this, b.h) / 2, cu(this, b.h) / 2);
        y += cu(this, b.h) + cu(this, b.gap);
    }
}

// ---- HomeTopBar

HomeTopBar::HomeTopBar(ProviderContainer& container, std::function<void()> avatarAction, QWidget* parent)
    : QWidget(parent), container_(container), avatarAction_(std::move(avatarAction)) {
    setObjectName(QStringLiteral("homeTopBar"));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row_ = row;
    avatar_ = new PlayerAvatar(&container_, [this] {
        if (avatarAction_) avatarAction_();
    });
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    card_ = new HomeUserCard(container_);
    placeholder_ = new HomeTopBarPlaceholder;
    row->addWidget(card_, 1);
    row->addWidget(placeholder_, 1);
    friends_ = new HomeIconButton(0xe7ef, [this] { openFriends(); });  // group
    settings_ = new HomeIconButton(0xe8b8, [this] { showQuickSettingsSheet(container_, this); });
    friends_->setObjectName(QStringLiteral("homeFriendsButton"));
    settings_->setObjectName(QStringLiteral("homeSettingsButton"));
    row->addWidget(friends_, 0, Qt::AlignVCenter);
    row->addWidget(settings_, 0, Qt::AlignVCenter);

    OrnateSurfaceOptions options;
    options.id = QStringLiteral("home.topbar");
    options.assetPath = QStringLiteral("assets/images/home/top.webp");
    options.palette = OrnateButtonPalette::light();
    options.cornerRadius = 18;
    auto* surface = new OrnateSurface(options, content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    surface_ = surface;
    // In the dark theme the parchment is veiled in the theme's wood, as the cards are.
    followLookAndLanguage(this, container_, [this, surface] {
        OrnateSurfaceOptions look = surface->options();
        const bool dark = AppColors::of(this).isDark();
        look.palette = dark ? OrnateButtonPalette::dark() : OrnateButtonPalette::light();
        look.overlayColor = dark ? tone(this, ThemeToken::parchmentCardFoot, 215) : QColor(Qt::transparent);
        surface->setOptions(look);
    });

    container_.listen(currentUserProvider, this, [this](const CurrentUserState&) { followUser(); });
    // The stored avatar only asks for a redraw.
    container_.listen(storedAvatarUrlProvider, this,
                      [this](const AsyncValue<std::optional<QString>>&) { update(); });
    container_.listen(initializerProvider, this, [this](const AsyncValue<InitResult>&) { followDecision(true); });
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { followUser(); });
    followUser();
    followDecision(false);
}

void HomeTopBar::applyUnit() {
    // A bar squeezed below its design height takes its parts down with it.
    const qreal u = qMin(homeColumnUnit(this), height() / 400.0);
    const int pad = qRound(28 * u);
    row_->setContentsMargins(pad * 2, pad, pad * 2, pad);
    row_->setSpacing(qRound(24 * u));
    const int button = qMax(28, qRound(132 * u));
    friends_->setFixedSize(button, button);
    settings_->setFixedSize(button, button);
    // The avatar fits the bar's height (its ring and shadow included).
    avatar_->setDiameter(qMin(ScreenScale::current().w(256), qreal(qMax(40, height() - 2 * pad - 8))));
    // Room for the name above the two rating lines.
    card_->layout()->setContentsMargins(0, qRound(cuText(this, 30, 15) * 1.4), 0, 0);
    for (auto* line : {card_->xiangqiLine(), card_->hiddenLine()})
        line->setFixedHeight(qRound(qMax(56 * u, cuText(this, 20, 12) * 2.7)));
}

bool HomeTopBar::showsPlaceholder() const { return !placeholder_->isHidden(); }

void HomeTopBar::followUser() {
    const auto user = container_.read(currentUserProvider).user();
    card_->setVisible(user.has_value());
    placeholder_->setVisible(!user.has_value());
    if (user) card_->setUser(*user);
}

qreal HomeTopBar::blurAmount() const { return effect_ ? effect_->amount() : 0.0; }

void HomeTopBar::setBlur(qreal amount) {
    // The effect only lives while it shows: children painted through an effect
    // lose their own clipping, so the plain bar has none.
    if (amount <= 0) {
        if (effect_) surface_->setGraphicsEffect(nullptr);
        effect_ = nullptr;
        return;
    }
    if (!effect_) {
        effect_ = new BlurFadeEffect(surface_);
        surface_->setGraphicsEffect(effect_);
    }
    effect_->setAmount(amount);
}

void HomeTopBar::followDecision(bool animate) {
    const qreal target = container_.read(initializerProvider).isLoading() ? 1.0 : 0.0;
    if (fade_) fade_->stop();
    if (!animate || fadeMs_ <= 0 || qFuzzyCompare(blurAmount() + 1, target + 1)) {
        setBlur(target);
        return;
    }
    auto* a = new QVariantAnimation(this);
    a->setDuration(fadeMs_);
    a->setStartValue(blurAmount());
    a->setEndValue(target);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setBlur(v.toReal()); });
    fade_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomeTopBar::openFriends() {
    container_.set(communityRequestedTabProvider, std::optional<int>(0));
    switchHomeTab(container_, 1);
}

// ---- feature items and ModeCard

QList<HomeFeatureItem> homeFeatureItems() {
    return {
        {QStringLiteral("home.feature.ai"), QStringLiteral("ai"), /*% "AI Training" */ QT_TRID_NOOP("app_feature_ai"),
         QStringLiteral("assets/images/home/vsAIBG.webp"), true},
        {QStringLiteral("home.feature.puzzle"), QStringLiteral("puzzle"), /*% "Puzzles" */ QT_TRID_NOOP("app_feature_puzzle"),
         QStringLiteral("assets/images/home/puzzleBG.webp"), false},
        {QStringLiteral("home.feature.offline"), QStringLiteral("offline"),
         /*% "Offline Play" */ QT_TRID_NOOP("app_feature_offline"), QStringLiteral("assets/images/home/offlineBG.webp"), true},
        {QStringLiteral("home.feature.leaderboard"), QStringLiteral("leaderboard"),
         /*% "Leaderboard" */ QT_TRID_NOOP("app_feature_leaderboard"), QStringLiteral("assets/images/home/LeaderboadBG.webp"),
         false},
    };
}

namespace {
ModeCardText layoutModeCardTextAt(const QRectF& card, qreal unit, qreal leftInset, const QString& title,
                                  const QString& subtitle, qreal leastTitleShare, bool* cut, bool* roomy) {
    ModeCardText t;
    // The scenes keep their subject in the right 38 %: the text keeps to the rest.
    const qreal left = card.left() + leftInset * unit;
    const qreal right = std::min(card.right() - 52 * unit, card.left() + card.width() * 0.62);
    const QRectF box(left, card.top() + 52 * unit, std::max<qreal>(1, right - left),
                     std::max<qreal>(1, card.height() - 52 * unit - 20 * unit));
    const int flags = Qt::TextWordWrap | Qt::AlignLeft;
    qreal size = std::max<qreal>(17, 39 * unit);
    // One line when a slightly smaller title gets there: a title broken over
    // two short lines reads worse than one a size down.
    for (qreal tried = size; tried >= std::max<qreal>(14, size * leastTitleShare); tried *= 0.96) {
        if (QFontMetricsF(kitTextFont(tried, QFont::Bold)).horizontalAdvance(title) <= box.width()) {
            size = tried;
            break;
        }
    }
    for (int i = 0; i < 16; ++i) {
        t.titleFont = kitTextFont(size, QFont::Bold);
        const QFontMetricsF fm(t.titleFont);
        t.title = fm.boundingRect(QRectF(box.left(), box.top(), box.width(), 10000), flags, title);
        // Two lines at most, and no word wider than the column.
        bool wordsFit = true;
        for (const QString& word : title.split(u' ', Qt::SkipEmptyParts))
            wordsFit = wordsFit && fm.horizontalAdvance(word) <= box.width() + 0.5;
        if (t.title.height() <= fm.height() * 2.1 && wordsFit) break;
        size *= 0.92;
    }
    // The subtitle: four lines at most in the room left. On a small card the
    // gaps around the accent bar close up first, then the text shrinks a
    // little, and only then is its last line cut.
    const auto wrap = [&](const QFontMetricsF& sm) {
        QStringList lines;
        QString line;
        for (const QString& word : subtitle.split(u' ', Qt::SkipEmptyParts)) {
            const QString next = line.isEmpty() ? word : line + u' ' + word;
            if (!line.isEmpty() && sm.horizontalAdvance(next) > box.width()) {
                lines << line;
                line = word;
            } else {
                line = next;
            }
        }
        if (!line.isEmpty()) lines << line;
        return lines;
    };
    const qreal baseSize = std::max<qreal>(12, 22 * unit);
    const qreal smallest = 10;
    qreal y = 0;
    bool placed = false;
    for (qreal subSize = baseSize; !placed; subSize = std::max(smallest, subSize * 0.92)) {
        const bool last = subSize <= smallest;
        t.subtitleFont = kitTextFont(subSize);
        const QFontMetricsF sm(t.subtitleFont);
        t.subtitleLineHeight = std::max(sm.height(), subSize * 1.28);
        t.subtitleLines = wrap(sm);
        for (qreal close : {1.0, 0.7, 0.5, 0.35}) {
            const qreal top = t.title.bottom() + 24 * unit * close;
            const qreal start = top + std::max<qreal>(2, 8 * unit) + 32 * unit * close;
            const qreal room = box.bottom() - start;
            const int fits = std::min<int>(
                4, int(std::max<qreal>(0, room + (t.subtitleLineHeight - sm.height())) / t.subtitleLineHeight));
            if (t.subtitleLines.size() <= fits || (last && close == 0.35)) {
                t.bar = QRectF(box.left(), top, 88 * unit, std::max<qreal>(2, 8 * unit));
                y = start;
                *cut = t.subtitleLines.size() > fits;
                *roomy = subSize == baseSize && close == 1.0;
                if (t.subtitleLines.size() > fits) {
                    t.subtitleLines = t.subtitleLines.mid(0, fits);
                    if (fits > 0)
                        t.subtitleLines.last() =
                            sm.elidedText(t.subtitleLines.last() + QChar(0x2026), Qt::ElideRight, box.width());
                }
                for (QString& l : t.subtitleLines) l = sm.elidedText(l, Qt::ElideRight, box.width());
                placed = true;
                break;
            }
        }
    }
    t.subtitle = QRectF(box.left(), y, box.width(), t.subtitleLines.size() * t.subtitleLineHeight);
    return t;
}
}  // namespace

ModeCardText layoutModeCardText(const QRectF& card, qreal unit, const QString& title, const QString& subtitle) {
    // A small card gives up some of its left margin before it cuts the subtitle.
    // A title a step too long for one line shrinks that step; a longer one
    // wraps at a word at the size the other cards' titles have, where the
    // card has the room, and only else shrinks further.
    bool cut = false, roomy = false;
    ModeCardText t = layoutModeCardTextAt(card, unit, 68, title, subtitle, 0.92, &cut, &roomy);
    if (!cut && roomy) return t;
    for (qreal inset : {68.0, 44.0, 28.0}) {
        t = layoutModeCardTextAt(card, unit, inset, title, subtitle, 0.75, &cut, &roomy);
        if (!cut) break;
    }
    return t;
}

ModeCard::ModeCard(HomeFeatureItem item, std::function<void()> action, std::function<void()> disabledAction,
                   QWidget* parent)
    : QWidget(parent), item_(std::move(item)), action_(std::move(action)), disabledAction_(std::move(disabledAction)) {
    setObjectName(QStringLiteral("modeCard-") + item_.target);
    setCursor(Qt::PointingHandCursor);
}

QString ModeCard::title() const { return qtTrId(item_.titleId); }

QString ModeCard::subtitle() const {
    const QString& t = item_.target;
    if (t == QLatin1String("ai"))
        return /*% "Practice with AI." */ qtTrId("app_practice_with_ai");
    if (t == QLatin1String("puzzle"))
        return /*% "Solve chess puzzles." */ qtTrId("app_solve_chess_puzzles");
    if (t == QLatin1String("offline"))
        return /*% "Play with friends." */ qtTrId("app_play_with_friends");
    return /*% "Hall of Fame." */ qtTrId("app_hall_fame");
}

const ModeCard::LaidOutText& ModeCard::laidOutText(const QRectF& card) {
    const qreal unit = cu(this, 1);
    const void* table = AppLocalizations::current();
    if (!text_ || text_->card != card || text_->unit != unit || text_->table != table) {
        LaidOutText t{card, unit, table, title(), subtitle(), {}};
        t.layout = layoutModeCardText(card, unit, t.title, t.subtitle);
        text_ = std::move(t);
    }
    return *text_;
}

void ModeCard::setEnabledCard(bool enabled) {
    enabled_ = enabled;
    update();
}

void ModeCard::setScale(qreal scale) {
    scale_ = scale;
    update();
}

void ModeCard::setPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    if (pressAnim_) pressAnim_->stop();
    auto* a = new QPropertyAnimation(this, "scale", this);
    a->setDuration(120);
    a->setStartValue(scale_);
    a->setEndValue(pressed ? 0.975 : 1.0);
    a->setEasingCurve(QEasingCurve::OutCubic);
    pressAnim_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModeCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) setPressed(true);
}

void ModeCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool was = pressed_;
    setPressed(false);
    if (!was || !rect().contains(event->position().toPoint())) return;
    if (enabled_) {
        if (action_) action_();
    } else if (disabledAction_) {
        disabledAction_();
    }
}

void ModeCard::leaveEvent(QEvent* event) {
    setPressed(false);
    QWidget::leaveEvent(event);
}

void ModeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    bool standIn = false;
    fittedImage(item_.image, (r.size() * devicePixelRatioOf(this)).toSize(), this, &standIn);
    // A card pressed (scaled) or showing a stand-in art is drawn as it is now, never kept.
    if (scale_ != 1 || standIn) {
        paintLook(p);
        return;
    }
    // The clipped art and its washes cost about a millisecond a card; Home
    // repaints all four under every fading popup, and again on each visit.
    const LaidOutText& laid = laidOutText(r);
    QStringList key{QStringLiteral("modeCard"), item_.image, laid.title, laid.subtitle, QString::number(laid.unit),
                    QString::number(enabled_)};
    for (ThemeToken t : {ThemeToken::parchmentCardTop, ThemeToken::parchmentCardFoot, ThemeToken::parchmentCardEdge,
                         ThemeToken::parchmentWash, ThemeToken::parchmentInk, ThemeToken::parchmentSubtitleInk,
                         ThemeToken::woodCrimson, ThemeToken::inkOnDark, ThemeToken::shadow, ThemeToken::onScheme})
        key << tone(this, t).name(QColor::HexArgb);
    key << QString::number(AppColors::of(this).isDark());
    paintKeptLook(p, look_, this, key.join(QLatin1Char('|')), [this](QPainter& into) { paintLook(into); });
}

void ModeCard::paintLook(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(scale_, scale_);
    p.translate(-c);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal radius = cu(this, 36);
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    paintCream(this, p, r, radius);
    p.save();
    p.setClipPath(clip);
    bool standIn = false;
    const bool dark = AppColors::of(this).isDark();
    QImage bg = fittedImage(item_.image, (r.size() * devicePixelRatioOf(this)).toSize(), this, &standIn);
    if (dark && !bg.isNull()) bg = darkCardArt(bg, !enabled_);
    if (!bg.isNull()) {
        // The figures stand at the art's bottom right: what the card's shape
        // crops goes from the top and left, under the title.
        const QSizeF s = QSizeF(bg.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        // A stand-in stretched for a moment while the window is resized: the fast scale.
        p.setRenderHint(QPainter::SmoothPixmapTransform, !standIn);
        p.drawImage(QRectF(r.right() - s.width(), r.bottom() - s.height(), s.width(), s.height()), bg);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    // A cream wash from the top left keeps the text readable over the art.
    QLinearGradient wash(r.topLeft(), r.bottomRight());
    wash.setColorAt(0, tone(this, ThemeToken::parchmentWash, 200));
    wash.setColorAt(0.55, tone(this, ThemeToken::parchmentWash, 60));
    wash.setColorAt(1, tone(this, ThemeToken::parchmentWash, 0));
    p.fillRect(r, wash);
    // The shine: a cream band fading diagonally over the top.
    const QRectF shine(r.left(), r.top(), r.width(), qMin(r.height(), cu(this, 316)));
    QLinearGradient band(shine.topLeft(), shine.bottomRight());
    band.setColorAt(0, tone(this, ThemeToken::inkOnDark, dark ? int(0.76 * 255 * 0.12) : int(0.76 * 255 * 0.5)));
    band.setColorAt(1, tone(this, ThemeToken::inkOnDark, 0));
    p.fillRect(shine, band);
    p.restore();
    p.setPen(QPen(tone(this, ThemeToken::parchmentCardEdge), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, radius, radius);

    // Text: title (two lines at most, shrunk to fit), accent bar, subtitle.
    const LaidOutText& laid = laidOutText(r);
    const ModeCardText& text = laid.layout;
    p.setFont(text.titleFont);
    p.setPen(tone(this, dark ? ThemeToken::shadow : ThemeToken::onScheme, 120));
    p.drawText(text.title.translated(0, 1), Qt::TextWordWrap | Qt::AlignLeft, laid.title);
    p.setPen(tone(this, ThemeToken::parchmentInk));
    p.drawText(text.title, Qt::TextWordWrap | Qt::AlignLeft, laid.title);
    p.setPen(Qt::NoPen);
    p.setBrush(tone(this, ThemeToken::woodCrimson));
    p.drawRoundedRect(text.bar, text.bar.height() / 2, text.bar.height() / 2);
    p.setFont(text.subtitleFont);
    p.setPen(tone(this, ThemeToken::parchmentSubtitleInk));
    const QFontMetricsF sm(text.subtitleFont);
    for (int i = 0; i < text.subtitleLines.size(); ++i)
        p.drawText(QPointF(text.subtitle.left(), text.subtitle.top() + i * text.subtitleLineHeight + sm.ascent()),
                   text.subtitleLines[i]);
    if (!enabled_) {
        p.setPen(Qt::NoPen);
        p.setBrush(tone(this, ThemeToken::shadow, int(0.24 * 255)));
        p.drawRoundedRect(r, radius, radius);
    }
}

// ---- HomeFeatureGrid

HomeFeatureGrid::HomeFeatureGrid(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : QWidget(parent), container_(container), router_(router) {
    setObjectName(QStringLiteral("homeFeatureGrid"));
    for (const auto& item : homeFeatureItems()) {
        const QString target = item.target;
        auto* card = new ModeCard(item, [this, target] { act(target); }, [this] { showMaintenance(); }, this);
        cards_ << card;
    }
    auto follow = [this] {
        const bool live = container_.read(serverLiveProvider);
        for (auto* card : cards_) card->setEnabledCard(live || card->item().worksOffline);
    };
    container_.listen(serverLiveProvider, this, [follow](bool) { follow(); });
    follow();
}

ModeCard* HomeFeatureGrid::card(const QString& target) const {
    for (auto* c : cards_)
        if (c->item().target == target) return c;
    return nullptr;
}

QString HomeFeatureGrid::maintenanceText() {
    return /*% "This feature is under maintenance, please try again later." */ qtTrId("app_feature_under_maintenance_please_try");
}

int HomeFeatureGrid::heightForWidth(int width) const {
    const qreal gap = cu(this, 18);
    const qreal cellW = (width - gap) / 2;
    return qRound(cellW / 1.25 * 2 + gap);
}

void HomeFeatureGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const qreal gap = cu(this, 18);
    const qreal cellW = (width() - gap) / 2;
    // The height it was given: a short window makes the cards wider than tall.
    const qreal cellH = std::max<qreal>(1, (height() - gap) / 2);
    for (int i = 0; i < cards_.size(); ++i) {
        const int col = i % 2, row = i / 2;
        cards_[i]->setGeometry(qRound(col * (cellW + gap)), qRound(row * (cellH + gap)), qRound(cellW), qRound(cellH));
    }
}

void HomeFeatureGrid::act(const QString& target) {
    if (!router_) return;
    if (target == QLatin1String("ai")) {
        router_->push(QStringLiteral("/ai-opponent-selection?game=xiangqi"));
    } else if (target == QLatin1String("puzzle")) {
        router_->push(QStringLiteral("/book/xiangqi/puzzles?lang=vi"));
    } else if (target == QLatin1String("offline")) {
        const HomeState state = container_.read(homeControllerProvider);
        router_->push(state.selectedGameTab == 2 ? QStringLiteral("/offline/xiangqi-hidden")
                                                 : QStringLiteral("/offline/xiangqi"));
    } else {
        router_->push(QStringLiteral("/leaderboard"));
    }
}

void HomeFeatureGrid::showMaintenance() {
    // Maintenance is what a server that answers says; one that does not is tried again.
    const bool unreachable = !container_.read(serverReachableProvider);
    if (unreachable) container_.read(wsAutoConnectorProvider)->tryNow();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* snack = w->findChild<QLabel*>(QStringLiteral("homeSnack"), Qt::FindDirectChildrenOnly)) {
            snack->setText(unreachable ? appText(QStringLiteral("server_unreachable_retrying")) : maintenanceText());
            snack->adjustSize();
            if (auto* host = snack->parentWidget())
                snack->move((host->width() - snack->width()) / 2, host->height() - snack->height() - qRound(cu(this, 280)));
            snack->show();
            snack->raise();
            auto* timer = snack->findChild<QTimer*>();
            if (timer) timer->start();
            return;
        }
    }
}

// ---- HomeMainTab

HomeMainTab::HomeMainTab(ProviderContainer& container, AppRouter* router, std::function<void()> avatarAction,
                         QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("homeMainTab"));
    topBar_ = new HomeTopBar(container_, std::move(avatarAction), this);
    grid_ = new HomeFeatureGrid(container_, router, this);
    OnlinePlayState::Hooks hooks;
    hooks.player = [this]() -> std::optional<LobbyPlayer> {
        const auto user = container_.read(currentUserProvider).user();
        if (!user) return std::nullopt;
        return LobbyPlayer{user->id, user->username};
    };
    hooks.switchHomeTab = [this](int tab) { switchHomeTab(container_, tab); };
    panel_ = new OnlinePlayPanel(container_, std::move(hooks), this);
    {
        // What the home tour points at.
        auto targets = container_.read(homeTutorialTargetsProvider);
        targets->attach(HomeTutorialTarget::ai, grid_->card(QStringLiteral("ai")));
        targets->attach(HomeTutorialTarget::puzzle, grid_->card(QStringLiteral("puzzle")));
        targets->attach(HomeTutorialTarget::offline, grid_->card(QStringLiteral("offline")));
        targets->attach(HomeTutorialTarget::leaderboard, grid_->card(QStringLiteral("leaderboard")));
        targets->attach(HomeTutorialTarget::arena, panel_);
    }
    auto* snack = new QLabel(this);
    snack->setObjectName(QStringLiteral("homeSnack"));
    snack->setWordWrap(true);
    snack->hide();
    auto* timer = new QTimer(snack);
    timer->setSingleShot(true);
    timer->setInterval(2000);
    connect(timer, &QTimer::timeout, snack, &QWidget::hide);
    auto texts = [this, snack] {
        snack->setFont(AppFonts::textFont(qRound(qMax<qreal>(13, ssp(22)))));
        setInk(snack, ThemeToken::inkOnDark);
        setSurface(snack, {ThemeToken::inkOnLight, ThemeToken::inkOnLight, std::nullopt, 8, -1, 0, QMargins(16, 10, 16, 10)});
        snack->setMaximumWidth(qMax(200, width() - 32));
        relayout();
    };
    container_.listen(appLocalizationsProvider, this, [texts](const auto&) { texts(); });
    container_.listen(screenScaleProvider, this, [texts](const ScreenScale&) { texts(); });
    texts();

    container_.listen(serverLiveProvider, this, [this](bool) { updateServerBanner(); });
    container_.listen(serverReachableProvider, this, [this](bool) { updateServerBanner(); });
    followLookAndLanguage(this, container_, [this] { updateServerBanner(); });
    updateServerBanner();
}

QString HomeMainTab::serverBannerText() const {
    return serverBanner_ && !serverBanner_->isHidden() ? bannerText_->text() : QString();
}

void HomeMainTab::updateServerBanner() {
    const bool live = container_.read(serverLiveProvider);
    if (live) {
        if (serverBanner_ && !serverBanner_->isHidden()) {
            serverBanner_->hide();
            relayout();
        }
        return;
    }
    // Made when first needed: a hidden banner that was never shown keeps its
    // first resize pending, and a page that renders the window (a blurred
    // backdrop) would lay out its text, font fallback and all, in its frame.
    if (!serverBanner_) {
        serverBanner_ = new QWidget(this);
        serverBanner_->setObjectName(QStringLiteral("homeServerBanner"));
        serverBanner_->setAttribute(Qt::WA_StyledBackground);
        auto* row = new QHBoxLayout(serverBanner_);
        bannerIcon_ = new QLabel(iconGlyph(MaterialIcon::warningAmberRounded), serverBanner_);
        bannerIcon_->setObjectName(QStringLiteral("homeServerBannerIcon"));
        bannerText_ = new QLabel(serverBanner_);
        bannerText_->setObjectName(QStringLiteral("homeServerBannerText"));
        bannerText_->setWordWrap(true);
        row->addWidget(bannerIcon_, 0, Qt::AlignVCenter);
        row->addWidget(bannerText_, 1, Qt::AlignVCenter);
    }
    // A server that answers it is down is under maintenance; one that does not answer is tried again.
    const bool reachable = container_.read(serverReachableProvider);
    bannerText_->setText(reachable ? /*% "The server is under maintenance. Online features are unavailable for now." */ qtTrId("app_server_under_maintenance_online_features")
                                   : /*% "Cannot reach the server. Online features are unavailable while the app tries again…" */ qtTrId("app_cannot_reach_server_online_features"));
    // A warning band, as the rest of the app marks what is unavailable for now.
    setSurface(serverBanner_, {ThemeToken::warningSurface, ThemeToken::warning, std::nullopt, qreal(qRound(sr(20)))});
    setInk(bannerText_, ThemeToken::textPrimary);
    setInk(bannerIcon_, ThemeToken::textPrimary);
    const int px = qRound(qMax<qreal>(AppFonts::kSmallestTextPx, ssp(22)));
    bannerText_->setFont(AppFonts::textFont(px, QFont::DemiBold));
    bannerIcon_->setFont(AppFonts::iconFont(px * 1.3));
    serverBanner_->layout()->setContentsMargins(qRound(sr(24)), qRound(sh(10)), qRound(sr(24)), qRound(sh(10)));
    serverBanner_->show();
    serverBanner_->raise();
    relayout();
}

void HomeMainTab::placeBanner() {
    if (!serverBanner_ || serverBanner_->isHidden()) return;
    const QRect bar = topBar_->geometry();
    const auto heightFor = [this](int w) {
        return serverBanner_->layout()->hasHeightForWidth() ? serverBanner_->layout()->totalHeightForWidth(w)
                                                            : serverBanner_->sizeHint().height();
    };
    // Above the page where the column leaves room for it, as wide as the page.
    const int top = qRound(sh(14)), gap = qRound(sh(10));
    int h = heightFor(bar.width());
    if (bar.top() - gap - top >= h) {
        serverBanner_->setGeometry(bar.left(), bar.top() - gap - h, bar.width(), h);
    } else {
        // Else in the top bar's lower band: right of the avatar, below the buttons, ending where they end.
        // The bar's rows are placed now, not on the next pass of the event loop.
        const std::function<void(QWidget*)> settle = [&settle](QWidget* w) {
            if (QLayout* l = w->layout()) l->activate();
            for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) settle(child);
        };
        settle(topBar_);
        const auto inTab = [this](const QWidget* child) { return QRect(child->mapTo(this, QPoint(0, 0)), child->size()); };
        const QRect card = inTab(topBar_->userCard()), buttons = inTab(topBar_->friendsButton())
                                                                    .united(inTab(topBar_->settingsButton()));
        const QMargins m = serverBanner_->layout()->contentsMargins();
        const int oneLine = m.left() + bannerIcon_->sizeHint().width() + serverBanner_->layout()->spacing() +
                            bannerText_->fontMetrics().horizontalAdvance(bannerText_->text()) + 2 + m.right();
        const int w = qMin(oneLine, buttons.right() - card.left());
        h = heightFor(w);
        // Just below the buttons, clear of the frame's corner ornaments.
        serverBanner_->setGeometry(buttons.right() - w + 1, buttons.bottom() + gap, w, h);
    }
    serverBanner_->raise();
}

qreal homeNavBarHeight() { return qMin<qreal>(sr(224), 112); }

namespace {
constexpr int kColumnGap = 28;  // between the cards and the play panel, side by side
}

bool HomeMainTab::sideBySide() const { return width() >= 1000 && width() > height(); }

QRect HomeMainTab::contentRect() const {
    // One column as wide as a tall window's height lets it be, two side by side in a wide one.
    const qreal outer = qMin<qreal>(width(), sideBySide() ? 1240 : qBound<qreal>(520, height() * 0.55, 860));
    const qreal left = (width() - outer) / 2 + sr(24);
    const qreal top = sh(18);
    // The navigation bar stands its own margin above the window's foot
    // (HomeBottomNav); the lower cards end a card gap (18 column units) above it.
    const qreal inner = outer - 2 * sr(24);
    const qreal cardGap = 18 * (sideBySide() ? (inner - kColumnGap) / 2.0 : inner) / 1032.0;
    const qreal bottom = homeNavBarHeight() + qMax<qreal>(16, sh(16)) + qMax<qreal>(sh(14), cardGap);
    return QRectF(left, top, outer - 2 * sr(24), qMax<qreal>(0, height() - top - bottom)).toRect();
}

qreal HomeMainTab::columnWidth() const {
    const QRect content = contentRect();
    return sideBySide() ? (content.width() - kColumnGap) / 2.0 : content.width();
}

void HomeMainTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void HomeMainTab::relayout() {
    if (sideBySide()) {
        relayoutSideBySide();
        placeBanner();
        return;
    }
    const QRect content = contentRect();
    const qreal u = content.width() / 1032.0;
    qreal barH = 400 * u, panelH = 400 * u;
    qreal gridW = content.width();
    qreal gridH = grid_->heightForWidth(qRound(gridW));
    // Short windows: the bar and the panel shrink by one factor so nothing
    // overlaps; the cards keep the column's width and give up height instead
    // (down to twice as wide as tall), so their texts keep room beside the art.
    const qreal need = barH + gridH + panelH + 2 * 24 * u;
    if (need > content.height() && need > 0) {
        const qreal f = content.height() / need;
        barH *= f;
        panelH *= f;
        const qreal room = content.height() - barH - panelH - 2 * 24 * u * f;
        const qreal gap = cu(grid_, 18);
        const qreal flattest = ((gridW - gap) / 2) / 2.0 * 2 + gap;
        if (room >= flattest) {
            gridH = std::min(gridH, room);
        } else {
            gridW *= f;
            gridH = grid_->heightForWidth(qRound(gridW));
        }
    }
    const qreal spare = qMax<qreal>(0, content.height() - barH - gridH - panelH);
    // Tall windows: the column stays together, centred, instead of spreading out.
    const qreal gap = qMin<qreal>(spare / 2, qMax<qreal>(16, 40 * u));
    qreal y = content.top() + (spare - 2 * gap) / 2;
    topBar_->setGeometry(content.left(), qRound(y), content.width(), qRound(barH));
    topBar_->applyUnit();
    y += barH + gap;
    grid_->setGeometry(qRound(content.center().x() - gridW / 2), qRound(y), qRound(gridW), qRound(gridH));
    y += gridH + gap;
    panel_->setGeometry(content.left(), qRound(y), content.width(), qRound(panelH));
    placeBanner();
}

void HomeMainTab::relayoutSideBySide() {
    const QRect content = contentRect();
    const qreal column = columnWidth();
    const qreal u = column / 1032.0;
    // The bar keeps its design height unless the window is short; the two columns share the rest.
    const qreal gap = qMax<qreal>(16, 40 * u);
    qreal barH = 400 * u;
    const qreal cardGap = cu(grid_, 18);
    const qreal flattest = ((column - cardGap) / 2) / 2.0 * 2 + cardGap;  // cards twice as wide as tall
    barH = qMin(barH, content.height() - gap - flattest);
    barH = qMax<qreal>(barH, 120);
    const qreal room = qMax<qreal>(0, content.height() - barH - gap);
    const qreal gridH = qMin<qreal>(grid_->heightForWidth(qRound(column)), room);
    const qreal panelH = qMin<qreal>(400 * u, room);
    const qreal used = barH + gap + qMax(gridH, panelH);
    const qreal y = content.top() + qMax<qreal>(0, (content.height() - used) / 2);
    topBar_->setGeometry(content.left(), qRound(y), content.width(), qRound(barH));
    topBar_->applyUnit();
    const qreal below = y + barH + gap;
    const qreal tallest = qMax(gridH, panelH);
    grid_->setGeometry(content.left(), qRound(below + (tallest - gridH) / 2), qRound(column), qRound(gridH));
    panel_->setGeometry(qRound(content.left() + column + kColumnGap), qRound(below + (tallest - panelH) / 2),
                        qRound(column), qRound(panelH));
}

}  // namespace pelvaro

#include "moc_home_main_tab.cpp"
