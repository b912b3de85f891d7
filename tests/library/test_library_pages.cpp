// The library's pages against the development server over real sockets:
// collection paging and its introduction, opening a game or puzzle and coming
// back, the learn page's error and retry, the category browser's request and
// key, the famous players; screenshots in both themes and languages.
#include "shell/popups/quick_settings_entry.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/library_module.h"
#include "fake_key_stores.h"
#include "library/collections/collection_game_card.h"
#include "library/collections/collection_games_page.h"
#include "library/collections/collections_page.h"
#include "library/famous/famous_players_page.h"
#include "library/learn/learn_hub_screen.h"
#include "library/library_pages.h"
#include "library/library_repository.h"
#include "library/library_views.h"
#include "library/records/records_parts.h"
#include "rules/position.h"
#include "loading_check.h"
#include "screen_check.h"
#include "services/network_providers.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/header_cards.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "shell/shell_state.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelvaro;
using devserver::DevServer;

namespace {

// Runs the library's pages as a player would use them and checks both what they show and what they
// ask for. Each World joins a development server, a temporary store and a container whose settings
// point at that server; a test sends its router to a location and finds the page's widgets by
// object name. Clicks and page methods lead to requests, and the server's log of paths and queries
// shows which were sent and how often. Replies come through the event loop, so a test waits for a
// result with the QTRY macros before it compares details. The container is also the process-wide
// default scope while its World is in use, so the newest World is the one in force.
struct World {
    // Members are destroyed in reverse order: the router hold goes first, then the container, the
    // server, and last the directory the store writes in. Keep this order when adding a member.
    QTemporaryDir dir;
    DevServer server;
    std::unique_ptr<ProviderContainer> c;
    std::shared_ptr<AppRouter> routerHold;
    AppRouter* router = nullptr;

    // The steps build on each other: the server listens before its address is read, the container
    // is the default before the pages are installed, and language and scale are set before a page
    // is built. The size serves both the scale and the window, so they agree.
    explicit World(const QString& lang = "vi", const QString& key = "k-7f3", QSize size = {1280, 720}) {
        LocalStore::setDefaultDirectory(dir.path());
        // Port 0 leaves the choice of a free port to the system, so the address is known only
        // after this call and two servers can run side by side.
        server.listen(0);
        // The server and the settings get the same key. A test that wants a refusal changes one of
        // them afterwards.
        server.setServerKey(key);
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server.httpUrl();
        settings->serverKey = key;
        // The overrides replace what would reach outside the test: the server's address and key,
        // the stored files, the system's key store and the analytics, which are given a null
        // pointer.
        c = std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settings),
            localStoreProvider.overrideWithValue(std::make_shared<LocalStore>(dir.path())),
            secureStoreBackendProvider.overrideWithValue(std::make_shared<testfakes::WorkingKeyStore>()),
            analyticsProvider.overrideWith([](Ref&) { return std::make_shared<AppAnalytics>(nullptr); })});
        setDefaultContainer(c.get());
        c->set(appLocalizationsProvider, &AppLocalizations::load(lang));
        c->set(screenScaleProvider, ScreenScale::forWindow(QSizeF(size)));
        routerHold = c->read(routerProvider);
        router = routerHold.get();
        installLibraryPages(*router, *c);
        // A plain label stands in for the home page, so going back to "/" loads nothing. Tests
        // that need the Learn tab there set their own builder.
        router->setBuilder("/", [](const NavigationState&) -> QWidget* { return new QLabel("home"); });
        router->navigator()->resize(size);
        router->navigator()->show();
    }
    // The pages are deleted while the container and the server still exist, so what they release
    // on the way out still finds both. Deleting a page takes it out of the stack, which is what
    // ends the loop.
    ~World() {
        router->navigator()->hide();
        while (router->navigator()->count()) delete router->navigator()->widget(0);
        // Cleared before the container member is destroyed, so that the default scope does not
        // point at a dead object.
        setDefaultContainer(nullptr);
    }
    // Gives null when the current page is of another type, so one call can both wait for a page
    // and fetch it. The pointer holds only until the next navigation replaces the page.
    template <class T>
    T* page() {
        return qobject_cast<T*>(router->navigator()->currentWidget());
    }
    // Waits until the router reports exactly this text, so the location must be written as the
    // router keeps it. The page's data may still be on its way afterwards, and tests wait for that
    // separately.
    void go(const QString& location) {
        router->go(location);
        QTRY_VERIFY(router->currentLocation() == location);
    }
    // One entry per request in the order of the log, with repeats kept: a page asked for twice
    // shows up as two equal offsets. A request without an offset adds an empty text.
    QStringList offsets(const QString& path) const {
        QStringList out;
        for (const auto& r : server.requestsTo(path)) out << r.query.queryItemValue("offset");
        return out;
    }
    // Pending layout and paint events are handled first, so the picture shows the state the test
    // has just waited for.
    void shoot(const QString& name) {
        QApplication::processEvents();
        testsupport::saveScreenIfAsked(router->navigator(), router->navigator()->grab().toImage(), name);
    }
};

// A missing root or label reads as empty text. A waiting comparison can therefore keep trying
// while a page is being rebuilt, without touching a null pointer.
QString labelText(QWidget* root, const QString& name) {
    auto* label = root ? root->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QString();
}

}  // namespace

class LibraryPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Walks a collection of 23 games through pages 1, 2 and 3 and back to 1. The numbers on the
    // cards, the pager's label and the offsets in the server's log must agree at each stop.
    void collectionPagesAskTheirOwnOffsetsAndShowTheIntroductionOnPageOne() {
        World w;
        const QString path = "/api/xiangqi/collections/7/games";
        w.go("/book/xiangqi/collections/7?lang=vi&title=Khai%20cu%E1%BB%99c&category=opening");
        auto* page = w.page<XiangqiCollectionGamesPage>();
        QVERIFY(page);
        QTRY_COMPARE(labelText(page, "pagerLabel"), QString("Trang 1 / 3"));
        QVERIFY(page->findChild<QWidget*>("collectionIntroduction"));
        // Its heading's sign is the icon font's, not a letter-like "ℹ" the text face draws as "i".
        QCOMPARE(labelText(page, "collectionIntroductionHeading"), QString("Giới thiệu"));
        auto* sign = page->findChild<QLabel*>("collectionIntroductionSign");
        QVERIFY(sign);
        QCOMPARE(sign->font().family(), AppFonts::iconFamily());
        // The family name alone would also match for a sign the icon font lacks, which another
        // face would then draw. This asks the font itself, by the sign's first full code point.
        QVERIFY(QFontMetrics(sign->font()).inFontUcs4(sign->text().toUcs4().value(0)));
        QVERIFY(!page->findChild<QPushButton*>("pagerPrevious")->isEnabled());
        // Collects the numbers from the game buttons' "gameNumber" property. They are sorted
        // because the order in which Qt lists child widgets is not the page's order.
        auto numbers = [page] {
            QList<qint64> out;
            for (auto* b : page->findChildren<QPushButton*>())
                if (b->property("gameNumber").isValid()) out << b->property("gameNumber").toLongLong();
            std::sort(out.begin(), out.end());
            return out;
        };
        QCOMPARE(numbers().first(), 1);
        QCOMPARE(numbers().last(), 10);
        w.shoot("library_collection_vi_light_1280.png");
        page->findChild<QPushButton*>("pagerNext")->click();
        // value(0) gives 0 for an empty list, so the wait survives the moment when the old cards
        // are gone and the new ones have not been made.
        QTRY_COMPARE(numbers().value(0), 11);
        QCOMPARE(labelText(page, "pagerLabel"), QString("Trang 2 / 3"));
        QVERIFY(!page->findChild<QWidget*>("collectionIntroduction"));
        page->findChild<QPushButton*>("pagerNext")->click();
        QTRY_COMPARE(numbers(), (QList<qint64>{21, 22, 23}));
        QCOMPARE(labelText(page, "pagerLabel"), QString("Trang 3 / 3"));
        QVERIFY(!page->findChild<QPushButton*>("pagerNext")->isEnabled());
        // Three pages, three requests, each offset once: page n asks from (n - 1) * 10.
        QCOMPARE(w.offsets(path), (QStringList{"0", "10", "20"}));
        // Going back to page 1 shows it from the kept entry, without a request.
        page->setPage(1);
        QTRY_COMPARE(numbers().value(0), 1);
        QCOMPARE(labelText(page, "pagerLabel"), QString("Trang 1 / 3"));
        // The log still holds three requests after the return to page 1, which proves that no
        // fourth was sent.
        QCOMPARE(w.offsets(path).size(), 3);
        QCOMPARE(w.c->read(collectionReadmeLengthProvider(7)), std::optional<int>(201));
    }

    // The game cards' columns stand in the middle of the list at any width: no wide empty band on one side.
    void collectionCardsAreCentredInTheWidth() {
        // One landscape and one portrait window, each with a World of its own, because the scale
        // is fixed when a World is built.
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            World w("vi", "k-7f3", size);
            w.go("/book/xiangqi/collections/7?lang=vi&title=Khai%20cu%E1%BB%99c&category=opening");
            auto* page = w.page<XiangqiCollectionGamesPage>();
            QVERIFY(page);
            QList<QPushButton*> cards;
            // The wait calls this again and again, so the list is emptied first. Otherwise cards
            // from an earlier try would be counted twice, or be kept after they were deleted.
            QTRY_VERIFY([&] {
                cards.clear();
                for (auto* b : page->findChildren<QPushButton*>())
                    if (b->property("gameNumber").isValid() && b->isVisibleTo(page)) cards << b;
                return cards.size() == 10;
            }());
            QWidget* host = cards.first()->parentWidget();
            QTRY_VERIFY(host->width() > 0);
            // The bounds start inverted, left at the full width and right at 0, so the first card
            // sets both of them.
            int left = host->width(), right = 0;
            for (auto* c : cards) {
                const QRect r(c->mapTo(host, QPoint(0, 0)), c->size());
                left = qMin(left, r.left());
                // QRect::right() is the last pixel inside, so one is added to get the edge. In a
                // host 1000 wide with cards on pixels 20 to 979, left is 20 and right is 980, and
                // both margins are 20.
                right = qMax(right, r.right() + 1);
            }
            // Two pixels are allowed, since leftover width cannot always be split evenly between
            // the two sides.
            QVERIFY2(std::abs(left - (host->width() - right)) <= 2,
                     qPrintable(QString("%1: %2 left, %3 right").arg(size.width()).arg(left).arg(host->width() - right)));
        }
    }

    // A list page's parts stand on one left edge (and, where they fill the
    // width, one right edge): its card, its introduction, its search and count,
    // its list; a scroll bar keeps to the page's margin.
    void listPagesKeepOneEdge_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("parts");  // "name" or "name|both" (one right edge too)
        // Each window size gives one row for a collection and one for the browser. The browser's
        // search and count do not fill the width, so its parts are held to the left edge only.
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            const QString tag = QString("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("collection " + tag))
                << size << QString("/book/xiangqi/collections/7?lang=vi&title=Khai%20cu%E1%BB%99c&category=opening")
                << QStringList{"collectionCard|both", "collectionIntroduction|both", "game-cards|both"};
            QTest::newRow(qPrintable("browser " + tag)) << size << QString("/book/xiangqi/opening")
                                                        << QStringList{"collectionsSearch", "collectionsCount", "collection-tiles"};
        }
    }
    void listPagesKeepOneEdge() {
        QFETCH(QSize, size);
        QFETCH(QString, location);
        QFETCH(QStringList, parts);
        World w("vi", "k-7f3", size);
        w.go(location);
        QWidget* page = w.router->navigator()->currentWidget();
        // A part by name, or the span of a list's cards ("game-cards", "collection-tiles").
        const auto span = [page](const QString& name) -> QRect {
            // The two group names stand for many widgets, which are found by the start of their
            // object names. Any other name leaves the prefix empty and must match in full.
            const QString prefix = name == "game-cards" ? "game-" : name == "collection-tiles" ? "collection-" : QString();
            QRect r;
            for (QWidget* child : page->findChildren<QWidget*>()) {
                // The rest of the name must be a positive number: "game-12" counts, while
                // "game-cards" reads as 0 and is passed over, so a container cannot widen the
                // span.
                const bool hit = prefix.isEmpty() ? child->objectName() == name
                                                  : child->objectName().startsWith(prefix) &&
                                                        child->objectName().mid(prefix.size()).toInt() > 0;
                // Uniting with an empty rectangle gives the other one, so the span starts from
                // nothing and grows card by card. It stays empty while nothing is visible, and the
                // wait below relies on that.
                if (hit && child->isVisibleTo(page)) r |= QRect(child->mapTo(page, QPoint(0, 0)), child->size());
            }
            return r;
        };
        // section('|', 0, 0) takes the name in front of the bar, so "collectionCard|both" looks
        // for "collectionCard". Every part must be on screen before any edge is compared.
        QTRY_VERIFY(std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return !span(p.section('|', 0, 0)).isEmpty(); }));
        // Parts become visible before their last layout pass, so the positions get a moment to
        // settle.
        QTest::qWait(50);
        // The first part listed is the measure for the others, so the order of the names in the
        // table decides what the rest is compared with.
        const QRect first = span(parts.first().section('|', 0, 0));
        for (const QString& part : parts) {
            const QRect r = span(part.section('|', 0, 0));
            // Left edges must match to the pixel; the message names both parts and their
            // positions.
            QVERIFY2(r.left() == first.left(), qPrintable(QString("%1 starts at %2, %3 at %4")
                                                              .arg(part.section('|', 0, 0)).arg(r.left())
                                                              .arg(parts.first().section('|', 0, 0)).arg(first.left())));
            if (part.endsWith("|both"))
                QVERIFY2(r.right() == first.right(), qPrintable(QString("%1 ends at %2, %3 at %4")
                                                                    .arg(part.section('|', 0, 0)).arg(r.right())
                                                                    .arg(parts.first().section('|', 0, 0)).arg(first.right())));
        }
        // The list's bar stands beside the cards, inside the window.
        if (auto* bar = page->findChild<QWidget*>("besideScrollBar"); bar && bar->isVisible()) {
            // The bar is measured in the page's coordinates like the spans, so the two can be
            // compared directly. On a page whose list needs no bar this check is passed over.
            const QRect b(bar->mapTo(page, QPoint(0, 0)), bar->size());
            QVERIFY2(b.left() > first.right() && b.right() < page->width(),
                     qPrintable(QString("bar %1..%2, cards end at %3").arg(b.left()).arg(b.right()).arg(first.right())));
        }
    }

    // Each game card shows its position whole, at the design's width to
    // height, clear of the card's rim and of the line above its texts.
    void collectionCardsShowTheWholeBoard() {
        for (const QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            World w("vi", "k-7f3", size);
            w.go("/book/xiangqi/collections/7?lang=vi&title=Khai%20cu%E1%BB%99c&category=opening");
            auto* page = w.page<XiangqiCollectionGamesPage>();
            CollectionGameCard* card = nullptr;
            // A child widget that no layout has sized yet has Qt's default width of 100, so the
            // width must pass that before its ratio to the height means anything.
            QTRY_VERIFY((card = page->findChild<CollectionGameCard*>()) && card->isVisible() && card->width() > 100);
            QTest::qWait(50);
            // Both lengths are whole pixels, so the ratio can only come close to the constant; a
            // hundredth is allowed.
            QVERIFY2(std::abs(card->width() / double(card->height()) - CollectionGameCard::kAspect) < 0.01,
                     qPrintable(QString("%1: a %2x%3 card").arg(size.width()).arg(card->width()).arg(card->height())));
        }
    }

    // A card's position thumbnail stands whole inside the card's inner margin:
    // no disc touches the card's rim or the line above its texts.
    void thumbnailsStandInsideTheirCards_data() {
        // Three card sizes for each of the two kinds, six rows in all, so that rounding at one
        // size cannot hide a board that touches the rim at another.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        for (const QString& kind : {QString("collection game card"), QString("records entry card")})
            for (const QSize size : {QSize(240, 293), QSize(281, 343), QSize(220, 268)})
                QTest::newRow(qPrintable(QString("%1 %2x%3").arg(kind).arg(size.width()).arg(size.height()))) << kind << size;
    }
    void thumbnailsStandInsideTheirCards() {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        World w;
        // The full starting position has pieces in all four corners, so the area its discs cover
        // shows whether any side of the board is cut.
        const QString start = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";
        std::unique_ptr<QWidget> card;
        int foot = 0;  // where the board's room ends: the line above the texts
        if (kind.startsWith("collection")) {
            CollectionGameSummary game;
            game.id = 1;
            game.title = "Game 1: Trung Pháo";
            game.initialFen = start;
            auto* c = new CollectionGameCard(game, 1, {});
            // The smart pointer owns the card. The typed pointer is kept only to ask for
            // boardRect(), which a plain QWidget does not have.
            card.reset(c);
            card->resize(size);
            card->show();
            QVERIFY(QTest::qWaitForWindowExposed(card.get()));
            // QRect::bottom() is the last row inside the board, so one more gives the first row
            // below it. The other branch counts in the same way.
            foot = c->boardRect().bottom() + 1;
        } else {
            // The entry is given no position, yet the checks below expect discs over the whole
            // board from it too.
            CustomBookEntry entry;
            entry.id = 1;
            entry.displayTitle = "Ván 1";
            card = std::make_unique<records_parts::EntryCard>(entry, 1, [] {}, [] {}, [] {}, nullptr);
            card->resize(size);
            card->show();
            QVERIFY(QTest::qWaitForWindowExposed(card.get()));
            QWidget* board = card->findChild<QWidget*>("entryBoard");
            foot = board->geometry().bottom() + 1;
        }
        QApplication::processEvents();
        // Converted to a format without transparency, so each pixel reads as a plain opaque
        // colour.
        const QImage shot = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The colour is taken from the light theme, so the test depends on a new World starting in
        // light.
        const QColor disc = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::thumbnailPieceDisc);
        QRect discs;
        // Each pixel close to the disc colour widens the rectangle, so at the end it spans from
        // the outermost disc on each side to the opposite one. The small tolerance per channel
        // takes in rounding without taking in other colours far from it.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - disc.red()) < 8 && std::abs(c.green() - disc.green()) < 8 &&
                    std::abs(c.blue() - disc.blue()) < 8)
                    discs |= QRect(x, y, 1, 1);
            }
        // With no disc found, the rectangle's edges would mean nothing and the margins below would
        // be measured from nowhere.
        QVERIFY(!discs.isEmpty());
        const int margin = 8;
        // Eight pixels must be free at the top and the sides and four above the texts. The last
        // pixel inside is not free, hence the minus one: in a card 240 wide, discs that end at
        // pixel 231 leave 240 - 231 - 1 = 8.
        QVERIFY2(discs.top() >= margin && foot - discs.bottom() - 1 >= margin / 2 && discs.left() >= margin &&
                     shot.width() - discs.right() - 1 >= margin,
                 qPrintable(QString("the discs at %1..%2 x %3..%4 in a %5x%6 card whose board room ends at %7")
                                .arg(discs.left()).arg(discs.right()).arg(discs.top()).arg(discs.bottom())
                                .arg(shot.width()).arg(shot.height()).arg(foot)));
        // The whole board: nine files across and ten ranks down, in its own shape.
        const double across = discs.width() / double(discs.height());
        // Corner pieces stand 8 steps apart across and 9 down, and each span gains one disc of
        // 0.85 of a step. That makes 8.85 / 9.85, about 0.90; a board cut or stretched on one side
        // misses it.
        QVERIFY2(std::abs(across - 8.85 / 9.85) < 0.05, qPrintable(QString("discs span %1x%2").arg(discs.width()).arg(discs.height())));
    }

    // A cover shows its whole width whatever its shape, and its top when it
    // is no taller than the tile: a picture a shade wider than the tile, a
    // tall one and a landscape one, each framed left, right and at the top by
    // a thin band the tile must show.
    void coversShowTheirSidesAndTop_data() {
        // The tile below is 130 by 200, a ratio of 0.65. The pictures have 0.67, 0.5 and 1.78, so
        // they fall just above it, below it and far above it. Only the tall one may lose its top.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("topShows");
        QTest::newRow("a shade wider than the tile") << QSize(440, 660) << true;
        QTest::newRow("tall") << QSize(400, 800) << false;
        QTest::newRow("landscape") << QSize(800, 450) << true;
    }
    void coversShowTheirSidesAndTop() {
        QFETCH(QSize, picture);
        QFETCH(bool, topShows);
        World w("en");
        QImage art(picture, QImage::Format_RGB32);
        art.fill(QColor(0, 255, 0));
        QPainter painter(&art);
        const QColor band(255, 0, 255);
        // The bands are two parts in a hundred: 8 pixels on a picture 440 wide, which shrink to a
        // little over 2 in a tile of 130. A cut of a few pixels at one side is therefore enough to
        // lose one.
        painter.fillRect(QRect(0, 0, picture.width() * 2 / 100, picture.height()), band);
        // The rectangle runs past the picture's right side, and the painter clips it to the last
        // two parts in a hundred.
        painter.fillRect(QRect(picture.width() - picture.width() * 2 / 100, 0, picture.width(), picture.height()), band);
        painter.fillRect(QRect(0, 0, picture.width(), picture.height() * 2 / 100), band);
        // The painter must let go of the image before it is saved.
        painter.end();
        QTemporaryDir dir;
        const QString file = dir.filePath("cover.png");
        QVERIFY(art.save(file));
        CoverImage cover(QUrl::fromLocalFile(file).toString(), "Opening volume 1", 0, w.router->navigator());
        cover.setGeometry(0, 0, 130, 200);
        cover.show();
        // The picture loads in the background even from a local file, so the tile may not be read
        // before this.
        QTRY_VERIFY(cover.loaded());
        const QImage shot = cover.grab().toImage();
        // The limits are loose because scaling blends the band with the green beside it; a pixel
        // that is mostly band still passes.
        const auto isBand = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.red() > 180 && c.blue() > 180 && c.green() < 90;
        };
        const auto isBody = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.green() > 180 && c.red() < 90 && c.blue() < 90;
        };
        // The picture takes the upper 62 parts of a hundred: in a tile 200 high, int(200 * 0.62)
        // is 124, and the caption starts there.
        const int above = int(shot.height() * 0.62);  // the caption below
        bool left = false, right = false;
        // Keeps 12 rows away from the top and from the caption, where corners and edges could hide
        // the side bands. One pixel of band in the column next to each edge is enough.
        for (int y = 12; y < above - 12; ++y) {
            left = left || isBand(1, y);
            right = right || isBand(shot.width() - 2, y);
        }
        // Walks down the middle column to the first pixel that belongs to the picture. A landscape
        // picture may leave room above itself, and that room has neither of the two colours.
        int y = 1;
        while (y < above && !isBand(shot.width() / 2, y) && !isBody(shot.width() / 2, y)) ++y;
        // If the first picture colour met is the band, the top is whole; if it is the green body,
        // the top has been cut away.
        const bool top = y < above && isBand(shot.width() / 2, y);
        // Where the top may be cut it is simply not required: a tall picture that still shows its
        // top passes as well.
        QVERIFY2(left && right && (top || !topShows), qPrintable(QString("a %1x%2 cover in a 130x200 tile: left %3, right %4, top %5")
                                                      .arg(picture.width()).arg(picture.height())
                                                      .arg(left ? "shown" : "cut", right ? "shown" : "cut", top ? "shown" : "cut")));
    }

    // A book's caption reads as the other cards' captions in the theme in
    // force: the cards' fill and title ink, light in light, dark in dark.
    void coverCaptionsFollowTheTheme() {
        World w("en");
        auto* theme = w.c->read(themeControllerProvider).get();
        for (const bool dark : {false, true}) {
            // Toggles only when the theme differs from the wanted one, so the loop does not depend
            // on the brightness a World starts with.
            if (dark != theme->colors().isDark()) theme->toggleBrightness();
            // An empty address leaves the cover without a picture, so only its own drawing is on
            // the tile.
            CoverImage cover(QString(), "Opening volume 1\n2 games", 0, w.router->navigator());
            cover.setGeometry(0, 0, 130, 200);
            cover.show();
            QApplication::processEvents();
            const QImage shot = cover.grab().toImage();
            const Brightness b = dark ? Brightness::dark : Brightness::light;
            const QColor fill = themeToken(b, kAppVisualStyle, ThemeToken::sheetFill);
            // Samples three pixels in from the left and three below the start of the caption, (3,
            // 127) in this tile, which is clear of the text.
            const QColor band = shot.pixelColor(3, int(shot.height() * 0.62) + 3);
            QVERIFY2(band == fill, qPrintable(QString("%1: caption on %2, the cards' %3").arg(dark ? "dark" : "light",
                                                                                            band.name(), fill.name())));
            // The title is written in the cards' title ink.
            const QColor ink = themeToken(b, kAppVisualStyle, ThemeToken::sheetTitle);
            // One pixel of exactly the ink colour is enough. The edges of letters are blended with
            // the fill, but the inside of a stroke has the full colour.
            bool inked = false;
            for (int y = int(shot.height() * 0.62); y < shot.height() && !inked; ++y)
                for (int x = 0; x < shot.width() && !inked; ++x)
                    inked = shot.pixelColor(x, y) == ink;
            QVERIFY2(inked, qPrintable(QString("%1: no %2 text on the caption").arg(dark ? "dark" : "light", ink.name())));
        }
    }

    // Zero and minus one are numbers below the first page, and "x" is no number at all. All three
    // have to end in the same place.
    void routePagesThatAreNoPageShowPageOne_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-1";
        QTest::newRow("text") << "x";
    }
    void routePagesThatAreNoPageShowPageOne() {
        QFETCH(QString, value);
        World w;
        w.go("/book/xiangqi/collections/7?lang=vi&category=opening&page=" + value);
        auto* page = w.page<XiangqiCollectionGamesPage>();
        QTRY_COMPARE(labelText(page, "pagerLabel"), QString("Trang 1 / 3"));
        // The whole log is compared, so the test also fails if the page first asks for a wrong
        // offset and corrects itself afterwards.
        QCOMPARE(w.offsets("/api/xiangqi/collections/7/games"), QStringList{"0"});
    }

    // Leaves page 2 of a collection for a game and returns by the route the game was handed. Page
    // number, language and scroll position must come back, and the kept page must save a request.
    void openingAGameAndComingBackRestoresPageLanguageAndScroll() {
        World w;
        w.go("/book/xiangqi/collections/7?title=Ph%C3%A1o%20%C4%91%E1%BA%A7u&category=opening&lang=en");
        auto* page = w.page<XiangqiCollectionGamesPage>();
        QTRY_VERIFY(page->findChild<QPushButton*>("pagerNext"));
        page->findChild<QPushButton*>("pagerNext")->click();
        // Index 10 is the eleventh game, the first card of page 2, so finding its button means
        // that the second page is up and not the first one still.
        QTRY_VERIFY(page->gamesList() && page->findChild<QPushButton*>(QString("game-%1").arg(w.server.library().collection(7)->gameIds[10])));
        QScrollArea* list = page->gamesList();
        // A scroll bar cuts a value to its maximum, so the list must be able to scroll beyond 40
        // before 40 is set.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 40);
        list->verticalScrollBar()->setValue(40);
        const int gameId = w.server.library().collection(7)->gameIds[12];
        page->openGame(gameId);
        QTRY_VERIFY(w.router->currentLocation().startsWith("/analytic/xiangqi"));
        // A copy is taken, because the router's current state changes with the navigation further
        // down.
        const auto state = *w.router->currentState();
        const auto& game = w.server.library().games()[gameId];
        // Only a game with a position of its own carries it in the location.
        if (!game.initialFen.isEmpty())
            QCOMPARE(state.location, "/analytic/xiangqi?fen=" + encodeLocationComponent(game.initialFen));
        const QVariantMap extra = state.extra.toMap();
        // The id travels as text although the server's games use a whole number, and the type is
        // checked as well as the value.
        QCOMPARE(extra.value("gameId").metaType().id(), int(QMetaType::QString));
        QCOMPARE(extra.value("gameId").toString(), QString::number(gameId));
        QCOMPARE(extra.value("moves").toStringList(), game.moves);
        // A QVariantMap sorts its keys and loses the order in which they were put in, so the order
        // travels as a list of its own.
        QCOMPARE(extra.value("keyOrder").toStringList().last(), QString("sourceType"));
        QCOMPARE(extra.value("sourceType").toString(), QString("xiangqi_book"));
        const QString back = extra.value("fromRoute").toString();
        // The way back is the route that was opened, with the current page and the restore mark
        // added after the existing values. The title stays encoded as it was.
        QCOMPARE(back, QString("/book/xiangqi/collections/7?title=Ph%C3%A1o%20%C4%91%E1%BA%A7u&category=opening&lang=en&page=2&restore=true"));
        QVERIFY(w.server.requestsTo("/api/xiangqi/games/" + QString::number(gameId)).first().query.queryItemValue("lang") == "en");
        // Counted before the return, so that the comparison at the end covers only what the return
        // itself sends.
        const int before = int(w.server.requestsTo("/api/xiangqi/collections/7/games").size());
        w.router->go(back);
        QTRY_VERIFY(w.page<XiangqiCollectionGamesPage>());
        auto* again = w.page<XiangqiCollectionGamesPage>();
        QCOMPARE(again->page(), 2);
        QCOMPARE(again->language(), QString("en"));
        // The position can be set only once the list is tall enough again, hence a wait and not a
        // plain comparison.
        QTRY_COMPARE(again->gamesList()->verticalScrollBar()->value(), 40);
        // The cover comes back with the page.
        QCOMPARE(collectionReturnRoute(7, QString("A"), QString("opening"), QString("vi"), 1, QString("http://h/c 1.png")),
                 QString("/book/xiangqi/collections/7?title=A&category=opening&cover=http%3A%2F%2Fh%2Fc%201.png&lang=vi&page=1&restore=true"));
        // The same count as before the return: the page was shown from what had been kept.
        QCOMPARE(int(w.server.requestsTo("/api/xiangqi/collections/7/games").size()), before);
    }

    void puzzlesOpenThePuzzlePageAndBackWithoutCategoryGoesToTheLearnTab() {
        World w;
        const auto& collections = w.server.library().collections();
        int puzzles = 0;
        // The puzzle collection is found by its category and not by a fixed id, so the test
        // survives renumbered collections.
        for (const auto& c : collections)
            if (c.category == "puzzles") puzzles = c.id;
        w.go(QString("/book/xiangqi/collections/%1?category=puzzles").arg(puzzles));
        auto* page = w.page<XiangqiCollectionGamesPage>();
        QTRY_VERIFY(page->findChildren<QPushButton*>().size() > 3);
        page->openGame(w.server.library().collection(puzzles)->gameIds.first());
        QTRY_COMPARE(w.router->currentLocation(), QString("/xiangqi/puzzle-play"));
        // The puzzle page gets its position through the extra data, since the location carries
        // none.
        QVERIFY(w.router->currentState()->extra.toMap().contains("fen"));

        // This route names no category, so the page has no list to go back to and has to choose
        // home.
        w.go("/book/xiangqi/collections/7");
        // The tab is set to 1 first, so that finding 3 at the end proves that the back button
        // changed it.
        w.c->set(homeTabIndexProvider, 1);
        w.page<XiangqiCollectionGamesPage>()->findChild<QPushButton*>("libraryBack")->click();
        QTRY_COMPARE(w.router->currentLocation(), QString("/"));
        QCOMPARE(w.c->read(homeTabIndexProvider), 3);
    }

    // The home's puzzle entry asks the library in Vietnamese ("lang=vi"); the
    // titles a player reads still come in the app's language, through the
    // collection and on to the puzzle page, and follow a switch.
    void puzzleTitlesFollowTheAppLanguageThroughTheRoutes() {
        // The app is in English while the routes below say "lang=vi". Only with two different
        // languages can the test tell which of them a title follows.
        World w("en");
        int puzzles = 0;
        for (const auto& c : w.server.library().collections())
            if (c.category == "puzzles") puzzles = c.id;
        const auto* book = w.server.library().collection(puzzles);
        const auto& first = w.server.library().games()[book->gameIds.first()];
        // Both names must differ between the languages, otherwise each check below would pass with
        // the wrong one.
        QVERIFY(book->titleVi != book->titleEn && first.titleVi != first.titleEn);
        w.go("/book/xiangqi/puzzles?lang=vi");
        auto* list = w.page<XiangqiCollectionsPage>();
        QTRY_VERIFY(list->findChild<QPushButton*>(QString("collection-%1").arg(puzzles)));
        list->findChild<QPushButton*>(QString("collection-%1").arg(puzzles))->click();
        QTRY_VERIFY(w.page<XiangqiCollectionGamesPage>());
        auto* page = w.page<XiangqiCollectionGamesPage>();
        // The page's own language is the route's, used for what it asks the server. The header
        // beneath it follows the app.
        QCOMPARE(page->language(), QString("vi"));
        auto* header = page->findChild<LibraryHeader*>();
        QVERIFY(header);
        QCOMPARE(header->titleLabel()->text(), book->titleEn);
        const QString gameButton = QString("game-%1").arg(first.id);
        // The card is looked up at each use, because a pointer kept from before the language
        // switch might belong to a deleted card.
        auto card = [&] { return page->findChild<CollectionGameCard*>(gameButton); };
        QTRY_VERIFY(card());
        // The card breaks a long title over two lines and may cut the second.
        auto cardShows = [&](const QString& title) {
            // The title's line break is turned back into a blank before comparing. While no card
            // exists this gives empty text, which matches no title.
            const QString shown = card() ? card()->titleText().replace('\n', ' ') : QString();
            // A text that ends in an ellipsis must be the start of the title: "Double cannon…"
            // passes for "Double cannon mate". Without an ellipsis the two must be equal.
            return shown.endsWith(QChar(0x2026)) ? title.startsWith(shown.chopped(1).trimmed()) : shown == title;
        };
        QVERIFY(cardShows(first.titleEn));
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        // The header pointer is the one fetched before the switch, so the header has to change its
        // title in place.
        QTRY_COMPARE(header->titleLabel()->text(), book->titleVi);
        QTRY_VERIFY(cardShows(first.titleVi));
        // Back to English before the game opens, because "title" and "bookTitle" in the
        // handed-over data are expected in the app's language of that moment.
        w.c->set(appLocalizationsProvider, &AppLocalizations::load("en"));
        page->openGame(first.id);
        QTRY_COMPARE(w.router->currentLocation(), QString("/xiangqi/puzzle-play"));
        const QVariantMap extra = w.router->currentState()->extra.toMap();
        // The title in use travels together with both language forms, for the puzzle and for its
        // book, so the next page can follow a later switch without asking again.
        const QVariantMap expected{{"title", first.titleEn},       {"titleVi", first.titleVi},
                                   {"titleEn", first.titleEn},     {"bookTitle", book->titleEn},
                                   {"bookTitleVi", book->titleVi}, {"bookTitleEn", book->titleEn}};
        // Checked key by key, so that a failure names the entry that is wrong.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(extra.value(it.key()) == it.value(), qPrintable(it.key() + ": " + extra.value(it.key()).toString()));
        // The way back keeps both languages, so the collection comes back titled too.
        const QString back = extra.value("fromRoute").toString();
        QVERIFY2(back.contains("titleVi=") && back.contains("titleEn="), qPrintable(back));
    }

    void badBytesAreRepairedAndUnreadableBodiesFailWithTheEncodingText() {
        World w;
        const int first = w.server.library().collection(7)->gameIds[0];
        const int second = w.server.library().collection(7)->gameIds[1];
        // These bodies are set before the page is opened, so the first request for each game
        // already meets them.
        w.server.library().setRawBody("/api/xiangqi/games/" + QString::number(first),
                                      QByteArray("{\"success\":true,\"data\":{\"title\":\"caf\xe9\",\"moves\":[\"h2e2\"]}}"));
        w.server.library().setRawBody("/api/xiangqi/games/" + QString::number(second), QByteArray("{\"data\": \xff"));
        w.go("/book/xiangqi/collections/7?category=opening&lang=vi");
        auto* page = w.page<XiangqiCollectionGamesPage>();
        QTRY_VERIFY(page->gamesList());
        // The unreadable game comes first: it has to leave the page standing with its message, so
        // that another game can still be opened from it.
        page->openGame(second);
        QTRY_VERIFY(page->findChild<QLabel*>("librarySnack"));
        QCOMPARE(page->findChild<QLabel*>("librarySnack")->text(),
                 QString("Lỗi xử lý dữ liệu từ server (encoding). Vui lòng thử lại sau."));
        // A failed opening must not navigate; the location is still the collection's.
        QVERIFY(w.router->currentLocation().startsWith("/book/"));
        page->openGame(first);
        QTRY_VERIFY(w.router->currentLocation().startsWith("/analytic/xiangqi"));
        QCOMPARE(w.router->currentState()->extra.toMap().value("openingName").toString(), QString::fromUtf8("caf\xef\xbf\xbd"));
    }

    void shelfRoutesAndTheNarrowForm() {
        // The ampersand becomes %26, otherwise it would end the title and start a new value in the
        // query. The unset third field adds nothing to the route.
        QCOMPARE(shelfBookRoute({7, QString::fromUtf8("A & B Cờ"), std::nullopt}, "opening"),
                 QString("/book/xiangqi/collections/7?lang=vi&title=A%20%26%20B%20C%E1%BB%9D&category=opening"));
        // The limit lies between 599 and 600 in width, and a square window of 599 is not narrow
        // either: such a window must also be taller than it is wide.
        QVERIFY(learnNarrowForm({599, 800}));
        QVERIFY(!learnNarrowForm({599, 599}));
        QVERIFY(!learnNarrowForm({600, 900}));
        QCOMPARE(collectionsPerPage(100, 100, true), 3);  // too short for a row still pages by three
        QCOMPARE(collectionsColumns(500), 3);
        QCOMPARE(collectionsColumns(1280), 6);  // a wide window adds columns, cards stay book-sized
    }

    // The Learn tab is one column: its header card, the create-and-analyse card, the two entry cards
    // and the shelves are drawn between the same two edges (not each a few pixels in from the one
    // above, the list's bar in a column of its own), in either window.
    void learnCardsShareTheColumnsEdges_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x1600") << QSize(900, 1600);
    }
    void learnCardsShareTheColumnsEdges() {
        QFETCH(QSize, size);
        World w;
        using devserver::Json;
        Json books = Json::array();
        for (int i = 0; i < 3; ++i) books.push_back(Json{{"id", i + 1}, {"title", "B"}});
        // Set before the screen is made, so its first request already gets this reply. Only two
        // categories are given, which fixes which shelves can exist.
        w.server.library().setCategoriesReply(
            Json{{"success", true},
                 {"data", Json::array({Json{{"category", "opening"}, {"book_count", 3}, {"sample_books", books}},
                                       Json{{"category", "end-games"}, {"book_count", 3}, {"sample_books", books}}})}});
        // The screen is made without the router or a parent, so the test shows it itself and
        // deletes it at the end.
        auto* learn = new LearnHubScreen(*w.c);
        learn->resize(size);
        learn->show();
        // Shelves are built only once the reply has been read, so waiting for the last one ensures
        // that the others can be looked up.
        QTRY_VERIFY(learn->findChild<QWidget*>("shelf-end-games"));
        QApplication::processEvents();
        // Where a widget draws its own card (its fill and rim, not its children), across the page.
        const auto edges = [learn](QWidget* part) {
            // Starting from a clear image and rendering with no flags leaves out the children and
            // the window's background. Whatever is opaque afterwards was painted by the widget
            // itself.
            QImage own(part->size(), QImage::Format_ARGB32_Premultiplied);
            own.fill(Qt::transparent);
            part->render(&own, QPoint(), QRegion(), QWidget::RenderFlags());
            int left = own.width(), right = -1;
            // One row at half height is enough, and it stays away from rounded corners, where the
            // card is narrower.
            const int y = own.height() / 2;
            for (int x = 0; x < own.width(); ++x)
                if (qAlpha(own.pixel(x, y)) >= 128) left = std::min(left, x), right = std::max(right, x);
            // The span was measured inside the widget; adding the widget's position in the page
            // makes different parts comparable.
            const int at = part->mapTo(learn, QPoint(0, 0)).x();
            return QPair<int, int>(at + left, at + right);
        };
        QList<QWidget*> parts{learn->findChild<QWidget*>("learnHeaderCard"), learn->promoCard()};
        for (auto* card : learn->findChildren<PersonalRecordsCard*>()) parts << card;
        parts << learn->findChild<QWidget*>("shelf-opening") << learn->findChild<QWidget*>("shelf-end-games");
        // The header card, the create-and-analyse card, two entry cards and two shelves. A missing
        // entry card would otherwise only make the loop shorter.
        QCOMPARE(parts.size(), 6);
        const QPair<int, int> column = edges(parts.first());
        for (QWidget* part : parts) {
            QVERIFY(part && part->isVisible());
            // The header card sets the two edges. One pixel is allowed on either side for
            // rounding.
            const QPair<int, int> at = edges(part);
            QVERIFY2(std::abs(at.first - column.first) <= 1 && std::abs(at.second - column.second) <= 1,
                     qPrintable(QString("%1 drawn %2..%3, the header card %4..%5")
                                    .arg(part->objectName()).arg(at.first).arg(at.second).arg(column.first).arg(column.second)));
        }
        delete learn;
    }

    void learnShelvesFollowTheFixedOrderAndSkipEmptyCategories() {
        World w;
        using devserver::Json;
        // The count is always three more than the books in the list, so a category with no sample
        // books still claims three. The test can then tell which of the two decides that a shelf
        // is empty.
        auto cat = [](const char* key, int books) {
            Json list = Json::array();
            for (int i = 0; i < books; ++i) list.push_back(Json{{"id", i + 1}, {"title", "B"}});
            return Json{{"category", key}, {"book_count", books + 3}, {"sample_books", list}};
        };
        // The order sent is deliberately not the order shown: tournaments come first here and last
        // on the page.
        w.server.library().setCategoriesReply(Json{{"success", true},
                                                   {"data", Json::array({cat("tournaments", 1), cat("puzzles", 2),
                                                                         cat("opening", 0), cat("end-games", 2)})}});
        auto* learn = new LearnHubScreen(*w.c);
        learn->resize(1280, 720);
        learn->show();
        QTRY_VERIFY(learn->findChild<QWidget*>("shelf-end-games"));
        QVERIFY(!learn->findChild<QWidget*>("shelf-opening"));
        // Puzzles have two books in the reply and still get no shelf, so this is a rule of the
        // page and not a matter of being empty.
        QVERIFY(!learn->findChild<QWidget*>("shelf-puzzles"));
        // Only direct children are looked at, in the order in which the body holds them. That
        // order stands for the order on the screen, and widgets inside a shelf cannot add to the
        // count.
        auto* body = learn->findChild<QWidget*>("learnBody");
        QList<QWidget*> shelves;
        for (auto* child : body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->objectName().startsWith("shelf-")) shelves << child;
        QCOMPARE(shelves.size(), 2);
        QCOMPARE(shelves[0]->objectName(), QString("shelf-end-games"));
        QCOMPARE(shelves[1]->objectName(), QString("shelf-tournaments"));
        delete learn;
    }

    void libraryErrorAsksAgainWithoutTheBookshelf() {
        World w("en");
        // The reply reports success but carries an object where a list of categories is expected,
        // so the failure comes from reading it and not from the network.
        w.server.library().setCategoriesReply(devserver::Json{{"success", true}, {"data", devserver::Json::object()}});
        auto* learn = new LearnHubScreen(*w.c);
        learn->resize(900, 1600);
        learn->show();
        QTRY_VERIFY(learn->findChild<QWidget*>("libraryErrorCard"));
        // The sign is the icon font's, drawn beside the text in the error ink, not a character of the text.
        QCOMPARE(labelText(learn, "libraryErrorTitle"), QString("Could not load library data"));
        auto* sign = learn->findChild<QLabel*>("libraryErrorSign");
        QVERIFY(sign);
        QCOMPARE(sign->font().family(), AppFonts::iconFamily());
        QCOMPARE(sign->palette().color(QPalette::WindowText), themeTokenOf(sign, ThemeToken::errorInk));
        // A short page in a tall window: the cards keep their own height, the room stays below them.
        QApplication::processEvents();
        for (QWidget* card : {learn->promoCard(), learn->findChild<QWidget*>("libraryErrorCard")}) {
            // A card whose height depends on its width is asked at the width it really has; one
            // with a fixed form gives its size hint. Being taller than that would mean it was
            // stretched to fill the window.
            const int asked = card->hasHeightForWidth() ? card->heightForWidth(card->width()) : card->sizeHint().height();
            QVERIFY2(card->height() <= asked, qPrintable(card->objectName() + QString(": %1 > %2").arg(card->height()).arg(asked)));
        }
        // The bookshelf is loaded once at the start, and the count is taken before the retry to
        // compare with the one after it.
        QCOMPARE(w.server.requestsTo("/api/quests/library").size(), 1);
        // An empty optional takes the set reply away, so the next request gets the server's
        // ordinary categories.
        w.server.library().setCategoriesReply(std::nullopt);
        learn->findChild<QPushButton*>("libraryRetry")->click();
        QTRY_VERIFY(learn->findChild<QWidget*>("shelf-opening"));
        // Two requests for the categories and still one for the bookshelf: the retry repeats only
        // the part that failed.
        QCOMPARE(w.server.requestsTo("/api/xiangqi/categories").size(), 2);
        QCOMPARE(w.server.requestsTo("/api/quests/library").size(), 1);
        delete learn;
    }

    // A category name with a slash and a question mark must stay one piece of the path. The server
    // key belongs in the query, and the log may not contain it.
    void categoryReachesTheServerAsOneSegmentWithTheKeyInTheQueryOnly() {
        World w;
        // Shared with the log sink, which holds its own reference, so the list lives as long as
        // either side uses it.
        auto lines = std::make_shared<QStringList>();
        // Puts the former sink back when the test ends. A failing check leaves the function early,
        // and a destructor still runs then.
        struct Restore {
            LogSink previous;
            ~Restore() { setLogSink(previous); }
        } restore{setLogSink([lines](const QString& line) { *lines << line; })};
        w.go("/book/xiangqi/" + encodeLocationComponent("a/b?c"));
        QTRY_VERIFY(w.page<XiangqiCollectionsPage>()->findChild<QLabel*>("collectionsEmpty"));
        const auto seen = w.server.requests().first();
        // The raw path is split, because in the decoded one the slash of "a/b?c" would look like a
        // further segment. The five are api, xiangqi, categories, the name and books.
        const QStringList segments = seen.rawPath.split('/', Qt::SkipEmptyParts);
        QCOMPARE(segments.size(), 5);
        QCOMPARE(QUrl::fromPercentEncoding(segments[3].toUtf8()), QString("a/b?c"));
        QCOMPARE(seen.query.queryItemValue("secret_key"), QString("k-7f3"));
        const QString all = lines->join('\n');
        // First proves that the log caught the call at all; on an empty log the check for the key
        // would pass without meaning anything.
        QVERIFY2(all.contains("api_call"), qPrintable(all));
        QVERIFY2(!all.contains("k-7f3"), qPrintable(all));
    }

    void emptyCategorySaysSoInEitherLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("vi") << "vi" << QString::fromUtf8("Chưa có dữ liệu cho danh mục này");
        QTest::newRow("en") << "en" << "No data for this category";
    }
    void emptyCategorySaysSoInEitherLanguage() {
        QFETCH(QString, language);
        World w(language);
        w.go("/book/xiangqi/" + encodeLocationComponent("no-such-category"));
        QLabel* empty = nullptr;
        // The label is assigned inside the condition, so the wait ends with the pointer in hand.
        // The page shows it only after the server's empty list has arrived.
        QTRY_VERIFY(empty = w.page<XiangqiCollectionsPage>()->findChild<QLabel*>("collectionsEmpty"));
        // QTEST compares with the current row's "shown" column directly, so that column needs no
        // fetch.
        QTEST(empty->text(), "shown");
    }

    void wrongKeyIsRefusedAndShowsTheErrorView() {
        World w;
        // The settings object is shared with the container, so changing it here changes the key
        // that the next request is sent with.
        w.c->read(deploymentSettingsProvider)->serverKey = "other";
        w.server.setServerKey("k-7f3");
        w.go("/book/xiangqi/opening");
        // The header check answers before the module: the key must match both ways.
        QTRY_VERIFY(w.page<XiangqiCollectionsPage>()->findChild<QPushButton*>("collectionsRetry"));
    }

    void tournamentsListYearsThenTheYearsCollections() {
        World w;
        w.go("/book/xiangqi/tournaments");
        auto* page = w.page<XiangqiCollectionsPage>();
        // For tournaments the first view lists years and not collections, so there is no count
        // yet.
        QTRY_VERIFY(page->findChild<QPushButton*>("year-2021"));
        w.shoot("library_browser_tournaments_vi_light_1280.png");
        page->findChild<QPushButton*>("year-2021")->click();
        QTRY_VERIFY(page->findChild<QLabel*>("collectionsCount"));
        // The last request is the one the click caused; the year goes to the server as a query
        // value, so the choice is not made from a list already loaded.
        QCOMPARE(w.server.requestsTo("/api/xiangqi/categories/tournaments/books").last().query.queryItemValue("year"),
                 QString("2021"));
        QCOMPARE(labelText(page, "collectionsCount"), QString("Tìm thấy 2 tuyển tập"));
    }

    void famousPlayersPageSearchAndBack() {
        World w;
        // A name that needs encoding as one path segment.
        auto players = w.server.library().players();
        // The blank and the slash are both special in a path. The name is set before the server is
        // asked, so the players' list carries it too.
        players[3].name = "An B/C";
        w.server.library().setPlayers(players);
        // The Learn tab's card is the way in.
        auto* learn = new LearnHubScreen(*w.c);
        learn->resize(1280, 720);
        learn->show();
        auto* card = learn->findChild<PersonalRecordsCard*>("famousPlayersCard");
        QVERIFY(card);
        QCOMPARE(card->title(), QString("Kỳ thủ nổi tiếng"));
        // A real mouse press and release at the card's centre also tests that nothing lies over
        // the card, which calling its handler would not.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        QTRY_COMPARE(w.router->currentLocation(), QString("/famous-players"));
        delete learn;
        auto* page = w.page<FamousPlayersPage>();
        // 25 players at ten a page make three pages.
        QTRY_COMPARE(labelText(page, "famousPagingText"), QString("Trang 1 / 3  ·  25 kỳ thủ"));
        w.shoot("library_famous_vi_light_1280.png");
        page->findChild<QPushButton*>("paging-Trang sau")->click();
        QTRY_VERIFY(w.offsets("/api/chess-games/players").contains("10"));
        // The blanks around the name are kept in the field but may not reach the server: the query
        // is "An", and after going back the field still shows what was typed.
        page->searchField()->setText("  An  ");
        page->applySearch();
        QTRY_VERIFY(!w.server.requestsTo("/api/chess-games/players/search").isEmpty());
        QCOMPARE(w.server.requestsTo("/api/chess-games/players/search").first().query.queryItemValue("q"), QString("An"));
        page->choosePlayer("An B/C");
        QTRY_VERIFY(!w.server.requestsTo("/api/chess-games/players/An B/C/games").isEmpty());
        // The log finds the request by its decoded path. The raw path shows that the slash
        // travelled as %2F and therefore inside one segment.
        QCOMPARE(w.server.requestsTo("/api/chess-games/players/An B/C/games").first().rawPath,
                 QString("/api/chess-games/players/An%20B%2FC/games"));
        QTRY_VERIFY(page->findChild<QLabel*>("famousResult"));
        w.shoot("library_famous_games_vi_light_1280.png");
        // Counts only paths below /api/, so that other requests to the server do not disturb the
        // comparison.
        auto apiCalls = [&w] {
            int n = 0;
            for (const auto& r : w.server.requests()) n += r.path.startsWith("/api/") ? 1 : 0;
            return n;
        };
        const int before = apiCalls();
        page->onBack();
        QTRY_VERIFY(page->findChild<QLabel*>("famousPagingText"));
        QCOMPARE(page->searchField()->text(), QString("  An  "));
        // Allows a late request to reach the server before the count is compared; without the
        // pause one sent just after going back would be missed.
        QTest::qWait(50);
        QCOMPARE(apiCalls(), before);
    }

    // A page waiting for the server turns the kit's ring within 100 ms of
    // being opened, and the ring goes when the reply is shown.
    void aPageWaitingForTheServerShowsARing_data() {
        // Each row names the page, the request it waits for and the widget that appears with the
        // reply, so a row cannot pass because of some other loading.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("collections") << "/book/xiangqi/opening" << "/api/xiangqi/categories/opening/books" << "collectionsContent";
        QTest::newRow("collection games") << "/book/xiangqi/collections/7?lang=vi&category=opening"
                                          << "/api/xiangqi/collections/7/games" << "collectionGames";
        QTest::newRow("famous players") << "/famous-players" << "/api/chess-games/players" << "famousPlayerScroll";
    }
    void aPageWaitingForTheServerShowsARing() {
        QFETCH(QString, location);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        for (const bool dark : {false, true}) {
            World w(dark ? "en" : "vi");
            w.c->read(themeControllerProvider)->setBrightness(dark ? Brightness::dark : Brightness::light);
            // The reply is held back for 900 ms, far longer than the 100 ms allowed for the ring,
            // so the ring must appear while the page is really waiting.
            w.server.script(path, devserver::Fault::delayed(900));
            auto ringShows = [&] { return testsupport::kitRingShows(w.router->navigator()->currentWidget()); };
            // Starts the navigation and measures until the ring shows; a negative result means
            // that it never did. The measure is the thread's processor time, so other work on the
            // machine does not count against the page.
            const qint64 ringMs = testsupport::uiMsUntil([&] { w.router->go(location); }, ringShows);
            QVERIFY2(ringMs >= 0 && ringMs <= 100, qPrintable(QString("ring after %1 ms of the UI thread's processor time").arg(ringMs)));
            w.shoot(QString("library_waiting_%1_%2.png").arg(QString(QTest::currentDataTag()).replace(' ', '_'), dark ? "dark" : "light"));
            // The limit of five seconds leaves ample room beyond the scripted delay. The ring must
            // go by itself once the reply is in.
            QTRY_VERIFY_WITH_TIMEOUT(!ringShows(), 5000);
            QTRY_VERIFY(w.router->navigator()->currentWidget()->findChild<QWidget*>(shown));
            QVERIFY(!w.server.requestsTo(path).isEmpty());  // it was that reply it waited for
        }
    }

    // A window made taller, then short again: the players' rows fit the height the window has now.
    void famousRowsRefitAResizedWindow() {
        World w;
        w.go("/famous-players");
        auto* page = w.page<FamousPlayersPage>();
        // Finds the first visible row and gives its height, or 0 while there is none, so the wait
        // below does not end on an empty page.
        auto rowHeight = [page] {
            for (auto* b : page->findChildren<QPushButton*>())
                if (dynamic_cast<FamousPlayerCard*>(b) && b->isVisibleTo(page)) return b->height();
            return 0;
        };
        QTRY_VERIFY(rowHeight() > 0);
        const int fitted = rowHeight();
        w.router->navigator()->resize(1280, 1600);
        // The rows must grow clearly, by more than 20 pixels; a difference of a pixel or two could
        // come from rounding.
        QTRY_VERIFY2(rowHeight() > fitted + 20, qPrintable(QString::number(rowHeight())));
        w.router->navigator()->resize(1280, 720);
        // Exactly the first height again: rows that only ever grew would stay tall and fail here.
        QTRY_COMPARE(rowHeight(), fitted);
    }

    void famousRowsToggleAndVeil() {
        World w;
        // The first page loads slowly: the spinner alone below the header.
        w.server.script("/api/chess-games/players", devserver::Fault::delayed(300));
        w.go("/famous-players");
        auto* page = w.page<FamousPlayersPage>();
        // The spinner exists only while the first reply is held back, which is why that reply is
        // delayed.
        QTRY_VERIFY(page->findChild<QWidget*>("famousSpinner"));
        // Gathers the visible rows anew at each call, since loading another page can replace the
        // widgets and leave old pointers behind.
        auto shownCards = [page] {
            QList<FamousPlayerCard*> out;
            for (auto* b : page->findChildren<QPushButton*>())
                if (auto* c = dynamic_cast<FamousPlayerCard*>(b); c && c->isVisibleTo(page)) out << c;
            return out;
        };
        QTRY_COMPARE(shownCards().size(), 10);
        // Ten rows are taller than a 720 window: they scroll in their card,
        // and the window keeps its size.
        QCOMPARE(page->window()->size(), QSize(1280, 720));
        auto* scroll = page->findChild<QScrollArea*>("famousPlayerScroll");
        QVERIFY(scroll);
        // A maximum above 0 means the content is taller than its view, so the list scrolls and
        // does not push the window larger.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // A row as drawn: avatar with flag, rating badge, games count and coloured counters.
        const auto first = w.server.library().players().first();
        auto* row = dynamic_cast<FamousPlayerCard*>(page->findChild<QPushButton*>("player-" + first.name));
        QVERIFY(row);
        QCOMPARE(row->avatar()->options().countryCode, std::optional<QString>(first.country));
        // A player without a country gets no flag, so the expected value follows the data of the
        // first player.
        QCOMPARE(row->avatar()->options().showFlag, !first.country.isEmpty());
        // Ten rows of labels and chips made inside the navigation call took longer than a frame:
        // a row holds only its avatar, the list's one face draws the rest.
        QCOMPARE(row->findChildren<QWidget*>().size(), 1);
        QCOMPARE(row->texts().rating, std::optional<qint64>(first.elo));
        QCOMPARE(row->texts().games, QString("%1 ván đấu").arg(first.games.size()));
        for (auto kind : {FamousOutcome::Kind::win, FamousOutcome::Kind::draw, FamousOutcome::Kind::loss})
            QCOMPARE(row->counterColour(kind), famousReadableOutcomeColor(kind, false));
        // If win and loss had the same colour, the loop above could not notice that the counters
        // were mixed up.
        QVERIFY(famousReadableOutcomeColor(FamousOutcome::Kind::win, false) != famousReadableOutcomeColor(FamousOutcome::Kind::loss, false));
        // The muted tone follows the theme (the sheets' muted ink); the toggle flips the brightness and its glyph.
        auto paging = [&] { return page->findChild<QLabel*>("famousPagingText"); };
        // Styles reach a widget only when it is polished, so this is forced before the colour is
        // read.
        auto pagingInk = [&] {
            paging()->ensurePolished();
            return paging()->palette().color(QPalette::WindowText);
        };
        QCOMPARE(pagingInk(), sheetLook(false).mutedInk);
        const QString lightGlyph = page->brightnessButton()->text();
        page->brightnessButton()->click();
        QCOMPARE(w.c->read(themeControllerProvider)->brightness(), Brightness::dark);
        // The label may be missing while the page is rebuilt in the new theme, so its presence is
        // tested before its ink.
        QTRY_VERIFY(paging() && pagingInk() == sheetLook(true).mutedInk);
        QVERIFY(page->brightnessButton()->text() != lightGlyph);
        w.shoot("library_famous_rows_vi_dark_1280.png");
        // The next page loads under a veil over the kept rows, which take no taps meanwhile.
        w.server.script("/api/chess-games/players", devserver::Fault::delayed(1200));
        page->findChild<QPushButton*>("paging-Trang sau")->click();
        QTRY_VERIFY(page->findChild<QWidget*>("famousVeil"));
        QVERIFY(page->findChild<QWidget*>("famousVeil")->findChild<QWidget*>("famousSpinner"));
        // Ten rows are still visible under the veil: the old page stays until the new one has
        // arrived.
        QTRY_COMPARE(shownCards().size(), 10);
        auto* kept = shownCards().first();
        auto* veil = page->findChild<QWidget*>("famousVeil");
        QVERIFY(veil);
        QWidget* top = page->window();
        // childAt gives the topmost widget at that point, here the centre of a row, in the
        // window's coordinates.
        QWidget* hit = top->childAt(kept->mapTo(top, kept->rect().center()));
        QVERIFY(hit == veil || veil->isAncestorOf(hit));
        // The click goes to the veil at the place of the row beneath it, and no player may be
        // chosen by it.
        QTest::mouseClick(veil, Qt::LeftButton, {}, veil->mapFrom(top, kept->mapTo(top, kept->rect().center())));
        QVERIFY(!page->selectedPlayer());
        w.shoot("library_famous_veil_vi_dark_1280.png");
        QTRY_VERIFY(!page->findChild<QWidget*>("famousVeil"));
        QCOMPARE(labelText(page, "famousPagingText"), QString("Trang 2 / 3  ·  25 kỳ thủ"));
        // A player's games: the facts as chips.
        page->choosePlayer(first.name);
        QTRY_VERIFY(page->findChild<QWidget*>("famousDateChip"));
        // A game's chips sit on their tone at 10 % over the card, not on the bare card.
        auto* chip = page->findChild<QWidget*>("famousDateChip");
        QTRY_VERIFY(chip->isVisible() && chip->width() > 10);
        // The chip's parent is grabbed so that the chip and the card around it lie in one picture
        // and are compared under the same drawing.
        const QImage card = chip->parentWidget()->grab().toImage();
        // One point lies two pixels inside the chip's left edge and the other four outside it;
        // equal colours would mean that the chip has no ground of its own.
        QVERIFY(card.pixelColor(chip->mapToParent(QPoint(2, chip->height() / 2))) !=
                card.pixelColor(chip->mapToParent(QPoint(-4, chip->height() / 2))));
        w.shoot("library_famous_game_cards_vi_dark_1280.png");
    }

    void famousRowsInEnglish() {
        World w("en");
        w.go("/famous-players");
        auto* page = w.page<FamousPlayersPage>();
        QTRY_VERIFY(page->findChild<QLabel*>("famousPagingText"));
        int checked = 0;
        for (const auto& player : w.server.library().players()) {
            auto* row = page->findChild<QPushButton*>("player-" + player.name);
            // The page shows ten of the players, and the others have no row to check.
            if (!row) continue;
            const qsizetype n = player.games.size();
            auto* card = dynamic_cast<FamousPlayerCard*>(row);
            QVERIFY(card);
            // One game takes the singular and every other count, zero included, the plural.
            QCOMPARE(card->texts().games, QString("%1 %2").arg(n).arg(n == 1 ? "game" : "games"));
            ++checked;
        }
        // Without this count the loop would pass if no row had been found at all.
        QCOMPARE(checked, 10);
    }

    void famousEdgePages() {
        World w;
        w.server.library().setPlayers({});
        w.go("/famous-players");
        auto* page = w.page<FamousPlayersPage>();
        QTRY_COMPARE(labelText(page, "famousPagingText"), QString("Trang 1 / 1  ·  0 kỳ thủ"));
        QCOMPARE(labelText(page, "famousEmpty"), QString("Không có kỳ thủ nào"));
        // With a single page there is nowhere to go, so all four buttons are off, not only the two
        // that lead back.
        for (const char* tip : {"Trang đầu", "Trang trước", "Trang sau", "Trang cuối"})
            QVERIFY(!page->findChild<QPushButton*>(QString("paging-") + tip)->isEnabled());

        // This World becomes the default scope in place of the first, so the first page is not
        // used again from here on.
        World big;
        // Only the reported total is raised. 25000 players would make 2500 pages, but the limit is
        // 999, whose offset is 998 * 10 = 9980.
        big.server.library().setPlayersTotalOverride(25000);
        big.go("/famous-players");
        auto* bigPage = big.page<FamousPlayersPage>();
        QTRY_VERIFY(bigPage->findChild<QPushButton*>("paging-Trang cuối"));
        bigPage->findChild<QPushButton*>("paging-Trang cuối")->click();
        QTRY_VERIFY(big.offsets("/api/chess-games/players").contains("9980"));
        // A failed later page keeps the last one with the red snack bar.
        QTRY_VERIFY(bigPage->findChild<QLabel*>("famousPagingText"));
        big.server.script("/api/chess-games/players", devserver::Fault::withStatus(500), 3);
        // The server starts failing only after the last page has loaded, so the step back is what
        // fails, and the page already has something to keep.
        bigPage->findChild<QPushButton*>("paging-Trang trước")->click();
        QTRY_VERIFY(bigPage->findChild<QLabel*>("librarySnack"));
        QCOMPARE(bigPage->findChild<QLabel*>("librarySnack")->text(), QString("Lỗi máy chủ"));
        // The paging text is still there beside the message, so the failure did not turn the whole
        // page into an error view.
        QVERIFY(bigPage->findChild<QLabel*>("famousPagingText"));
    }

    void famousGameOpensTheScoreSheetAndBackFindsTheGames_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void famousGameOpensTheScoreSheetAndBackFindsTheGames() {
        QFETCH(bool, dark);
        World w;
        auto* theme = w.c->read(themeControllerProvider).get();
        if (dark != theme->colors().isDark()) theme->toggleBrightness();
        w.go("/famous-players");
        auto* page = w.page<FamousPlayersPage>();
        const QString name = w.server.library().players().first().name;
        page->choosePlayer(name);
        QTRY_VERIFY(page->findChild<QPushButton*>("famousGame-fg-0-0"));
        page->findChild<QPushButton*>("famousGame-fg-0-0")->click();
        QTRY_VERIFY(w.router->currentLocation().startsWith("/analytic/chess"));
        auto* sheet = w.page<ChessGameRecordPage>();
        QVERIFY(sheet);
        // The sheet is rich text, and the space after a move number is one that does not break, so
        // a number is not left alone at the end of a line.
        QVERIFY(labelText(sheet, "chessScoreSheet").contains("1.&nbsp;"));
        // The heading and the first moves stand out from the card in either theme.
        auto* body = sheet->findChild<QLabel*>("chessScoreSheet");
        QWidget* card = body->parentWidget();
        const QImage shot = card->grab().toImage();
        // Only the uppermost 56 pixels of the sheet are examined, the strip with the heading and
        // the first moves.
        const QRect top(body->mapTo(card, QPoint(0, 0)), QSize(body->width(), 56));
        // The ground is sampled two pixels in from the corner, ahead of any text.
        const int ground = shot.pixelColor(top.left() + 2, top.top() + 2).lightness();
        // Keeps the largest difference in lightness from the ground, on a scale from 0 to 255. It
        // is taken without sign, so light text on dark and dark text on light are both measured.
        int apart = 0;
        for (int y = top.top(); y <= top.bottom(); ++y)
            for (int x = top.left(); x <= top.right(); ++x) apart = std::max(apart, std::abs(shot.pixelColor(x, y).lightness() - ground));
        QVERIFY2(apart > 100, qPrintable(QString::number(apart)));
        w.shoot(dark ? "library_chess_sheet_vi_dark_1280.png" : "library_chess_sheet_vi_light_1280.png");
        // Its settings button opens the quick settings, as the players page's does.
        QList<QWidget*> opened;
        // The launcher is replaced by one that only notes its anchor, so the button's effect is
        // checked without opening a popup.
        w.c->set(quickSettingsLauncherProvider, QuickSettingsLauncher{[&](QWidget* anchor) { opened << anchor; }, {}});
        sheet->findChild<QPushButton*>("librarySettings")->click();
        QCOMPARE(opened, QList<QWidget*>{sheet});
        sheet->findChild<QPushButton*>("libraryBack")->click();
        // The page must be the very same object as before and not a new one, which is why the
        // chosen player is still set.
        QTRY_VERIFY(w.page<FamousPlayersPage>() == page);
        QCOMPARE(page->selectedPlayer(), std::optional<QString>(name));
    }

    // Needs neither a World nor a listening server: only the server's stock of games is read, and
    // each main line and variation is played through the rules.
    void everyCommittedXiangqiLineReplaysOnTheRules() {
        DevServer server;
        for (const auto& g : server.library().games()) {
            auto replay = [](const QString& fen, const QStringList& moves) {
                Position pos;
                // An empty text stands for the ordinary starting position. A bare board without
                // further fields is completed with White to move before it is loaded.
                if (fen.isEmpty()) pos.reset();
                else if (!pos.loadFen(fen.contains(' ') ? fen.toStdString() : (fen + " w - - 0 1").toStdString())) return false;
                for (const QString& m : moves) {
                    bool played = false;
                    // A move is played only if the rules list it as legal, found by its coordinate
                    // text. The loop is left right after the move, since the list belongs to the
                    // position before it.
                    for (const auto& lm : pos.legalMovesWith({std::nullopt, false, false}))
                        if (QString::fromStdString(lm.coordinateText()) == m) {
                            played = pos.makeMove(lm);
                            break;
                        }
                    // One move without a match ends the replay, because the later moves would be
                    // judged on a wrong position.
                    if (!played) return false;
                }
                return true;
            };
            QVERIFY2(replay(g.initialFen, g.moves), qPrintable(QString::number(g.id)));
            // Keeps each variation's full line by its id, so that a variation of a variation can
            // be built on it.
            QHash<int, QStringList> lines;
            for (const auto& v : g.variations) {
                // Parent 0 is the main line. A parent has to come before its children in the data,
                // since an unknown id gives an empty line.
                const QStringList parent = v.parentId == 0 ? g.moves : lines.value(v.parentId);
                // Takes the parent's first moveIndex moves and adds its own: with an index of 4
                // and two own moves, the line has six.
                const QStringList full = parent.mid(0, v.moveIndex) + v.moves;
                lines.insert(v.currentId, full);
                QVERIFY2(replay(g.initialFen, full), qPrintable(QString("%1/%2").arg(g.id).arg(v.currentId)));
            }
        }
    }

    // A cover's picture is never enlarged to fill its card, even on a screen
    // of twice the density: a picture smaller than that shows its pixels.
    void coversAreSharpAtTheirShownSize_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("location");
        for (QSize size : {QSize(1280, 720), QSize(900, 1600)}) {
            const QString tag = QString("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("learn " + tag)) << size << QString("/");
            QTest::newRow(qPrintable("collections " + tag)) << size << QString("/book/xiangqi/opening");
        }
    }
    void coversAreSharpAtTheirShownSize() {
        QFETCH(QSize, window);
        QFETCH(QString, location);
        World w("en", "k-7f3", window);
        // The plain home label is replaced by the real Learn tab, so that the row for "/" has
        // covers to measure.
        w.router->setBuilder("/", [&w](const NavigationState&) -> QWidget* { return new LearnHubScreen(*w.c); });
        if (location != "/") w.go("/");
        w.go(location);
        const auto covers = [&w] { return w.router->navigator()->currentWidget()->findChildren<CoverImage*>(); };
        // True once no cover is still loading and at least one has a picture. A page without
        // covers gives false, so the wait cannot end before the list is built.
        const auto settled = [&] {
            bool any = false;
            for (CoverImage* cover : covers()) {
                if (!cover->settled()) return false;
                any = any || cover->loaded();
            }
            return any;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 5000);
        QApplication::processEvents();
        for (CoverImage* cover : covers()) {
            // A cover whose picture failed, or one not on screen, has no shown size to judge.
            if (!cover->loaded() || !cover->isVisible()) continue;
            const QSize picture = cover->pictureSize();
            // Works out the size the picture needs to cover the tile at double density. For a 130
            // by 200 tile that is 260 by 400: a 440 by 660 picture needs 267 by 400 and passes,
            // while a 200 by 300 one would have to grow to that size and fails.
            const QSize filled = QSizeF(picture).scaled(QSizeF(cover->size()) * 2, Qt::KeepAspectRatioByExpanding).toSize();
            QVERIFY2(filled.width() <= picture.width() + 1,
                     qPrintable(QString("a %1x%2 picture fills a %3x%4 cover")
                                    .arg(picture.width()).arg(picture.height())
                                    .arg(cover->width()).arg(cover->height())));
        }
    }

    void screenshots_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        // Two languages, two themes and two windows make eight runs, and the row's name carries
        // all three.
        for (const QString& lang : {QString("vi"), QString("en")})
            for (bool dark : {false, true})
                for (QSize size : {QSize(1280, 720), QSize(500, 900)})
                    QTest::newRow(qPrintable(QString("%1_%2_%3").arg(lang, dark ? "dark" : "light").arg(size.width())))
                        << lang << dark << size;
    }
    void screenshots() {
        QFETCH(QString, lang);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        // Skipped before a World is built, so an ordinary run pays nothing for these rows.
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        World w(lang, "k-7f3", size);
        auto* theme = w.c->read(themeControllerProvider).get();
        // The theme is set before the first page is opened, so each picture of the run shows the
        // same brightness.
        if (dark != theme->colors().isDark()) theme->toggleBrightness();
        const QString suffix = QString("%1_%2_%3.png").arg(lang, dark ? "dark" : "light").arg(size.width());
        w.router->setBuilder("/", [&w](const NavigationState&) -> QWidget* { return new LearnHubScreen(*w.c); });
        w.go("/");
        QTRY_VERIFY(w.router->navigator()->currentWidget()->findChild<QWidget*>("shelf-opening"));
        // Every cover asked for is in (one at least), so the picture does not depend on which reply came first.
        auto coversIn = [&w] {
            bool any = false;
            for (auto* cover : w.router->navigator()->currentWidget()->findChildren<CoverImage*>()) {
                if (!cover->settled()) return false;
                any = any || cover->loaded();
            }
            return any;
        };
        QTRY_VERIFY_WITH_TIMEOUT(coversIn(), 3000);
        w.shoot("library_learn_" + suffix);
        w.go("/book/xiangqi/opening");
        QTRY_VERIFY(w.page<XiangqiCollectionsPage>()->findChild<QLabel*>("collectionsCount"));
        // The count appears as soon as the list is known, but covers may still be loading, so they
        // get a short time more.
        QTest::qWait(300);
        w.shoot("library_browser_" + suffix);
        // The list hands a collection's title over in the language it shows, and in both.
        const auto& collections = w.server.library().collections();
        const auto seven = std::find_if(collections.begin(), collections.end(), [](const auto& c) { return c.id == 7; });
        QVERIFY(seven != collections.end());
        // Titles contain blanks and accented letters, so they are encoded before they are joined
        // into the query.
        const auto encoded = [](const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); };
        w.go("/book/xiangqi/collections/7?lang=" + lang + "&title=" + encoded(lang == "vi" ? seven->titleVi : seven->titleEn) +
             "&titleVi=" + encoded(seven->titleVi) + "&titleEn=" + encoded(seven->titleEn) + "&category=" + seven->category);
        QTRY_VERIFY(w.page<XiangqiCollectionGamesPage>()->findChild<QWidget*>("collectionIntroduction"));
        w.shoot("library_collection_" + suffix);
        w.go("/famous-players");
        QTRY_VERIFY(w.page<FamousPlayersPage>()->findChild<QLabel*>("famousPagingText"));
        w.shoot("library_famous_" + suffix);
        w.page<FamousPlayersPage>()->choosePlayer(w.server.library().players().first().name);
        QTRY_VERIFY(w.page<FamousPlayersPage>()->findChild<QLabel*>("famousResult"));
        w.shoot("library_famous_games_" + suffix);
        // The bad reply is set only now, after the good Learn page has been taken, so one World
        // yields both pictures.
        w.server.library().setCategoriesReply(devserver::Json{{"success", true}, {"data", devserver::Json::object()}});
        // The categories already read are kept by their provider. Dropping them makes the next
        // visit to the Learn tab ask again and meet the bad reply.
        w.c->invalidate(libraryCategoriesProvider);
        w.go("/");
        QTRY_VERIFY(w.router->navigator()->currentWidget()->findChild<QWidget*>("libraryErrorCard"));
        w.shoot("library_learn_error_" + suffix);
    }
};

// Widgets and fonts need a full application object, which this macro creates before it runs the
// tests.
QTEST_MAIN(LibraryPagesTest)
#include "test_library_pages.moc"
