#include <QtTest>

#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "shell/control_style.h"
#include "shell/theme.h"
#include "shared/widgets/progress_ring.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <functional>

using namespace pelvaro;

class AppThemeTest : public QObject {
    Q_OBJECT
    ProviderContainer container_;

    // The app switches its theme controller and the application's look together.
    void switchTo(QWidget& page, Brightness b) {
        if (containerOf(&page) != &container_) attachContainer(&page, container_);
        container_.read(themeControllerProvider)->setBrightness(b);
        AppTheme::apply(*qApp, container_.read(themeControllerProvider)->colors());
        QCoreApplication::processEvents();
    }

private slots:
    // A text given an ink role takes the role's colour of the theme in force,
    // also inside a widget with a sheet of its own, and follows each switch.
    void inksFollowTheTheme() {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* plain = new QLabel(QStringLiteral("Rank"), &page);
        auto* button = new QPushButton(&page);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid transparent; }"));
        auto* inButton = new QLabel(QStringLiteral("Week"), button);
        layout->addWidget(plain);
        layout->addWidget(button);
        setInk(plain, ThemeToken::textSecondary);
        setInk(inButton, ThemeToken::rankAccent);
        page.show();
        for (Brightness b : {Brightness::dark, Brightness::light, Brightness::dark}) {
            switchTo(page, b);
            const QString where = brightnessName(b);
            QVERIFY2(plain->palette().color(QPalette::WindowText) == themeToken(b, kAppVisualStyle, ThemeToken::textSecondary),
                     qPrintable(where));
            QVERIFY2(inButton->palette().color(QPalette::WindowText) == themeToken(b, kAppVisualStyle, ThemeToken::rankAccent),
                     qPrintable(where));
            // What is drawn, not only what is set.
            const QImage shot = plain->grab().toImage();
            bool inked = false;
            const QColor ink = themeToken(b, kAppVisualStyle, ThemeToken::textSecondary);
            for (int y = 0; y < shot.height() && !inked; ++y)
                for (int x = 0; x < shot.width() && !inked; ++x) inked = shot.pixelColor(x, y).rgb() == ink.rgb();
            QVERIFY2(inked, qPrintable(where));
        }
    }

    // A widget given surface roles paints its box in the theme in force, a
    // button and a 1 px rule too, and its border turns to the hover role under the pointer.
    void surfacesFollowTheTheme() {
        QWidget page;
        page.resize(300, 200);
        auto* box = new QWidget(&page);
        box->setGeometry(10, 10, 120, 80);
        setSurface(box, {ThemeToken::cardBackground, ThemeToken::border, std::nullopt, 8});
        auto* chip = new QPushButton(&page);
        chip->setGeometry(150, 10, 120, 40);
        setSurface(chip, {ThemeToken::danger, ThemeToken::border, ThemeToken::gold, 19});
        // A 1 px rule without a border fills its whole row.
        auto* rule = new QWidget(&page);
        rule->setGeometry(10, 120, 120, 1);
        setSurface(rule, {ThemeToken::outline, ThemeToken::outline, std::nullopt, 0, -1, 0});
        page.show();
        for (Brightness b : {Brightness::dark, Brightness::light}) {
            switchTo(page, b);
            const QImage shot = page.grab().toImage();
            QCOMPARE(shot.pixelColor(70, 50).rgb(), themeToken(b, kAppVisualStyle, ThemeToken::cardBackground).rgb());
            QCOMPARE(shot.pixelColor(210, 30).rgb(), themeToken(b, kAppVisualStyle, ThemeToken::danger).rgb());
            QCOMPARE(shot.pixelColor(70, 120).rgb(), themeToken(b, kAppVisualStyle, ThemeToken::outline).rgb());
        }
    }

    // A surface's hovered and pressed states draw their own fills (a pressed
    // fill over a hovered one, none while disabled), from roles in the theme
    // in force or from colours its screen gave; a surface without them keeps its fill.
    void surfaceStatesDrawTheirFills() {
        using T = ThemeToken;
        QWidget page;
        page.resize(200, 60);
        auto* plain = new QPushButton(&page);
        setSurface(plain, {T::cardBackground, T::border, T::gold, 6});
        auto* states = new QPushButton(&page);
        SurfaceRoles roles{T::cardBackground, T::border, std::nullopt, 6};
        roles.hoverFill = T::gold;
        roles.pressedFill = T::danger;
        roles.pressedFillOpacity = 1;
        setSurface(states, roles);
        auto* hoverOnly = new QPushButton(&page);
        roles.pressedFill.reset();
        setSurface(hoverOnly, roles);
        // A quality colour with a lighter hover: the pressed state keeps its role.
        auto* given = new QPushButton(&page);
        roles.pressedFill = T::danger;
        setSurface(given, roles);
        const QColor data(0x12, 0x34, 0x56);
        const QColor rim(0x65, 0x43, 0x21);
        setSurfaceColours(given, {data, data.lighter(130), QColor(), rim});
        for (QWidget* w : {plain, states, hoverOnly, given}) w->resize(80, 40);
        page.show();

        const QStyle::State on = QStyle::State_Enabled;
        const QStyle::State hover = on | QStyle::State_MouseOver;
        const QStyle::State down = hover | QStyle::State_Sunken;
        const QStyle::State offHover = QStyle::State_MouseOver | QStyle::State_Sunken;
        struct Case {
            const char* name;
            QPushButton* button;
            QStyle::State state;
            std::optional<T> role;  // else `colour`
            QColor colour;
        };
        const std::vector<Case> cases{
            {"plain at rest", plain, on, T::cardBackground, {}},
            {"plain hovered", plain, hover, T::cardBackground, {}},
            {"plain pressed", plain, down, T::cardBackground, {}},
            {"at rest", states, on, T::cardBackground, {}},
            {"hovered", states, hover, T::gold, {}},
            {"pressed", states, down, T::danger, {}},
            {"disabled", states, offHover, T::cardBackground, {}},
            {"hover only, pressed", hoverOnly, down, T::gold, {}},
            {"given at rest", given, on, std::nullopt, data},
            {"given hovered", given, hover, std::nullopt, data.lighter(130)},
            {"given, pressed role", given, down, T::danger, {}},
        };
        for (Brightness b : {Brightness::dark, Brightness::light}) {
            switchTo(page, b);
            for (const Case& c : cases) {
                QImage shot(80, 40, QImage::Format_ARGB32_Premultiplied);
                shot.fill(Qt::transparent);
                QStyleOptionButton option;
                option.initFrom(c.button);
                option.rect = QRect(0, 0, 80, 40);
                option.state = c.state;
                QPainter painter(&shot);
                c.button->style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, c.button);
                painter.end();
                const QColor want = c.role ? themeToken(b, kAppVisualStyle, *c.role) : c.colour;
                QVERIFY2(shot.pixelColor(40, 20).rgb() == want.rgb(),
                         qPrintable(brightnessName(b) + QStringLiteral(" ") + QLatin1String(c.name) +
                                    QStringLiteral(": ") + shot.pixelColor(40, 20).name()));
                // The border: the given colour, else its role (the hover border's under the pointer).
                const bool pointed = c.state.testFlag(QStyle::State_MouseOver) && c.state.testFlag(QStyle::State_Enabled);
                const QColor edge = c.button == given ? rim
                                    : themeToken(b, kAppVisualStyle, c.button == plain && pointed ? T::gold : T::border);
                QVERIFY2(shot.pixelColor(40, 0).rgb() == edge.rgb(),
                         qPrintable(QLatin1String(c.name) + QStringLiteral(" edge: ") + shot.pixelColor(40, 0).name()));
            }
        }
        // A real press draws the pressed fill.
        switchTo(page, Brightness::light);
        states->setDown(true);
        QCOMPARE(states->grab().toImage().pixelColor(40, 20).rgb(),
                 themeToken(Brightness::light, kAppVisualStyle, T::danger).rgb());
    }

    // A parchment card is the theme's own: cream in the light theme, wood in the dark one.
    void parchmentCardsFollowTheTheme() {
        QFrame card;
        card.setProperty("parchment", QStringLiteral("card"));
        card.resize(120, 80);
        card.show();
        for (Brightness b : {Brightness::dark, Brightness::light}) {
            switchTo(card, b);
            const QColor top = themeToken(b, kAppVisualStyle, ThemeToken::parchmentCardTop);
            const QColor shown = card.grab().toImage().pixelColor(60, 4);
            QVERIFY2(qAbs(shown.red() - top.red()) <= 8 && qAbs(shown.green() - top.green()) <= 8 &&
                         qAbs(shown.blue() - top.blue()) <= 8,
                     qPrintable(brightnessName(b) + QStringLiteral(": ") + shown.name()));
        }
    }

    // Each ink rule of a page look is tested against every widget under the page, so a page look
    // carries the rules of the inks in use alone; an ink first given after the sheet still takes its
    // rule's colour over the page's label colour, also on a label given it before it joins the page.
    void pageLooksCarryOnlyTheInksInUse() {
        using Look = std::function<void(QWidget*, const AppColors&)>;
        const std::pair<const char*, Look> looks[] = {
            {"library", [](QWidget* w, const AppColors& c) { setPageLook(w, PageLook::library, c); }},
            {"famous", [](QWidget* w, const AppColors& c) { setPageLook(w, PageLook::libraryFamous, c); }},
            {"records", [](QWidget* w, const AppColors& c) { setRecordsLook(w, c); }},
        };
        // Ink roles no other test gives, two for each look: one used here, one never.
        QList<ThemeToken> fresh;
        for (int i = kThemeTokenCount - 1; i >= 0 && fresh.size() < 6; --i)
            if (themeTokenUse(ThemeToken(i)) == TokenUse::ink && ThemeToken(i) != ThemeToken::textSecondary &&
                ThemeToken(i) != ThemeToken::rankAccent)
                fresh.append(ThemeToken(i));
        QCOMPARE(fresh.size(), 6);
        auto ruleFor = [](ThemeToken t) { return QStringLiteral("[inkToken=\"%1\"]").arg(int(t)); };
        for (int row = 0; row < 3; ++row) {
            const auto& [name, look] = looks[row];
            const ThemeToken used = fresh[2 * row], unused = fresh[2 * row + 1];
            QWidget page;
            attachContainer(&page, container_);
            auto* layout = new QVBoxLayout(&page);
            layout->addWidget(new QLabel(QStringLiteral("Title"), &page));
            for (Brightness b : {Brightness::light, Brightness::dark}) {
                container_.read(themeControllerProvider)->setBrightness(b);
                look(&page, container_.read(themeControllerProvider)->colors());
                QVERIFY2(!page.styleSheet().contains(ruleFor(unused)),
                         qPrintable(QStringLiteral("%1: a rule for ink %2, which no widget has").arg(name).arg(int(unused))));
            }
            auto* late = new QLabel(QStringLiteral("Games"));
            setInk(late, used);
            layout->addWidget(late);
            page.show();
            QCoreApplication::processEvents();
            QVERIFY2(page.styleSheet().contains(ruleFor(used)), name);
            QCOMPARE(late->palette().color(QPalette::WindowText), themeToken(Brightness::dark, kAppVisualStyle, used));
        }
        container_.read(themeControllerProvider)->setBrightness(Brightness::light);
    }

    // The app's primary (crimson in the light theme, gold in the dark one) is
    // what a filled button, a spinner, a checked box and a field's selection
    // draw, and the palette's link, whatever colour theme is chosen.
    void controlsTakeTheAppsPrimary_data() {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("color");
        for (Brightness b : {Brightness::light, Brightness::dark})
            for (AppThemeColor t : {AppThemeColor::green, AppThemeColor::teal, AppThemeColor::blue})
                QTest::addRow("%s %s", qPrintable(brightnessName(b)), qPrintable(themeColorStorageKey(t))) << int(b) << int(t);
    }
    void controlsTakeTheAppsPrimary() {
        QFETCH(int, brightness);
        QFETCH(int, color);
        const Brightness b = Brightness(brightness);
        ThemeController* theme = container_.read(themeControllerProvider).get();
        const auto restore = qScopeGuard([theme] { theme->setThemeColor(AppThemeColor::green); });
        theme->setBrightness(b);
        theme->setThemeColor(AppThemeColor(color));
        AppTheme::apply(*qApp, theme->colors());
        const QColor primary = themeToken(b, kAppVisualStyle, ThemeToken::woodAccent);
        const QColor onPrimary = themeToken(b, kAppVisualStyle, ThemeToken::woodOnAccent);
        QVERIFY(primary != themeAccentColor(theme->colors()));

        QWidget page;
        attachContainer(&page, container_);
        auto* layout = new QVBoxLayout(&page);
        auto* button = new QPushButton(QStringLiteral("Play"), &page);
        button->setProperty("filled", true);
        button->setMinimumSize(120, 40);
        auto* box = new QCheckBox(QStringLiteral("Sound"), &page);
        box->setChecked(true);
        auto* field = new QLineEdit(QStringLiteral("WWWWWWWW"), &page);
        field->selectAll();
        auto* loading = new LoadingView(&page);
        loading->setMinimumSize(60, 60);
        for (QWidget* w : std::initializer_list<QWidget*>{button, box, field, loading}) layout->addWidget(w);
        page.show();
        QCoreApplication::processEvents();

        const std::pair<const char*, QWidget*> drawn[] = {
            {"filled button", button}, {"checked box", box}, {"selection", field}, {"spinner", loading}};
        for (const auto& [what, widget] : drawn) {
            const QImage shot = widget->grab().toImage();
            bool found = false;
            for (int y = 0; y < shot.height() && !found; ++y)
                for (int x = 0; x < shot.width() && !found; ++x) found = shot.pixelColor(x, y).rgb() == primary.rgb();
            QVERIFY2(found, what);
        }
        QCOMPARE(field->palette().color(QPalette::HighlightedText).name(), onPrimary.name());
        QCOMPARE(qApp->palette().color(QPalette::Link).name(), primary.name());
    }

    // Every search field built asks for its clear button's icon: the base style
    // looks it up once for each direction, and each field shows it.
    void clearButtonIconIsLookedUpOnce() {
        struct Counting : QProxyStyle {
            int* asked;
            explicit Counting(int* a) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), asked(a) {}
            QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
                if (icon == SP_LineEditClearButton) ++*asked;
                return QProxyStyle::standardIcon(icon, option, widget);
            }
        };
        int asked = 0;
        ControlStyle style(new Counting(&asked));
        QList<Qt::LayoutDirection> directions{Qt::LeftToRight, Qt::LeftToRight, Qt::RightToLeft, Qt::RightToLeft};
        for (Qt::LayoutDirection direction : directions) {
            QLineEdit field;
            field.setLayoutDirection(direction);
            field.setStyle(&style);
            field.setClearButtonEnabled(true);
            QAction* clear = field.findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
            QVERIFY(clear);
            QVERIFY(!clear->icon().isNull());
        }
        QCOMPARE(asked, 2);
    }
};

QTEST_MAIN(AppThemeTest)
#include "test_app_theme.moc"
