#include "shell/theme.h"

#include "core/asset_paths.h"
#include "core/theme_controller.h"
#include "shell/control_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPointer>
#include <QStyle>

namespace pelvaro {

namespace {
// The text fields of the friends, chat and group sheets, by kind (the
// "socialField" property): the sheets' field tint, ink and thin border, with
// each kind's corners and padding.
QString socialFieldRules(const AppColors& c) {
    auto css = [&](ThemeToken t) { return themeToken(c.brightness(), kAppVisualStyle, t).name(QColor::HexArgb); };
    struct Kind {
        const char* name;
        int radius, vertical, horizontal, fontPx;
        ThemeToken fill;
    };
    QString rules;
    for (const Kind& k : {Kind{"compact", 8, 6, 6, 0, ThemeToken::socialField}, Kind{"box", 10, 6, 8, 0, ThemeToken::socialField},
                          Kind{"form", 10, 8, 10, 14, ThemeToken::socialFormField},
                          Kind{"search", 10, 8, 8, 0, ThemeToken::socialField}, Kind{"chat", 20, 4, 10, 0, ThemeToken::socialField},
                          Kind{"pill", 20, 8, 12, 14, ThemeToken::socialField}}) {
        const QString selector = QStringLiteral("QLineEdit[socialField=\"%1\"], QPlainTextEdit[socialField=\"%1\"]").arg(k.name);
        rules += QStringLiteral("%1, %2 { background: %3; color: %4; border: 1px solid %5; border-radius: %6px;"
                                " padding: %7px %8px;%9 }\n")
                     .arg(selector, QString(selector).replace(QStringLiteral("\"]"), QStringLiteral("\"]:focus")),
                          css(k.fill), css(ThemeToken::socialFieldInk), css(ThemeToken::socialBorder))
                     .arg(k.radius)
                     .arg(k.vertical)
                     .arg(k.horizontal)
                     .arg(k.fontPx > 0 ? QStringLiteral(" font-size: %1px;").arg(k.fontPx) : QString());
    }
    rules += QStringLiteral("QLineEdit[socialField=\"neutral\"] { background: %1; color: %2; border: 1px solid %3;"
                            " border-radius: 20px; padding: 0 14px; }\n"
                            "QLineEdit[socialField=\"neutral\"]:focus { border-color: %4; }\n")
                 .arg(css(ThemeToken::cardBackground), css(ThemeToken::textStrong), css(ThemeToken::border),
                      css(ThemeToken::socialAccent));
    // A form's field shows its focus in the accent.
    rules += QStringLiteral("QLineEdit[socialField=\"form\"]:focus, QPlainTextEdit[socialField=\"form\"]:focus"
                            " { border: 2px solid %1; }\n")
                 .arg(css(ThemeToken::socialAccent));
    return rules;
}
}  // namespace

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
    sheet += socialFieldRules(c);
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

void setSurface(QWidget* widget, const SurfaceRoles& roles) {
    widget->setProperty(ControlStyle::kSurfaceProperty,
                        QVariantList{int(roles.fill), int(roles.border), roles.hoverBorder ? int(*roles.hoverBorder) : -1,
                                     roles.fillOpacity, roles.borderOpacity, roles.radius, roles.padding.left(),
                                     roles.padding.top(), roles.padding.right(), roles.padding.bottom()});
    if (!qobject_cast<QAbstractButton*>(widget)) {
        widget->setAttribute(Qt::WA_StyledBackground);
        if (!roles.padding.isNull()) widget->setContentsMargins(roles.padding);
    }
    if (roles.hoverBorder) widget->setAttribute(Qt::WA_Hover);
    widget->update();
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
