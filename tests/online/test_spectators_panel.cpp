// The viewers dialog against the development server: loading, the list, its
// fallbacks, failures, and a room id that must stay one path segment.
#include "online/spectators_panel.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/one_line_label.h"
#include "screen_check.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QToolButton>

#include <nlohmann/json.hpp>

using namespace pelvaro;
using namespace uitest;
using devserver::Fault;

namespace {

// Opens the viewers dialog in a real window and checks its texts, its size and the requests it
// makes. ViewersWorld seats two players in a room, adds watchers on the server and opens the
// panel, which asks for the list and ends up either loaded or failed. The list is requested when
// the dialog opens, so watchers and scripted faults have to be in place before that. Tests of the
// loading phase show the dialog directly, because open waits until that phase is over.
struct ViewersWorld : UiWorld {
    QString roomId;
    // The two seated players do not count as viewers: with no watcher added, the title reads (0).
    explicit ViewersWorld(const Look& look = Look()) : UiWorld(look) {
        const QString a = server.auth().addUser("a@x", "pw", "An");
        const QString b = server.auth().addUser("b@x", "pw", "Bình");
        roomId = server.rooms().seat(a, b);
    }
    // The address is made from the lower-cased name, so each watcher in a room needs a name of its
    // own. An elo of 0 sets no rating and leaves the server's default, which the list shows as
    // 1200. Watchers are listed in the order of these calls.
    QString addWatcher(const QString& name, int elo = 0, const QString& portrait = {}) {
        const QString id = server.auth().addUser(name.toLower() + "@x", "pw", name);
        if (elo) server.auth().setRating(id, 2, 2, elo);
        if (!portrait.isEmpty()) server.auth().setAvatar(id, builtInAvatarPrefix() + portrait);
        server.rooms().watch(roomId, id);
        return id;
    }
    // Returns once the request has succeeded or failed; a test has to check which. If no reply
    // comes it only warns, and the caller's state check then fails.
    SpectatorsPanel* open(const QString& room) {
        SpectatorsPanel* panel = showSpectatorsDialog(page, room);
        if (!QTest::qWaitFor([&] { return panel->state() != SpectatorsPanel::State::loading; }, 5000))
            qWarning("no reply");
        // Runs the event loop a little longer, so that layout work queued by the new state can
        // finish before a test measures widgets.
        QTest::qWait(40);
        return panel;
    }
};

}  // namespace

class SpectatorsPanelTest : public QObject {
    Q_OBJECT
private slots:
    // An empty expected path stands for an id that is refused.
    void pathsStayOneSegment_data() {
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "room_12" << "/api/spectator/room/room_12/spectators";
        QTest::newRow("slash and query") << "a/b?c" << "/api/spectator/room/a%2Fb%3Fc/spectators";
        // Dots are harmless here because the slashes around them are encoded, which leaves one
        // segment: a%2F..%2Fb.
        QTest::newRow("dots inside") << "a/../b" << "/api/spectator/room/a%2F..%2Fb/spectators";
        QTest::newRow("hash and space") << "x #y" << "/api/spectator/room/x%20%23y/spectators";
        // An id that consists only of dots can't be protected by encoding, as dots are left as
        // they are. It gets no path at all.
        QTest::newRow("step up") << ".." << "";
        QTest::newRow("here") << "." << "";
        QTest::newRow("empty") << "" << "";
    }
    void pathsStayOneSegment() {
        QFETCH(QString, roomId);
        QFETCH(QString, path);
        // A refused id returns no value. value_or turns that into a null QString, which compares
        // equal to the empty text in the table.
        QCOMPARE(spectatorsPath(roomId).value_or(QString()), path);
    }

    void rowTexts_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("avatar");
        QTest::newRow("full") << R"({"username": "Lan", "elo": 1534, "avatar": "https://x/a.png"})" << "Lan" << "ELO: 1534" << true;
        QTest::newRow("no username") << R"({"elo": 1200})" << "Guest" << "ELO: 1200" << false;
        QTest::newRow("null username") << R"({"username": null, "elo": 1200})" << "Guest" << "ELO: 1200" << false;
        // A record without a rating shows 1000. This is the dialog's own fallback, not the 1200
        // that the server sends for an unrated player.
        QTest::newRow("no elo") << R"({"username": "Lan"})" << "Lan" << "ELO: 1000" << false;
        // The number is shown as it came, neither rounded nor cut to an integer.
        QTest::newRow("elo as sent") << R"({"username": "Lan", "elo": 1500.5})" << "Lan" << "ELO: 1500.5" << false;
        // An empty address counts as no avatar, the same as a missing one.
        QTest::newRow("empty avatar") << R"({"username": "Lan", "avatar": ""})" << "Lan" << "ELO: 1000" << false;
    }
    void rowTexts() {
        QFETCH(QString, record);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, avatar);
        const SpectatorRow row = spectatorRowOf(Json::parse(record.toStdString()));
        QCOMPARE(row.title, title);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(row.avatarUrl.has_value(), avatar);
    }

    void whileLoadingTheCountIsADash() {
        ViewersWorld w;
        // The reply is held back for 400 ms, and the checks after the 60 ms wait fall well inside
        // that time. The title carries no number until the list is there.
        w.server.script(*spectatorsPath(w.roomId), Fault::delayed(400));
        SpectatorsPanel* panel = showSpectatorsDialog(w.page, w.roomId);
        QTest::qWait(60);
        QCOMPARE(panel->titleText(), QString("Người xem"));
        QVERIFY(panel->spinnerShown());
        QCOMPARE(panel->state(), SpectatorsPanel::State::loading);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "viewers_loading.png");
        QTRY_COMPARE_WITH_TIMEOUT(panel->state(), SpectatorsPanel::State::loaded, 5000);
        QCOMPARE(panel->titleText(), QString("Người xem (0)"));
        QCOMPARE(panel->bodyText(), QString("Hiện không có ai đang xem."));
        QVERIFY(!panel->spinnerShown());
    }

    // The ratings 1610, 1200 and 1450 are in neither rising nor falling order, so a dialog that
    // sorted by rating would fail here.
    void threeViewersInReplyOrder() {
        ViewersWorld w;
        w.addWatcher("Chi", 1610);
        w.addWatcher("Dũng");
        w.addWatcher("Em", 1450);
        SpectatorsPanel* panel = w.open(w.roomId);
        QCOMPARE(panel->state(), SpectatorsPanel::State::loaded);
        QCOMPARE(panel->titleText(), QString("Người xem (3)"));
        QStringList titles, subtitles;
        for (const SpectatorRow& r : panel->rows()) titles << r.title, subtitles << r.subtitle;
        QCOMPARE(titles, (QStringList{"Chi", "Dũng", "Em"}));
        QCOMPARE(subtitles, (QStringList{"ELO: 1610", "ELO: 1200", "ELO: 1450"}));
        // Counts the labels as well, since the row data alone does not show that the rows were
        // built.
        QCOMPARE(panel->findChildren<QLabel*>("spectatorName").size(), 3);
        // It asked once, with the shared client's headers.
        QCOMPARE(w.server.requestsTo(*spectatorsPath(w.roomId)).size(), 1);
        // The close button closes the dialog.
        QPointer<SpectatorsPanel> guard(panel);
        panel->findChild<QToolButton*>("spectatorsClose")->click();
        QTRY_VERIFY(!guard);
    }

    // The box is as high as what it holds: a short list leaves no empty band
    // under its last row; a long one stops at 70 % of the window and scrolls.
    void theBoxFitsItsRows_data() {
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QSize>("window");
        QTest::newRow("three, wide") << 3 << QSize(1280, 720);
        QTest::newRow("three, tall") << 3 << QSize(900, 1600);
        QTest::newRow("one, wide") << 1 << QSize(1280, 720);
        // Enough rows to pass the height cap, which makes this the case for the scrolling branch.
        QTest::newRow("forty, wide") << 40 << QSize(1280, 720);
    }
    void theBoxFitsItsRows() {
        QFETCH(int, viewers);
        QFETCH(QSize, window);
        Look look;
        look.size = window;
        ViewersWorld w(look);
        for (int i = 0; i < viewers; ++i) w.addWatcher(QStringLiteral("Viewer%1").arg(i), 1200 + i);
        SpectatorsPanel* panel = w.open(w.roomId);
        QTest::qWait(250);
        const QList<QWidget*> rows = panel->findChildren<QWidget*>("spectatorRow");
        QCOMPARE(rows.size(), viewers);
        const int cap = int(window.height() * 0.7);
        // The lower edge of the last row in panel coordinates. mapTo ignores clipping, so for a
        // scrolled list this lies below the panel's own height, and band turns negative.
        const int foot = rows.last()->mapTo(panel, QPoint(0, rows.last()->height())).y();
        const int band = panel->height() - foot;
        QVERIFY2(panel->height() <= cap, qPrintable(QStringLiteral("%1 px high, cap %2").arg(panel->height()).arg(cap)));
        // Below the cap, the space under the last row may be at most the bottom margin plus half a
        // row. At the cap, the rows must really run past the box, or it would be taller than it
        // needs to be.
        if (panel->height() < cap)
            QVERIFY2(band <= panel->layout()->contentsMargins().bottom() + rows.last()->height() / 2,
                     qPrintable(QStringLiteral("%1x%2: %3 px under the last of %4 rows in a %5 px box")
                                    .arg(window.width()).arg(window.height()).arg(band).arg(viewers).arg(panel->height())));
        else
            QVERIFY2(foot > panel->height(), qPrintable(QStringLiteral("%1x%2: a box at its cap (%3 px) whose %4 rows end at %5")
                                                            .arg(window.width()).arg(window.height()).arg(panel->height()).arg(viewers).arg(foot)));
    }

    // A few short rows make a small box, not one across the window; a name too long for it ends in
    // an ellipsis rather than widening it.
    void theBoxIsAsWideAsItsRows_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("tall") << QSize(900, 1600);
    }
    void theBoxIsAsWideAsItsRows() {
        QFETCH(QSize, window);
        Look look;
        look.size = window;
        ViewersWorld w(look);
        const QString longName = QStringLiteral("Khán giả có cái tên dài hơn hẳn mọi hàng của hộp này cộng lại");
        for (const QString& name : {QStringLiteral("Chi"), QStringLiteral("Dũng"), longName}) w.addWatcher(name, 1500);
        SpectatorsPanel* panel = w.open(w.roomId);
        QTest::qWait(100);
        // Both windows give 560, since 85 % of 1280 is 1088 and of 900 is 765. The box must then
        // be between 280 and 560 px wide.
        const int widest = std::min(560, int(window.width() * 0.85));
        QVERIFY2(panel->width() <= widest && panel->width() >= widest / 2,
                 qPrintable(QStringLiteral("%1 px wide in a %2 px window for three rows").arg(panel->width()).arg(window.width())));
        QStringList cut;
        for (auto* name : panel->findChildren<OneLineLabel*>("spectatorName"))
            if (name->isCut()) cut << name->text();
        // The label still returns its full text when the display is cut, so the list can be
        // compared with the whole name. The short names must not be cut.
        QCOMPARE(cut, QStringList{longName});
        // An overlong name must not push its row past the right edge either.
        for (auto* row : panel->findChildren<QWidget*>("spectatorRow"))
            QVERIFY(row->mapTo(panel, QPoint(row->width(), 0)).x() <= panel->width());
    }

    void failuresShowTheErrorText_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not found") << 404 << QByteArray(R"({"success": false})");
        // Status 200 is not enough: data that is an object, or is missing as in the next row,
        // counts as a failure too.
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"success": true, "data": {"userId": "x"}})");
        QTest::newRow("no data") << 200 << QByteArray(R"({"success": true})");
        QTest::newRow("server error") << 500 << QByteArray(R"({"success": false})");
    }
    void failuresShowTheErrorText() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        ViewersWorld w;
        Fault f;
        f.status = status;
        f.body = body;
        // Has to be scripted before the dialog opens, because opening it sends the request.
        w.server.script(*spectatorsPath(w.roomId), f);
        SpectatorsPanel* panel = w.open(w.roomId);
        QCOMPARE(panel->state(), SpectatorsPanel::State::failed);
        QCOMPARE(panel->bodyText(), QString("Không thể tải danh sách người xem"));
        QCOMPARE(panel->titleText(), QString("Người xem"));
    }

    // No fault is scripted, so this is the server's own answer for a room it does not know. The
    // single request shows that the dialog does not retry.
    void anUnknownRoomIsAFailure() {
        ViewersWorld w;
        SpectatorsPanel* panel = w.open("no-such-room");
        QCOMPARE(panel->state(), SpectatorsPanel::State::failed);
        QCOMPARE(w.server.requestsTo("/api/spectator/room/no-such-room/spectators").size(), 1);
    }

    void anIdWithSlashesReachesTheServerAsOneSegment() {
        ViewersWorld w;
        w.open("a/b?c");
        QList<devserver::RecordedRequest> asked;
        for (const auto& r : w.server.requests())
            if (r.path.startsWith("/api/spectator/")) asked << r;
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].rawPath, QString("/api/spectator/room/a%2Fb%3Fc/spectators"));
        // Had the question mark been sent unencoded, "c" would have arrived as a query.
        QVERIFY(asked[0].query.isEmpty());
        // A bare ".." would be resolved as a step up on the way: never sent.
        w.server.clearRequestLog();
        SpectatorsPanel* refused = w.open("..");
        QCOMPARE(refused->state(), SpectatorsPanel::State::failed);
        QCOMPARE(refused->bodyText(), QString("Không thể tải danh sách người xem"));
        QVERIFY(w.server.requests().isEmpty());
    }

    void aReplyAfterTheDialogClosedChangesNothing() {
        ViewersWorld w;
        w.server.script(*spectatorsPath(w.roomId), Fault::delayed(200));
        QPointer<SpectatorsPanel> panel = showSpectatorsDialog(w.page, w.roomId);
        QTest::qWait(30);
        auto* layer = w.find<ModalLayer>("modalLayer:Spectators");
        QVERIFY(layer);
        // The point lies in the corner of the layer, away from the box, and the click comes while
        // the 200 ms reply is still pending.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));  // a tap outside
        QTRY_VERIFY(!panel);
        // 30 ms and 300 ms together go well past the 200 ms delay. Nothing is compared afterwards:
        // the test passes if the late reply does not bring the process down.
        QTest::qWait(300);  // the late reply lands on nothing
    }

    void pictures_data() { addLookRows(); }
    // Saves the loaded and the failed dialog for each look. The first dialog has to be gone before
    // the second opens, and the 404 is scripted only then, so the first one still gets its list.
    void pictures() {
        const Look look = fetchedLook();
        ViewersWorld w(look);
        // Portraits from the bundled set, as players who chose one have.
        w.addWatcher("Chi", 1610, "4");
        w.addWatcher("Dũng", 0, "7");
        w.addWatcher("Em", 1450, "11");
        QPointer<SpectatorsPanel> loaded = w.open(w.roomId);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "viewers_loaded_" + look.name() + ".png");
        loaded->findChild<QToolButton*>("spectatorsClose")->click();
        QTRY_VERIFY(!loaded);
        Fault f;
        f.status = 404;
        w.server.script(*spectatorsPath(w.roomId), f);
        SpectatorsPanel* failed = w.open(w.roomId);
        QCOMPARE(failed->state(), SpectatorsPanel::State::failed);
        testsupport::saveScreenIfAsked(w.window, w.shot(), "viewers_failed_" + look.name() + ".png");
    }
};

// Widgets need a QApplication, which this main creates, unlike the guiless one.
QTEST_MAIN(SpectatorsPanelTest)
#include "test_spectators_panel.moc"
