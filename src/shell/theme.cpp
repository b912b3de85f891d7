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

#include <algorithm>
#include <optional>
#include <vector>

namespace pelvaro {

namespace {
// The text fields of the friends, chat and group sheets, by kind (the
// "socialField" property): the sheets' field tint, ink and thin border, with
// each kind's corners and padding.
// Text fields of a wood or parchment sheet (property sheetField): the sheets' field, ink and border.
QString sheetFieldRules(const AppColors& c) {
    auto css = [&](ThemeToken t) { return themeToken(c.brightness(), kAppVisualStyle, t).name(QColor::HexArgb); };
    return QStringLiteral("QLineEdit[sheetField=\"true\"], QPlainTextEdit[sheetField=\"true\"] { background: %1; color: %2;"
                          " border: 1.2px solid %3; border-radius: 10px; padding: 6px 8px; }\n")
        .arg(css(ThemeToken::sheetField), css(ThemeToken::sheetFieldInk), css(ThemeToken::sheetFieldBorder));
}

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
                 .arg(css(ThemeToken::sheetField), css(ThemeToken::sheetFieldInk), css(ThemeToken::sheetFieldBorder),
                      css(ThemeToken::socialAccent));
    // A form's field shows its focus in the accent.
    rules += QStringLiteral("QLineEdit[socialField=\"form\"]:focus, QPlainTextEdit[socialField=\"form\"]:focus"
                            " { border: 2px solid %1; }\n")
                 .arg(css(ThemeToken::socialAccent));
    return rules;
}
}  // namespace

namespace AppTheme {

namespace {
// Where a page paints no ground of its own the window shows through: the top of the pages' ground
// (parchment, darkest wood), never the base table's blue-grey or slate, which no screen is filled with.
QColor windowGround(const AppColors& c) {
    return themeToken(c.brightness(), kAppVisualStyle, ThemeToken::pageGroundTop);
}
}  // namespace

QPalette palette(const AppColors& c) {
    const ColorScheme s = c.colorScheme();
    QPalette p;
    // Selections, links and checked controls take the app's primary, not the colour theme's.
    const QColor accent = appPrimaryColor(c);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, windowGround(c));
        p.setColor(group, QPalette::WindowText, c.textPrimary());
        p.setColor(group, QPalette::Base, s.surface);
        p.setColor(group, QPalette::AlternateBase, c.cardBackground());
        p.setColor(group, QPalette::Text, c.textPrimary());
        p.setColor(group, QPalette::PlaceholderText, c.textHint());
        p.setColor(group, QPalette::Button, c.cardBackground());
        p.setColor(group, QPalette::ButtonText, c.textPrimary());
        p.setColor(group, QPalette::BrightText, c.textStrong());
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, appOnPrimaryColor(c));
        p.setColor(group, QPalette::ToolTipBase, c.cardBackground());
        p.setColor(group, QPalette::ToolTipText, c.onCardBackground());
        p.setColor(group, QPalette::Link, accent);
        p.setColor(group, QPalette::Light, c.surface().lighter(120));
        p.setColor(group, QPalette::Midlight, c.border());
        p.setColor(group, QPalette::Mid, c.outline());
        p.setColor(group, QPalette::Dark, c.outline().darker(130));
        p.setColor(group, QPalette::Shadow, c.shadowBase());
    }
    p.setColor(QPalette::Disabled, QPalette::Window, windowGround(c));
    p.setColor(QPalette::Disabled, QPalette::Base, s.surface);
    p.setColor(QPalette::Disabled, QPalette::Button, c.border());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabled());
    return p;
}

namespace {
// The parchment cards' kinds (property "parchment"): a card, its fields, the app's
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
    sheet += QStringLiteral("QPushButton[parchment=\"primary\"] { background: %1; color: %2; border: 1px solid %1;"
                            " border-radius: 12px; padding: 9px 16px; }\n"
                            "QPushButton[parchment=\"primary\"]:pressed { background: %3; }\n")
                 .arg(appPrimaryColor(c).name(QColor::HexArgb), appOnPrimaryColor(c).name(QColor::HexArgb),
                      withOpacity(appPrimaryColor(c), 0.85).name(QColor::HexArgb));
    // A field in its own palette's colours (Base, Text, Highlight as the border), set from roles by its screen.
    sheet += QStringLiteral("QLineEdit[paletteField=\"true\"] { background: palette(base); color: palette(text);"
                            " border: 1.2px solid palette(highlight); border-radius: 10px; padding: 9px; }\n");
    sheet += QStringLiteral("QPushButton[parchment=\"outline\"] { background: %1; color: %2; border: 1.5px solid %2;"
                            " border-radius: 14px; padding: 11px; }\n"
                            "QPushButton[parchment=\"outline\"]:pressed { background: %3; }\n")
                 .arg(css(T::parchmentCardTop, 0.92), css(T::crimsonInk), css(T::parchmentCardFoot));
    return sheet;
}

// The sign-in fields (property "authField"): "login" on the login card's parchment in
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
    // A sheet's text colour also gives the field's hint, at half: the inks are dark (light) enough that
    // the hint still reads at 3:1.
    sheet += field.arg(QStringLiteral("login"), css(T::loginField), css(T::inkOnLight), css(T::gold, 0.55),
                       css(T::gold, 0.5), css(T::gold));
    sheet += field.arg(QStringLiteral("form"), css(T::signInField), css(T::sheetFieldInk),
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

// The move list's strip scrolls sideways under a thin gold bar, like its rows' upright one.
QString moveListStripBar() {
    const QColor gold = withOpacity(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::gold), 0.55);
    return QStringLiteral("QScrollArea#moveList QScrollBar:horizontal { background: transparent; height: 6px;"
                          " margin: 0 6px 1px 6px; }\n"
                          "QScrollArea#moveList QScrollBar::handle:horizontal { background: %1; border-radius: 3px;"
                          " min-width: 32px; }\n")
        .arg(gold.name(QColor::HexArgb));
}
}  // namespace

QString styleSheet(const AppColors& c) {
    const QColor accent = appPrimaryColor(c);
    const QColor pressed = withOpacity(accent, c.isDark() ? 0.84 : 0.88);
    const QColor onAccent = appOnPrimaryColor(c);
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
    // The text colour gives the hint at half: the strongest ink keeps it at 3:1.
    sheet += QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox { background: %1; color: %2;"
                            " border: 1px solid %3; border-radius: 4px; padding: 4px 6px; }\n")
                 .arg(css(c.surface()), css(c.textStrong()), css(c.outline()));
    sheet += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus"
                            " { border: 1.5px solid %1; }\n")
                 .arg(css(focus));
    sheet += QStringLiteral("QLineEdit[error=\"true\"] { border: 1px solid %1; }\n").arg(css(errorBorder));
    // A field on a wood card, laid on a box of its own (setSurface on its holder): only its text, in the sheets' ink.
    sheet += QStringLiteral("QLineEdit[woodField=\"true\"], QPlainTextEdit[woodField=\"true\"] { background: transparent;"
                            " border: none; color: %1; }\n")
                 .arg(css(themeToken(c.brightness(), kAppVisualStyle, ThemeToken::sheetInk)));
    sheet += QStringLiteral("QLineEdit[error=\"true\"]:focus { border: 1.5px solid %1; }\n").arg(css(errorBorder));
    // A field that lies in a box of its own (setSurface on its parent) draws none, in its own ink.
    sheet += QStringLiteral("QLineEdit[bare=\"true\"] { background: transparent; color: palette(text); border: none;"
                            " padding: 0; }\n");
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
    // Fusion's boxed bars with arrow buttons look foreign on every themed page. Every list's bar is the
    // thin gold one: in the colour theme's accent a list that did not ask for gold drew a sage-green bar.
    const QColor barGold = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::gold);
    const QColor handle = withOpacity(barGold, 0.55);
    const QColor handleHover = withOpacity(barGold, 0.8);
    sheet += QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; border: none; }\n"
                            "QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px 4px; border: none; }\n"
                            "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }\n"
                            "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; }\n"
                            "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }\n"
                            "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }\n"
                            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
                 .arg(css(handle), css(handleHover));
    sheet += socialFieldRules(c);
    sheet += sheetFieldRules(c);
    // The wood sheets' lists (useThinScrollBars) keep their bar a little clear of the rounded ends.
    sheet += QStringLiteral("[thinGoldBars=\"true\"] QScrollBar:vertical { background: transparent; width: 8px;"
                            " margin: 6px 2px; }\n");
    sheet += moveListStripBar();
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

namespace {
void noteInkInUse(ThemeToken ink);
}  // namespace

void setInk(QWidget* widget, ThemeToken ink, qreal opacity) {
    // Before the widget carries the role, so that the refreshed sheets do not restyle it.
    noteInkInUse(ink);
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

namespace {
// The fills of a surface's hovered and pressed states (none: its fill stays).
void setSurfaceStateFills(QWidget* widget, const SurfaceRoles& roles) {
    auto state = [](const std::optional<ThemeToken>& role, qreal opacity) {
        return role ? QVariant(QVariantList{int(*role), opacity}) : QVariant();
    };
    widget->setProperty(ControlStyle::kSurfaceHoverFillProperty, state(roles.hoverFill, roles.hoverFillOpacity));
    widget->setProperty(ControlStyle::kSurfacePressedFillProperty, state(roles.pressedFill, roles.pressedFillOpacity));
    if (roles.hoverFill) widget->setAttribute(Qt::WA_Hover);
}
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
    setSurfaceStateFills(widget, roles);
    widget->update();
}

void setPrimaryLook(QWidget* button, qreal radius, const QMargins& padding) {
    setInk(button, ThemeToken::woodOnAccent);
    button->setProperty(ControlStyle::kSurfaceGradientEndProperty, QVariant());
    SurfaceRoles roles{ThemeToken::woodAccent, ThemeToken::woodAccent, std::nullopt, radius, -1, 0, padding};
    roles.pressedFill = ThemeToken::woodAccent;
    roles.pressedFillOpacity = 0.85;
    setSurface(button, roles);
}

void setSurfaceColours(QWidget* widget, const SurfaceColours& colours) {
    widget->setProperty(ControlStyle::kSurfaceColoursProperty,
                        QVariantList{colours.fill, colours.hoverFill, colours.pressedFill, colours.border});
    if (colours.hoverFill.isValid()) widget->setAttribute(Qt::WA_Hover);
    widget->update();
}

namespace {

// A role as a style sheet writes it.
QString tokenCss(Brightness b, ThemeToken t, qreal opacity) {
    QColor c = themeToken(b, kAppVisualStyle, t);
    if (opacity < 1) c.setAlphaF(float(opacity));
    return c.name(QColor::HexArgb);
}

QString libraryPageSheet(const AppColors& colors) {
    const Brightness b = colors.brightness();
    auto css = [b](ThemeToken t, qreal opacity = 1) { return tokenCss(b, t, opacity); };
    using T = ThemeToken;
    return QStringLiteral(
               "QWidget#libraryPage{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);}"
               "QWidget#libraryPage[embedded=\"true\"]{background:transparent;}"
               "QLabel{color:%3;}"
               "QLabel[muted=\"true\"]{color:%4;}"
               "QFrame[card=\"true\"]{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %5,stop:1 %6);"
               "border-radius:16px;border:1.5px solid %13;}"
               "QFrame[card=\"true\"] QLabel{color:%7;}"
               "QFrame[card=\"true\"] QLabel[muted=\"true\"]{color:%8;}"
               "QPushButton{color:%7;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %9,stop:1 %6);"
               "border:1.5px solid %13;border-radius:14px;padding:6px 14px;font-weight:600;}"
               "QPushButton QLabel{color:%7;}"
               "QPushButton QLabel[muted=\"true\"]{color:%8;}"
               "QPushButton:hover{border-color:%14;}"
               "QPushButton:pressed{background:%10;}"
               "QPushButton:checked{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %15,stop:1 %16);"
               "color:%17;border:1px solid %18;}"
               "QPushButton:disabled{color:%12;border-color:%19;}"
               "QPushButton[accent=\"true\"]{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %15,stop:1 %16);"
               "color:%17;border:1px solid %18;}"
               "QPushButton[accent=\"true\"]:pressed{background:%16;}"
               "QPushButton[libraryRound=\"true\"]{padding:0;border-radius:21px;}"
               "QPushButton[libraryBare=\"true\"]{padding:0;border:none;background:transparent;}"
               // A shelf's count beside its title.
               "QLabel#shelfCount{background:%20;color:%17;border-radius:10px;padding:2px 9px;font-weight:700;}"
               // A record book's count on its cloth, and its title on the dark band.
               "QLabel#bookCount{background:%22;color:%23;border-radius:9px;padding:2px 8px;}"
               "QLabel#bookTitle{padding:8px 2px;}"
               "QLabel#entriesChip{background:%24;color:%23;border-radius:10px;padding:3px 10px;}"
               "QLineEdit{color:%7;background:%11;border:1.5px solid %13;border-radius:14px;"
               "padding:6px 12px;selection-background-color:%20;}"
               "QLineEdit:focus{border-color:%18;}"
               "QScrollArea{background:transparent;border:none;}"
               "QScrollArea>QWidget>QWidget{background:transparent;}"
               "QScrollBar:vertical{background:transparent;width:8px;margin:2px;}"
               "QScrollBar::handle:vertical{background:%21;border-radius:4px;min-height:24px;}"
               "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
               "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
        .arg(css(T::pageGroundTop), css(T::pageGroundFoot), css(T::libraryPageInk), css(T::libraryPageMutedInk),
             css(T::libraryCardTop), css(T::libraryCardFoot), css(T::libraryInk), css(T::libraryMutedInk),
             css(T::libraryButtonTop))
        .arg(css(T::libraryPressed), css(T::libraryField), css(T::libraryInk, 110 / 255.), css(T::libraryRim),
             css(T::libraryRimHover), css(T::libraryAccentTop), css(T::libraryAccentFoot), css(T::libraryAccentInk),
             css(T::libraryAccentEdge))
        .arg(css(T::libraryRim, 90 / 255.), css(T::woodCrimson), css(T::libraryRim, 150 / 255.), css(T::shadow, 0.45),
             css(T::onScheme), css(T::shadow, 0.35));
}

// The famous players' cards and rows are the sheets' parchment or wood, their accent the app's primary.
QString famousPageSheet(const AppColors& colors) {
    const Brightness b = colors.brightness();
    auto css = [b](ThemeToken t, qreal opacity = 1) { return tokenCss(b, t, opacity); };
    const QColor accent = appPrimaryColor(colors);
    QString sheet = QStringLiteral("QFrame[famousCard=\"true\"]{background:%1;border-radius:12px;border:1px solid %3;}"
                          "QFrame[famousCard=\"true\"] QLabel{color:%2;}"
                          "QPushButton[famousItem=\"true\"]{background:%1;border:1px solid %3;border-radius:12px;padding:0;}"
                          "QPushButton[famousItem=\"true\"]:hover{border-color:%4;}"
                          "QPushButton[famousItem=\"true\"]:pressed{background:%5;}"
                          "QPushButton[famousItem=\"true\"] QLabel{color:%2;}"
                          "QPushButton[famousPaging=\"true\"]{background:transparent;border:none;padding:0;color:%4;}"
                          "QPushButton[famousPaging=\"true\"]:disabled{color:%6;}"
                          "QLabel#famousRating{color:%7;background:%8;border-radius:8px;padding:1px 7px;}")
               .arg(css(ThemeToken::sheetFill), css(ThemeToken::sheetInk), css(ThemeToken::sheetEdge, 0.45),
                    accent.name(QColor::HexArgb), withOpacity(accent, 0.12).name(QColor::HexArgb),
                    css(ThemeToken::sheetMutedInk),
                    accent.name(QColor::HexArgb),
                    withOpacity(accent, 0.2).name(QColor::HexArgb));
    // Small chips of a glyph and a text in one tone ("chipTone"), tinted when "filled".
    const std::pair<const char*, QColor> tones[] = {
        {"muted", themeToken(b, kAppVisualStyle, ThemeToken::sheetMutedInk)},
        {"accent", accent},
        {"win", themeToken(b, kAppVisualStyle, ThemeToken::libraryWinInk)},
        {"draw", themeToken(b, kAppVisualStyle, ThemeToken::libraryDrawInk)},
        {"loss", themeToken(b, kAppVisualStyle, ThemeToken::libraryLossInk)},
    };
    for (const auto& [tone, colour] : tones)
        sheet += QStringLiteral("QWidget[famousChip=\"true\"][chipTone=\"%1\"] QLabel{color:%2;}"
                                "QWidget[famousChip=\"true\"][chipTone=\"%1\"][filled=\"true\"]{background:%3;border-radius:8px;}")
                     .arg(QLatin1String(tone), colour.name(QColor::HexArgb), withOpacity(colour, 0.1).name(QColor::HexArgb));
    // A game's result for the chosen player: in its result's colour, boxed unless the side is unknown
    // ("outcome": win, draw, loss, unknown); filled on walnut, tinted on parchment.
    const ThemeToken outcomes[] = {ThemeToken::success, ThemeToken::info, ThemeToken::error};
    for (int kind = 0; kind < 3; ++kind) {
        const QColor c = themeToken(colors.isDark() ? Brightness::light : b, kAppVisualStyle, outcomes[kind]);
        const QColor fill = colors.isDark() ? themeToken(b, kAppVisualStyle, outcomes[kind]) : c;
        sheet += QStringLiteral("QLabel#famousResult[outcome=\"%1\"]{color:%2;border:1px solid %3;border-radius:8px;"
                                "padding:2px 8px;background:%4;}")
                     .arg(kind)
                     .arg((colors.isDark() ? themeToken(b, kAppVisualStyle, ThemeToken::onScheme) : c).name(QColor::HexArgb),
                          fill.name(QColor::HexArgb),
                          (colors.isDark() ? fill : withOpacity(c, 51 / 255.)).name(QColor::HexArgb));
    }
    sheet += QStringLiteral("QLabel#famousResult[outcome=\"3\"]{color:%1;}")
                 .arg(themeToken(b, kAppVisualStyle, ThemeToken::textSecondary).name(QColor::HexArgb));
    return sheet;
}

// The ink roles given to some widget so far (setInk). Each ink rule ends in QWidget, so Qt tests every
// widget under a page against every one of them: a page's sheet carries the roles in use alone.
std::vector<char>& inksInUse() {
    static std::vector<char> used(kThemeTokenCount, 0);
    return used;
}

// Under a page's sheet a label takes the sheet's colour, not its palette: every ink role in use (setInk)
// gets a rule of its own, more specific than the page's label rules.
QString inkRules(const AppColors& colors) {
    QString rules;
    for (int i = 0; i < kThemeTokenCount; ++i) {
        if (themeTokenUse(ThemeToken(i)) != TokenUse::ink || !inksInUse()[size_t(i)]) continue;
        rules += QStringLiteral("*[pageLook=\"true\"] QWidget[inkToken=\"%1\"]{color:%2;}")
                     .arg(i)
                     .arg(themeToken(colors.brightness(), kAppVisualStyle, ThemeToken(i)).name(QColor::HexArgb));
    }
    return rules;
}

// The personal records' kinds (setRecordsLook): each a role of the theme in force, with its hover,
// pressed, checked and disabled states.
QString recordsRules(const AppColors& colors) {
    const Brightness b = colors.brightness();
    auto css = [b](ThemeToken t, qreal opacity = 1) { return tokenCss(b, t, opacity); };
    // The ornate buttons stay dark wood with cream ink in both themes.
    auto wood = [](ThemeToken t, qreal opacity = 1) { return tokenCss(Brightness::dark, t, opacity); };
    using T = ThemeToken;
    const QString createInk = colors.isDark() ? css(T::sheetAccentInk) : css(T::recordsTitle);
    // The filled kinds are the app's primary, as on every other page.
    const QColor primary = appPrimaryColor(colors);
    const QString primaryFill = primary.name(QColor::HexArgb), primaryInk = appOnPrimaryColor(colors).name(QColor::HexArgb);
    const QString primaryHover = primary.lighter(108).name(QColor::HexArgb);
    const QString primaryPressed = withOpacity(primary, 0.85).name(QColor::HexArgb);
    const QString primaryDisabled = withOpacity(primary, 0.5).name(QColor::HexArgb);
    return QStringLiteral(
               "QFrame[recordsKind=\"dialog\"]{background:%1;border:1px solid %2;border-radius:16px;}"
               "QFrame[recordsKind=\"editDialog\"]{background:%3;border:1.5px solid %2;border-radius:18px;}"
               "QLineEdit[recordsKind=\"field\"],QPlainTextEdit[recordsKind=\"field\"]{background:%4;color:%5;"
               "border:1px solid %2;border-radius:10px;padding:8px;}"
               "QLineEdit[recordsKind=\"field\"]:focus,QPlainTextEdit[recordsKind=\"field\"]:focus{border-color:%6;}"
               "QPushButton[recordsKind=\"ornate\"]{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %7,stop:1 %8);"
               "border:2px solid %9;border-radius:10px;padding:6px 16px;color:%10;}"
               "QPushButton[recordsKind=\"ornate\"]:hover{border-color:%11;}"
               "QPushButton[recordsKind=\"ornate\"]:pressed{background:%8;}"
               "QPushButton[recordsKind=\"ornate\"]:disabled{border:none;background:transparent;}"
               "QPushButton[recordsKind=\"tab\"]{color:%12;border:none;background:transparent;padding:8px;}"
               "QPushButton[recordsKind=\"tab\"]:hover{color:%6;}"
               "QPushButton[recordsKind=\"tab\"]:checked{color:%6;border-bottom:2px solid %6;}"
               "QPushButton[recordsKind=\"outline\"]{background:transparent;border:1.5px solid %13;border-radius:12px;color:%13;}"
               "QPushButton[recordsKind=\"outline\"]:hover{background:%14;}"
               "QPushButton[recordsKind=\"outline\"]:pressed{background:%15;}")
        // The edit dialog opaque: at 0.95 the cards' edges behind showed through its fields.
        .arg(css(T::recordsDialog), css(T::recordsEdge), css(T::recordsDialog), css(T::recordsField),
             css(T::recordsText), css(T::recordsTitle), wood(T::woodDeep), wood(T::recordsOrnateFoot), wood(T::gold))
        .arg(wood(T::recordsText), wood(T::sheetAccentInk), css(T::recordsLabel), createInk,
             tokenCss(b, colors.isDark() ? T::sheetAccentInk : T::recordsTitle, 0.08),
             tokenCss(b, colors.isDark() ? T::sheetAccentInk : T::recordsTitle, 0.16)) +
           QStringLiteral(
               "QPushButton[recordsKind=\"row\"]{background:%1;border:1px solid %2;border-radius:12px;}"
               "QPushButton[recordsKind=\"row\"]:hover{border-color:%3;}"
               "QPushButton[recordsKind=\"row\"]:pressed,QPushButton[recordsKind=\"row\"][on=\"true\"]{background:%4;"
               "border:1.5px solid %3;}"
               "QFrame[recordsKind=\"tile\"]{background:%5;border:1px solid %6;border-radius:12px;}"
               "QPushButton[recordsKind=\"text\"]{background:transparent;border:none;color:%7;padding:6px 12px;}"
               "QPushButton[recordsKind=\"text\"]:hover{color:%8;}"
               "QPushButton[recordsKind=\"primary\"],QPushButton[recordsKind=\"wide\"]{background:%23;color:%9;"
               "border:none;border-radius:8px;padding:6px 18px;font-weight:700;}"
               "QPushButton[recordsKind=\"wide\"]{border-radius:22px;padding:8px 22px;}"
               "QPushButton[recordsKind=\"primary\"]:hover,QPushButton[recordsKind=\"wide\"]:hover{background:%10;}"
               "QPushButton[recordsKind=\"primary\"]:pressed,QPushButton[recordsKind=\"wide\"]:pressed{background:%11;}"
               "QPushButton[recordsKind=\"primary\"]:disabled,QPushButton[recordsKind=\"wide\"]:disabled{background:%12;}"
               "QToolButton[recordsKind=\"cardMenu\"]{background:%13;color:%14;border:none;border-radius:15px;}"
               "QToolButton[recordsKind=\"cardMenu\"]:hover{background:%15;}"
               "QToolButton[recordsKind=\"cardMenu\"]::menu-indicator{image:none;}"
               "QMenu[recordsKind=\"menu\"]{background:%16;color:%17;border:1px solid %18;}"
               "QMenu[recordsKind=\"menu\"]::item:selected{background:%19;}"
               // A game's card in a record: the library's paper, rimmed in gold on walnut.
               "QFrame[recordsKind=\"entryCard\"]{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %20,stop:1 %21);"
               "border:1px solid %22;border-radius:12px;}"
               // The sheets' lists scroll over the sheet's own ground.
               "QWidget[recordsKind=\"list\"],QWidget[recordsKind=\"list\"]>QWidget,"
               "QWidget[recordsKind=\"list\"]>QWidget>QWidget{background:transparent;border:none;}")
               .arg(css(T::recordsRow), css(T::gold, 0.3), css(T::gold), css(T::gold, 0.15), css(T::recordsTile),
                    css(T::gold, 0.45), css(T::recordsLabel), css(T::recordsTitle), primaryInk)
               .arg(primaryHover, primaryPressed, primaryDisabled, css(T::shadow, 0.6), css(T::onScheme),
                    css(T::shadow, 0.75), css(T::recordsMenu), css(T::recordsMenuInk), css(T::recordsMenuEdge))
               .arg(css(T::recordsMenuSelected), css(T::libraryCardTop), css(T::libraryCardFoot),
                    colors.isDark() ? css(T::gold, 0.45) : css(T::libraryRim), primaryFill);
}

// A root given a page look (or, with no look, the records' look) and the sheet it was given, so that an
// ink role first used after it still reaches its widgets.
struct LookRoot {
    QPointer<QWidget> root;
    std::optional<PageLook> look;
    AppColors colors;
    QString sheet;
};
std::vector<LookRoot>& lookRoots() {
    static std::vector<LookRoot> roots;
    return roots;
}

QString lookSheet(std::optional<PageLook> look, const AppColors& colors) {
    if (!look) return recordsRules(colors) + inkRules(colors);
    QString sheet = libraryPageSheet(colors);
    if (*look == PageLook::libraryFamous) sheet += famousPageSheet(colors);
    sheet += recordsRules(colors);
    sheet += inkRules(colors);
    return sheet;
}

void giveLook(QWidget* root, std::optional<PageLook> look, const AppColors& colors) {
    auto& roots = lookRoots();
    std::erase_if(roots, [](const LookRoot& r) { return !r.root; });
    auto it = std::find_if(roots.begin(), roots.end(), [root](const LookRoot& r) { return r.root == root; });
    if (it == roots.end()) it = roots.insert(roots.end(), LookRoot{root, look, colors, {}});
    it->look = look;
    it->colors = colors;
    it->sheet = lookSheet(look, colors);
    root->setProperty("pageLook", true);
    if (root->styleSheet() != it->sheet) root->setStyleSheet(it->sheet);
}

// A role's first use adds its rule to the sheets already given; a sheet set since by someone else stays.
void noteInkInUse(ThemeToken ink) {
    const auto i = size_t(ink);
    if (i >= inksInUse().size() || inksInUse()[i]) return;
    inksInUse()[i] = 1;
    if (themeTokenUse(ink) != TokenUse::ink) return;
    auto& roots = lookRoots();
    std::erase_if(roots, [](const LookRoot& r) { return !r.root; });
    for (LookRoot& r : roots) {
        if (r.root->styleSheet() != r.sheet) continue;
        r.sheet = lookSheet(r.look, r.colors);
        r.root->setStyleSheet(r.sheet);
    }
}

}  // namespace

void setPageLook(QWidget* page, PageLook look, const AppColors& colors) { giveLook(page, look, colors); }

void setRecordsLook(QWidget* root, const AppColors& colors) { giveLook(root, std::nullopt, colors); }

void setRecordsKind(QWidget* widget, const char* kind) {
    if (widget->property("recordsKind").toString() == QLatin1String(kind)) return;
    widget->setProperty("recordsKind", QString::fromLatin1(kind));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QColor themeTokenOf(const QWidget* widget, ThemeToken token) {
    ProviderContainer* c = containerOf(widget);
    if (!c) c = defaultContainer();
    if (!c || c->isDisposing()) return themeToken(Brightness::light, kAppVisualStyle, token);
    const auto theme = c->read(themeControllerProvider);
    return themeToken(theme ? theme->brightness() : Brightness::light, c->read(visualStyleProvider), token);
}

void setIconButtonLook(QWidget* button, ThemeToken ink, qreal radius) {
    const QColor colour = themeToken(AppColors::of(button).brightness(), kAppVisualStyle, ink);
    button->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;border-radius:%3px;padding:0;}"
                                         "QPushButton:hover{background:%2;}")
                              .arg(colour.name(QColor::HexArgb), withOpacity(colour, 0.08).name(QColor::HexArgb))
                              .arg(radius));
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
                             "NotoSans-BoldItalic.ttf", "NotoSansSC-Subset.otf", "NotoSansSymbols2-Subset.ttf",
                             "NotoSansMath-Subset.ttf", "NotoSansSymbols-Subset.ttf", "MaterialIcons-Regular.ttf",
                             "NotoColorEmoji.ttf", "RobotoMono-Bold.ttf"}) {
        const QString path = assetPath(QStringLiteral("fonts/") + QString::fromLatin1(file));
        if (!QFileInfo::exists(path) || QFontDatabase::addApplicationFont(path) < 0) {
            qWarning().noquote() << "[AppFonts] Missing bundled font:" << path;
            s.ok = false;
        }
    }
    // The signs' faces before the emoji one: a sign of text presentation is drawn in the text's ink, never
    // by a system font that another machine may lack.
    QFont::insertSubstitutions(textFamily(), {cjkFamily(), QStringLiteral("Noto Sans Symbols2"), QStringLiteral("Noto Sans Math"),
                                              QStringLiteral("Noto Sans Symbols"), emojiFamily()});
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
