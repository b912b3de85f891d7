/*
 * Checks how saved board and piece choices are loaded, moved once from the first skin and set to
 * newer ones, and saved again. Most tests fill an in-memory store, build a notifier on it and
 * compare the notifier's state with what the store then holds. The load runs either by itself once
 * the event loop turns or at once through loadNow, and until then the state holds defaults. One
 * stored flag records that the migration has been done, so a later load leaves the first skin
 * alone. One test repeats this on the application's own store in a temporary directory.
 */
#include "board/board_style_settings.h"
#include "board/board_style_store.h"

#include <QTemporaryDir>

#include <QSignalSpy>
#include <QtTest>

#include <map>

using namespace pelvaro;

namespace {

// In-memory store that can be made unavailable or refuse writes.
class MemoryStore : public StyleSettingsStore {
public:
    std::map<QString, QString> strings;
    std::map<QString, bool> bools;
    bool available = true;
    // Counts accepted writes of both kinds. A refused write returns before the counter.
    int writes = 0;

    std::optional<QString> getString(const QString& key) override {
        // Presence is checked first because operator[] on a std::map would insert an empty entry
        // for a missing key.
        if (!available || !strings.count(key)) return std::nullopt;
        return strings[key];
    }
    bool setString(const QString& key, const QString& value) override {
        if (!available) return false;
        ++writes;
        strings[key] = value;
        return true;
    }
    std::optional<bool> getBool(const QString& key) override {
        if (!available || !bools.count(key)) return std::nullopt;
        return bools[key];
    }
    bool setBool(const QString& key, bool value) override {
        if (!available) return false;
        ++writes;
        bools[key] = value;
        return true;
    }
};

}  // namespace

class BoardStyleSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void load_data() {
        QTest::addColumn<QStringList>("stored");  // key=value pairs
        QTest::addColumn<int>("flag");            // -1 absent, 0 false, 1 true
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("storedSkinAfter");
        // With nothing stored the defaults apply but are not written back: the skin key is still
        // absent afterwards, which reads as an empty text.
        QTest::newRow("fresh install") << QStringList{} << -1 << "board4" << "piece4" << "";
        QTest::newRow("first skin and set migrate")
            << QStringList{"settings.board_v3.skin=board1", "settings.board_v3.piece_set=piece1"} << -1
            << "board4" << "piece4" << "board4";
        // A flag stored as false counts like a missing one. No piece set is stored here, so piece4
        // is simply the default.
        QTest::newRow("flag false still migrates")
            << QStringList{"settings.board_v3.skin=board1"} << 0 << "board4" << "piece4" << "board4";
        // The same stored ids as in the migrating row, but the flag is true, so they are taken as
        // the user's own choice and kept.
        QTest::newRow("flag set keeps board1")
            << QStringList{"settings.board_v3.skin=board1", "settings.board_v3.piece_set=piece1"} << 1
            << "board1" << "piece1" << "board1";
        QTest::newRow("other ids unchanged")
            << QStringList{"settings.board_v3.skin=board2", "settings.board_v3.piece_set=code_wood"} << -1
            << "board2" << "code_wood" << "board2";
        // Ids are compared with case, so BOARD1 is not board1 and does not migrate. It is neither
        // replaced by the default nor rewritten.
        QTest::newRow("unknown id held as stored")
            << QStringList{"settings.board_v3.skin=BOARD1"} << -1 << "BOARD1" << "piece4" << "BOARD1";
    }
    void load() {
        QFETCH(QStringList, stored);
        QFETCH(int, flag);
        QFETCH(QString, skin);
        QFETCH(QString, set);
        QFETCH(QString, storedSkinAfter);
        auto store = std::make_shared<MemoryStore>();
        // Splits at the first equals sign: the key is the part before it, the value everything
        // after it.
        for (const QString& kv : stored) store->strings[kv.section('=', 0, 0)] = kv.section('=', 1);
        // With -1 the key is left out altogether, so a missing flag and a false one are tested
        // apart.
        if (flag >= 0) store->bools[style_keys::migrated] = flag == 1;

        BoardStyleSettingsNotifier notifier(store);
        // The spy can be attached after construction because the load waits for the event loop,
        // which first runs in spy.wait.
        QSignalSpy spy(&notifier, &BoardStyleSettingsNotifier::changed);
        QCOMPARE(notifier.state().boardSkinId, QString("board4"));  // defaults until the load
        QVERIFY(spy.wait(1000));
        QCOMPARE(spy.count(), 1);  // one change even when keys were rewritten
        QCOMPARE(notifier.state().boardSkinId, skin);
        QCOMPARE(notifier.state().pieceSetId, set);
        // The flag is set after each load, even when there was nothing to migrate. A first skin
        // chosen later is therefore not taken for an old default.
        QCOMPARE(store->bools[style_keys::migrated], true);
        QCOMPARE(store->getString(style_keys::skin).value_or(""), storedSkinAfter);
    }

    void styleTexts_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("bg");
        QTest::addColumn<int>("expectStyle");
        QTest::addColumn<int>("expectFont");
        QTest::addColumn<int>("expectBg");
        QTest::newRow("all recognised") << "obsidian" << "wenkai" << "bg6" << int(PieceStyle::obsidian)
                                        << int(PieceFont::wenkai) << int(PieceBoardBg::bg6);
        // Matching is exact: wenkai is recognised in the row above, while WenKai falls back to
        // yuji, just as BG2 falls back to bg1.
        QTest::newRow("case differs") << "Wood" << "WenKai" << "BG2" << int(PieceStyle::classic)
                                      << int(PieceFont::yuji) << int(PieceBoardBg::bg1);
        QTest::newRow("unknown") << "marble" << "yuji2" << "bg7" << int(PieceStyle::classic)
                                 << int(PieceFont::yuji) << int(PieceBoardBg::bg1);
    }
    void styleTexts() {
        QFETCH(QString, style);
        QFETCH(QString, font);
        QFETCH(QString, bg);
        QFETCH(int, expectStyle);
        QFETCH(int, expectFont);
        QFETCH(int, expectBg);
        auto store = std::make_shared<MemoryStore>();
        store->strings[style_keys::pieceStyle] = style;
        store->strings[style_keys::pieceFont] = font;
        store->strings[style_keys::boardBg] = bg;
        BoardStyleSettingsNotifier notifier(store);
        // Loads before returning, so the state can be compared without running the event loop.
        notifier.loadNow();
        QCOMPARE(int(notifier.state().pieceStyle), expectStyle);
        QCOMPARE(int(notifier.state().pieceFont), expectFont);
        QCOMPARE(int(notifier.state().boardBg), expectBg);
    }

    void unavailableStoreGivesDefaultsAndWritesNothing() {
        auto store = std::make_shared<MemoryStore>();
        store->available = false;
        BoardStyleSettingsNotifier notifier(store);
        notifier.loadNow();
        QCOMPARE(notifier.state().boardSkinId, QString("board4"));
        QCOMPARE(notifier.state().pieceSetId, QString("piece4"));
        QCOMPARE(store->writes, 0);
        // No flag has been stored, so the migration is still open for a start at which the store
        // can be read.
        QVERIFY(store->bools.empty());
    }

    void migrationOnTheAppStore() {
        QTemporaryDir dir;
        // Shared between the test and both notifiers, so the second one reads what the first one
        // stored. The directory is declared first and removed last.
        auto local = std::make_shared<LocalStore>(dir.path());
        QVERIFY(local->setString(style_keys::skin, "board1"));
        QVERIFY(local->setString(style_keys::pieceSet, "piece1"));
        BoardStyleSettingsNotifier notifier(std::make_shared<LocalStoreStyleStore>(local));
        notifier.loadNow();
        QCOMPARE(notifier.state().boardSkinId, QString("board4"));
        QCOMPARE(notifier.state().pieceSetId, QString("piece4"));
        QCOMPARE(local->getBool(style_keys::migrated), std::optional<bool>(true));
        // A later start keeps a deliberate return to the first skin.
        QVERIFY(local->setString(style_keys::skin, "board1"));
        BoardStyleSettingsNotifier again(std::make_shared<LocalStoreStyleStore>(local));
        again.loadNow();
        QCOMPARE(again.state().boardSkinId, QString("board1"));
    }

    void setterUpdatesObserversBeforeTheWrite() {
        // A store whose write checks what observers already see.
        struct WatchingStore : MemoryStore {
            // Stays null during the load, so only the writes of the setters are watched. The
            // pointer does not own the notifier.
            BoardStyleSettingsNotifier* notifier = nullptr;
            QString seenDuringWrite;
            bool setString(const QString& key, const QString& value) override {
                if (notifier) seenDuringWrite = notifier->state().pieceSetId;
                return MemoryStore::setString(key, value);
            }
        };
        auto store = std::make_shared<WatchingStore>();
        BoardStyleSettingsNotifier notifier(store);
        notifier.loadNow();
        store->notifier = &notifier;
        // Attached after the load, so the single change counted below comes from setPieceSet.
        QSignalSpy spy(&notifier, &BoardStyleSettingsNotifier::changed);
        notifier.setPieceSet("piece7");
        // The store saw piece7 in the state while it was being written, so the state changes
        // before the save. Observers need not wait for storage.
        QCOMPARE(store->seenDuringWrite, QString("piece7"));
        QCOMPARE(spy.count(), 1);
        notifier.setBoardSkin("board9");
        QCOMPARE(store->strings[style_keys::skin], QString("board9"));
        // Saving another skin leaves the piece set chosen before it in place.
        QCOMPARE(notifier.state().pieceSetId, QString("piece7"));
        // A refused write does not undo the choice.
        store->available = false;
        notifier.setBoardSkin("board3");
        QCOMPARE(notifier.state().boardSkinId, QString("board3"));
    }
};

// No widgets are used, so a core application is enough and no display is needed. It still provides
// the event loop that the deferred load relies on.
QTEST_GUILESS_MAIN(BoardStyleSettingsTest)
#include "test_board_style_settings.moc"
