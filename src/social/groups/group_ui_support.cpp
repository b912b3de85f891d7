#include "social/groups/group_ui_support.h"

#include "account/current_user.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/media/image_file_picker.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace pelvaro {

void showGroupSnack(ProviderContainer& container, const QString& text, SnackColour colour, int durationMs) {
    const NoticeLevel level = colour == SnackColour::green ? NoticeLevel::success
                              : colour == SnackColour::red ? NoticeLevel::error
                                                           : NoticeLevel::info;
    AppNotice n = AppNotice::create(level, text, QString());
    n.fill = colour == SnackColour::green ? QColor(0x2E7D32) : colour == SnackColour::red ? QColor(0xC62828) : QColor(0x1565C0);
    n.lifeMs = durationMs;
    NoticeList::add(&container, n);
}

ModalPanel::ModalPanel(qreal widthFraction, qreal heightFraction, int maxWidth, QWidget* parent)
    : QWidget(parent), widthFraction_(widthFraction), heightFraction_(heightFraction), maxWidth_(maxWidth) {
    setAttribute(Qt::WA_StyledBackground, false);
}

QSize ModalPanel::sizeHint() const {
    const QWidget* over = parentWidget() ? parentWidget()->window() : this;
    const QSize area = over->size().isEmpty() ? QSize(1280, 720) : over->size();
    const int w = qMin(maxWidth_, int(area.width() * widthFraction_));
    int h = int(area.height() * heightFraction_);
    if (heightForContent_ && layout()) h = qMin(h, layout()->heightForWidth(w) > 0 ? layout()->heightForWidth(w) : layout()->sizeHint().height());
    return {w, h};
}

void ModalPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GroupLook look = GroupLook::of(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    p.fillPath(path, look.sheet);
    p.setPen(QPen(look.border, 1));
    p.drawPath(path);
}

ModalLayer* openGroupModal(QWidget* host, QWidget* content, bool sheet, const QString& label) {
    ModalLayer::Options options;
    options.label = label;
    if (sheet) {
        options.transition = ModalLayer::Transition::sheet;
        options.placement = ModalLayer::Placement::bottom;
        options.dragToDismiss = true;
    }
    auto* layer = new ModalLayer(host, content, options);
    layer->open();
    return layer;
}

ModalLayer* enclosingModal(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<ModalLayer*>(w)) return layer;
    return nullptr;
}

void confirmGroupAction(QWidget* host, GroupText title, const QColor& titleColour, GroupText text, GroupText confirmLabel,
                        const QColor& confirmColour, std::function<void()> onConfirm) {
    auto* panel = new ModalPanel(0.86, 0.5, 420);
    panel->setHeightForContent(true);
    panel->setObjectName(QStringLiteral("groupConfirmDialog"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 20, 22, 18);
    column->setSpacing(12);
    auto* heading = new QLabel(panel);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    auto* body = new QLabel(panel);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(panel);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    cancel->setProperty("flat", true);
    auto* ok = new QPushButton(panel);
    ok->setObjectName(QStringLiteral("confirmOk"));
    ok->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border-radius:8px;padding:8px 16px;font-weight:600;}").arg(confirmColour.name()));
    followLook(panel, [=] {
        const GroupLook look = GroupLook::of(panel->parentWidget() ? static_cast<QWidget*>(panel) : host);
        heading->setText(title());
        // A title in its own colour (red) lightens where the dark sheet needs it.
        QColor titleInk = titleColour.isValid() ? titleColour : look.text;
        if (look.dark && titleColour.isValid()) titleInk = titleInk.lighter(150);
        heading->setStyleSheet(QStringLiteral("color:%1;font-size:18px;font-weight:700;").arg(titleInk.name()));
        body->setText(text());
        body->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(look.text.name()));
        cancel->setText(/*% "Cancel" */ qtTrId("common_cancel"));
        cancel->setStyleSheet(QStringLiteral("QPushButton{color:%1;padding:8px 16px;border:none;background:transparent;}").arg(look.secondary.name()));
        ok->setText(confirmLabel());
    });
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addWidget(heading);
    column->addWidget(body);
    column->addLayout(row);
    ModalLayer* layer = openGroupModal(host, panel, false, QStringLiteral("group_confirm"));
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(ok, &QPushButton::clicked, layer, [layer, onConfirm] {
        layer->close(true);
        if (onConfirm) onConfirm();
    });
}

const StateProvider<GroupPicturePicker> groupPicturePickerProvider{
    "groupPicturePickerProvider", [](Ref&) -> GroupPicturePicker {
        return [](QWidget* parent) {
            return pickImageFileNow(parent);
        };
    }};

std::optional<QString> groupPictureDataUrl(const QByteArray& bytes) {
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (image.width() > 800 || image.height() > 800)
        image = image.scaled(800, 800, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha: transparent parts become white, not black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!flat.save(&out, "JPEG", 80)) return std::nullopt;
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

bool isChatSendKey(const QPlainTextEdit* field, const QKeyEvent* key) {
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & Qt::ShiftModifier) return false;
    // The text being composed sits in the cursor block's pre-edit area until committed.
    const QTextLayout* layout = field->textCursor().block().layout();
    return !layout || layout->preeditAreaText().isEmpty();
}

QString currentUserIdOf(ProviderContainer& container) {
    const auto user = container.read(currentUserProvider).user();
    return user ? user->id : QString();
}

GroupAvatar::GroupAvatar(const GroupSummary& group, qreal size, QWidget* parent)
    : QWidget(parent), group_(group), size_(size) {
    setFixedSize(int(size), int(size));
    choose();
}

void GroupAvatar::setAvatarUrl(const std::optional<QString>& url) {
    group_.avatarUrl = url;
    choose();
}

void GroupAvatar::choose() {
    kind_ = QStringLiteral("letter");
    image_ = QImage();
    if (group_.type == GroupChatType::country && group_.countryCode) {
        if (const auto flag = flagAssetPath(*group_.countryCode)) {
            image_ = decodedImage(*flag, QSize(int(size_ * 2), int(size_ * 2)));
            if (!image_.isNull()) kind_ = QStringLiteral("flag");
        }
    } else if (group_.avatarUrl && !group_.avatarUrl->isEmpty()) {
        kind_ = QStringLiteral("picture");
        QPointer<GroupAvatar> self(this);
        const QString url = *group_.avatarUrl;
        loadWebAvatar(url, int(size_ * 2), this, [self, url](const QImage& img) {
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
        const QImage scaled = image_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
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

AppVisualStyle groupStyleOf(const QWidget* widget) {
    ProviderContainer* c = containerOf(widget);
    return c && !c->isDisposing() ? c->read(visualStyleProvider) : visualStyleOf(widget);
}

GroupLook GroupLook::of(const QWidget* widget) {
    GroupLook l;
    const AppColors colors = AppColors::of(widget);
    const AppVisualStyle style = groupStyleOf(widget);
    l.dark = colors.isDark();
    l.accent = styleAccentColor(style);
    if (l.dark) {
        // The dark wood and light inks of the app's sheets.
        const SheetLook wood = sheetLook(true);
        l.sheet = wood.fillEnd;
        l.card = wood.fill;
        l.text = wood.ink;
        l.secondary = wood.mutedInk;
        l.border = withOpacity(wood.edge, 0.35);
        l.field = wood.field;
        // An accent as dark as the sheet (royal's walnut) reads as gold instead.
        if (contrastRatio(l.accent, l.sheet) < 3.0) l.accent = QColor(0xD4, 0xA8, 0x43);
    } else {
        l.sheet = styleSheetBackground(style);
        l.card = styleCardColor(0.95, style);
        l.text = styleTextColor(style);
        l.secondary = styleSecondaryTextColor(style);
        l.border = withOpacity(styleBorderColor(style), 0.6);
        l.field = withOpacity(l.accent, 0.12);
        // A style whose sheet is dark wood (classic, royal) would leave the
        // light theme dark: its sheets turn to parchment, in brown ink.
        if (relativeLuminance(l.sheet) < 0.25) {
            l.sheet = QColor(0xF3, 0xE8, 0xD3);
            l.card = QColor(0xFA, 0xF3, 0xE6);
            l.text = QColor(0x3E, 0x2D, 0x20);
            l.secondary = QColor(0x6B, 0x52, 0x40);
            l.border = QColor(0x8B, 0x5E, 0x3C, 110);
            if (relativeLuminance(l.accent) > 0.4) l.accent = QColor(0x9B, 0x6A, 0x35);
            l.field = withOpacity(l.accent, 0.12);
        }
    }
    l.own = withOpacity(l.accent, l.dark ? 0.45 : 0.28);
    return l;
}

QColor fieldInk(const GroupLook& look) { return look.dark ? look.text : QColor(0x1A, 0x12, 0x0B); }

QIcon glyphIcon(uint codePoint, const QColor& colour, int size) {
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(colour);
    p.setFont(kitIconFont(size));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, kitIconGlyph(codePoint));
    p.end();
    return QIcon(pm);
}

void followLook(QWidget* widget, std::function<void()> apply) {
    apply();
    ProviderContainer* c = containerOf(widget);
    if (!c) return;
    if (auto* theme = c->read(themeControllerProvider).get())
        QObject::connect(theme, &ThemeController::changed, widget, [apply] { apply(); });
    c->listen(appLocalizationsProvider, widget, [apply](const auto&) { apply(); });
    c->listen(visualStyleProvider, widget, [apply](const auto&) { apply(); });
}

}  // namespace pelvaro
