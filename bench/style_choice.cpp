// How the look should reach the widgets: two pages of the kinds the app's
// pages use (a library page under its page look, and a page of the
// application sheet's kinds: filled, outlined and flat buttons, fields,
// chips, cards, dividers, switches, a slider, a drop-down, a scrolled
// column), each a few hundred widgets, built, placed in a shown window,
// polished and painted once, under
//   today:      the control style under the application sheet; the library
//               page's look given as its first step, before its children
//               (as the pages that follow the look do),
//   look last:  the same with the page's look given once its children exist,
//   in place:   today's sheets, each widget made under its parent (the
//               column in its scroll area before it is filled) instead of
//               added to a layout once made,
//   proxy:      the control style alone, no sheet: every kind a surface or
//               an ink role the style draws (line edits and scroll bars too,
//               drawn here by a style of the bench for the kinds it covers),
//   app sheet:  the page look's rules moved into the application sheet,
//               scoped to a page marked with the look; no sheet per page.
// The setups alternate round by round; per page and setup it prints the
// medians of build, placement with polish, and layout with first paint,
// their sum, and ratios against today's and against a reference measured
// beside them (the same widgets with no kind, under the control style
// alone), with the style events each page caused while built and placed
// (polish events, and style changes of widgets already polished: each one
// a widget's rules resolved again), counted in one round of its own.
//   style_choice [rounds] [cards]      (defaults 21 and 24)
#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shell/control_style.h"
#include "shell/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pelvaro;

namespace {

enum class Setup { today, lookLast, inPlace, proxy, appSheet, bare };
constexpr Setup kSetups[] = {Setup::today, Setup::lookLast, Setup::inPlace, Setup::proxy, Setup::appSheet, Setup::bare};
const char* setupName(Setup s) {
    switch (s) {
    case Setup::today: return "today";
    case Setup::lookLast: return "look last";
    case Setup::inPlace: return "in place";
    case Setup::proxy: return "proxy";
    case Setup::appSheet: return "app sheet";
    case Setup::bare: return "reference";
    }
    return "";
}
bool usesSheet(Setup s) { return s != Setup::proxy && s != Setup::bare; }

constexpr const char* kThinBar = "benchThinBar";

// The control style, plus what the application sheet draws that it does not:
// a field with a surface is that box alone, and a marked scroll bar is the
// thin gold handle.
class BenchStyle : public ControlStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const bool surface = widget && widget->property(kSurfaceProperty).isValid();
        if ((element == PE_PanelLineEdit || element == PE_FrameLineEdit) && surface) return;
        ControlStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (control != CC_ScrollBar || !widget || !widget->property(kThinBar).toBool()) {
            ControlStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
        QColor gold = themeTokenOf(widget, ThemeToken::gold);
        gold.setAlphaF(0.55f);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(gold);
        painter->drawRoundedRect(QRectF(handle).adjusted(2, 2, -2, -2), 3, 3);
        painter->restore();
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent && widget && widget->property(kThinBar).toBool()) return 8;
        return ControlStyle::pixelMetric(metric, option, widget);
    }
};

// The library page look's rules scoped to a page carrying the look, for the application sheet.
QString scopedLookRules(const AppColors& colors) {
    QWidget probe;
    setPageLook(&probe, PageLook::library, colors);
    const QString sheet = probe.styleSheet();
    QString out;
    for (const QString& block : sheet.split(u'}', Qt::SkipEmptyParts)) {
        const qsizetype brace = block.indexOf(u'{');
        if (brace < 0) continue;
        QStringList selectors;
        for (QString s : block.left(brace).split(u',')) {
            s = s.trimmed();
            if (s.startsWith(QLatin1String("QWidget#libraryPage")) || s.startsWith(QLatin1String("*[pageLook")))
                selectors << s;
            else
                selectors << QStringLiteral("*[pageLook=\"true\"] ") + s;
        }
        out += selectors.join(u',') + block.mid(brace) + u'}';
    }
    return out;
}

struct Kinds {
    Setup setup;
    // The parent a widget is made under: none (as most pages build, adding it to a layout later), or its
    // place when the page is built in place.
    QWidget* at(QWidget* place) const { return setup == Setup::inPlace ? place : nullptr; }
    // Names a kind the sheet draws, or gives the proxy its roles.
    void mark(QWidget* w, const char* property, const QVariant& value, const SurfaceRoles& roles) const {
        if (setup == Setup::bare) return;
        if (setup == Setup::proxy) setSurface(w, roles);
        else w->setProperty(property, value);
    }
    void muted(QLabel* l, ThemeToken proxyInk) const {
        if (setup == Setup::bare) return;
        if (setup == Setup::proxy) setInk(l, proxyInk);
        else l->setProperty("muted", true);
    }
    // Ink the page's rules give its labels; the proxy gives it as a role.
    void pageInk(QLabel* l, ThemeToken ink) const {
        if (setup == Setup::proxy) setInk(l, ink);
    }
    void ink(QLabel* l, ThemeToken ink) const {
        if (setup != Setup::bare) setInk(l, ink);
    }
    void thinBars(QScrollArea* area) const {
        if (setup == Setup::proxy) area->verticalScrollBar()->setProperty(kThinBar, true);
    }
};

using T = ThemeToken;

// One card of the library page: title, muted line, an ink count, a chip, two buttons, a field, a switch,
// a divider and a glyph button.
QFrame* libraryCard(const Kinds& k, int i, QWidget* place) {
    auto* card = new QFrame(k.at(place));
    k.mark(card, "card", true, {T::libraryCardTop, T::libraryRim, std::nullopt, 16});
    auto* col = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Ván cờ nổi tiếng %1").arg(i), k.at(card));
    k.pageInk(title, T::libraryInk);
    top->addWidget(title, 1);
    auto* count = new QLabel(QString::number(i * 7), k.at(card));
    k.ink(count, T::libraryNumberInk);
    top->addWidget(count);
    auto* more = new QToolButton(k.at(card));
    more->setText(QStringLiteral("⋮"));
    top->addWidget(more);
    col->addLayout(top);
    auto* line = new QLabel(QStringLiteral("Khai cuộc · 42 nước · 1985"), k.at(card));
    k.muted(line, T::libraryMutedInk);
    col->addWidget(line);
    auto* divider = new QFrame(k.at(card));
    divider->setFixedHeight(1);
    k.mark(divider, "divider", true, {T::libraryRim, T::libraryRim, std::nullopt, 0, -1, 0});
    col->addWidget(divider);
    auto* row = new QHBoxLayout;
    auto* chip = new QFrame(k.at(card));
    k.mark(chip, "chip", true, {T::libraryField, T::libraryRim, std::nullopt, 12});
    auto* chipRow = new QHBoxLayout(chip);
    auto* chipText = new QLabel(QStringLiteral("Thắng"), k.at(chip));
    k.ink(chipText, T::libraryWinInk);
    chipRow->addWidget(chipText);
    row->addWidget(chip);
    row->addStretch(1);
    auto* view = new QPushButton(QStringLiteral("Xem"), k.at(card));
    k.mark(view, "libraryPlain", true, {T::libraryButtonTop, T::libraryRim, T::libraryRimHover, 14, -1, -1, {14, 6, 14, 6}});
    row->addWidget(view);
    auto* play = new QPushButton(QStringLiteral("Chơi lại"), k.at(card));
    k.mark(play, "accent", true, {T::libraryAccentTop, T::libraryAccentEdge, std::nullopt, 14, -1, -1, {14, 6, 14, 6}});
    row->addWidget(play);
    col->addLayout(row);
    auto* note = new QLineEdit(k.at(card));
    note->setPlaceholderText(QStringLiteral("Ghi chú"));
    k.mark(note, "libraryPlain", true, {T::libraryField, T::libraryRim, std::nullopt, 14, -1, -1, {12, 6, 12, 6}});
    col->addWidget(note);
    auto* keep = new QCheckBox(QStringLiteral("Giữ trong sổ"), k.at(card));
    keep->setProperty(ControlStyle::kSwitchProperty, true);
    col->addWidget(keep);
    return card;
}

// One card of the application sheet's kinds.
QFrame* appCard(const Kinds& k, int i, QWidget* place) {
    auto* card = new QFrame(k.at(place));
    k.mark(card, "card", true, {T::socialCard, T::socialBorder, std::nullopt, 12});
    auto* col = new QVBoxLayout(card);
    auto* title = new QLabel(QStringLiteral("Người chơi %1").arg(i), k.at(card));
    k.ink(title, T::textPrimary);
    col->addWidget(title);
    auto* line = new QLabel(QStringLiteral("1850 · 120 ván"), k.at(card));
    k.muted(line, T::textMuted);
    col->addWidget(line);
    auto* field = new QLineEdit(k.at(card));
    field->setPlaceholderText(QStringLiteral("Tin nhắn"));
    k.mark(field, "socialField", QStringLiteral("box"), {T::socialField, T::socialBorder, std::nullopt, 10, -1, -1, {8, 6, 8, 6}});
    col->addWidget(field);
    auto* row = new QHBoxLayout;
    auto* chip = new QFrame(k.at(card));
    k.mark(chip, "chip", true, {T::socialCard, T::socialBorder, std::nullopt, 12});
    auto* chipRow = new QHBoxLayout(chip);
    auto* chipText = new QLabel(QStringLiteral("Trực tuyến"), k.at(chip));
    k.ink(chipText, T::socialInk);
    chipRow->addWidget(chipText);
    row->addWidget(chip);
    row->addStretch(1);
    const std::pair<const char*, SurfaceRoles> buttons[] = {
        {"filled", {T::socialAccent, T::socialAccent, std::nullopt, 6, -1, 0, {18, 8, 18, 8}}},
        {"outlined", {T::socialCard, T::socialBorder, std::nullopt, 6, 0, -1, {18, 8, 18, 8}}},
        {"flat", {T::socialCard, T::socialCard, std::nullopt, 0, 0, 0, {12, 6, 12, 6}}},
    };
    for (const auto& [kind, roles] : buttons) {
        auto* b = new QPushButton(QString::fromLatin1(kind), k.at(card));
        k.mark(b, kind, true, roles);
        row->addWidget(b);
    }
    col->addLayout(row);
    auto* divider = new QFrame(k.at(card));
    divider->setFixedHeight(1);
    k.mark(divider, "divider", true, {T::socialBorder, T::socialBorder, std::nullopt, 0, -1, 0});
    col->addWidget(divider);
    auto* on = new QCheckBox(QStringLiteral("Thông báo"), k.at(card));
    on->setProperty(ControlStyle::kSwitchProperty, true);
    col->addWidget(on);
    return card;
}

// A page: a header of a title, three buttons, a drop-down and a slider over a scrolled column of cards.
QWidget* buildPage(Setup setup, bool library, int cards, const AppColors& colors) {
    const Kinds k{setup};
    auto* page = new QWidget;
    page->setObjectName(library ? QStringLiteral("libraryPage") : QStringLiteral("appPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    if (library && (setup == Setup::today || setup == Setup::inPlace)) setPageLook(page, PageLook::library, colors);
    if (library && setup == Setup::appSheet) page->setProperty("pageLook", true);
    if (setup == Setup::proxy) setSurface(page, {T::pageGroundTop, T::pageGroundTop, std::nullopt, 0, -1, 0});
    auto* outer = new QVBoxLayout(page);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(library ? QStringLiteral("Thư viện") : QStringLiteral("Bạn bè"), k.at(page));
    if (library) k.pageInk(title, T::libraryPageInk);
    else k.ink(title, T::textPrimary);
    header->addWidget(title, 1);
    for (const char* kind : {"filled", "outlined", "flat"}) {
        auto* b = new QPushButton(QString::fromLatin1(kind), k.at(page));
        k.mark(b, library ? "libraryPlain" : kind, true, {T::libraryButtonTop, T::libraryRim, std::nullopt, 14, -1, -1, {14, 6, 14, 6}});
        header->addWidget(b);
    }
    auto* choice = new QComboBox(k.at(page));
    choice->addItems({QStringLiteral("Tất cả"), QStringLiteral("Khai cuộc"), QStringLiteral("Tàn cuộc")});
    header->addWidget(choice);
    auto* slider = new QSlider(Qt::Horizontal, k.at(page));
    slider->setRange(0, 100);
    slider->setValue(40);
    header->addWidget(slider);
    outer->addLayout(header);
    auto* scroll = new QScrollArea(k.at(page));
    scroll->setWidgetResizable(true);
    k.thinBars(scroll);
    auto* column = new QWidget(k.at(scroll));
    // In place, the column is in the scroll area before it is filled.
    if (setup == Setup::inPlace) scroll->setWidget(column);
    auto* rows = new QVBoxLayout(column);
    for (int i = 0; i < cards; ++i) rows->addWidget(library ? libraryCard(k, i, column) : appCard(k, i, column));
    if (setup != Setup::inPlace) scroll->setWidget(column);
    outer->addWidget(scroll, 1);
    if (library && setup == Setup::lookLast) setPageLook(page, PageLook::library, colors);
    return page;
}

int countWidgets(QWidget* w) { return 1 + int(w->findChildren<QWidget*>().size()); }

// Polish events and style changes while a page is built, placed and polished.
class StyleEvents : public QObject {
public:
    int polish = 0, styleChange = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish) ++polish;
        else if (e->type() == QEvent::StyleChange && o->isWidgetType() &&
                 static_cast<QWidget*>(o)->testAttribute(Qt::WA_WState_Polished))
            ++styleChange;
        return false;
    }
};

struct Times {
    double build = 0, place = 0, paint = 0;
    double total() const { return build + place + paint; }
};

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

Times once(QWidget& window, QVBoxLayout& slot, Setup setup, bool library, int cards, const AppColors& colors) {
    Times out;
    QElapsedTimer t;
    t.start();
    QWidget* page = buildPage(setup, library, cards, colors);
    out.build = ms(t);
    t.restart();
    slot.addWidget(page);
    page->ensurePolished();
    page->show();
    out.place = ms(t);
    t.restart();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
    out.paint = ms(t);
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, QString(argv[1]).toInt()) : 21;
    const int cards = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 24;
    ProviderContainer c;
    c.set(screenScaleProvider, ScreenScale::forWindow(QSize(1280, 720)));
    setDefaultContainer(&c);
    AppFonts::load();
    const AppColors colors = c.read(themeControllerProvider)->colors();
    app.setStyle(new BenchStyle);
    app.setPalette(AppTheme::palette(colors));
    const QString todaySheet = AppTheme::styleSheet(colors);
    const QString movedSheet = todaySheet + scopedLookRules(colors);

    QWidget window;
    attachContainer(&window, c);
    window.resize(1280, 720);
    auto* slot = new QVBoxLayout(&window);
    slot->setContentsMargins(0, 0, 0, 0);
    window.show();
    QCoreApplication::processEvents();

    // The application sheet a setup runs under, parsed before anything is timed (the app parses it once).
    QString current;
    auto enter = [&](Setup s) {
        const QString sheet = s == Setup::appSheet ? movedSheet : usesSheet(s) ? todaySheet : QString();
        if (sheet == current) return;
        app.setStyleSheet(sheet);
        current = sheet;
        QLabel warm(&window);
        warm.ensurePolished();
    };

    std::printf("style_choice: %d rounds, %d cards per page, light theme\n", rounds, cards);
    bool first = true;
    for (const bool library : {true, false}) {
        std::vector<Setup> setups;
        for (Setup s : kSetups)
            if (library || s != Setup::lookLast) setups.push_back(s);
        // One untimed round each: warms the caches, counts widgets and style events.
        std::vector<int> widgets, polishes, styleChanges;
        for (Setup s : setups) {
            enter(s);
            StyleEvents events;
            app.installEventFilter(&events);
            QWidget* page = buildPage(s, library, cards, colors);
            slot->addWidget(page);
            page->ensurePolished();
            page->show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            app.removeEventFilter(&events);
            window.repaint();
            widgets.push_back(countWidgets(page));
            polishes.push_back(events.polish);
            styleChanges.push_back(events.styleChange);
            delete page;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::vector<std::vector<Times>> times(setups.size());
        for (int r = 0; r < rounds; ++r)
            for (size_t i = 0; i < setups.size(); ++i) {
                // Each round starts from another setup, so none is always first after a sheet change.
                const size_t at = (i + size_t(r)) % setups.size();
                enter(setups[at]);
                times[at].push_back(once(window, *slot, setups[at], library, cards, colors));
            }
        if (!first) std::printf("\n");
        first = false;
        std::printf("%s page (%d widgets)\n", library ? "library" : "application kinds", widgets.front());
        std::printf("  %-10s %8s %8s %8s %8s %8s %8s %7s %7s\n", "setup", "build", "place+", "layout+", "total", "x today",
                    "x ref", "polish", "again");
        std::printf("  %-10s %8s %8s %8s %8s %8s %8s %7s %7s\n", "", "ms", "polish", "paint", "ms", "", "", "events",
                    "resolved");
        auto total = [&](size_t i) {
            std::vector<double> v;
            for (const Times& t : times[i]) v.push_back(t.total());
            return median(v);
        };
        const double today = total(0), reference = total(setups.size() - 1);
        for (size_t i = 0; i < setups.size(); ++i) {
            std::vector<double> b, p, f;
            for (const Times& t : times[i]) b.push_back(t.build), p.push_back(t.place), f.push_back(t.paint);
            std::printf("  %-10s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %7d %7d\n", setupName(setups[i]), median(b), median(p),
                        median(f), total(i), total(i) / today, total(i) / reference, polishes[i], styleChanges[i]);
        }
    }
    setDefaultContainer(nullptr);
    return 0;
}
