/*
 * Supplies the group screens with notices, modal panels and a confirm dialog, picture encoding, a
 * round avatar and helpers for look and font. Colours come from one path: brightness and visual
 * style are looked up for a widget or container, then themeToken turns a role into a colour. The
 * painted classes fetch a GroupLook on each paint and store no colours, so a repaint is enough
 * after a theme change. ModalPanel works out its own size from the window, its content and the
 * height it has already shown, and openGroupModal puts it into a ModalLayer.
 */
#include "social/groups/group_ui_support.h"

#include "account/current_user.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/media/image_file_picker.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/whole_rows_scroll_area.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/content_height.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/control_style.h"
#include "shell/theme.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace pelvaro {

void showGroupSnack(ProviderContainer& container, const QString& text, SnackColour colour, int durationMs) {
    // Any colour other than green and red falls to info, and the fill chosen below follows the
    // same split, so the two must be changed together.
    const NoticeLevel level = colour == SnackColour::green ? NoticeLevel::success
                              : colour == SnackColour::red ? NoticeLevel::error
                                                           : NoticeLevel::info;
    AppNotice n = AppNotice::create(level, text, QString());
    // Their fixed colours, the same in both themes.
    n.fill = themeToken(Brightness::light, kAppVisualStyle,
                        colour == SnackColour::green ? ThemeToken::success
                        : colour == SnackColour::red ? ThemeToken::error
                                                     : ThemeToken::info);
    n.lifeMs = durationMs;
    NoticeList::add(&container, n);
}

ModalPanel::ModalPanel(qreal widthFraction, qreal heightFraction, int maxWidth, QWidget* parent)
    : QWidget(parent), widthFraction_(widthFraction), heightFraction_(heightFraction), maxWidth_(maxWidth) {
    // With this off, a style sheet paints no background behind the panel, and the corners outside
    // the rounded shape drawn in paintEvent stay clear.
    setAttribute(Qt::WA_StyledBackground, false);
}

namespace {
// Measures the window around the panel, since the panel's own size depends on this answer. A panel
// without a parent measures itself, and an empty size is replaced by 1280 by 720 so that the
// fractions never give zero.
QSize panelArea(const QWidget* panel) {
    const QWidget* over = panel->parentWidget() ? panel->parentWidget()->window() : panel;
    return over->size().isEmpty() ? QSize(1280, 720) : over->size();
}
}  // namespace

int ModalPanel::tallestHeight() const { return int(panelArea(this).height() * heightFraction_); }

// Not a pure query: while a growing panel is visible, each call also updates tallestShown_, which
// the next call builds on.
QSize ModalPanel::sizeHint() const {
    const QSize area = panelArea(this);
    // For the confirm dialog (0.86, 0.5, 420) a 1280 by 720 window gives min(420, 1100) = 420 wide
    // and at most 360 tall; a window 400 wide gives 344.
    const int w = qMin(maxWidth_, int(area.width() * widthFraction_));
    int h = tallestHeight();
    // The width is settled first because wrapped text needs more height in a narrower panel. The
    // window's limit is applied last, so it beats rowsMinimum_. Without heightForContent_ the
    // panel takes the full limit.
    if (heightForContent_ && layout()) h = qMin(h, qMax(rowsMinimum_, contentHeight(this, w)));
    // Rows that go (a narrower search, a filter typed) leave it its height while
    // it shows, so a sheet's field does not drop away under the pointer.
    // Its list ends between two rows, the panel's foot under the last whole one;
    // the height kept is the one shown, so rows that go do not add the cut back.
    if (growsWithRows() && isVisible()) {
        // Say 300 was shown, the limit is 360 and a filter cuts the content to 180: max(180,
        // min(300, 360)) keeps 300. If the window then shrinks to a limit of 250, the result is
        // 250, and the remembered height drops with it.
        h = qMax(h, qMin(tallestShown_, tallestHeight()));
        if (auto* list = findChild<WholeRowsScrollArea*>()) h -= list->cutIfGrown(h - height());
        tallestShown_ = h;
    }
    return {w, h};
}

// Rows that arrive in a scroll area, or a list shown in place of its
// spinner, change what the panel holds without telling it: it fits again.
void ModalPanel::showEvent(QShowEvent* event) {
    // Runs on every show, which is harmless because Qt moves a filter that is already installed
    // instead of adding it twice. Scroll areas created while the panel is showing are not watched
    // until it is shown again.
    QWidget::showEvent(event);
    if (!heightForContent_) return;
    for (QScrollArea* scroll : findChildren<QScrollArea*>()) {
        scroll->installEventFilter(this);
        if (scroll->widget()) scroll->widget()->installEventFilter(this);
    }
}

bool ModalPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    // LayoutRequest reports changed rows; the other two report a child shown or hidden, as when a
    // list replaces a spinner. Invalidating drops the sizes the layout has cached, so the next
    // measurement sees the new content. The event itself is passed on.
    if ((t == QEvent::LayoutRequest || t == QEvent::ShowToParent || t == QEvent::HideToParent) && layout())
        layout()->invalidate();
    return QWidget::eventFilter(watched, event);
}

void ModalPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GroupLook look = GroupLook::of(this);
    QPainterPath path;
    // Moving the edge in by half a pixel centres the 1-pixel border on whole pixels. Without it
    // the line would straddle two rows and lose its outer half at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(path, look.sheet);
    p.setPen(QPen(look.border, 1));
    p.drawPath(path);
}

// A sheet rises from the bottom and can be dragged away; anything else keeps the layer's default
// placement. The layer is already open when it is returned.
ModalLayer* openGroupModal(QWidget* host, QWidget* content, bool sheet, const QString& label) {
    ModalLayer::Options options;
    options.label = label;
    if (sheet) {
        options.transition = ModalLayer::Transition::sheet;
        options.placement = ModalLayer::Placement::bottom;
        options.dragToDismiss = true;
    } else if (auto* panel = dynamic_cast<ModalPanel*>(content); panel && panel->growsWithRows()) {
        // Given as a function, so the limit follows the window's size at the time of the call. It
        // holds a bare pointer and must not be called once the panel is gone.
        options.tallest = [panel] { return panel->tallestHeight(); };
    }
    auto* layer = new ModalLayer(host, content, options);
    layer->open();
    return layer;
}

// The search begins at the widget itself, so a layer passed in is its own answer. With nested
// modals the innermost is found, and outside of one the result is null.
ModalLayer* enclosingModal(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<ModalLayer*>(w)) return layer;
    return nullptr;
}

// Title, text and button label arrive as functions, not strings, so they can be asked again for
// their current wording.
void confirmGroupAction(QWidget* host, GroupText title, std::optional<ThemeToken> titleInk, GroupText text,
                        GroupText confirmLabel, ThemeToken confirmFill, std::function<void()> onConfirm) {
    auto* panel = new ModalPanel(0.86, 0.5, 420);
    panel->setObjectName(QStringLiteral("groupConfirmDialog"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(12);
    auto* heading = new QLabel(panel);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    // A title in its own colour (red) lightens on the dark sheet.
    setInk(heading, titleInk ? *titleInk : ThemeToken::socialInk);
    setGroupFont(heading, 18, QFont::Bold);
    auto* body = new QLabel(panel);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    setInk(body, ThemeToken::socialInk);
    setGroupFont(body, 14);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(panel);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    setInk(cancel, ThemeToken::socialMutedInk);
    setSurface(cancel, {ThemeToken::socialSheet, ThemeToken::socialSheet, std::nullopt, 0, 0, 0, QMargins(16, 8, 16, 8)});
    auto* ok = new QPushButton(panel);
    ok->setObjectName(QStringLiteral("confirmOk"));
    setInk(ok, ThemeToken::onScheme);
    setSurface(ok, {confirmFill, confirmFill, std::nullopt, 8, -1, 0, QMargins(16, 8, 16, 8)});
    // A pixel size of 0 leaves the buttons' font size alone and sets the weight only.
    for (QPushButton* b : {ok, cancel}) setGroupFont(b, 0, QFont::DemiBold);
    // followLook runs this once right away, so the labels and buttons have their texts before the
    // modal opens below.
    followLook(panel, [=] {
        heading->setText(title());
        body->setText(text());
        cancel->setText(/*% "Cancel" */ qtTrId("common_cancel"));
        ok->setText(confirmLabel());
    });
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addWidget(heading);
    column->addWidget(body);
    column->addLayout(row);
    ModalLayer* layer = openGroupModal(host, panel, false, QStringLiteral("group_confirm"));
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    // The modal is closed with a true result before onConfirm runs. Cancel closes without that
    // result, and no other path calls onConfirm. Using the layer as context ends both connections
    // with it.
    QObject::connect(ok, &QPushButton::clicked, layer, [layer, onConfirm] {
        layer->close(true);
        if (onConfirm) onConfirm();
    });
}

// The state is the picker function itself, so a caller reads it and then calls it, and another
// picker can be set in its place.
const StateProvider<GroupPicturePicker> groupPicturePickerProvider{
    "groupPicturePickerProvider", [](Ref&) -> GroupPicturePicker {
        return [](QWidget* parent) {
            return pickImageFileNow(parent);
        };
    }};

// Decodes any format Qt can read and encodes it again as a JPEG data URL. Empty when the bytes are
// not a readable picture or the encoding fails.
std::optional<QString> groupPictureDataUrl(const QByteArray& bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // Must be set before read(). It turns the pixels as the photo's orientation tag says; the tag
    // is not carried into the new JPEG, so a photo taken sideways would otherwise stay sideways.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Only ever shrinks: 1600 by 1200 becomes 800 by 600, while 300 by 200 stays as it is.
    if (image.width() > 800 || image.height() > 800)
        image = image.scaled(800, 800, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha: transparent parts become white, not black.
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill is needed even under a fully opaque picture.
    flat.fill(Qt::white);
    {
        // The inner scope ends the painter before the image it draws on is saved.
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!flat.save(&out, "JPEG", 80)) return std::nullopt;
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

// Return and the keypad's Enter both send, and Shift with either is left to the field as a line
// break.
bool isChatSendKey(const QPlainTextEdit* field, const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & Qt::ShiftModifier) return false;
    // The text being composed sits in the cursor block's pre-edit area until committed.
    const QTextLayout* layout = field->textCursor().block().layout();
    // Enter during composition confirms the input method's text, so it must not send the message
    // half written. A block without a layout has nothing being composed and counts as ready.
    return !layout || layout->preeditAreaText().isEmpty();
}

// Empty when nobody is signed in, so test for that before comparing it with another id.
QString currentUserIdOf(ProviderContainer& container) {
    const auto user = container.read(currentUserProvider).user();
    return user ? user->id : QString();
}

GroupAvatar::GroupAvatar(const GroupSummary& group, qreal size, QWidget* parent)
    : QWidget(parent), group_(group), size_(size) {
    setFixedSize(int(size), int(size));
    choose();
}

// Starts the choice over. A load still running for the former URL is not stopped, but its result
// is dropped on arrival.
void GroupAvatar::setAvatarUrl(const std::optional<QString>& url) {
    group_.avatarUrl = url;
    choose();
}

void GroupAvatar::choose() {
    kind_ = QStringLiteral("letter");
    image_ = QImage();
    // A country group with a code never tries its avatarUrl, even when its flag is missing; it
    // keeps the kind "letter", which paintEvent draws as a glyph for countries.
    if (group_.type == GroupChatType::country && group_.countryCode) {
        if (const auto flag = flagAssetPath(*group_.countryCode)) {
            image_ = decodedImage(*flag, QSize(int(size_ * 2), int(size_ * 2)));
            if (!image_.isNull()) kind_ = QStringLiteral("flag");
        }
    } else if (group_.avatarUrl && !group_.avatarUrl->isEmpty()) {
        // Set before the picture has arrived. Until then image_ is null, and paintEvent draws the
        // initial in its place.
        kind_ = QStringLiteral("picture");
        QPointer<GroupAvatar> self(this);
        const QString url = *group_.avatarUrl;
        loadWebAvatar(url, int(size_ * 2), this, [self, url](const QImage& img) {
            // The reply may come after the widget is gone, or after its URL was changed. If A is
            // loading when B is set, A's picture finds B here and is dropped instead of covering
            // the newer one.
            if (!self || self->group_.avatarUrl != url) return;
            if (img.isNull()) self->kind_ = QStringLiteral("letter");
            self->image_ = img;
            self->update();
        });
    }
    update();
}

void GroupAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(0.5, 0.5, width() - 1.0, height() - 1.0);
    QPainterPath circle;
    circle.addEllipse(r);
    const GroupLook look = GroupLook::of(this);
    if (!image_.isNull()) {
        p.setClipPath(circle);
        // Fills the circle and crops the overhang. In a 40-pixel avatar a 200 by 100 picture
        // becomes 80 by 40 and is drawn from x = -20, so its middle shows.
        const QImage scaled = image_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
        // The border is centred on the circle's edge, so with the clip still on its outer half
        // would be cut away.
        p.setClipping(false);
        p.setPen(QPen(look.border, 1));
        p.drawEllipse(r);
        return;
    }
    if (group_.type == GroupChatType::country) {
        p.fillPath(circle, look.field);
        p.setPen(look.secondary);
        p.setFont(kitIconFont(size_ * 0.55));
        p.drawText(rect(), Qt::AlignCenter, kitIconGlyph(0xe80b));  // public
        return;
    }
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, look.accent.lighter(125));
    g.setColorAt(1, look.accent.darker(140));
    p.fillPath(circle, g);
    // White on a deep accent, dark ink on a pale one (gold).
    p.setPen(contrastingTextColor(look.accent));
    p.setFont(kitTextFont(size_ * 0.42, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, groupInitial(group_.name));
}

// The container's style comes first. With no container, or one that is being disposed, the
// widget's own style is used, so a late paint during teardown does not read from it.
AppVisualStyle groupStyleOf(const QWidget* widget) {
    ProviderContainer* c = containerOf(widget);
    return c && !c->isDisposing() ? c->read(visualStyleProvider) : visualStyleOf(widget);
}

// A snapshot of the moment: it does not follow later theme changes, so fetch a new one instead of
// storing it.
GroupLook GroupLook::of(const QWidget* widget) {
    GroupLook l;
    const AppColors colors = AppColors::of(widget);
    const AppVisualStyle style = groupStyleOf(widget);
    l.dark = colors.isDark();
    auto token = [&](ThemeToken t) { return themeToken(colors.brightness(), style, t); };
    l.sheet = token(ThemeToken::socialSheet);
    l.card = token(ThemeToken::socialCard);
    l.accent = token(ThemeToken::socialAccent);
    l.text = token(ThemeToken::socialInk);
    l.secondary = token(ThemeToken::socialMutedInk);
    l.border = token(ThemeToken::socialBorder);
    l.own = token(ThemeToken::socialOwn);
    l.field = token(ThemeToken::socialField);
    l.fieldText = token(ThemeToken::socialFieldInk);
    return l;
}

QColor fieldInk(const GroupLook& look) { return look.fieldText; }

QColor groupToken(const QWidget* widget, ThemeToken role) {
    return themeToken(AppColors::of(widget).brightness(), groupStyleOf(widget), role);
}

// For code that has a container but no widget. Without a theme state the brightness is taken as
// light.
QColor groupToken(ProviderContainer& container, ThemeToken role) {
    const auto theme = container.read(themeControllerProvider);
    return themeToken(theme ? theme->brightness() : Brightness::light, container.read(visualStyleProvider), role);
}

QString membersSignHtml() {
    // The family is escaped because a double quote in it would end the style attribute. Passing
    // both values to one arg() keeps a "%2" inside the family from being replaced. The &nbsp;
    // keeps the sign on the same line as the text after it.
    return QStringLiteral("<span style=\"font-family:'%1'\">%2</span>&nbsp;")
        .arg(kitIconFont(13).family().toHtmlEscaped(), kitIconGlyph(0xE7EF));
}

// Starts from the widget's present font, so its family and other traits survive.
void setGroupFont(QWidget* widget, int pixelSize, int weight) {
    QFont font = widget->font();
    if (pixelSize > 0) font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    widget->setFont(font);
}

void setGlyphButton(QWidget* button, ThemeToken ink, const QMargins& padding) {
    setInk(button, ink);
    button->setProperty(ControlStyle::kContentSizedProperty, true);
    // A glyph's ink runs a pixel past its advance on either side.
    setSurface(button, {ink, ink, std::nullopt, 0, 0, 0, padding.isNull() ? QMargins(1, 0, 1, 0) : padding});
}

namespace {
// Gives a button the primary look while it is enabled and a muted one while it is not. It is a
// child of the button and goes with it, so nobody has to keep the pointer.
class AccentWhileEnabled : public QObject {
public:
    AccentWhileEnabled(QWidget* button, qreal radius, const QMargins& padding, bool ramp = false)
        : QObject(button), radius_(radius), padding_(padding), ramp_(ramp) {
        // Needed because no event announces the state the button already has.
        apply(button);
        button->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Arrives after the state has changed, also when a parent is disabled, so isEnabled() in
        // apply is already the new value. Returning false lets the button handle the event too.
        if (event->type() == QEvent::EnabledChange) apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* b) {
        // Enabled, the app's one primary, as on the pages these dialogs open from.
        if (b->isEnabled()) {
            setPrimaryLook(b, radius_, padding_);
            return;
        }
        setInk(b, ThemeToken::socialMutedInk);
        // ramp_ matters only here: both kinds of button look alike while enabled.
        if (ramp_) setSurface(b, {ThemeToken::socialMutedInk, ThemeToken::socialMutedInk, std::nullopt, radius_, 0.35, 0, padding_});
        else setSurface(b, {ThemeToken::socialField, ThemeToken::socialField, std::nullopt, radius_, -1, 0, padding_});
    }
    qreal radius_;
    QMargins padding_;
    bool ramp_;
};
}  // namespace

// Call it once per button. A second call leaves the first filter installed, and since Qt runs the
// newest filter first, the older look would win at the next change.
void setAccentButton(QWidget* button, qreal radius, const QMargins& padding) {
    new AccentWhileEnabled(button, radius, padding);
}

void setAccentRampButton(QWidget* button, qreal radius, const QMargins& padding) {
    new AccentWhileEnabled(button, radius, padding, true);
}

void setSocialField(QWidget* field, SocialField kind) {
    // Indexed by the enum's value, so the names must stay in the order of SocialField, and a new
    // kind needs its name at the same position.
    static const char* const names[] = {"compact", "box", "form", "search", "chat", "pill", "neutral"};
    field->setProperty("socialField", QString::fromLatin1(names[int(kind)]));
    // Style sheet rules that test a property are not matched again when it changes; unpolish and
    // polish force that.
    field->style()->unpolish(field);
    field->style()->polish(field);
}

// The first run comes before the function is moved away below. If no container is found for the
// widget, that run is the only one and later changes of look are not followed.
void followLook(QWidget* widget, std::function<void()> apply) {
    apply();
    if (ProviderContainer* c = containerOf(widget)) listenToLook(widget, *c, std::move(apply));
}

}  // namespace pelvaro
