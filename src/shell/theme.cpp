#include "shell/theme.h"

#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/theme_controller.h"
#include "shell/control_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPointer>
#include <QStyle>

namespace pelvaro {

namespace AppTheme {

QPalette palette(const AppColors& c) {
    const ColorScheme s = c.colorScheme();
    QPalette p;
    const QColor accent = themeAccentColor(c);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, c.background());
        p.setColor(group, QPalette::WindowText, c.textPrimary());
        p.setColor(group, QPalette::Base, s.surface);
        p.setColor(group, QPalette::AlternateBase, c.cardBackground());
        p.setColor(group, QPalette::Text, c.textPrimary());
        p.setColor(group, QPalette::PlaceholderText, c.textHint());
        p.setColor(group, QPalette::Button, c.cardBackground());
        p.setColor(group, QPalette::ButtonText, c.textPrimary());
        p.setColor(group, QPalette::BrightText, c.textStrong());
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, readableTextColor(c, accent));
        p.setColor(group, QPalette::ToolTipBase, c.cardBackground());
        p.setColor(group, QPalette::ToolTipText, c.onCardBackground());
        p.setColor(group, QPalette::Link, s.primary);
        p.setColor(group, QPalette::Light, c.surface().lighter(120));
        p.setColor(group, QPalette::Midlight, c.border());
        p.setColor(group, QPalette::Mid, c.outline());
        p.setColor(group, QPalette::Dark, c.outline().darker(130));
        p.setColor(group, QPalette::Shadow, c.shadowBase());
    }
    p.setColor(QPalette::Disabled, QPalette::Window, c.background());
    p.setColor(QPalette::Disabled, QPalette::Base, s.surface);
    p.setColor(QPalette::Disabled, QPalette::Button, c.border());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabled());
    return p;
}

namespace {
// The parchment cards' kinds (property "parchment"): a card, its fields, its crimson
// primary and its outlined crimson button, in the theme's own parchment.
QString parchmentKinds(const AppColors& c) {
    auto css = [&c](ThemeToken t, qreal opacity = 1) {
        QColor colour = themeToken(c.brightness(), kAppVisualStyle, t);
        if (opacity < 1) colour.setAlphaF(float(opacity));
        return colour.name(QColor::HexArgb);
    };
    using T = ThemeToken;
    QString sheet;
    sheet += QStringLiteral("QFrame[parchment=\"card\"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1,"
                            " stop:1 %2); border: 1.2px solid %3; border-radius: 18px; }\n")
                 .arg(css(T::parchmentCardTop), css(T::parchmentCardFoot), css(T::parchmentGold, 0.76));
    sheet += QStringLiteral("QLineEdit[parchment=\"field\"] { background: %1; color: %2; border: 1.2px solid %3;"
                            " border-radius: 10px; padding: 8px 10px; }\n"
                            "QLineEdit[parchment=\"field\"]:focus { border: 2px solid %4; }\n")
                 .arg(css(T::sheetField), css(T::sheetFieldInk), css(T::parchmentGold),
                      css(c.isDark() ? T::gold : T::woodCrimson));
    sheet += QStringLiteral("QPushButton[parchment=\"primary\"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                            " stop:0 %1, stop:1 %2); color: %3; border: 1px solid %4; border-radius: 12px;"
                            " padding: 9px 16px; }\n"
                            "QPushButton[parchment=\"primary\"]:pressed { background: %2; }\n")
                 .arg(css(T::woodCrimson), css(T::crimsonDeep), css(T::headerCardTop), css(T::parchmentGold));
    // A field in its own palette's colours (Base, Text, Highlight as the border), set from roles by its screen.
    sheet += QStringLiteral("QLineEdit[paletteField=\"true\"] { background: palette(base); color: palette(text);"
                            " border: 1.2px solid palette(highlight); border-radius: 10px; padding: 9px; }\n");
    sheet += QStringLiteral("QPushButton[parchment=\"outline\"] { background: %1; color: %2; border: 1.5px solid %2;"
                            " border-radius: 14px; padding: 11px; }\n"
                            "QPushButton[parchment=\"outline\"]:pressed { background: %3; }\n")
                 .arg(css(T::parchmentCardTop, 0.92), css(T::crimsonInk), css(T::parchmentCardFoot));
    return sheet;
}

// The sign-in fields (property "authField"): "login" on the login screen's wood in
// every theme, "form" on the sign-in dialogs in the theme's own field.
QString signInKinds(const AppColors& c) {
    auto css = [&c](ThemeToken t, qreal opacity = 1) {
        QColor colour = themeToken(c.brightness(), kAppVisualStyle, t);
        if (opacity < 1) colour.setAlphaF(float(colour.alphaF() * opacity));
        return colour.name(QColor::HexArgb);
    };
    using T = ThemeToken;
    QString sheet;
    const QString field = QStringLiteral("QLineEdit[authField=\"%1\"] { background: %2; color: %3; border: 1.5px solid %4;"
                                         " border-radius: 12px; padding: 16px 20px; selection-background-color: %5; }\n"
                                         "QLineEdit[authField=\"%1\"]:focus { border: 1.5px solid %6; }\n");
    sheet += field.arg(QStringLiteral("login"), css(T::loginField), css(T::woodInk), css(T::shadow, 0), css(T::gold, 0.5),
                       css(T::gold));
    sheet += field.arg(QStringLiteral("form"), css(T::signInField), css(T::textPrimary),
                       css(T::gold, c.isDark() ? 0.35 : 0.55), css(T::gold, 0.5), css(T::gold));
    // The country search on the sheets' wood or parchment.
    sheet += QStringLiteral("QLineEdit[authField=\"search\"] { background: %1; color: %2; border: 1.5px solid %3;"
                            " border-radius: 12px; padding: 0 10px; }\n"
                            "QLineEdit[authField=\"search\"]:focus { border-color: %4; }\n")
                 .arg(css(T::sheetField), css(T::sheetFieldInk),
                      c.isDark() ? css(T::gold, 0.55) : css(T::sheetFieldBorder),
                      css(c.isDark() ? T::gold : T::sheetAccentInk));
    return sheet;
}
}  // namespace

QString styleSheet(const AppColors& c) {
    const QColor accent = themeAccentColor(c);
    const QColor pressed = withOpacity(accent, c.isDark() ? 0.84 : 0.88);
    const QColor onAccent = readableTextColor(c, accent);
    const QColor focus = brightnessShiftedColor(c);
    const QColor errorBorder = c.error();
    auto css = [](const QColor& color) { return color.name(QColor::HexArgb); };
    QString sheet;
    sheet += QStringLiteral("QPushButton[filled=\"true\"] { background: %1; color: %2; border: none; border-radius: 6px;"
                            " padding: 8px 18px; font-weight: 600; }\n")
                 .arg(css(accent), css(onAccent));
    sheet += QStringLiteral("QPushButton[filled=\"true\"]:pressed { background: %1; }\n").arg(css(pressed));
    sheet += QStringLiteral("QPushButton[filled=\"true\"]:disabled { background: %1; color: %2; }\n")
                 .arg(css(c.border()), css(c.disabled()));
    sheet += QStringLiteral("QPushButton[outlined=\"true\"] { background: transparent; color: %1; border: 1px solid %2;"
                            " border-radius: 6px; padding: 8px 18px; }\n")
                 .arg(css(c.textPrimary()), css(c.outline()));
    sheet += QStringLiteral("QPushButton[flat=\"true\"] { background: transparent; color: %1; border: none; padding: 6px 12px; }\n")
                 .arg(css(c.textPrimary()));
    // Drop-downs are left to the control style: a border here would hand their arrow to Qt's grey button.
    sheet += QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox { background: %1; color: %2;"
                            " border: 1px solid %3; border-radius: 4px; padding: 4px 6px; }\n")
                 .arg(css(c.surface()), css(c.textPrimary()), css(c.outline()));
    sheet += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus"
                            " { border: 1.5px solid %1; }\n")
                 .arg(css(focus));
    sheet += QStringLiteral("QLineEdit[error=\"true\"] { border: 1px solid %1; }\n").arg(css(errorBorder));
    sheet += QStringLiteral("QLineEdit[error=\"true\"]:focus { border: 1.5px solid %1; }\n").arg(css(errorBorder));
    sheet += QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2; selection-background-color: %3;"
                            " selection-color: %4; }\n")
                 .arg(css(c.surface()), css(c.textPrimary()), css(accent), css(onAccent));
    sheet += QStringLiteral("QFrame[chip=\"true\"] { background: %1; border: 1px solid %2; border-radius: 12px; }\n")
                 .arg(css(c.cardBackground()), css(c.border()));
    sheet += QStringLiteral("QLabel[chip=\"true\"] { color: %1; }\n").arg(css(c.onCardBackground()));
    sheet += QStringLiteral("QFrame[card=\"true\"] { background: %1; border-radius: 12px; }\n")
                 .arg(css(c.cardBackground()));
    sheet += QStringLiteral("QFrame[divider=\"true\"] { background: %1; max-height: 1px; min-height: 1px; border: none; }\n")
                 .arg(css(c.border()));
    sheet += QStringLiteral("QLabel[muted=\"true\"] { color: %1; }\n").arg(css(c.textHint()));
    sheet += QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; }\n")
                 .arg(css(c.cardBackground()), css(c.onCardBackground()), css(c.border()));
    sheet += QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }\n");
    sheet += parchmentKinds(c);
    sheet += signInKinds(c);
    // Fusion's boxed bars with arrow buttons look foreign on every themed page.
    const QColor handle = withOpacity(accent, 0.55);
    const QColor handleHover = withOpacity(accent, 0.8);
    sheet += QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; border: none; }\n"
                            "QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px 4px; border: none; }\n"
                            "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }\n"
                            "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; }\n"
                            "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }\n"
                            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }\n"
                            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
                 .arg(css(handle), css(handleHover));
    return sheet;
}

namespace {
// With a style sheet set the application reports a wrapper style: remember our own instead.
QPointer<QStyle>& controlStyle() {
    static QPointer<QStyle> controls;
    return controls;
}
}  // namespace

void apply(QApplication& app, const AppColors& colors) {
    // Setting the same sheet again still repolishes every widget.
    if (isApplied(app, colors)) return;
    if (!controlStyle()) {
        controlStyle() = new ControlStyle;
        app.setStyle(controlStyle());
    }
    app.setPalette(palette(colors));
    app.setStyleSheet(styleSheet(colors));
    // A new sheet repolishes without the base style's polish: inks are given again here.
    for (QWidget* widget : QApplication::allWidgets()) ControlStyle::paintInk(widget);
}

bool isApplied(const QApplication& app, const AppColors& colors) {
    return controlStyle() && app.styleSheet() == styleSheet(colors) && app.palette() == palette(colors);
}

}  // namespace AppTheme

void setInk(QWidget* widget, ThemeToken ink, qreal opacity) {
    widget->setProperty(ControlStyle::kInkTokenProperty, int(ink));
    widget->setProperty(ControlStyle::kInkOpacityProperty, opacity);
    ControlStyle::paintInk(widget);
}

namespace {
// Keeps a surface's padding as its widget's margins: a frame (a label)
// restyled under a new parent (a page moved into its modal layer) loses
// them in the style change.
class SurfacePadding : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish ||
            event->type() == QEvent::ContentsRectChange) {
            auto* widget = static_cast<QWidget*>(watched);
            const QVariantList roles = widget->property(ControlStyle::kSurfaceProperty).toList();
            if (roles.size() == 10) {
                const QMargins padding(roles[6].toInt(), roles[7].toInt(), roles[8].toInt(), roles[9].toInt());
                if (!padding.isNull() && widget->contentsMargins() != padding) widget->setContentsMargins(padding);
            }
        }
        return false;
    }
};
}  // namespace

void setSurface(QWidget* widget, const SurfaceRoles& roles) {
    widget->setProperty(ControlStyle::kSurfaceProperty,
                        QVariantList{int(roles.fill), int(roles.border), roles.hoverBorder ? int(*roles.hoverBorder) : -1,
                                     roles.fillOpacity, roles.borderOpacity, roles.radius, roles.padding.left(),
                                     roles.padding.top(), roles.padding.right(), roles.padding.bottom()});
    if (!qobject_cast<QAbstractButton*>(widget)) {
        widget->setAttribute(Qt::WA_StyledBackground);
        if (!roles.padding.isNull()) {
            widget->setContentsMargins(roles.padding);
            static SurfacePadding* keeper = new SurfacePadding;
            widget->removeEventFilter(keeper);
            widget->installEventFilter(keeper);
        }
    }
    if (roles.hoverBorder) widget->setAttribute(Qt::WA_Hover);
    widget->update();
}

QColor themeTokenOf(const QWidget* widget, ThemeToken token) {
    ProviderContainer* c = containerOf(widget);
    if (!c) c = defaultContainer();
    if (!c || c->isDisposing()) return themeToken(Brightness::light, kAppVisualStyle, token);
    const auto theme = c->read(themeControllerProvider);
    return themeToken(theme ? theme->brightness() : Brightness::light, c->read(visualStyleProvider), token);
}

namespace AppFonts {

namespace {
struct Loaded {
    bool ok = false;
    bool tried = false;
};
Loaded& state() {
    static Loaded loaded;
    return loaded;
}
}  // namespace

bool load() {
    Loaded& s = state();
    if (s.tried) return s.ok;
    s.tried = true;
    s.ok = true;
    for (const char* file : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf",
                             "NotoSans-BoldItalic.ttf", "NotoSansSC-Subset.otf", "MaterialIcons-Regular.ttf",
                             "NotoColorEmoji.ttf", "RobotoMono-Bold.ttf"}) {
        const QString path = assetPath(QStringLiteral("fonts/") + QString::fromLatin1(file));
        if (!QFileInfo::exists(path) || QFontDatabase::addApplicationFont(path) < 0) {
            qWarning().noquote() << "[AppFonts] Missing bundled font:" << path;
            s.ok = false;
        }
    }
    QFont::insertSubstitutions(textFamily(), {cjkFamily(), emojiFamily()});
    // Widgets that name no family (a style sheet that sets only a size or a
    // weight, a label left as made) take the application's font. The
    // platform's is the system's GUI face (on Windows the message font; a
    // wine prefix without wine's own fonts draws it in a monospace serif
    // fallback), so every such text takes the bundled face instead, at the
    // platform's size. The per-class fonts Windows gives go with it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QFont platform = QApplication::font();
        QFont font = platform;
        font.setFamilies({textFamily()});
        QApplication::setFont(font);
        qInfo().noquote() << "[AppFonts] Application font:" << textFamily() << "at" << font.pointSizeF()
                          << "pt (the platform's:" << platform.family() << "resolved as" << QFontInfo(platform).family()
                          << ")";
    }
    return s.ok;
}

QString textFamily() { return QStringLiteral("Noto Sans"); }
QString cjkFamily() { return QStringLiteral("Noto Sans CJK SC"); }
QString iconFamily() { return QStringLiteral("Material Icons"); }
QString emojiFamily() { return QStringLiteral("Noto Color Emoji"); }
QString monoFamily() { return QStringLiteral("Roboto Mono"); }

QFont monoFont(qreal pixelSize, int weight) {
    QFont font(monoFamily());
    font.setPixelSize(qMax(kSmallestTextPx, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont textFont(qreal pixelSize, int weight) {
    QFont font(textFamily());
    font.setPixelSize(qMax(kSmallestTextPx, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont iconFont(qreal pixelSize) {
    QFont font(iconFamily());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

}  // namespace AppFonts

}  // namespace pelvaro
