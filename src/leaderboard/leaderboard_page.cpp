/*
 * Builds the leaderboard screen from a LeaderboardState: clicks on the chips, period buttons and
 * retry button go to the state, its changed signal comes back to onStateChanged, and the widgets
 * concerned are thrown away and made anew from what the state then holds. A changed game type or
 * tab remakes chips and body, while other state changes remake the body alone, which is a loading
 * view, an error view or the scrolled list. Theme, language, style and scale changes go through
 * rebuild. The page's ground takes a separate path: the light theme's picture is painted on a
 * worker, matched to the page by a key string and kept for the next page, and the dark theme's
 * ground is painted directly.
 */
#include "leaderboard/leaderboard_page.h"

#include "services/failure_text.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"
#include "leaderboard/leaderboard_views.h"
#include "services/player_figures.h"
#include "shell/retry_when_back.h"
#include "shared/media/sound_service.h"
#include "shared/player/player_dialogs.h"
#include "shared/widgets/animated_text.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/theme_backgrounds.h"
#include "shell/popups/sheet_look.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/theme.h"
#include "shell/router.h"
#include "core/work_pool.h"

#include <QHash>
#include <QPointer>
#include <QtConcurrent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace pelvaro {

namespace {
// Scaled units become whole pixels, with a floor of 1 so that a small gap or size does not vanish
// at a small scale: a scaled value of 0.3 rounds to 0 and comes out as 1.
int px(qreal units) { return qMax(1, qRound(sr(units))); }
// A role that is the same in every theme and style.
QColor anyThemeToken(ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); }

// The page's toolkit code points as glyphs of the bundled icon font.
uint icon(uint code) {
    // Codes absent from the table pass through unchanged: 0xF01A becomes 0xF20C, while 0xE0B7
    // stays 0xE0B7. Callers of chip() hand over the unmapped code, because chip() does the mapping
    // itself.
    static const QHash<uint, uint> font{{0xE092, 0xE5C4}, {0xE09E, 0xE5C8}, {0xE33D, 0xE88E}, {0xF01A, 0xF20C},
                                        {0xE238, 0xE000}, {0xE2E5, 0xEA28}, {0xF4A0, 0xE8F5}};
    return font.value(code, code);
}

// The title in a pill-shaped frame.
class TitlePill : public QWidget {
public:
    explicit TitlePill(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("leaderboardTitle"));
        // Maximum lets the pill shrink below its size hint on a narrow page but not grow past it,
        // so the free width goes to the stretch that follows it in the title row.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // Looked up on each call and not stored, so a language change needs only the updateGeometry()
    // and update() that rebuild() gives the title.
    QString text() const { return /*% "LEADERBOARD" */ qtTrId("leaderboard_leaderboard"); }
    QSize sizeHint() const override {
        const QFontMetrics fm(kitTextFont(sr(34), QFont::Black));
        return {fm.horizontalAdvance(text()) + px(80), px(84)};
    }
    QSize minimumSizeHint() const override { return {px(120), px(84)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so half of its 1.5 width falls outside the rectangle;
        // the inset of 2 keeps the edge from being cut off at the widget's border.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        // As the header's buttons beside it.
        const bool dark = AppColors::of(this).isDark();
        const Brightness b = dark ? Brightness::dark : Brightness::light;
        p.setPen(QPen(dark ? themeToken(b, kAppVisualStyle, ThemeToken::sheetEdge) : anyThemeToken(ThemeToken::headerCardEdge), 1.5));
        p.setBrush(headerCardGradient(r, dark));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(dark ? themeToken(b, kAppVisualStyle, ThemeToken::sheetAccentInk) : anyThemeToken(ThemeToken::headerCardInk));
        p.setFont(kitTextFont(sr(34), QFont::Black));
        // At the full size hint the text fits: with px(80) = 80 and px(40) = 40, r is the text
        // width plus 76, which leaves 36 to spare after the 40 is taken off. Only a pill squeezed
        // below its hint by more than that shows an ellipsis.
        const QString t = QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(r.width()) - px(40));
        p.drawText(r, Qt::AlignCenter, t);
    }
};
}  // namespace

LeaderboardPage::LeaderboardPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("leaderboardPage"));
    attachContainer(this, container_);
    ProviderContainer* c = &container_;
    // Both callbacks capture the container's address and look their service up when called, so the
    // state holds neither the repository nor the sound service itself. The state is a child of the
    // page and is destroyed with it.
    state_ = new LeaderboardState([c] { return c->read(leaderboardRepositoryProvider); },
                                  [c] {
                                      if (auto sound = c->read(soundServiceProvider)) sound->playClick();
                                  },
                                  this);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("leaderboardColumn"));
    // The column takes nearly all of the width up to 980 pixels, then the two side stretches share
    // the rest evenly: a 1200 pixel page leaves 110 on each side. The large stretch factor of 1000
    // against 1 keeps the sides almost at nothing on narrower pages.
    column_->setMaximumWidth(980);
    outer->addStretch(1);
    outer->addWidget(column_, 1000);
    outer->addStretch(1);
    auto* col = new QVBoxLayout(column_);
    col->setContentsMargins(px(24), px(20), px(24), 0);
    col->setSpacing(px(14));

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(px(12));
    auto* back = new IconActionButton(
        icon(layoutDirection() == Qt::RightToLeft ? 0xE09E : 0xE092),
        [c] {
            if (auto sound = c->read(soundServiceProvider)) sound->playClick();
            // When this page is the bottom of the router's stack there is nothing to go back to,
            // and the click only makes its sound.
            if (auto router = c->read(routerProvider); router && router->canPop()) router->pop();
        },
        column_);
    back->setObjectName(QStringLiteral("backButton"));
    titleRow->addWidget(back);
    title_ = new TitlePill(column_);
    titleRow->addWidget(title_, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    auto* info = new IconActionButton(
        icon(0xE33D), [c] {
            if (auto sound = c->read(soundServiceProvider)) sound->playClick();
        },
        column_);
    info->setObjectName(QStringLiteral("infoButton"));
    titleRow->addWidget(info);
    auto* settings = new IconActionButton(
        0xE57F,
        [this, c] {
            if (auto sound = c->read(soundServiceProvider)) sound->playClick();
            openQuickSettings(this);
        },
        column_);
    settings->setObjectName(QStringLiteral("settingsButton"));
    titleRow->addWidget(settings);
    col->addLayout(titleRow);

    gameChips_ = new QHBoxLayout;
    gameChips_->setSpacing(px(12));
    col->addLayout(gameChips_);
    tabs_ = new QHBoxLayout;
    tabs_->setSpacing(px(12));
    col->addLayout(tabs_);
    bodyHolder_ = new QVBoxLayout;
    bodyHolder_->setContentsMargins(0, 0, 0, 0);
    col->addLayout(bodyHolder_, 1);

    // Connected before start() below, so changes reported by the first load reach the page.
    connect(state_, &LeaderboardState::changed, this, &LeaderboardPage::onStateChanged);
    if (auto* theme = container_.read(themeControllerProvider).get())
        connect(theme, &ThemeController::changed, this, &LeaderboardPage::rebuild);
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { rebuild(); });
    container_.listen(visualStyleProvider, this, [this](const auto&) { rebuild(); });
    container_.listen(screenScaleProvider, this, [this](const auto&) { rebuild(); });
    // Another player, or a game finished since: the server's rows again.
    container_.listen(playerFiguresKeyProvider, this, [this](const auto&) { state_->start(); });
    // The first build comes before start(): it creates the chips and body and records the
    // selection in chipsShow_, so that a change reported by the load finds a complete page to
    // compare with and update.
    rebuild();
    state_->start();
}

// Asking here starts the picture before the first paint at the new size. The paint that follows
// asks again, and the key check in askBackdrop() stops a second job for the same size.
void LeaderboardPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    askBackdrop();
}

namespace {

// What the worker needs, copied out of the container on the UI thread, so that paintBackdrop()
// touches neither the container nor a widget.
struct BackdropLook {
    QString file;
    QColor fill, tint;
};

// The pattern decoded at the size it is drawn, scaled to cover the page, under
// its tint (and the dark theme's dim): made on a worker, kept whole.
QImage paintBackdrop(const BackdropLook& look, QSize logical, QSize pixels, qreal dpr) {
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units on an image of device pixels, which
    // is why the fills and offsets below use the logical size.
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect all(QPoint(0, 0), logical);
    const QImage pattern = decodeImageFile(look.file, pixels);
    p.fillRect(all, look.fill);
    if (!pattern.isNull()) {
        // The larger ratio makes the pattern cover both directions, and the overhang is cropped
        // evenly. A 500x500 pattern on a 1000x800 page gives max(2, 1.6) = 2, so it is drawn at
        // 1000x1000 from y = -100. If the pattern fails to decode, the fill and tint alone make
        // the picture.
        const qreal s = std::max(logical.width() / qreal(pattern.width()), logical.height() / qreal(pattern.height()));
        const QSizeF size(pattern.width() * s, pattern.height() * s);
        p.drawImage(QRectF(QPointF((logical.width() - size.width()) / 2, (logical.height() - size.height()) / 2), size),
                    pattern);
    }
    p.fillRect(all, look.tint);
    return out;
}

// The last backdrop made outlives the page (one, at the window's size), so a
// return to the board neither decodes nor scales the pattern again.
QImage& lastBackdrop() {
    static QImage image;  // UI thread only
    return image;
}
// Names the picture in lastBackdrop(). The two are written together when a job's result is
// accepted, and must stay so, since a matching key is the only proof that the kept image fits.
// Like the image, it is used on the UI thread only.
QString& lastBackdropKey() {
    static QString key;
    return key;
}

}  // namespace

// The pattern's decode and smooth scale to the whole window are the dearest
// part of a frame: they are done on a worker as soon as the page has its size,
// and the page shows its plain ground until the backdrop is there.
bool LeaderboardPage::darkGround() const {
    const auto theme = container_.read(themeControllerProvider);
    // Without a theme controller the page counts as light.
    return theme && theme->colors().isDark();
}

void LeaderboardPage::askBackdrop() {
    // Before layout has given the page a size there is nothing to paint, and an image of no size
    // could not hold a painter.
    if (size().isEmpty()) return;
    const AppVisualStyle style = container_.read(visualStyleProvider);
    const qreal dpr = devicePixelRatioF();
    const bool dark = darkGround();
    const QString asset = themedBackgroundAsset(style);
    // The key holds everything the picture depends on: asset, style, dark or light, pixel ratio
    // and logical size. Anything new that changes the picture has to be added here, or an outdated
    // one would be taken as current.
    const QString key = asset + u'|' + QString::number(int(style)) + u'|' + QString::number(dark) + u'|' +
                        QString::number(dpr) + u'|' + QString::number(width()) + u'x' + QString::number(height());
    // The wanted ground is already in place or already being made. Every paint comes through here,
    // so without this test each one would start another job.
    if (backdropKey_ == key || backdropAsked_ == key) return;
    // A page opened again with the same look and size takes the kept image at once, with no
    // worker. Dark keys do not get into this store, because the dark branch below returns before a
    // job is started.
    if (lastBackdropKey() == key) {
        backdrop_ = lastBackdrop();
        backdropKey_ = key;
        update();
        return;
    }
    if (dark) {
        // The dark theme lays the rows on the app's dark page ground, painted as it is
        // needed: the parchment pattern stays light under any dimming.
        backdrop_ = QImage();
        backdropKey_ = key;
        // Forgetting the requested key also turns away a light picture still being made: its
        // continuation finds a different key and drops the image, so it cannot land on the dark
        // page.
        backdropAsked_.clear();
        update();
        return;
    }
    const BackdropLook look{asset, styleSheetBackground(style), themedBackgroundTint(style)};
    // Rounded up so that a fractional size is covered to its last pixel: a width of 1001 at ratio
    // 1.5 is 1501.5 and gives 1502. paintEvent() rounds the same way when it checks whether the
    // image fits, and the two must agree.
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    backdropAsked_ = key;
    // The size is captured by value because the page may be resized or destroyed while the job
    // runs. The result is a QImage, which may be painted outside the UI thread, where a QPixmap or
    // a widget may not.
    backdropJob_ = QtConcurrent::run(&workPool(), [look, logical = size(), pixels, dpr] { return paintBackdrop(look, logical, pixels, dpr); });
    QPointer<LeaderboardPage> self(this);
    (void)backdropJob_.then(this, [self, key](const QImage& image) {
        // The continuation runs on the page's thread, so it may set members and the shared store.
        // Its image counts only if it is still the one asked for: if the page went from 800x600 to
        // 900x600 meanwhile, backdropAsked_ holds the later key and the 800x600 result is dropped.
        if (!self || self->backdropAsked_ != key) return;
        self->backdrop_ = image;
        self->backdropKey_ = key;
        self->backdropAsked_.clear();
        lastBackdrop() = image;
        lastBackdropKey() = key;
        self->update();
    });
}

void LeaderboardPage::paintEvent(QPaintEvent* event) {
    // Also asked here because a theme, style or pixel ratio change does not pass through
    // resizeEvent(). For the dark theme this call empties backdrop_ before the test below reads
    // it.
    askBackdrop();
    QPainter p(this);
    const QRect dirty = event->rect();
    // No image means either the dark theme or a light picture that is not ready. In the light case
    // the two fills use the same colours that paintBackdrop() lays under and over the pattern, so
    // only the pattern appears to be added later.
    if (backdrop_.isNull()) {
        const AppVisualStyle style = container_.read(visualStyleProvider);
        if (darkGround()) {
            paintPageGround(p, QRectF(rect()), true);
            return;
        }
        p.fillRect(dirty, styleSheetBackground(style));
        p.fillRect(dirty, themedBackgroundTint(style));
        return;
    }
    const qreal dpr = backdrop_.devicePixelRatio();
    // One of another size (the window is being resized) stands in, stretched, until its own is made.
    if (backdrop_.size() == QSize(qCeil(width() * dpr), qCeil(height() * dpr)))
        p.drawImage(dirty, backdrop_, QRectF(QPointF(dirty.topLeft()) * dpr, QSizeF(dirty.size()) * dpr));
    else
        p.drawImage(QRectF(rect()), backdrop_);
}

// Makes one toggle for either row: the picture when one is named and decodes, otherwise the glyph
// in the chip's ink. The caller connects the click and puts the button into its layout.
QPushButton* LeaderboardPage::chip(const QString& text, const QString& image, uint glyph, bool selected,
                                   const QString& name) {
    const LeaderboardLook look = LeaderboardLook::of(column_);
    auto* b = new QPushButton(column_);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(px(72));
    // With its width hint ignored and equal stretch factors in the row, each chip gets the same
    // share of the width however long its label is.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setProperty("selected", selected);
    // The corner radius is half the height less one, which gives round ends: a height of 72 yields
    // 35.
    setSurface(b, {selected ? ThemeToken::rankChipSelected : ThemeToken::rankChip, ThemeToken::rankCardBorder,
                   ThemeToken::rankAccent, qreal(px(72) / 2 - 1), -1, 0.9});
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(px(16), 0, px(16), 0);
    row->setSpacing(px(10));
    row->addStretch(1);
    const ThemeToken ink = selected ? look.chipSelectedInk : look.chipInk;
    QLabel* pic = nullptr;
    if (!image.isEmpty()) {
        // Decoded and scaled to twice the shown size, then marked with a ratio of 2: for px(40) =
        // 40 that is up to 80 pixels shown at 40 units, which stays sharp on dense screens.
        const QImage img = decodedImage(image, QSize(px(40) * 2, px(40) * 2));
        if (!img.isNull()) {
            pic = new QLabel(b);
            QPixmap pm = QPixmap::fromImage(img.scaled(px(40) * 2, px(40) * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pm.setDevicePixelRatio(2);
            pic->setPixmap(pm);
        }
    }
    if (!pic) {
        pic = new QLabel(kitIconGlyph(icon(glyph)), b);
        pic->setFont(kitIconFont(sr(34)));
        setInk(pic, ink);
    }
    // The icon and label lie on top of the button, so the mouse has to pass through them for the
    // whole chip to react.
    pic->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(pic);
    auto* label = new QLabel(text, b);
    label->setObjectName(QStringLiteral("chipLabel"));
    label->setFont(kitTextFont(sr(26), selected ? QFont::Bold : QFont::Medium));
    setInk(label, ink);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A label's own minimum is its full text width; lowering it lets the chips narrow with the
    // page.
    label->setMinimumWidth(1);
    row->addWidget(label);
    row->addStretch(1);
    return b;
}

void LeaderboardPage::rebuildChips() {
    for (QHBoxLayout* box : {gameChips_, tabs_})
        while (QLayoutItem* item = box->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // A chip's click can lead here through the state's changed signal while that
                // button is still emitting, so it is taken off the page now and deleted later. The
                // layout item comes from takeAt() with ownership and is deleted at once.
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            delete item;
        }
    const struct {
        GameKind kind;
        const char* id;
        const char* image;
        uint glyph;
        const char* name;
    } kinds[] = {//% "Xiangqi"
                 {GameKind::xiangqi, QT_TRID_NOOP("common_xiangqi"), "images/Icons/king.webp", 0xE2E5, "chip_xiangqi"},
                 {GameKind::xiangqi_hidden, nullptr, "images/Icons/hide.webp", 0xF4A0, "chip_xiangqi_hidden"}};
    for (const auto& k : kinds) {
        auto* b = chip(k.id ? qtTrId(k.id) : hiddenVariantName(), QString::fromLatin1(k.image), k.glyph,
                       state_->selectedGameType() == k.kind, QString::fromLatin1(k.name));
        // Copied because k refers to an array that is gone by the time the chip is clicked.
        const GameKind kind = k.kind;
        connect(b, &QPushButton::clicked, state_, [this, kind] { state_->selectGameType(kind); });
        gameChips_->addWidget(b, 1);
    }
    const struct {
        LeaderboardTab tab;
        QString text;
        uint glyph;
        const char* name;
    } tabs[] = {{LeaderboardTab::elo, QStringLiteral("ELO"), 0xF01A, "tab_elo"},
                {LeaderboardTab::weeklyBestMoves, /*% "Good Moves" */ qtTrId("leaderboard_good_moves"), 0xE0B7,
                 "tab_bestMoves"}};
    for (const auto& t : tabs) {
        auto* b = chip(t.text, QString(), t.glyph, state_->selectedTab() == t.tab, QString::fromLatin1(t.name));
        const LeaderboardTab tab = t.tab;
        connect(b, &QPushButton::clicked, state_, [this, tab] { state_->selectTab(tab); });
        tabs_->addWidget(b, 1);
    }
}

// The full refresh, used for a new look, language or scale and for a changed selection. Widgets
// take their fonts and measures from the scale when they are built, so the chips and body are
// replaced, while the title and layouts are adjusted in place.
void LeaderboardPage::rebuild() {
    update();
    // The page's spacing at the scaling in force, as its parts are built at.
    if (auto* col = qobject_cast<QVBoxLayout*>(column_->layout())) {
        col->setContentsMargins(px(24), px(20), px(24), 0);
        col->setSpacing(px(14));
    }
    for (QBoxLayout* row : {gameChips_, tabs_})
        if (row) row->setSpacing(px(12));
    // The pill's size hint follows the text and the scale, so the layout has to ask for it again;
    // a repaint alone would keep the old width.
    title_->updateGeometry();
    title_->update();
    rebuildChips();
    // Recorded after the chips are built, so that onStateChanged() can tell whether they still
    // show the state's selection.
    chipsShow_ = {state_->selectedGameType(), state_->selectedTab()};
    rebuildBody();
}

// Tapping the other tab makes the stored pair differ and remakes everything; a load that ends
// under the same game type and tab leaves it equal. A new good-move period is not part of the
// pair, as its buttons belong to the body.
void LeaderboardPage::onStateChanged() {
    // Rows arriving change only the body: the chips, title and backdrop stay
    // as they were, not made and painted again in the frame that shows the rows.
    if (chipsShow_ == std::pair(state_->selectedGameType(), state_->selectedTab())) rebuildBody();
    else rebuild();
}

void LeaderboardPage::rebuildBody() {
    int scroll = 0;
    // The offset has to be read before the old body goes. findChild() looks only at descendants,
    // so the next line covers a body that is itself the scroll area, as the list from buildBody()
    // is. Loading and error views have no scroll area, so a list that follows one starts from 0.
    if (auto* area = body_ ? body_->findChild<QScrollArea*>() : nullptr) scroll = area->verticalScrollBar()->value();
    if (auto* area = qobject_cast<QScrollArea*>(body_)) scroll = area->verticalScrollBar()->value();
    if (body_) {
        // It may be running a click now: out of the tree at once, deleted later.
        bodyHolder_->removeWidget(body_);
        body_->hide();
        body_->setParent(nullptr);
        body_->deleteLater();
    }
    body_ = buildBody();
    bodyHolder_->addWidget(body_);
    if (auto* area = qobject_cast<QScrollArea*>(body_)) area->verticalScrollBar()->setValue(scroll);
}

// One stretch above and two below place the ring and text above the middle: of 300 free pixels,
// 100 lie above and 200 below.
QWidget* LeaderboardPage::loadingView() {
    const LeaderboardLook look = LeaderboardLook::of(column_);
    auto* w = new QWidget(column_);
    w->setObjectName(QStringLiteral("leaderboardLoading"));
    auto* col = new QVBoxLayout(w);
    col->addStretch(1);
    col->addWidget(new ProgressRing(sr(72), look.chipSelected, w), 0, Qt::AlignHCenter);
    auto* t = new QLabel(/*% "Loading leaderboard..." */ qtTrId("leaderboard_loading_leaderboard"), w);
    t->setObjectName(QStringLiteral("loadingText"));
    t->setAlignment(Qt::AlignCenter);
    t->setFont(kitTextFont(sr(26), QFont::Medium));
    setInk(t, ThemeToken::rankText);
    setSurface(t, {ThemeToken::rankCard, ThemeToken::rankCard, std::nullopt, qreal(px(18)), 0.85, 0,
                   QMargins(px(20), px(8), px(20), px(8))});
    col->addWidget(t, 0, Qt::AlignHCenter);
    col->addStretch(2);
    return w;
}

QWidget* LeaderboardPage::errorView(const QString& error, std::function<void()> retry) {
    auto* w = new QWidget(column_);
    w->setObjectName(QStringLiteral("leaderboardError"));
    auto* col = new QVBoxLayout(w);
    col->addStretch(1);
    auto* box = new QWidget(w);
    box->setObjectName(QStringLiteral("errorBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    setSurface(box, {ThemeToken::rankCard, ThemeToken::rankCardBorder, std::nullopt, qreal(px(24)), 0.92});
    // Aims at px(560) but gives way to a narrow column, down to 200: with px(560) = 560 and px(48)
    // = 48, a column of 980 gives 560, one of 400 gives 352 and one of 220 gives 200.
    box->setMinimumWidth(qMin(px(560), qMax(200, column_->width() - px(48))));
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(px(32), px(24), px(32), px(24));
    inner->setSpacing(px(12));
    auto* mark = new QLabel(kitIconGlyph(icon(0xE238)), box);
    mark->setFont(kitIconFont(sr(64)));
    mark->setAlignment(Qt::AlignCenter);
    setInk(mark, ThemeToken::errorMark);
    inner->addWidget(mark);
    // What the failure means, never the server's wording.
    auto* t = new QLabel(failureMessageFor(error), box);
    t->setObjectName(QStringLiteral("errorText"));
    t->setWordWrap(true);
    t->setAlignment(Qt::AlignCenter);
    t->setFont(kitTextFont(sr(22)));
    setInk(t, ThemeToken::rankText);
    inner->addWidget(t);
    auto* again = new QPushButton(/*% "Retry" */ qtTrId("common_retry"), box);
    again->setObjectName(QStringLiteral("retryButton"));
    again->setCursor(Qt::PointingHandCursor);
    again->setFont(kitTextFont(sr(24), QFont::Bold));
    setPrimaryLook(again, qreal(px(16)), QMargins(px(36), px(10), px(36), px(10)));
    connect(again, &QPushButton::clicked, this, [retry] { retry(); });
    retryWhenBack(container_, again);
    inner->addWidget(again, 0, Qt::AlignHCenter);
    col->addWidget(box, 0, Qt::AlignHCenter);
    col->addStretch(2);
    return w;
}

// Chooses the view for the selected tab from that tab's own flags, so a failure on one board does
// not show on the other. Loading is tested before the error, so while a retry is loading the ring
// is shown even if an error is still stored.
QWidget* LeaderboardPage::buildBody() {
    const bool elo = state_->selectedTab() == LeaderboardTab::elo;
    if (elo && state_->eloLoading()) return loadingView();
    if (!elo && state_->bestMovesLoading()) return loadingView();
    if (elo && state_->eloError()) return errorView(*state_->eloError(), [s = state_] { s->loadEloLeaderboard(); });
    if (!elo && state_->bestMovesError())
        return errorView(*state_->bestMovesError(), [s = state_] { s->loadBestMoves(); });

    auto* scroll = new QScrollArea(column_);
    scroll->setObjectName(QStringLiteral("leaderboardList"));
    // The list takes the viewport's width, so the rows reflow with the page and only vertical
    // scrolling is left.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    useThinScrollBars(scroll);
    // The bar in the column's margin: the rows end where the toggles above them do.
    keepScrollBarBeside(scroll, column_);
    enableDesktopDragScroll(scroll);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("leaderboardRows"));
    list->setAttribute(Qt::WA_TranslucentBackground);
    // In the scroll area before the rows go in: handing it a filled list
    // moves every row under the viewport, which resolves its style again.
    scroll->setWidget(list);
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, px(4), 0, px(24));
    col->setSpacing(px(12));
    if (elo) {
        // The own place is optional: without one there is neither a card nor a gap, and the rows
        // start at the top.
        if (const auto& mine = state_->myEloRank()) {
            col->addWidget(new OwnPlaceCard(*mine, list));
            col->addSpacing(px(8));
        }
        if (const auto& board = state_->eloBoard())
            for (const auto& e : board->entries) {
                // The id is copied into the click handler because e refers to the state's board,
                // which a later load can replace.
                const QString id = e.userId;
                col->addWidget(new LeaderboardRow(e, [this, id] { openCard(id); }, list));
            }
    } else {
        auto* periods = new QHBoxLayout;
        periods->setSpacing(px(10));
        for (BestMovesPeriod p : {BestMovesPeriod::day, BestMovesPeriod::week, BestMovesPeriod::month}) {
            const bool selected = p == state_->selectedPeriod();
            const LeaderboardLook look = LeaderboardLook::of(column_);
            auto* b = new QPushButton(periodLabel(p), list);
            b->setObjectName(QStringLiteral("period_") + periodQueryText(p));
            b->setCursor(Qt::PointingHandCursor);
            b->setFont(kitTextFont(sr(24), selected ? QFont::Bold : QFont::Medium));
            b->setMinimumHeight(px(58));
            setInk(b, selected ? look.chipSelectedInk : look.chipInk);
            setSurface(b, {selected ? ThemeToken::rankChipSelected : ThemeToken::rankChip, ThemeToken::rankCardBorder,
                           std::nullopt, qreal(px(58) / 2 - 1), -1, -1, QMargins(px(28), 0, px(28), 0)});
            // The handler captures p by value, since the loop variable changes with each turn. The
            // choice goes to the state, whose changed signal then leads to a new body with the
            // matching button marked.
            connect(b, &QPushButton::clicked, state_, [s = state_, p] { s->selectPeriod(p); });
            periods->addWidget(b, 1);
        }
        col->addLayout(periods);
        col->addSpacing(px(4));
        // Read once for each built body, so a clock set through setClock() takes effect the next
        // time the body is made. Without one the header counts from the current UTC time.
        const QDateTime now = now_ ? now_() : QDateTime::currentDateTimeUtc();
        if (const auto& board = state_->bestMovesBoard()) {
            col->addWidget(new BestMovesHeader(*board, state_->selectedPeriod(), now, list));
            col->addSpacing(px(4));
        }
        if (const auto& mine = state_->myBestMovesRank()) {
            col->addWidget(new OwnPlaceCard(*mine, list));
            col->addSpacing(px(4));
        }
        // The board is read a second time so that the own place stands between its header and its
        // rows.
        if (const auto& board = state_->bestMovesBoard())
            for (const auto& e : board->entries) {
                const QString id = e.userId;
                col->addWidget(new LeaderboardRow(e, [this, id] { openCard(id); }, list));
            }
    }
    // Takes up the spare height, so a short board keeps its rows together at the top and does not
    // spread them over the page.
    col->addStretch(1);
    return scroll;
}

void LeaderboardPage::openCard(const QString& userId) {
    // A row whose entry has no user id stays visible but opens nothing.
    if (userId.isEmpty()) return;
    openPlayerProfileDialog(this, userId, state_->selectedGameType());
}

// Each call of the builder makes a new page, so selections and rows do not carry over from an
// earlier visit, though the shared backdrop does. The container is captured by address and must
// outlive the router's use of this builder.
void installLeaderboardPage(AppRouter& router, ProviderContainer& container) {
    ProviderContainer* c = &container;
    router.setBuilder(QStringLiteral("/leaderboard"),
                      [c](const NavigationState&) -> QWidget* { return new LeaderboardPage(*c); });
}

}  // namespace pelvaro

#include "moc_leaderboard_page.cpp"
