/*
 * Shows one player's profile as a modal card and turns its buttons into social actions. A
 * PlayerCardState made by the dialog holds the profile, the loading and error status and the
 * chosen game type; when it reports a change, rebuild() drops the header and body and builds new
 * ones from it. Clicks go back to that state or emit closeRequested, which showPlayerProfileDialog
 * ties to the ModalLayer carrying the card. Chat and invite close the card first and then open on
 * the host window, so they copy what they need beforehand. The helpers at the top paint with theme
 * roles looked up at paint time, and the card follows look changes by rebuilding.
 */
#include "social/player_card/player_profile_dialog.h"

#include "services/failure_text.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "services/network_providers.h"
#include "shared/player/player_dialogs.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/theme_backgrounds.h"
#include "shared/widgets/whole_rows_scroll_area.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/content_height.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/retry_when_back.h"
#include "shell/theme.h"
#include "social/friends/friends_ui.h"
#include "social/groups/group_ui_support.h"

#include <QClipboard>
#include <QGridLayout>
#include <QtMath>
#include <QHash>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace pelvaro {

namespace {

// Rounds to whole pixels but never returns less than 1, so thin edges and gaps survive a small
// scale: 0.4 gives 1, 2.6 gives 3. It cannot yield zero, so a zero margin has to be written as a
// plain 0.
int px(qreal units) { return qMax(1, qRound(sr(units))); }

using CardRole = ThemeToken;

// The card's toolkit code points as glyphs of the bundled icon font.
uint icon(uint code) {
    // Built on the first call and kept from then on. Two keys may share a glyph, as 0xE2E5 and
    // 0xE5E8 do.
    static const QHash<uint, uint> font{
        {0xF310, 0xE160}, {0xE16A, 0xE5CD}, {0xE238, 0xE000}, {0xE28E, 0xE153}, {0xE190, 0xE14D}, {0xE2E5, 0xEA28},
        {0xF4A0, 0xE8F5}, {0xE122, 0xE935}, {0xE03A, 0xE192}, {0xF06BE, 0xE7FB}, {0xE155, 0xE0C9}, {0xE5E8, 0xEA28},
        {0xE49A, 0xEF66}, {0xE492, 0xE7FE}, {0xE325, 0xEA0A}, {0xE139, 0xE5C9}, {0xE3C3, 0xE168}, {0xE156, 0xE5CA},
        {0xE0E1, 0xE14B}, {0xE0E2, 0xE898},
    };
    // A code without an entry passes through unchanged, so a caller may also give a code of the
    // bundled font directly; buildError does so with 0xE7FD.
    return font.value(code, code);
}

// A role at an opacity of its own.
struct Tint {
    ThemeToken role;
    // Multiplies the role's own alpha and does not replace it; at 1 the role's colour is used as
    // it is.
    qreal opacity = 1;
};

// A role whose colour has alpha 0.5, asked for at opacity 0.5, comes out at 0.25. The role is
// looked up on each call, so painting code that calls this picks up the current theme, while a
// stored result would go stale.
QColor colourOf(const QWidget* w, Tint t) {
    QColor c = themeTokenOf(w, t.role);
    if (t.opacity < 1) c.setAlphaF(float(c.alphaF() * t.opacity));
    return c;
}

// A rounded box of the card (pills, the selector, the rating card, the
// statistics cells, the header's foot line), painted from roles in the theme
// and style the card is drawn in.
class RoleBox : public QWidget {
public:
    // The radius is that of the outer rim, and an edge width of 0 means no border at all.
    RoleBox(Tint fill, Tint edge, qreal edgeWidth, qreal radius, QWidget* parent)
        : QWidget(parent), fill_(fill), edge_(edge), edgeWidth_(edgeWidth), radius_(radius) {}
    // Only a line along the foot.
    void setFootLine(bool on) { footLine_ = on; }

protected:
    // Colours are resolved here and not in the constructor, so a repaint is enough to show a
    // changed theme.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // In this mode fill and radius play no part: a strip as high as the edge width is filled
        // at the bottom and the rest stays clear.
        if (footLine_) {
            p.fillRect(QRectF(0, height() - edgeWidth_, width(), edgeWidth_), colourOf(this, edge_));
            return;
        }
        // A pen is centred on its path, so the box is pulled in by half the edge to keep the whole
        // stroke inside the widget. With an edge of 2 and a radius of 20 the path is inset by 1
        // and drawn at radius 19, which puts the outer rim back at 20.
        const qreal half = edgeWidth_ / 2;
        const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
        p.setPen(edgeWidth_ > 0 ? QPen(colourOf(this, edge_), edgeWidth_) : QPen(Qt::NoPen));
        p.setBrush(colourOf(this, fill_));
        p.drawRoundedRect(box, std::max<qreal>(0, radius_ - half), std::max<qreal>(0, radius_ - half));
    }

private:
    Tint fill_, edge_;
    qreal edgeWidth_, radius_;
    // Set before the first paint by buildHeader; switching it later would need an update() from
    // the caller, as the setter does not ask for one.
    bool footLine_ = false;
};

// The ink is handed to setInk as a role and an opacity, not as a finished colour. Without a name
// the label keeps an empty object name.
QLabel* label(const QString& text, qreal size, int weight, Tint ink, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(kitTextFont(sr(size), weight));
    l->setAttribute(Qt::WA_TranslucentBackground);
    setInk(l, ink.role, ink.opacity);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Takes a code as the card writes it, not yet mapped: icon() is applied here, so callers must not
// apply it themselves.
QLabel* glyph(uint code, qreal size, Tint ink, QWidget* parent) {
    auto* l = new QLabel(kitIconGlyph(icon(code)), parent);
    l->setFont(kitIconFont(sr(size)));
    l->setAttribute(Qt::WA_TranslucentBackground);
    setInk(l, ink.role, ink.opacity);
    return l;
}

// The image of a game type's icon, or its fallback glyph.
QWidget* gameTypeIcon(const CardGameType& type, qreal size, Tint ink, QWidget* parent) {
    // The image is made at twice the shown size and then marked with a pixel ratio of 2, which
    // keeps it sharp on dense screens: for a px(size) of 28 it is fitted into 56 by 56 pixels and
    // shown at 28 by 28.
    const QImage image = decodedImage(type.iconAsset, QSize(px(size) * 2, px(size) * 2));
    // An asset that gives no image still leaves an icon in the row, at the same size and in the
    // same ink.
    if (image.isNull()) return glyph(type.fallbackIcon, size, ink, parent);
    auto* l = new QLabel(parent);
    QPixmap pm = QPixmap::fromImage(image.scaled(px(size) * 2, px(size) * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pm.setDevicePixelRatio(2);
    l->setPixmap(pm);
    l->setFixedSize(px(size), px(size));
    return l;
}

// Chooses the gradient of an ActionBar and, in actionButton, the ink that goes with it.
enum class Paint { style, red, green };

// A bar with an icon and a bold label: the app's primary, or on a diagonal
// gradient the red or green of the card's other actions.
class ActionBar : public QPushButton {
public:
    // The padding is that of the painted label. actionButton passes the same number to setSurface,
    // which sizes the bar; if the two differ, the label no longer fits the room made for it.
    ActionBar(const QString& text, Paint paint, int padding, QWidget* parent)
        : QPushButton(text, parent), paint_(paint), padding_(padding) {}

protected:
    // Draws the bar completely by itself and never calls the base class, so a background set on
    // the button from outside does not show. From the style it takes nothing but the label.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ramp(0, 0, 1, 1);
        // In this mode the coordinates run from 0 to 1 over the painted shape, so (0, 0) to (1, 1)
        // is its diagonal at whatever size the bar has.
        ramp.setCoordinateMode(QGradient::ObjectMode);
        // Both stops get the same colour, which gives a flat bar while sharing the drawing code
        // below with the real gradients.
        if (paint_ == Paint::style) {
            const QColor primary = appPrimaryColor(AppColors::of(this));
            ramp.setColorAt(0, primary);
            ramp.setColorAt(1, primary);
        } else {
            const bool red = paint_ == Paint::red;
            ramp.setColorAt(0, themeTokenOf(this, red ? CardRole::danger : CardRole::playerCardGreen));
            ramp.setColorAt(1, themeTokenOf(this, red ? CardRole::playerCardRedEnd : CardRole::playerCardGreenEnd));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(ramp);
        const qreal radius = px(18);
        p.drawRoundedRect(QRectF(rect()), radius, radius);
        QStyleOptionButton option;
        // Fills in text, font, palette and state from the button; the rectangle is narrowed
        // afterwards, because this call would overwrite it.
        initStyleOption(&option);
        // The padding keeps the label off the ends; a pressed bar lowers it.
        option.rect = rect().adjusted(padding_, isDown() ? 2 : 0, -padding_, 0);
        p.drawControl(QStyle::CE_PushButtonLabel, option);
    }

private:
    Paint paint_;
    int padding_;
};

QPushButton* actionButton(const QString& text, uint code, Paint paint, QWidget* parent, const QString& name,
                          bool compact = false) {
    // Three to a row share a narrow card: a smaller label and padding keep each whole.
    const qreal textSize = compact ? 21 : 26;
    // Used twice below, for painting and for sizing, so that both agree.
    const int padding = compact ? px(8) : px(18);
    // Glyph and caption form one string, which is why the button's font has to cover both
    // families.
    auto* b = new ActionBar(kitIconGlyph(icon(code)) + QStringLiteral("  ") + text, paint, padding, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(px(76));
    // The glyph is in the icon font; the label falls back to the text font.
    QFont f = kitTextFont(sr(textSize), QFont::Bold);
    // Qt looks for a character in the first family and goes on to the next when it is missing
    // there, so letters come from the text font and the leading glyph from the icon font.
    f.setFamilies({kitTextFont(sr(textSize)).family(), kitIconFont(sr(textSize)).family()});
    b->setFont(f);
    // The surface sizes the bar by its label and padding; the bar paints its own gradient.
    setSurface(b, {CardRole::playerCardBarInk, CardRole::playerCardBarInk, std::nullopt, qreal(px(18)), 0, 0,
                   QMargins(padding, 0, padding, 0)});
    // The ink follows the fill: the primary colour has its own contrasting role, while red and
    // green share another.
    setInk(b, paint == Paint::style ? CardRole::woodOnAccent : CardRole::onScheme);
    return b;
}

// The parameter hides the function icon() in this body; the raw code is passed on to glyph(),
// which does the mapping.
QWidget* pill(uint icon, const QString& text, Tint fill, Tint border, Tint ink, QWidget* parent, const QString& name) {
    auto* w = new RoleBox(fill, border, 1, px(26), parent);
    w->setObjectName(name);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(px(24), px(10), px(24), px(10));
    row->setSpacing(px(10));
    row->addWidget(glyph(icon, 26, ink, w));
    auto* l = label(text, 24, QFont::Bold, ink, w, "bannerText");
    row->addWidget(l);
    return w;
}

// The copy glyph at full ink under the pointer.
class HoverInk : public QObject {
public:
    // The opacity is the one at rest. It has to match the ink the widget was given at first, since
    // leaving the widget restores this value and not the earlier one.
    HoverInk(ThemeToken ink, qreal opacity, QObject* parent) : QObject(parent), ink_(ink), opacity_(opacity) {}
    // Works on widgets that receive hover events, which is why addIdentity sets WA_Hover on the
    // button. The cast needs the watched object to be a QWidget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            setInk(static_cast<QWidget*>(watched), ink_, event->type() == QEvent::HoverEnter ? 1 : opacity_);
        // Lets the event go on to the button, so its own hover handling still runs.
        return false;
    }

private:
    ThemeToken ink_;
    qreal opacity_;
};

// The country badge on the avatar: the flag with a white border, or a grey box.
class FlagBadge : public QWidget {
public:
    // A country without a flag path, or a flag that gives no image, leaves image_ null; the object
    // name and the painting both follow from that one fact.
    FlagBadge(const QString& country, QWidget* parent) : QWidget(parent) {
        if (const auto path = flagAssetPath(country)) image_ = decodedImage(*path, QSize(90, 60));
        setObjectName(image_.isNull() ? QStringLiteral("flagPlaceholder") : QStringLiteral("flagBadge"));
        setFixedSize(px(45), px(30));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The border pen is 2 wide, so a path inset by 1 keeps its outer half inside the widget.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath clip;
        clip.addRoundedRect(r, px(4), px(4));
        // The clip holds for the flag or the grey box alone. It is undone before the border is
        // drawn, else the half of the stroke outside the path would be cut off.
        p.save();
        p.setClipPath(clip);
        if (image_.isNull()) {
            p.fillRect(r, themeTokenOf(this, CardRole::neutralGrey));
            p.setPen(themeTokenOf(this, CardRole::onScheme));
            p.setFont(kitIconFont(r.height() * 0.7));
            p.drawText(r, Qt::AlignCenter, kitIconGlyph(icon(0xE28E)));
        } else {
            // Scales the flag to cover the box and cuts the surplus. With a box of 43 by 28 a
            // square flag becomes 43 by 43 and, being centred, loses 7.5 at the top and at the
            // bottom.
            const QSizeF s = QSizeF(image_.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                        image_);
        }
        p.restore();
        p.setPen(QPen(themeTokenOf(this, CardRole::onScheme), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, px(4), px(4));
    }

private:
    QImage image_;
};

}  // namespace

// The state gets this dialog as its parent and so lives as long as it does. Loading starts in the
// constructor, so a created dialog is already asking for the profile before it is shown.
PlayerProfileDialog::PlayerProfileDialog(ProviderContainer& container, const QString& userId,
                                         std::shared_ptr<ApiClient> client, QWidget* parent)
    : QWidget(parent), container_(container), state_(new PlayerCardState(container, userId, std::move(client), this)) {
    setObjectName(QStringLiteral("playerProfileDialog"));
    // Looks and texts follow the container before the layer takes the card.
    attachContainer(this, container_);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Connected ahead of load() at the end, so a change that load() reports at once is not missed.
    connect(state_, &PlayerCardState::changed, this, &PlayerProfileDialog::rebuild);
    connect(state_, &PlayerCardState::closeRequested, this, &PlayerProfileDialog::closeRequested);
    followLook(this, [this] { rebuild(); });
    state_->load();
}

// Child objects are deleted after this body has run, so the state can still be reached here and
// told that the card is gone.
PlayerProfileDialog::~PlayerProfileDialog() { state_->markClosed(); }

// Takes the smallest of a scaled size, a fixed cap and 94 percent of the window. In a window of
// 1280 by 720 the window allows 1203 by 676, so the width is held by the 900 cap or the scaled
// size, and the height is at most 676.
QSize PlayerProfileDialog::sizeHint() const {
    const QWidget* over = parentWidget() ? parentWidget()->window() : this;
    // A window that has no size yet would give an empty card, so a common size stands in for it.
    const QSize area = over->size().isEmpty() ? QSize(1280, 720) : over->size();
    const int w = std::min({int(sr(900)), 900, int(area.width() * 0.94)});
    // This is the upper bound passed to fittedHeight; it is also the answer itself while the
    // dialog has no layout.
    const int h = std::min({int(sr(1400)), 1400, int(area.height() * 0.94)});
    // At most that high: a tall window's room past the card's content would be an empty band above its actions.
    return {w, layout() ? fittedHeight(this, w, h) : h};
}

// The layers go from back to front: panel, page pattern, tint, the dark theme's wood, and the rim
// last, so that its stroke covers the clipped edge of what lies beneath.
void PlayerProfileDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppVisualStyle style = groupStyleOf(this);
    BoxDecoration deco = themedPanelDecoration(0.95, 20, 0.35, style);
    deco.shadows.clear();
    // The panel's corners are the card's own: a style's scaled radius would stand out past the rim.
    deco.radius = 20;
    paintBoxDecoration(p, QRectF(rect()), deco);
    // The style's page pattern lies behind the content, inside the panel's corners: concentric with them, else
    // the panel's light fill shows as wedges between the rim and the pattern.
    const QRectF inner = QRectF(rect()).adjusted(deco.borderWidth, deco.borderWidth, -deco.borderWidth, -deco.borderWidth);
    QPainterPath clip;
    // Taking the border width off the radius keeps both curves around the same centre: with a
    // border of 2 the inner corner has a radius of 18.
    clip.addRoundedRect(inner, 20 - deco.borderWidth, 20 - deco.borderWidth);
    p.setClipPath(clip);
    // The pattern is requested in device pixels: a card of 900 by 1000 on a screen with ratio 1.5
    // asks for 1350 by 1500.
    const qreal dpr = devicePixelRatioF();
    const QImage pattern = decodedImage(themedBackgroundAsset(style), QSize(qCeil(width() * dpr), qCeil(height() * dpr)));
    if (!pattern.isNull()) {
        // The larger ratio makes the pattern cover the area, and the clip cuts the rest. A pattern
        // of 200 by 100 in an area of 800 by 600 has ratios 4 and 6; 6 gives 1200 by 600, so 200
        // is lost on the left and on the right.
        const qreal s = std::max(inner.width() / pattern.width(), inner.height() / pattern.height());
        const QSizeF size(pattern.width() * s, pattern.height() * s);
        p.drawImage(QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size), pattern);
    }
    // Outside the image check on purpose of the layering: the tint is laid on whether or not a
    // pattern was drawn.
    p.fillRect(inner, themedBackgroundTint(style));
    // The dark theme lays the dialogs' brown wood over the pattern: a grey one would read as another surface.
    if (AppColors::of(this).isDark()) p.fillRect(inner, themeTokenOf(this, CardRole::playerCardDim));
    // The rim lies partly outside the inner path, so it would be cut if the clip were still on.
    p.setClipping(false);
    p.setPen(QPen(deco.borderColor, deco.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(deco.borderWidth / 2, deco.borderWidth / 2, -deco.borderWidth / 2,
                                              -deco.borderWidth / 2),
                      20 - deco.borderWidth / 2, 20 - deco.borderWidth / 2);
}

void PlayerProfileDialog::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

// Runs on a state change and on a change of look, and can be called at any moment, even from a
// click inside the parts it replaces. Everything the new parts show is read from the state again.
void PlayerProfileDialog::rebuild() {
    // Has to be read before the old body goes; buildContent hands it to the new scroll bar. The
    // loading and error bodies have no scroll area, so the stored position outlasts them.
    if (auto* scroll = body_ ? body_->findChild<QScrollArea*>("cardScroll") : nullptr)
        scrollPosition_ = scroll->verticalScrollBar()->value();
    // The old parts may be running a click now: out of the tree at once, deleted later.
    for (QWidget* old : {header_, body_}) {
        // On the first run neither part exists yet.
        if (!old) continue;
        old->hide();
        // Leaving the parent also takes the widget out of the column, so the new header and body
        // are appended to an empty layout in the right order.
        old->setParent(nullptr);
        old->deleteLater();
    }
    header_ = buildHeader();
    column_->addWidget(header_);
    // The order decides which status wins: loading hides an older error or profile, and an error
    // hides an older profile. No profile and no error also ends on the error body, so buildContent
    // runs only when there is a profile, and the builders below it may dereference without asking.
    if (state_->isLoading()) body_ = buildLoading();
    else if (state_->error() || !state_->profile()) body_ = buildError();
    else body_ = buildContent();
    // The stretch gives the body the height the header leaves over.
    column_->addWidget(body_, 1);
}

QWidget* PlayerProfileDialog::buildHeader() {
    // The fill is fully transparent and is not painted in foot line mode anyway; the edge role
    // colours the line, which is at least one pixel high.
    auto* header = new RoleBox({CardRole::playerCardMutedInk, 0}, {CardRole::playerCardMutedInk, 0.35}, qMax(1, qRound(sr(1.5))), 0,
                               this);
    header->setObjectName(QStringLiteral("cardHeader"));
    header->setFootLine(true);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(px(24), px(24), px(24), px(24));
    row->setSpacing(px(16));
    auto* title = label(/*% "Player Information" */ qtTrId("common_player_information"), 32,
                        QFont::Bold, {CardRole::playerCardInk}, header, "cardTitle");
    // Without this a label insists on the width of its text; now a narrow card shortens the title
    // before it squeezes the buttons.
    title->setMinimumWidth(1);
    row->addWidget(title, 0);
    const auto& profile = state_->profile();
    const QString me = state_->viewerId();
    // The report button waits for a loaded profile and is left out on the viewer's own card:
    // viewer "7" on the card of "7" gets none. An empty viewer id counts as someone else, so the
    // button is shown.
    if (!state_->isLoading() && profile && (me.isEmpty() || me != profile->userId)) {
        auto* report = new QPushButton(kitIconGlyph(icon(0xF310)) + QStringLiteral(" ") +
                                           (/*% "Report" */ qtTrId("common_report")),
                                       header);
        report->setObjectName(QStringLiteral("reportChip"));
        report->setCursor(Qt::PointingHandCursor);
        QFont f = kitTextFont(sr(22), QFont::Bold);
        f.setFamilies({kitTextFont(sr(22)).family(), kitIconFont(sr(22)).family()});
        report->setFont(f);
        setSurface(report, {CardRole::error, CardRole::playerCardReportEdge, std::nullopt, qreal(px(20)), 0.1, 0.5,
                            QMargins(px(16), px(6), px(16), px(6))});
        setInk(report, CardRole::playerCardReportInk);
        connect(report, &QPushButton::clicked, this, &PlayerProfileDialog::openReport);
        row->addWidget(report, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    auto* close = new QPushButton(kitIconGlyph(icon(0xE16A)), header);
    close->setObjectName(QStringLiteral("cardClose"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFont(kitIconFont(sr(34)));
    // A square with a corner radius of half its side makes the button a circle.
    close->setFixedSize(px(62), px(62));
    setSurface(close, {CardRole::socialRed, CardRole::socialRed, std::nullopt, qreal(px(62) / 2), 0.8, 0});
    setInk(close, CardRole::onScheme);
    // Asks for closing and does no more; the layer connected in showPlayerProfileDialog carries it
    // out.
    connect(close, &QPushButton::clicked, this, &PlayerProfileDialog::closeRequested);
    row->addWidget(close, 0, Qt::AlignVCenter);
    return header;
}

QWidget* PlayerProfileDialog::buildLoading() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("cardLoading"));
    auto* col = new QVBoxLayout(w);
    col->addStretch(1);
    // The ring receives a finished colour and not a role, so a change of theme reaches it through
    // rebuild().
    col->addWidget(new ProgressRing(sr(72), themeTokenOf(this, CardRole::playerCardBlue), w), 0, Qt::AlignHCenter);
    auto* text = label(/*% "Loading player information..." */ qtTrId("social_loading_player_information"),
                       26, QFont::Medium, {CardRole::playerCardInk}, w, "loadingText");
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    col->addStretch(1);
    return w;
}

// Serves two cases with one layout: an unknown player, who gets calm ink and a close button, and a
// real failure, which gets error ink and a retry button. The flag below picks the wording,
// colours, names and action together.
QWidget* PlayerProfileDialog::buildError() {
    auto* w = new QWidget(this);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(px(40), px(24), px(40), px(24));
    col->setSpacing(px(16));
    col->addStretch(1);
    // A player the server does not know (a bot, a deleted account) is no
    // failure to retry: the card says so and offers only its close.
    const bool unknown = state_->error() && failureKindOfText(*state_->error()) == FailureKind::NotFound;
    const Tint ink{unknown ? CardRole::playerCardInk : CardRole::playerCardErrorInk};
    w->setObjectName(unknown ? QStringLiteral("cardUnknown") : QStringLiteral("cardError"));
    // The first code has no entry in icon() and is used as it stands, while the second is mapped
    // to 0xE000.
    auto* icon = glyph(unknown ? 0xE7FD : 0xE238, 72, ink, w);  // person, error
    icon->setAlignment(Qt::AlignCenter);
    col->addWidget(icon);
    auto* title = label(unknown ? appText(QStringLiteral("player_card_unknown_title"))
                                : /*% "Error loading player information" */ qtTrId("social_error_loading_player_information"),
                        28, QFont::Bold, {CardRole::playerCardInk}, w, "errorTitle");
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    col->addWidget(title);
    // The body is also shown when there is neither an error nor a profile; then the title stands
    // alone, as there is no text to explain it.
    if (state_->error()) {
        auto* detail = label(unknown ? appText(QStringLiteral("player_card_unknown_text")) : failureMessageFor(*state_->error()),
                             18, QFont::Normal, ink, w, "errorText");
        detail->setAlignment(Qt::AlignCenter);
        detail->setWordWrap(true);
        col->addWidget(detail);
    }
    auto* action = new QPushButton(unknown ? appText(QStringLiteral("common_close"))
                                           : /*% "Retry" */ qtTrId("common_retry"),
                                   w);
    action->setObjectName(unknown ? QStringLiteral("cardClose") : QStringLiteral("cardRetry"));
    action->setCursor(Qt::PointingHandCursor);
    action->setFont(kitTextFont(sr(24), QFont::Bold));
    setSurface(action, {CardRole::playerCardRetry, CardRole::playerCardRetry, std::nullopt, qreal(px(14)), -1, 0,
                        QMargins(px(40), px(12), px(40), px(12))});
    setInk(action, CardRole::onScheme);
    if (unknown) connect(action, &QPushButton::clicked, this, &PlayerProfileDialog::closeRequested);
    else {
        // If load() reports a change at once, rebuild() replaces this button in the middle of its
        // own click; the deferred deletion there is what makes that possible.
        connect(action, &QPushButton::clicked, state_, &PlayerCardState::load);
        retryWhenBack(container_, action);
    }
    col->addWidget(action, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return w;
}

void PlayerProfileDialog::addIdentity(QWidget* content, QVBoxLayout* col) {
    // Relies on rebuild() having checked that a profile is present.
    const PlayerProfile& profile = *state_->profile();
    // Avatar with flag, name, id with its copy button, presence.
    auto* avatarBox = new QWidget(content);
    // The box is larger than the avatar to leave room for the flag, which sticks out at the lower
    // right. Avatar and flag are placed by move(), so the fixed size is what the column reckons
    // with.
    avatarBox->setFixedSize(px(110) + px(8), px(110) + px(4));
    UserAvatar::Options o;
    o.avatarUrl = profile.avatarUrl;
    o.userId = profile.userId;
    o.displayName = profile.username;
    o.size = sr(110);
    // The card puts its own FlagBadge on the avatar, so the avatar's flag is turned off to avoid
    // two.
    o.showFlag = false;
    auto* avatar = new UserAvatar(o, &container_, avatarBox);
    avatar->move(0, 0);
    if (profile.country && !profile.country->isEmpty()) {
        auto* flag = new FlagBadge(*profile.country, avatarBox);
        // With px() returning its arguments unchanged, the flag of 45 by 30 goes to (69, 84) and
        // ends at (114, 114), 4 past the avatar on both sides and still inside the box of 118 by
        // 114.
        flag->move(px(110) + px(4) - flag->width(), px(110) + px(4) - flag->height());
    }
    col->addWidget(avatarBox, 0, Qt::AlignHCenter);
    auto* name = label(profile.username, 32, QFont::Bold, {CardRole::playerCardInk}, content, "cardName");
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    col->addWidget(name);
    auto* idRow = new QHBoxLayout;
    idRow->setSpacing(px(8));
    idRow->addStretch(1);
    auto* idText = label(QStringLiteral("#") + profile.userId, 24, QFont::Normal, {CardRole::playerCardInk, 0.6}, content, "cardId");
    idText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    idRow->addWidget(idText);
    auto* copy = new QPushButton(kitIconGlyph(icon(0xE190)), content);
    copy->setObjectName(QStringLiteral("copyId"));
    copy->setCursor(Qt::PointingHandCursor);
    copy->setFont(kitIconFont(sr(26)));
    copy->setFixedSize(px(44), px(44));
    setSurface(copy, {CardRole::playerCardInk, CardRole::playerCardInk, std::nullopt, qreal(px(22)), 0, 0});
    // The 0.7 is repeated in the HoverInk below and must stay equal to it, else the glyph would
    // not return to its first look after the pointer has left.
    setInk(copy, CardRole::playerCardInk, 0.7);
    // Asks Qt for the hover events the filter listens to.
    copy->setAttribute(Qt::WA_Hover);
    copy->installEventFilter(new HoverInk(CardRole::playerCardInk, 0.7, copy));
    // A copy of its own for the click handler, because the profile reference belongs to the state
    // and can be replaced while the card is open.
    const QString copiedId = profile.userId;
    connect(copy, &QPushButton::clicked, this, [this, copiedId] {
        if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(copiedId);
        AppNotice n = AppNotice::create(NoticeLevel::success, /*% "ID copied: " */ qtTrId("social_id_copied") + copiedId, QString());
        n.fill = themeTokenOf(this, CardRole::noticeGreen);
        NoticeList::add(&container_, n);
    });
    idRow->addWidget(copy);
    idRow->addStretch(1);
    col->addLayout(idRow);
    {
        // A profile that does not say whether the player is online is shown as offline.
        const bool online = profile.isOnline.value_or(false);
        auto* presence = new RoleBox(online ? Tint{CardRole::success, 0.12} : Tint{CardRole::playerCardInk, 0.08},
                                     online ? Tint{CardRole::success, 0.3} : Tint{CardRole::playerCardMutedInk, 0.3}, 1, px(20),
                                     content);
        presence->setObjectName(QStringLiteral("presencePill"));
        auto* row = new QHBoxLayout(presence);
        row->setContentsMargins(px(18), px(6), px(18), px(6));
        row->setSpacing(px(8));
        auto* dot = label(QStringLiteral("●"), 18, QFont::Normal,
                          online ? Tint{CardRole::noticeGreen} : Tint{CardRole::playerCardMutedInk, 0.7}, presence);
        row->addWidget(dot);
        row->addWidget(label(online ? /*% "Online" */ qtTrId("social_online_2")
                                    : /*% "Offline" */ qtTrId("presence_offline"),
                             22, QFont::Medium, {online ? CardRole::playerCardOnlineInk : CardRole::playerCardMutedInk}, presence,
                             "presenceText"));
        col->addWidget(presence, 0, Qt::AlignHCenter);
    }
}

// The selected look is fixed while building: a click changes the state alone, and the rebuild that
// follows its change signal draws the new selection.
QWidget* PlayerProfileDialog::buildGameTypeSelector(QWidget* content) {
    auto* selector = new RoleBox({CardRole::playerCardInk, 0.08}, {CardRole::playerCardMutedInk, 0.35}, 1, px(18), content);
    selector->setObjectName(QStringLiteral("gameTypeSelector"));
    auto* tabs = new QHBoxLayout(selector);
    tabs->setContentsMargins(px(6), px(6), px(6), px(6));
    tabs->setSpacing(px(6));
    for (const CardGameType& type : cardGameTypes()) {
        const bool selected = state_->selectedGameType() == type.key;
        auto* tab = new QPushButton(selector);
        tab->setObjectName(QStringLiteral("tab_") + type.key);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(px(64));
        // Ignoring the width hint, together with the equal stretch below, makes the tabs equally
        // wide however long their labels are.
        tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // An unselected tab has fill and edge at opacity 0, so the selector's own box shows
        // through.
        setSurface(tab, {CardRole::playerCardAccent, CardRole::playerCardAccent, std::nullopt, qreal(px(14)), selected ? 0.18 : 0,
                         selected ? 0.45 : 0});
        auto* inner = new QHBoxLayout(tab);
        inner->setContentsMargins(px(12), 0, px(12), 0);
        inner->setSpacing(px(10));
        inner->addStretch(1);
        QWidget* icon = gameTypeIcon(type, 28, {type.ratingInk}, tab);
        // Icon and text lie on top of the button and would swallow its clicks; this lets the mouse
        // reach the tab beneath.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(icon);
        auto* text = label(type.label(), 24, selected ? QFont::Bold : QFont::Medium,
                           {CardRole::playerCardInk, selected ? 1 : 0.75}, tab, "tabLabel");
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setMinimumWidth(1);
        inner->addWidget(text, 0);
        inner->addStretch(1);
        // Copied by value, as the handler runs long after this loop has ended.
        const QString key = type.key;
        connect(tab, &QPushButton::clicked, state_, [this, key] { state_->selectGameType(key); });
        tabs->addWidget(tab, 1);
    }

    return selector;
}

// Returns null for a profile without ratings, and the caller then leaves the row out. The ink of
// the chosen game type colours the whole box.
QWidget* PlayerProfileDialog::buildRating(QWidget* content) {
    const PlayerProfile& profile = *state_->profile();
    if (!profile.eloRatings) return nullptr;
    // The first type stands in when the selected key matches none, so the list must not be empty.
    // The pointer is kept past this statement, so cardGameTypes() has to hand out a lasting list
    // and not a temporary.
    const CardGameType* type = &cardGameTypes().first();
    for (const auto& t : cardGameTypes())
        if (t.key == state_->selectedGameType()) type = &t;
    auto* card = new RoleBox({type->ratingInk, 0.08}, {type->ratingInk, 0.5}, px(2), px(20), content);
    card->setObjectName(QStringLiteral("ratingCard"));
    auto* c = new QVBoxLayout(card);
    c->setContentsMargins(px(20), px(16), px(20), px(16));
    c->setSpacing(px(4));
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(gameTypeIcon(*type, 28, {type->ratingInk}, card));
    top->addWidget(label(QStringLiteral("ELO"), 24, QFont::Bold, {type->ratingInk}, card));
    top->addStretch(1);
    c->addLayout(top);
    // Ratings that lack a number for this game type show 0, unlike a profile without any ratings,
    // which shows no box.
    auto* value = label(QString::number(profile.eloRatings->of(type->key).value_or(0)), 56, QFont::Black,
                        {CardRole::playerCardInk}, card, "ratingValue");
    value->setAlignment(Qt::AlignCenter);
    c->addWidget(value);
    return card;
}

// The figures come from the state, which decides which statistics fit the selection. Draws have no
// cell, so the numbers need not add up: 10 games with 5 wins and 3 losses leave 2 draws unseen.
QGridLayout* PlayerProfileDialog::buildStatistics(QWidget* content) {
    const GameTypeStats stats = state_->shownStats();
    auto* grid = new QGridLayout;
    grid->setSpacing(px(12));
    // Captions are kept as text ids, merely marked for translation, and are translated in the
    // loop, so each rebuild shows them in the current language. The last member names the value
    // label, not the cell.
    const struct {
        const char* captionId;
        QString value;
        const char* name;
    } cells[] = {
        {/*% "TOTAL MATCHES" */ QT_TRID_NOOP("social_card_total_matches"), QString::number(stats.totalGames), "statTotal"},
        {/*% "WIN RATE" */ QT_TRID_NOOP("social_card_win_rate"), cardWinRateText(stats), "statRate"},
        {/*% "WINS" */ QT_TRID_NOOP("social_card_wins"), QString::number(stats.wins), "statWins"},
        {/*% "LOSSES" */ QT_TRID_NOOP("social_card_losses"), QString::number(stats.losses), "statLosses"},
    };
    // The bound is the number of entries above and has to change along with them.
    for (int i = 0; i < 4; ++i) {
        auto* cell = new RoleBox({CardRole::playerCardInk, 0.08}, {CardRole::playerCardMutedInk, 0.25}, 1, px(16), content);
        cell->setObjectName(QStringLiteral("statCell"));
        auto* c = new QVBoxLayout(cell);
        c->setContentsMargins(px(12), px(14), px(12), px(14));
        c->setSpacing(px(2));
        auto* v = label(cells[i].value, 28, QFont::Bold, {CardRole::playerCardInk}, cell, cells[i].name);
        v->setAlignment(Qt::AlignCenter);
        c->addWidget(v);
        auto* cap = label(qtTrId(cells[i].captionId), 18, QFont::Medium, {CardRole::playerCardMutedInk}, cell);
        cap->setAlignment(Qt::AlignCenter);
        c->addWidget(cap);
        // Fills two columns row by row: entry 1 goes to row 0, column 1, and entry 2 to row 1,
        // column 0.
        grid->addWidget(cell, i / 2, i % 2);
    }

    // The grid has no parent yet; adding it to the column in buildContent gives it an owner.
    return grid;
}

void PlayerProfileDialog::addDates(QWidget* content, QVBoxLayout* col) {
    const PlayerProfile& profile = *state_->profile();
    // Adds its row straight to the column, so the order of the calls below is the order on the
    // card.
    auto dateRow = [&](uint icon, const QString& caption, const QString& value, const char* objectName) {
        auto* row = new QHBoxLayout;
        row->setSpacing(px(10));
        row->addWidget(glyph(icon, 26, {CardRole::playerCardMutedInk}, content));
        row->addWidget(label(caption, 22, QFont::Medium, {CardRole::playerCardMutedInk}, content));
        row->addStretch(1);
        row->addWidget(label(value, 22, QFont::Bold, {CardRole::playerCardInk}, content, objectName));
        col->addLayout(row);
    };
    dateRow(0xE122, /*% "Joined" */ qtTrId("social_joined"), cardDateText(profile.createdAt),
            "joinedDate");
    // The row is left out when no last login is known, while the joining date has a place on the
    // card in any case.
    if (profile.lastLogin)
        dateRow(0xE03A, /*% "Last online" */ qtTrId("social_last_online"),
                cardDateText(*profile.lastLogin), "lastOnlineDate");
}

// Splits the body in two: a scrolled part with identity, selector, rating, statistics and dates in
// the order of the calls below, and a fixed footer with the actions. It needs a profile, which
// rebuild() has checked.
QWidget* PlayerProfileDialog::buildContent() {
    const PlayerProfile& profile = *state_->profile();
    auto* scroll = new WholeRowsScrollArea(this);
    scroll->setObjectName(QStringLiteral("cardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport stays unfilled so that the panel and pattern painted by the dialog show
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    useThinScrollBars(scroll);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("cardContent"));
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(px(24), px(24), px(24), px(24));
    col->setSpacing(px(16));

    addIdentity(content, col);
    col->addWidget(buildGameTypeSelector(content));
    if (QWidget* rating = buildRating(content)) col->addWidget(rating);
    col->addLayout(buildStatistics(content));
    addDates(content, col);
    col->addStretch(1);
    scroll->setRows(content);
    // 6. Actions: kept under the scrolled part, so they stay in view in a short window.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("cardBody"));
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    scroll->setParent(body);
    stack->addWidget(scroll, 1);
    // With no actions the whole footer is skipped, margins included, so no empty strip is left
    // below the scrolled part.
    if (QWidget* actions = buildActions(profile)) {
        actions->setParent(body);
        auto* footer = new QVBoxLayout;
        footer->setContentsMargins(px(24), px(12), px(24), px(20));
        footer->addWidget(actions);
        stack->addLayout(footer);
    }
    scroll->verticalScrollBar()->setValue(scrollPosition_);
    return body;
}

// Turns the relation reported by the state into a banner and a row of buttons. Null means there is
// nothing to offer, and the caller then builds no footer.
QWidget* PlayerProfileDialog::buildActions(const PlayerProfile&) {
    const CardActions kind = state_->actions();
    if (kind == CardActions::none) return nullptr;
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("cardActions"));
    auto* col = new QVBoxLayout(area);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(12));
    // One colour serves twice, faint for the fill and stronger for the edge, while the ink is a
    // role of its own.
    auto banner = [&](uint icon, const QString& text, ThemeToken colour, ThemeToken ink) {
        col->addWidget(pill(icon, text, {colour, 0.16}, {colour, 0.5}, {ink}, area, QStringLiteral("cardBanner")), 0,
                       Qt::AlignHCenter);
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(px(8));
    // These two kinds put three buttons in the row. Another kind that grows to three has to be
    // listed here, else its labels get the wide size.
    const bool compact = kind == CardActions::friendActions || kind == CardActions::respondToRequest;
    // The dialog is the context of the connection, so no handler runs after it is gone. The equal
    // stretch asks for bars of equal width.
    auto add = [&](const QString& text, uint icon, Paint paint, const QString& name, auto slot) {
        auto* b = actionButton(text, icon, paint, area, name, compact);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b, 1);
    };
    // The handlers capture this pointer by value; it stays valid because the state belongs to the
    // dialog that is their context.
    PlayerCardState* s = state_;
    switch (kind) {
    // Message and invite leave the card through the dialog's own methods, while unfriend is passed
    // to the state and does not close the card from here.
    case CardActions::friendActions:
        banner(0xF06BE, /*% "Already friends" */ qtTrId("social_already_friends"), CardRole::playerCardAccent, CardRole::playerCardInk);
        add(/*% "Message" */ qtTrId("social_message"), 0xE155, Paint::style, "messageButton",
            [this] { openChat(); });
        add(/*% "Invite to play" */ qtTrId("social_invite_play"), 0xE5E8, Paint::style, "inviteButton",
            [this] { openInvite(); });
        add(/*% "Unfriend" */ qtTrId("social_unfriend"), 0xE49A, Paint::red, "unfriendButton",
            [s] { s->unfriend(); });
        break;
    case CardActions::sendRequest:
        add(/*% "Send Friend Request" */ qtTrId("social_send_friend_request"), 0xE492, Paint::style,
            "sendRequestButton", [s] { s->sendFriendRequest(); });
        break;
    case CardActions::cancelRequest:
        banner(0xE325, /*% "Friend request sent" */ qtTrId("social_friend_request_sent_3"), CardRole::playerCardBlue,
               CardRole::playerCardSentInk);
        add(/*% "Cancel Request" */ qtTrId("social_cancel_request_2"), 0xE139, Paint::style,
            "cancelRequestButton", [s] { s->cancelRequest(); });
        break;
    // Accept and decline are one call with a different word; blocking is a call of its own.
    case CardActions::respondToRequest:
        banner(0xE3C3, /*% "Friend request received" */ qtTrId("social_friend_request_received"),
               CardRole::playerCardReceived, CardRole::playerCardReceivedInk);
        add(/*% "Accept" */ qtTrId("social_accept"), 0xE156, Paint::green, "acceptButton",
            [s] { s->respond(QStringLiteral("accept")); });
        add(/*% "Decline" */ qtTrId("social_decline_2"), 0xE16A, Paint::style, "declineButton",
            [s] { s->respond(QStringLiteral("decline")); });
        add(/*% "Block" */ qtTrId("social_block"), 0xE0E1, Paint::red, "blockButton",
            [s] { s->block(); });
        break;
    case CardActions::unblock:
        banner(0xE0E1, /*% "Blocked" */ qtTrId("social_blocked_2"), CardRole::socialRed, CardRole::playerCardBlockedInk);
        add(/*% "Unblock" */ qtTrId("social_unblock"), 0xE0E2, Paint::green, "unblockButton",
            [s] { s->unblock(); });
        break;
    // The viewer can do nothing here, so there is a pill and no button. Its fill and edge are used
    // at their full role colours, which is why it does not go through banner.
    case CardActions::blockedByUser: {
        auto* p = pill(0xE0E1, /*% "Blocked by user" */ qtTrId("social_blocked_by_user"), {CardRole::playerCardBlockedFill},
                       {CardRole::playerCardBlockedEdge}, {CardRole::darkWoodInk}, area, QStringLiteral("cardBanner"));
        col->addWidget(p, 0, Qt::AlignHCenter);
        break;
    }
    // Already dealt with by the early return above.
    case CardActions::none: break;
    }
    // The row has no parent until it is added, so an unused one, as in the blocked case, has to be
    // deleted by hand.
    if (buttons->count() > 0) col->addLayout(buttons);
    else delete buttons;
    return area;
}

// Closes the card before the chat opens. The order matters: copy everything, mark the state
// closed, ask for closing, and from then on use local variables alone, since closing may destroy
// this dialog.
void PlayerProfileDialog::openChat() {
    const auto& profile = state_->profile();
    if (!profile) return;
    // A full copy, because the reference above points into the state, which goes away with the
    // dialog.
    const PlayerProfile p = *profile;
    // Prefers the window the card was opened from and falls back to its own. The QPointer turns
    // null if closing takes that window along, and then nothing is opened.
    QPointer<QWidget> host = host_ ? host_ : QPointer<QWidget>(window());
    ProviderContainer* c = &container_;
    state_->markClosed();
    emit closeRequested();
    // Looked up after closing through the local pointer. The chat opens only if the launcher has a
    // function set and the host is still there; a missing avatar is passed on as an empty string.
    if (auto launcher = c->read(showDirectChatSheetProvider); launcher && launcher->open && host)
        launcher->open(host, p.userId, p.username, p.avatarUrl.value_or(QString()));
}

// Follows the same order as openChat, with locals in place of members after the close request.
void PlayerProfileDialog::openInvite() {
    const auto& profile = state_->profile();
    if (!profile) return;
    const PlayerProfile p = *profile;
    QPointer<QWidget> host = host_ ? host_ : QPointer<QWidget>(window());
    ProviderContainer* c = &container_;
    state_->markClosed();
    emit closeRequested();
    if (host) showInviteDialog(*c, host, p.userId, p.username);
}

// Unlike chat and invite this keeps the card open and uses it as the parent of the report dialog,
// so nothing has to be saved from destruction.
void PlayerProfileDialog::openReport() {
    const auto& profile = state_->profile();
    if (!profile) return;
    ReportPlayerArgs args;
    args.reportedUserId = profile->userId;
    args.reportedUsername = profile->username;
    args.reportedAvatar = profile->avatarUrl;
    openReportPlayerDialog(this, args);
}

// Returns null without a host and otherwise the dialog, already loading and open in its layer. An
// empty or unknown game type leaves the state's own selection in place.
PlayerProfileDialog* showPlayerProfileDialog(ProviderContainer& container, QWidget* host, const QString& userId,
                                             const QString& gameType) {
    if (!host) return nullptr;
    auto* dialog = new PlayerProfileDialog(container, userId, container.read(apiClientProvider));
    // Stored as the top window, so that chat and invite have something to open on once the card is
    // closed.
    dialog->setHost(host->window());
    // Just a key that has a tab is passed on; otherwise the selector could end up with no tab
    // marked.
    for (const CardGameType& type : cardGameTypes())
        if (type.key == gameType) dialog->state()->selectGameType(gameType);
    ModalLayer::Options options;
    options.label = QStringLiteral("player_profile");
    auto* layer = new ModalLayer(host, dialog, options);
    QPointer<ModalLayer> guard(layer);
    // The header's close button, the close button of the unknown player, chat, invite and the
    // state can all ask for closing. The check makes a second request during the closing harmless.
    QObject::connect(dialog, &PlayerProfileDialog::closeRequested, layer, [guard] {
        if (guard && !guard->isClosing()) guard->close();
    });
    // The layer can also be closed without a request from the card; this tells the state in that
    // case too.
    QObject::connect(layer, &ModalLayer::closed, dialog, [dialog] { dialog->state()->markClosed(); });
    // Opened after both connections are made, so no early close goes unnoticed.
    layer->open();
    return dialog;
}

// Fills the shared launcher with functions that open this card, so other parts can show a profile
// through the provider without knowing this dialog.
void installPlayerProfileDialog(ProviderContainer& container) {
    // The functions keep this plain pointer, so the container must outlive every use of the
    // launcher.
    ProviderContainer* c = &container;
    const auto launcher = container.read(playerProfileDialogProvider);
    launcher->open = [c](QWidget* context, const QString& userId) {
        if (context) showPlayerProfileDialog(*c, context, userId);
    };
    // The name of the game kind has to equal the key of a card game type to preselect its tab; a
    // kind without a tab opens the card on the default one.
    launcher->openOnGameKind = [c](QWidget* context, const QString& userId, GameKind kind) {
        if (context) showPlayerProfileDialog(*c, context, userId, enumName(kind));
    };
}

}  // namespace pelvaro

#include "moc_player_profile_dialog.cpp"
