// The opponent catalogue, the stored progress behind its locks, and the
// container entries the selection screen reads.

#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "core/local_store.h"
#include "local_play/ai/ai_opponent.h"
#include "local_play/ai/ai_progress_storage.h"
#include "local_play/ai/ai_strength.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;

// Tests that write progress take a store in a folder of their own, so levels unlocked in one do
// not show up in another. The catalogue itself is shared and constant; a test that needs a changed
// opponent copies one.
class TestAiCatalogue : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // The counter is static, so successive calls get folders "1", "2" and so on, also across the
    // rows of a data-driven test. They last as long as dir_, that is, as long as the test object.
    std::shared_ptr<LocalStore> freshStore() {
        static int n = 0;
        const QString path = dir_.filePath(QString::number(++n));
        QDir().mkpath(path);
        return std::make_shared<LocalStore>(path);
    }

private slots:
    void catalogueRows_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("nameKey");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("difficulty");
        QTest::addColumn<QString>("avatar");
        // Columns: name key, Vietnamese name, English name, stage key, difficulty, avatar file.
        // Stages change after every five levels, but difficulties do not follow them: beginner
        // covers 1 to 4, intermediate 5 to 8, advanced 9 to 12, expert 13 to 16, master 17 and 18,
        // grandmaster 19 and 20.
        const char* rows[20][7] = {
            {"ai_name_hocdong", "Học đồng", "Apprentice", "ai_stage_1", "beginner", "1hocdong.webp"},
            {"ai_name_monsinh", "Môn sinh", "Disciple", "ai_stage_1", "beginner", "2monsinh.webp"},
            {"ai_name_kyhuu", "Kỳ hữu", "Chess Friend", "ai_stage_1", "beginner", "3kyhuu.webp"},
            {"ai_name_kythu", "Kỳ thủ", "Chess Player", "ai_stage_1", "beginner", "4kythu.webp"},
            {"ai_name_kysi", "Kỳ sĩ", "Chess Scholar", "ai_stage_1", "intermediate", "5kysi.webp"},
            {"ai_name_kysu", "Kỳ sư", "Chess Master", "ai_stage_2", "intermediate", "6kysu.webp"},
            {"ai_name_quocthu", "Quốc thủ", "National Master", "ai_stage_2", "intermediate", "7quocthu.webp"},
            {"ai_name_kyhao", "Kỳ hào", "Chess Hero", "ai_stage_2", "intermediate", "8kyhao.webp"},
            {"ai_name_daitongsu", "Đại tông sư", "Grandmaster", "ai_stage_2", "advanced", "9daitongsu.webp"},
            {"ai_name_kyba", "Kỳ bá", "Chess Hegemon", "ai_stage_2", "advanced", "10kyba.webp"},
            {"ai_name_kyan", "Kỳ ẩn", "Hidden Master", "ai_stage_3", "advanced", "11kyan.webp"},
            {"ai_name_kycuong", "Kỳ cuồng", "Chess Maniac", "ai_stage_3", "advanced", "12kycuong.webp"},
            {"ai_name_kyquy", "Kỳ quỷ", "Chess Ghost", "ai_stage_3", "expert", "13kyquy.webp"},
            {"ai_name_kyma", "Kỳ ma", "Chess Demon", "ai_stage_3", "expert", "14kyma.webp"},
            {"ai_name_kytuyet", "Kỳ tuyệt", "Absolute Master", "ai_stage_3", "expert", "15kytuyet.webp"},
            {"ai_name_kyton", "Kỳ tôn", "Chess Venerable", "ai_stage_4", "expert", "16kyton.webp"},
            {"ai_name_kytien", "Kỳ tiên", "Chess Immortal", "ai_stage_4", "master", "17kytien.webp"},
            {"ai_name_kythanh", "Kỳ thánh", "Chess Saint", "ai_stage_4", "master", "18kythanh.webp"},
            {"ai_name_kythan", "Kỳ thần", "Chess God", "ai_stage_4", "grandmaster", "19kythan.webp"},
            {"ai_name_ostravel", "Ostravel", "Chess King", "ai_stage_4", "grandmaster", "20ostravel.webp"},
        };
        // The values must be streamed in the order of the addColumn() calls above; the level comes
        // from the row's position.
        for (int i = 0; i < 20; ++i)
            QTest::addRow("level %d", i + 1) << i + 1 << QString(rows[i][0]) << QString::fromUtf8(rows[i][1])
                                             << QString(rows[i][2]) << QString(rows[i][3]) << QString(rows[i][4])
                                             << QString(rows[i][5]);
    }
    void catalogueRows() {
        QFETCH(int, level);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        const QList<AiOpponent>& all = AiOpponentRepository::catalogue();
        // Checked before indexing, so a short list fails here instead of being read past its end.
        // The lookup below relies on the list being in level order.
        QCOMPARE(all.size(), 20);
        const AiOpponent& o = all[level - 1];
        QCOMPARE(o.level, level);
        // The number is padded to three digits: level 5 gives ai_005, level 20 gives ai_020.
        QCOMPARE(o.id, QString("ai_%1").arg(level, 3, 10, QLatin1Char('0')));
        // QTEST fetches the expected value from the named column itself, so these columns need no
        // QFETCH.
        QTEST(o.nameKey, "nameKey");
        QCOMPARE(o.name, vi);
        QTEST(o.titleKey, "stage");
        QTEST(enumName(o.difficulty), "difficulty");
        QFETCH(QString, avatar);
        QCOMPARE(o.avatar, "assets/images/avatar/" + avatar);
        // The bare catalogue knows nothing of stored progress: level 1 is open and the rest are
        // locked. opponentsEntry() tests the list with progress applied.
        QCOMPARE(o.isUnlocked, level == 1);
        // The requirement names the level before: level 7 says "Defeat level 6", and level 1 has
        // none.
        QCOMPARE(o.unlockRequirement, level == 1 ? std::optional<QString>() : QString("Defeat level %1").arg(level - 1));
        QCOMPARE(o.displayName(&AppLocalizations::load("vi")), vi);
        QCOMPARE(o.displayName(&AppLocalizations::load("en")), en);
        // mid(7) drops the leading "assets/", leaving for example "images/avatar/5kysi.webp" for
        // assetPath() to resolve. This needs the real image files on disk.
        QVERIFY2(QFile::exists(assetPath(o.avatar.mid(7))), qPrintable(avatar));
    }

    void textJsonAndNames() {
        const AiOpponent& first = AiOpponentRepository::catalogue().first();
        // The text form writes the difficulty with its type name and a missing requirement as
        // null; the JSON below writes the bare difficulty name.
        QCOMPARE(first.toString(),
                 QString::fromUtf8("AiOpponent(id: ai_001, name: Học đồng, nameKey: ai_name_hocdong, level: 1, title: "
                                   "Nhập môn học đạo, titleKey: ai_stage_1, avatar: assets/images/avatar/1hocdong.webp, "
                                   "difficulty: AiDifficulty.beginner, isUnlocked: true, unlockRequirement: null)"));
        // Comparing the dumped text pins the key order as well as the values. The order is not
        // alphabetical, so toJson() must return a JSON type that keeps insertion order. Index 4 is
        // level 5, a locked opponent with a requirement.
        QCOMPARE(QString::fromStdString(AiOpponentRepository::catalogue()[4].toJson().dump()),
                 QString::fromUtf8(R"({"id":"ai_005","name":"Kỳ sĩ","nameKey":"ai_name_kysi","level":5,"title":"Nhập môn học đạo",)"
                                   R"("titleKey":"ai_stage_1","avatar":"assets/images/avatar/5kysi.webp","difficulty":"intermediate",)"
                                   R"("isUnlocked":false,"unlockRequirement":"Defeat level 4"})"));
        AiOpponent unknown = AiOpponentRepository::catalogue()[2];
        // A name key without a translation falls back to the name stored in the record, which is
        // Vietnamese even when English is asked for.
        unknown.nameKey = "ai_name_nobody";
        QCOMPARE(unknown.displayName(&AppLocalizations::load("en")), QString::fromUtf8("Kỳ hữu"));
        QCOMPARE(aiStageName("ai_stage_3", &AppLocalizations::load("en")), QString("Hidden & Chaotic Paths"));
        QCOMPARE(aiStageName("ai_stage_2", &AppLocalizations::load("vi")), QString::fromUtf8("Danh trấn giang hồ"));
        // A stage has no stored name to fall back on here, so an unknown key comes back unchanged.
        QCOMPARE(aiStageName("ai_stage_9", &AppLocalizations::load("vi")), QString("ai_stage_9"));
        QCOMPARE(enumText(GameMode::challenge), QString("GameMode.challenge"));
        QCOMPARE(enumText(AiConnectionMode::offline), QString("AiConnectionMode.offline"));
    }

    void badgeColours() {
        // Each row holds a level, its catalogue colour and its offline colour, as ARGB. The two
        // scales change at different levels: level 4 is still 0xFF4CAF50 in the catalogue but
        // already 0xFF2196F3 offline, and the offline colour stays 0xFFF44336 in the rows from 9
        // up.
        const QList<std::tuple<int, quint32, quint32>> rows{
            {1, 0xFF4CAF50, 0xFF4CAF50}, {4, 0xFF4CAF50, 0xFF2196F3}, {5, 0xFF2196F3, 0xFFFF9800},
            {9, 0xFFFF9800, 0xFFF44336}, {13, 0xFF9C27B0, 0xFFF44336}, {17, 0xFFE91E63, 0xFFF44336},
            {19, 0xFFD32F2F, 0xFFF44336}, {20, 0xFFD32F2F, 0xFFF44336}};
        for (const auto& [level, catalogue, offline] : rows) {
            QCOMPARE(aiLevelColor(level), catalogue);
            QCOMPARE(aiOfflineLevelColor(level), offline);
        }
        QCOMPARE(aiDifficultyLetter(AiDifficulty::grandmaster), QString("G"));
        QCOMPARE(aiDifficultyColor(AiDifficulty::expert), 0xFF9C27B0u);
    }

    // The unlock rule and the win counts, as a challenge win writes them.
    void progressStorage() {
        auto store = freshStore();
        AiProgressStorage p(store);
        // An empty store means level 1 is open and no wins are recorded.
        QCOMPARE(p.getUnlockedLevel(), 1);
        QVERIFY(p.loadWinHistory().isEmpty());
        QVERIFY(store->setInt("xiangqi_ai_unlocked_level", 3));
        // Beating a level below the highest open one changes nothing and returns false: with 3
        // open, a win at 2 leaves 3 in the store, while a win at 3 raises it to 4.
        QVERIFY(!p.unlockNextLevel(2));
        QCOMPARE(store->getInt("xiangqi_ai_unlocked_level"), std::optional<qint64>(3));
        QVERIFY(p.unlockNextLevel(3));
        QCOMPARE(store->getInt("xiangqi_ai_unlocked_level"), std::optional<qint64>(4));
        QVERIFY(p.recordWin(3));
        QCOMPARE(store->getString("xiangqi_ai_win_history"), std::optional<QString>(R"({"3":1})"));
        // The same call succeeded above; now that level 4 is open, level 3 is no longer the
        // highest, so a repeated win unlocks nothing further.
        QVERIFY(!p.unlockNextLevel(3));
        QVERIFY(p.recordWin(3));
        // Level 5 is still locked at this point, yet its win is counted: recordWin() does not look
        // at the unlocked level.
        QVERIFY(p.recordWin(5));
        QCOMPARE(store->getString("xiangqi_ai_win_history"), std::optional<QString>(R"({"3":2,"5":1})"));
        QCOMPARE(p.loadWinHistory(), (QMap<int, int>{{3, 2}, {5, 1}}));
        QVERIFY(store->setInt("xiangqi_ai_unlocked_level", 20));
        // Winning at the last level still moves the number on, so 21, one past the catalogue, is a
        // valid stored value and readers must accept it.
        QVERIFY(p.unlockNextLevel(20));
        QCOMPARE(p.getUnlockedLevel(), 21);

        // Progress outlives the object: a new store on the same file reads it.
        AiProgressStorage again(std::make_shared<LocalStore>(store->directory()));
        QCOMPARE(again.getUnlockedLevel(), 21);
        QCOMPARE(again.loadWinHistory().value(3), 2);

        // Without a store, reads give the starting values and writes return false, so callers need
        // no null check of their own.
        AiProgressStorage none(nullptr);
        QCOMPARE(none.getUnlockedLevel(), 1);
        QVERIFY(!none.unlockNextLevel(1));
        QVERIFY(!none.recordWin(1));
    }

    void unreadableHistory_data() {
        QTest::addColumn<QString>("stored");
        // The first three rows are valid JSON objects with a wrong key or value, the fourth has
        // the wrong outer type, and the last does not parse.
        QTest::newRow("key not a level") << R"({"x":1})";
        QTest::newRow("count not an integer") << R"({"3":"two"})";
        QTest::newRow("fractional count") << R"({"3":1.5})";
        QTest::newRow("not an object") << R"([1,2])";
        QTest::newRow("not json") << "{3:";
    }
    void unreadableHistory() {
        QFETCH(QString, stored);
        auto store = freshStore();
        QVERIFY(store->setString("xiangqi_ai_win_history", stored));
        AiProgressStorage p(store);
        // Unreadable text counts as an empty history and does not block later wins: the next
        // recordWin() replaces it whole, so nothing of the old text survives.
        QVERIFY(p.loadWinHistory().isEmpty());
        QVERIFY(p.recordWin(7));
        QCOMPARE(store->getString("xiangqi_ai_win_history"), std::optional<QString>(R"({"7":1})"));
    }

    // The list entry: loading for the delay, twenty records locked by the
    // stored level, the same list on a later read, recomputed on refresh.
    void opponentsEntry() {
        auto store = freshStore();
        ProviderContainer c({localStoreProvider.overrideWithValue(store)});
        QElapsedTimer clock;
        clock.start();
        // This first read starts the load, so the clock has to be running before it.
        QVERIFY(c.read(aiOpponentsProvider).isLoading());
        QVERIFY(QTest::qWaitFor([&] { return c.read(aiOpponentsProvider).hasValue(); }, 3000));
        // A lower bound, to show that the loading state really lasts; the wait above allows up to
        // 3000 ms for slow machines.
        QVERIFY(clock.elapsed() >= 295);
        QList<AiOpponent> list = c.read(aiOpponentsProvider).value();
        QCOMPARE(list.size(), 20);
        QCOMPARE(std::count_if(list.begin(), list.end(), [](const AiOpponent& o) { return o.isUnlocked; }), 1);
        // Read again without waiting: if a read restarted the delay, the entry would be loading
        // here.
        QVERIFY(c.read(aiOpponentsProvider).hasValue());

        // Written before invalidate(), because the recomputed list takes its locks from the store.
        QVERIFY(store->setInt("xiangqi_ai_unlocked_level", 21));
        c.invalidate(aiOpponentsProvider);
        QVERIFY(QTest::qWaitFor([&] { return c.read(aiOpponentsProvider).hasValue(); }, 3000));
        list = c.read(aiOpponentsProvider).value();
        QCOMPARE(list.size(), 20);
        QVERIFY(std::all_of(list.begin(), list.end(), [](const AiOpponent& o) { return o.isUnlocked; }));
        // Unlocking changes the flag but keeps the requirement text; index 6 is level 7.
        QCOMPARE(list[6].unlockRequirement, std::optional<QString>("Defeat level 6"));
        // Nothing has set these two entries in this container, so the values are their defaults.
        QCOMPARE(c.read(aiGameModeProvider), GameMode::practice);
        QCOMPARE(c.read(aiConnectionModeProvider), AiConnectionMode::online);
    }

    void fallbackDepthRisesWithLevel() {
        // Compares neighbours instead of fixed depths, so the table can be tuned. Equal neighbours
        // pass here; the two checks after the loop demand a real rise from 1 to 10 and from 10 to
        // 20.
        for (int level = 2; level <= 20; ++level)
            QVERIFY(aiFallbackDepthForLevel(level) >= aiFallbackDepthForLevel(level - 1));
        QVERIFY(aiFallbackDepthForLevel(20) > aiFallbackDepthForLevel(10));
        QVERIFY(aiFallbackDepthForLevel(10) > aiFallbackDepthForLevel(1));
        // Levels outside 1 to 20 are clamped: 0 is treated as 1 and 99 as 20.
        QCOMPARE(aiFallbackDepthForLevel(0), aiFallbackDepthForLevel(1));
        QCOMPARE(aiFallbackDepthForLevel(99), aiFallbackDepthForLevel(20));
    }
};

// Creates the application object and runs the private slots as tests. The moc include after it is
// needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAiCatalogue)
#include "test_ai_catalogue.moc"
