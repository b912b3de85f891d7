// Views sized from the window's scaling and worded in the app language, built
// once: each is switched to another language and window while open, in the
// order the app root and the finish check do it (the text table first, the
// scaling after), and must end measured and worded for the new one.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "online/game_view_support.h"
#include "online/online_clock.h"
#include "online/room_models.h"
#include "online/spectator/spectator_game_screen.h"
#include "shared/analysis/variation_branch_sheet.h"
#include "shared/move_list/variation_panel.h"
#include "shared/widgets/animated_text.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/header_cards.h"
#include "shared/widgets/widget_support.h"
#include "social/groups/group_ui_support.h"
#include "services/deployment_settings.h"
#include "services/network_providers.h"
#include "shell/theme.h"
#include "fake_key_stores.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtMath>
#include <QtTest>

#include <functional>
#include <memory>

using namespace pelvaro;

namespace {

// A window with a container of its own, in place of the app root. Members are destroyed from the
// last to the first: the views go with the window while their container still lives, and the
// directory under the local store goes last.
struct Window {
    QTemporaryDir dir;
    // No game server: a page that joins a room shows its error at once.
    ProviderContainer c{{deploymentSettingsProvider.overrideWithValue(std::make_shared<DeploymentSettings>()),
                         secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
                         localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
                         onlineClockProvider.overrideWithValue(std::make_shared<ManualOnlineClock>())}};
    QWidget window;
    explicit Window(QSize size) {
        // Language and scaling are both set before a view exists, so a view built later starts out
        // measured and worded for them. The address of the loaded table is what gets stored, so
        // the table must outlive its use in the container.
        c.set(appLocalizationsProvider, &AppLocalizations::load(QStringLiteral("vi")));
        // The scaling is worked out from the size passed in, not from the widget, so it doesn't
        // depend on what size the platform grants the window.
        c.set(screenScaleProvider, ScreenScale::forWindow(size));
        AppFonts::load();
        setDefaultContainer(&c);
        attachContainer(&window, c);
        window.resize(size);
    }
    // Runs before the members are destroyed, so the default never points to a container that is
    // gone.
    ~Window() { setDefaultContainer(nullptr); }
    void show() {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Changes language and window as the running app does, and returns once the open views have
    // had a turn of the event loop to follow. Checks can then read sizes and texts directly.
    void switchTo(const QString& language, QSize size) {
        c.set(appLocalizationsProvider, &AppLocalizations::load(language));
        c.set(screenScaleProvider, ScreenScale::forWindow(size));
        window.resize(size);
        // Delivers the layout requests already waiting, for all widgets. The call after it handles
        // the remaining events, among them those the followers wait for and any new layout
        // requests that they cause.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
};

// Shows a view and every hidden widget above it, as the page does when it
// comes to it (a stack's other page, a part shown with the room), for as
// long as it is read; a hidden view takes the scaling when it is shown.
class ShownWhileRead {
public:
    // Walks from the view up to its window, which is left out. A null view ends the loop at once
    // and nothing is shown.
    explicit ShownWhileRead(QWidget* w) {
        // isHidden() is true for a widget that is hidden itself, not for one that is out of sight
        // only because a parent is. So the list holds just what has to be put back later.
        for (QWidget* x = w; x && !x->isWindow(); x = x->parentWidget())
            if (x->isHidden()) shown_.prepend(x);
        // Outermost first, so by the time the view gets its show event everything above it is
        // already showing.
        for (QWidget* x : shown_) x->show();
    }
    ~ShownWhileRead() {
        // The reverse order, innermost first, which brings back the state found by the
        // constructor.
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) (*it)->hide();
    }

private:
    // Outermost first. The widgets belong to the window, so they must outlive this object.
    QList<QWidget*> shown_;
};

// One kind of view: built into the window, and read back as what must hold
// in the language and scaling in force.
struct Kind {
    // Adds the view to the layout of the given widget, which must have one already.
    std::function<void(QWidget*)> build;
    // Called three times on the same view: after building, after the switch and after the switch
    // back. It must therefore leave the view as it found it or in a state that the next call
    // accepts.
    std::function<void(QWidget*, const QString& language)> check;
};

}  // namespace

// The first case takes each kind of view through a switch and back, and the second counts how
// often a follower runs. The last two cover the names of lines, first in a field and then as a
// plain function.
class TestViewsFollowWindow : public QObject {
    Q_OBJECT
private slots:
    void followScalingAndLanguageWhileOpen_data() {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<QString>("kind");
        const QStringList kinds{"look follower", "font keeper", "header card", "header icon button", "spectator card",
                                "spectator page", "branch name field", "branch menu"};
        for (const QString& kind : kinds) {
            // Both directions are tried, so a view that can grow but not shrink, or the reverse,
            // is caught. Eight kinds give sixteen rows.
            QTest::newRow(qPrintable(kind + ": wide to tall")) << QSize(1280, 720) << QSize(900, 1600) << kind;
            QTest::newRow(qPrintable(kind + ": tall to wide")) << QSize(900, 1600) << QSize(1280, 720) << kind;
        }
    }
    void followScalingAndLanguageWhileOpen() {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(QString, kind);
        // The keys must match the names in the data function letter for letter, as they are the
        // only link between the two.
        QHash<QString, Kind> kinds;
        // A view that builds its parts from the scaling in its look follower.
        kinds["look follower"] = {[](QWidget* w) {
                                      auto* label = new QLabel(w);
                                      label->setObjectName("built");
                                      // Font and text are set nowhere else, so the first check
                                      // already proves that the function is run without waiting
                                      // for a change. Both sr() and qtTrId() are read inside it,
                                      // because a value captured outside would stay that of the
                                      // first window.
                                      followLookAndLanguage(label, [label] {
                                          label->setFont(AppFonts::textFont(sr(30)));
                                          label->setText(qtTrId("common_cancel"));
                                      });
                                      w->layout()->addWidget(label);
                                  },
                                  [](QWidget* w, const QString& language) {
                                      auto* label = w->findChild<QLabel*>("built");
                                      // The expected size goes through the same font function, so
                                      // its rounding falls on both sides alike.
                                      QCOMPARE(label->font().pixelSize(), AppFonts::textFont(sr(30)).pixelSize());
                                      // The words are written out instead of being looked up
                                      // again: a lookup would agree with the label even if the
                                      // text table had never switched.
                                      QCOMPARE(label->text(), language == "en" ? QString("Cancel") : QString("Hủy"));
                                  }};
        // A text whose size alone comes from the scaling.
        kinds["font keeper"] = {[](QWidget* w) {
                                    auto* label = new QLabel(QStringLiteral("12:00"), w);
                                    // Takes a function and not a font, so the size can be worked
                                    // out again at the new scaling.
                                    keepFont(label, [] { return AppFonts::textFont(sr(24), QFont::Bold); });
                                    w->layout()->addWidget(label);
                                },
                                [](QWidget* w, const QString&) {
                                    QCOMPARE(w->findChild<QLabel*>()->font().pixelSize(),
                                             AppFonts::textFont(sr(24), QFont::Bold).pixelSize());
                                }};
        // The tabs' header: its height and its settings button from the scaling.
        kinds["header card"] = {[](QWidget* w) {
                                    // QT_TRID_NOOP only marks the text id and passes it on
                                    // untranslated, which leaves the card able to look it up again
                                    // in another language.
                                    w->layout()->addWidget(new LearnHeaderCard(QT_TRID_NOOP("shared_header_learn"), [] {}, w));
                                },
                                [](QWidget* w, const QString&) {
                                    auto* card = w->findChild<LearnHeaderCard*>();
                                    // A content height and a margin above and below it: if sr(112)
                                    // is 56 and sr(28) is 14, the card wants 84.
                                    QCOMPARE(card->sizeHint().height(), qRound(sr(112) + sr(28) * 2));
                                    auto* button = card->findChild<HeaderSettingsButton*>();
                                    QVERIFY(button);
                                    // The button is a square limited by the card, which keeps 8 px
                                    // free above and below. With sr(112) at 56, a card 84 high
                                    // allows 68 and the side is 56; a card squeezed to 60 high
                                    // would give 44. One pixel of difference is allowed for
                                    // rounding.
                                    const int side = qRound(qMin(sr(112), card->height() - 8.0 - 8.0));
                                    QVERIFY2(qAbs(button->width() - side) <= 1,
                                             qPrintable(QString("button %1, scaling gives %2").arg(button->width()).arg(side)));
                                }};
        // The leaderboard header's round buttons: drawn and laid out at the scaling in force.
        kinds["header icon button"] = {[](QWidget* w) {
                                           auto* row = new QHBoxLayout;
                                           row->addWidget(new IconActionButton(0xE092, [] {}, w));
                                           // The stretches here and below take up the spare room,
                                           // so the button is measured at its own size and not at
                                           // one the layout gave it.
                                           row->addStretch(1);
                                           // addLayout belongs to the box layout class, hence the
                                           // cast. It holds because the case puts a QVBoxLayout on
                                           // the window before it builds a view.
                                           auto* column = qobject_cast<QVBoxLayout*>(w->layout());
                                           column->addLayout(row);
                                           column->addStretch(1);
                                       },
                                       [](QWidget* w, const QString&) {
                                           const ScreenScale& s = ScreenScale::current();
                                           // The two parts are rounded up separately. If r(x) gave
                                           // 0.3x, they would be 44.4 and 6.6, so the side is 45 +
                                           // 2 * 7 = 59, while rounding the sum of 57.6 once would
                                           // give 58.
                                           const int side = qCeil(s.r(100) + 2 * s.r(24)) + 2 * qCeil(s.r(6) + s.r(16));
                                           QCOMPARE(w->findChild<IconActionButton*>()->size(), QSize(side, side));
                                       }};
        // The spectator's player card: its avatar inside it, at the card's scale.
        kinds["spectator card"] = {[](QWidget* w) {
                                       auto* card = new SpectatorPlayerCard(true, w);
                                       RoomPlayer p;
                                       p.odId = "u_red";
                                       p.username = "Bot Đỏ";
                                       p.country = "vn";
                                       // The card's own show(), which takes a player and times,
                                       // not the one every widget has.
                                       card->show(p, 300000, 300000, true);
                                       w->layout()->addWidget(card);
                                   },
                                   [](QWidget* w, const QString&) {
                                       auto* card = w->findChild<SpectatorPlayerCard*>();
                                       auto* avatar = card->findChild<UserAvatar*>();
                                       const qreal side = sr(30 * 2.2);
                                       // The height is cut to a whole number, not rounded: 58 *
                                       // 2.2 is 127.6, and if sr halved it, 63.8 would become 63.
                                       // The avatar's size stays a real number and is compared as
                                       // one.
                                       QCOMPARE(card->minimumHeight(), int(sr(58 * 2.2)));
                                       QVERIFY(qFuzzyCompare(avatar->options().size, side));
                                       // geometry() is in the coordinates of the avatar's parent,
                                       // so this comparison relies on the avatar being a direct
                                       // child of the card.
                                       QVERIFY2(card->rect().contains(avatar->geometry()),
                                                qPrintable(QString("avatar %1x%2 at %3,%4 in a card %5x%6")
                                                               .arg(avatar->width()).arg(avatar->height())
                                                               .arg(avatar->x()).arg(avatar->y())
                                                               .arg(card->width()).arg(card->height())));
                                   }};
        // The spectator page: its spacing, its panels' widths and its round buttons at the scaling in
        // force, not the first window's (its texts' sizes follow by keepFont).
        kinds["spectator page"] = {[](QWidget* w) {
                                       w->layout()->addWidget(new SpectatorGameScreen(*containerOf(w), "room_1", {}, w));
                                   },
                                   [](QWidget* w, const QString&) {
                                       // Multiplies by 2.2 before scaling and cuts the fraction
                                       // last. For 26 that is sr(57.2); if sr halved it, 28.6
                                       // would give 28. Scaling first and cutting earlier could be
                                       // a pixel off.
                                       const auto u = [](qreal v) { return int(sr(v * 2.2)); };
                                       auto* back = w->findChild<QPushButton*>("spectatorHeaderBack");
                                       auto* phrases = w->findChild<QScrollArea*>("spectatorPhraseScroll");
                                       auto* panel = w->findChild<QWidget*>("spectatorErrorPanel");
                                       // Without a room the page's views and its phrases wait hidden.
                                       const ShownWhileRead game(back), phraseRow(phrases), error(panel);
                                       QCOMPARE(back->size(), QSize(u(26), u(26)));
                                       // Worked out from the unrounded side, not from the button's
                                       // whole pixels, so the two can't be exchanged here.
                                       QCOMPARE(back->font().pixelSize(), AppFonts::iconFont(sr(26 * 2.2) * 0.55).pixelSize());
                                       QCOMPARE(w->findChild<QWidget*>("spectatorHeader")->layout()->contentsMargins().left(), u(4));
                                       QCOMPARE(back->parentWidget()->parentWidget()->layout()->contentsMargins().left(), gameview::edgeGap(u(6)));
                                       QCOMPARE(panel->maximumWidth(), u(360));
                                       QCOMPARE(panel->layout()->spacing(), u(8));
                                       QCOMPARE(w->findChild<QPushButton*>("spectatorRetry")->minimumHeight(), u(30));
                                       QCOMPARE(phrases->maximumHeight(), u(30));
                                   }};
        // A line's name offered for renaming: the app's own name in the app language.
        kinds["branch name field"] = {[](QWidget* w) {
                                          auto* field = new QLineEdit(w);
                                          // Nothing else writes to the field, so the name read
                                          // back is the one this call put there and keeps up to
                                          // date.
                                          keepBranchNameField(field, QStringLiteral("Biến thể 1"));
                                          w->layout()->addWidget(field);
                                      },
                                      [](QWidget* w, const QString& language) {
                                          auto* field = w->findChild<QLineEdit*>();
                                          QCOMPARE(field->text(),
                                                   language == "en" ? QString("Variation 1") : QString("Biến thể 1"));
                                      }};
        // A move's line menu, left open: the name the app gave the main line follows the language.
        kinds["branch menu"] = {[](QWidget* w) {
                                    // One name from the app and one that isn't: the first has to
                                    // follow the language, while "Line A" has to stay as it is.
                                    auto* chip = new VariationPanel({{"main", "Nhánh chính", "h2e2", true, true, 0},
                                                                     {"a", "Line A", "b2e2", false, false, 0}},
                                                                    [](const QString&) {}, nullptr, w);
                                    w->layout()->addWidget(chip);
                                },
                                [](QWidget* w, const QString& language) {
                                    auto* chip = w->findChild<VariationPanel*>();
                                    // Opened at the first check and then left open, so the later
                                    // checks read a menu that lived through the switch. It is
                                    // opened again only if it has gone.
                                    if (!chip->menu()) chip->openMenu();
                                    QStringList names;
                                    // Names in both languages are let through, so one left in the
                                    // old language shows up as a wrong entry instead of dropping
                                    // out. Other labels in the menu are ignored.
                                    for (auto* label : chip->menu()->findChildren<QLabel*>())
                                        if (QStringList{"Nhánh chính", "Main branch", "Line A"}.contains(label->text()))
                                            names << label->text();
                                    QCOMPARE(names, QStringList({language == "en" ? "Main branch" : "Nhánh chính", "Line A"}));
                                }};
        // An unknown name would give an empty Kind, and calling its empty build function throws.
        // The reference is valid to the end of the case because it extends the life of the
        // returned copy.
        const Kind& k = kinds.value(kind);
        Window win(from);
        // Must come before build, since the builders add their views through w->layout().
        new QVBoxLayout(&win.window);
        k.build(&win.window);
        win.show();
        k.check(&win.window, "vi");
        // A failed comparison inside the check returns only from that lambda, so the case has to
        // ask for the result itself before it goes on.
        if (QTest::currentTestFailed()) return;
        win.switchTo("en", to);
        k.check(&win.window, "en");
        if (QTest::currentTestFailed()) return;
        // Back to the start, which catches a view that follows the first change and then no more.
        win.switchTo("vi", from);
        k.check(&win.window, "vi");
    }

    // A page out of sight (a stack's other pages, the home's other tab) is not
    // set up again on every step of a dragged window edge, but when it is
    // shown, at the scaling then in force; an open view still follows, once
    // per turn of the event loop.
    void aHiddenFollowerWaitsUntilShown_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"look follower", "page follower", "font keeper", "social follower"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void aHiddenFollowerWaitsUntilShown() {
        QFETCH(QString, kind);
        Window win(QSize(1280, 720));
        auto* column = new QVBoxLayout(&win.window);
        // Makes a label that follows the scaling in the way named by the data row and counts each
        // run of its update. The counter is passed by pointer, so the open and the hidden label
        // are counted apart.
        const auto follower = [&](int* runs) {
            auto* label = new QLabel(QStringLiteral("12:00"), &win.window);
            column->addWidget(label);
            const auto apply = [label, runs] {
                ++*runs;
                label->setFont(AppFonts::textFont(sr(30)));
            };
            if (kind == "look follower") followLookAndLanguage(label, apply);
            if (kind == "page follower") followLookAndLanguage(label, win.c, apply);
            if (kind == "social follower") followLook(label, apply);
            // This function has to return the font, so the comma expression counts the run first
            // and then gives the font as its value.
            if (kind == "font keeper") keepFont(label, [runs] { return ++*runs, AppFonts::textFont(sr(30)); });
            return label;
        };
        int openRuns = 0, hiddenRuns = 0;
        QLabel* open = follower(&openRuns);
        QLabel* hidden = follower(&hiddenRuns);
        win.show();
        hidden->hide();
        // Building and showing may run the updates too, so only the runs after this point are
        // compared.
        const int openBefore = openRuns, hiddenBefore = hiddenRuns;
        // Changes only the scaling and leaves the widget's size alone, so every run counted below
        // comes from the container.
        const auto setWindow = [&](QSize size) { win.c.set(screenScaleProvider, ScreenScale::forWindow(size)); };
        for (int step = 1; step <= 8; ++step) {
            setWindow(QSize(1280 + 40 * step, 720 + 30 * step));
            // Ends one turn of the event loop per step; without it the eight changes would be
            // joined into a single run.
            QCoreApplication::processEvents();
        }
        QCOMPARE(hiddenRuns - hiddenBefore, 0);
        QCOMPARE(openRuns - openBefore, 8);
        // Several sizes in one turn: the last one, once.
        for (int step = 1; step <= 3; ++step) setWindow(QSize(900 + 10 * step, 1600));
        QCoreApplication::processEvents();
        // The three changes add one run to the eight: 9, not 11.
        QCOMPARE(openRuns - openBefore, 9);
        QCOMPARE(hiddenRuns - hiddenBefore, 0);
        hidden->show();
        // Read straight after show(), with no turn of the event loop between, so the update has to
        // happen during showing. The eleven changes missed while hidden cost one run.
        QCOMPARE(hiddenRuns - hiddenBefore, 1);
        // Taken at the last scaling set, for 930 x 1600, so the label shown late must have skipped
        // the sizes in between.
        const int wanted = AppFonts::textFont(sr(30)).pixelSize();
        QCOMPARE(hidden->font().pixelSize(), wanted);
        QCOMPARE(open->font().pixelSize(), wanted);
        // Shown again with nothing changed meanwhile: nothing to redo.
        hidden->hide();
        hidden->show();
        QCOMPARE(hiddenRuns - hiddenBefore, 1);
    }

    void aNameThePlayerTypedStaysThroughALanguageSwitch() {
        Window win(QSize(1280, 720));
        auto* field = new QLineEdit(&win.window);
        keepBranchNameField(field, QStringLiteral("Nhánh chính"));
        win.show();
        QCOMPARE(field->text(), QString("Nhánh chính"));
        // setText() sends textChanged but not textEdited, so the name must be recognised as the
        // player's without relying on the latter.
        field->setText("Pháo đầu của tôi");
        // The same size as before, so the language is the only thing that changes.
        win.switchTo("en", QSize(1280, 720));
        QCOMPARE(field->text(), QString("Pháo đầu của tôi"));
    }

    void mainLineNamesOfEitherLanguageShowInTheAppLanguage_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("vietnamese");
        QTest::addColumn<QString>("shown");
        // Each of these names counts as the main line whichever language it was stored in: "Main
        // line" shows as "Nhánh chính" in Vietnamese and as "Main branch" in English.
        for (const char* name : {"Nhánh chính", "Main branch", "Main line", "Main"}) {
            QTest::newRow(qPrintable(QString("%1, vi").arg(QString::fromUtf8(name)))) << QString::fromUtf8(name) << true << "Nhánh chính";
            QTest::newRow(qPrintable(QString("%1, en").arg(QString::fromUtf8(name)))) << QString::fromUtf8(name) << false << "Main branch";
        }
        // The number has to survive the change of words, in both directions.
        QTest::newRow("numbered, en") << "Biến thể 3" << false << "Variation 3";
        QTest::newRow("numbered, vi") << "Variation 3" << true << "Biến thể 3";
        // Begins with "Main", so matching by the start of the name would wrongly turn it into the
        // main line.
        QTest::newRow("a player's own") << "Mainz gambit" << false << "Mainz gambit";
    }
    void mainLineNamesOfEitherLanguageShowInTheAppLanguage() {
        QFETCH(QString, stored);
        QFETCH(bool, vietnamese);
        QFETCH(QString, shown);
        QCOMPARE(branchDisplayName(stored, vietnamese), shown);
    }
};

QTEST_MAIN(TestViewsFollowWindow)
#include "test_views_follow_window.moc"
