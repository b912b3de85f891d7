/*
 * Checks the macros that value types are built on: enums that know their names, indexes and
 * printed form, and structs that get a text form, equality and a hash from one list of fields. The
 * enums and structs declared here are samples; classes of the application go through equality and
 * hash checks as well. The data functions work out comparisons and hashes up front and store plain
 * results, which the test functions then judge. Notices, compared by id, and timeouts, with their
 * whole-second text, have tests of their own.
 */
#include <QtTest>

#include "board/piece_texture_manager.h"
#include "core/analytics_startup.h"
#include "core/enums.h"
#include "core/timeout_exception.h"
#include "core/value_support.h"
#include "rules/square.h"
#include "shared/widgets/avatar.h"
#include "shell/popups/notices.h"

using namespace pelvaro;

namespace local_games {
// Shares its name and its draw value with the enum in records, to show what the text form does
// with two enums that differ only in namespace.
PELVARO_ENUM(GameResult, whiteWins, blackWins, draw)
}
namespace records {
PELVARO_ENUM(GameResult, win, loss, draw)
}
// The order counts: authError is expected at index 4, and 5 is expected to be the first index
// without a value.
PELVARO_ENUM(WsStatus, connecting, connected, reconnecting, disconnected, authError)
namespace stored {
PELVARO_ENUM(PieceStyle, classic, wood, modern, premium, porcelain, lacquer, obsidian)
}

namespace {

// The fields cover the kinds that print differently: text, list, map, optional and enum. The order
// in the macro's list is the order in the text form, so moving a name there changes the expected
// string in valueTextForm().
struct Sample {
    QString id;
    QStringList tags;
    QMap<QString, QString> comments;
    std::optional<int> count;
    WsStatus status = WsStatus::connecting;
    PELVARO_VALUE(Sample, id, tags, comments, count, status)
};

struct Twin {  // same fields as Sample, another class
    QString id;
    QStringList tags;
    QMap<QString, QString> comments;
    std::optional<int> count;
    WsStatus status = WsStatus::connecting;
    PELVARO_VALUE(Twin, id, tags, comments, count, status)
};

// Puts an enum two classes deep; its text form is still "Side.black", without the names of the
// classes around it.
struct Holder {
    class Inner {
    public:
        PELVARO_NESTED_ENUM(Side, red, black)
    };
};

}  // namespace

class EnumsAndValuesTest : public QObject {
    Q_OBJECT
private slots:
    void enumTextForms() {
        QCOMPARE(enumText(WsStatus::connected), QStringLiteral("WsStatus.connected"));
        QCOMPARE(enumName(WsStatus::authError), QStringLiteral("authError"));
        QCOMPARE(enumIndex(WsStatus::authError), 4);
        // The namespace is not part of the text, so both sides read "GameResult.draw". The text
        // alone cannot tell the two enums apart.
        QCOMPARE(enumText(local_games::GameResult::draw), enumText(records::GameResult::draw));
        QCOMPARE(enumText(Holder::Inner::Side::black), QStringLiteral("Side.black"));
        QCOMPARE(enumValues<WsStatus>().size(), size_t(5));
        QCOMPARE(enumValues<stored::PieceStyle>().back(), stored::PieceStyle::obsidian);
        // Five values have the indexes 0 to 4, so 5 is just past the end and gives none instead of
        // an invalid enum value.
        QCOMPARE(enumFromIndex<WsStatus>(5), std::nullopt);
        QString logged;
        // The temporary QDebug ends with this statement, so its text is in the string before the
        // next line reads it. trimmed() drops the blank QDebug puts between items.
        QDebug(&logged) << WsStatus::reconnecting;
        QCOMPARE(logged.trimmed(), QStringLiteral("WsStatus.reconnecting"));
    }

    void enumReadBack_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << "wood" << int(stored::PieceStyle::wood);
        // classic is the fallback enumReadBack() passes in. A name must match exactly, so a
        // capital letter, an empty text or a leading blank all end there.
        QTest::newRow("other case") << "Wood" << int(stored::PieceStyle::classic);
        QTest::newRow("empty") << "" << int(stored::PieceStyle::classic);
        QTest::newRow("last") << "obsidian" << int(stored::PieceStyle::obsidian);
        QTest::newRow("padded") << " wood" << int(stored::PieceStyle::classic);
    }
    void enumReadBack() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QCOMPARE(int(enumFromName(stored, stored::PieceStyle::classic)), expected);
    }

    void valueTextForm() {
        const Sample s{QStringLiteral("g1"), {QStringLiteral("a"), QStringLiteral("b")},
                       {{QStringLiteral("3"), QStringLiteral("good")}}, std::nullopt, WsStatus::connected};
        QCOMPARE(s.toString(),
                 QStringLiteral("Sample(id: g1, tags: [a, b], comments: {3: good}, count: null, status: WsStatus.connected)"));
        // An optional without a value prints as null, where an empty text would print nothing
        // after the colon.
        const FirebaseStartupState f{FirebaseStartupStatus::timedOut, 4000, std::nullopt};
        QCOMPARE(f.toString(),
                 QStringLiteral("FirebaseStartupState(status: FirebaseStartupStatus.timedOut, elapsedMs: 4000, detail: null)"));
    }

    void copyWithKeepsOtherFields() {
        const Sample s{QStringLiteral("g1"), {QStringLiteral("a")}, {}, 3, WsStatus::connected};
        // The change is made on a copy: s keeps its count of 3 while t gets 4, which is also why
        // the two differ at the end.
        const Sample t = copyWith(s, [](Sample& v) { v.count = 4; });
        QCOMPARE(t.id, s.id);
        QCOMPARE(t.tags, s.tags);
        QCOMPARE(t.status, s.status);
        QCOMPARE(t.count, std::optional<int>(4));
        QVERIFY(t != s);
    }

    // Equal values hash equal; a change in any field, or in list order, tells them apart.
    void equalityAndHash_data() {
        QTest::addColumn<bool>("equal");
        QTest::addColumn<QString>("aText");
        QTest::addColumn<QString>("bText");
        QTest::addColumn<size_t>("aHash");
        QTest::addColumn<size_t>("bHash");
        // Generic so that Sample and FirebaseStartupState can share it. The results are worked out
        // here because the columns hold plain types, not the classes themselves.
        const auto row = [](const char* name, const auto& a, const auto& b) {
            QTest::newRow(name) << (a == b) << a.toString() << b.toString() << qHash(a) << qHash(b);
        };
        const Sample base{QStringLiteral("g"), {QStringLiteral("x"), QStringLiteral("y")},
                          {{QStringLiteral("1"), QStringLiteral("a")}, {QStringLiteral("2"), QStringLiteral("b")}},
                          1, WsStatus::connected};
        Sample separate = base;
        // A copied QStringList shares its data with the original. Assigning a list built
        // separately makes the comparison look at the elements.
        separate.tags = QStringList{QStringLiteral("x")} << QStringLiteral("y");
        // QMap keeps its keys sorted, so inserting 2 before 1 leaves the same map as the base
        // value and the row expects equal hashes.
        QMap<QString, QString> reversed;
        reversed.insert(QStringLiteral("2"), QStringLiteral("b"));
        reversed.insert(QStringLiteral("1"), QStringLiteral("a"));
        row("equal copy", base, separate);
        row("map inserted in another order", base, copyWith(base, [&](Sample& v) { v.comments = reversed; }));
        row("tags in another order", base,
            copyWith(base, [](Sample& v) { v.tags = {QStringLiteral("y"), QStringLiteral("x")}; }));
        row("enum field differs", base, copyWith(base, [](Sample& v) { v.status = WsStatus::authError; }));
        row("optional emptied", base, copyWith(base, [](Sample& v) { v.count.reset(); }));
        const FirebaseStartupState ready{FirebaseStartupStatus::ready, 12, QStringLiteral("ok")};
        row("startup state equal", ready, FirebaseStartupState(ready));
        row("startup state differs", ready, copyWith(ready, [](FirebaseStartupState& v) { v.detail.reset(); }));
    }
    void equalityAndHash() {
        QFETCH(bool, equal);
        QFETCH(size_t, aHash);
        QFETCH(size_t, bHash);
        // Equal hashes are required of equal values. Different hashes for unequal ones are no
        // general rule of hashing, but these fixed rows demand them, to show that each changed
        // field reaches the hash.
        if (equal)
            QCOMPARE(aHash, bHash);
        else
            QVERIFY(aHash != bHash);
    }

    // The model classes of the app so far: equality as each class defines it,
    // and equal values hash equal.
    void modelClasses_data() {
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("expectEqual");
        QTest::addColumn<size_t>("aHash");
        QTest::addColumn<size_t>("bHash");
        // Stores the outcome of == next to the expected one, so a row can also state that two
        // values must differ. The size_t casts bring the result of each class's qHash into one
        // column type.
        const auto row = [](const char* name, const auto& a, const auto& b, bool expectEqual) {
            QTest::newRow(name) << (a == b) << expectEqual << size_t(qHash(a)) << size_t(qHash(b));
        };
        const PieceTextureKey key{"k", true, false, false, PieceStyle::wood, PieceFont::yuji};
        row("texture key equal", key, PieceTextureKey(key), true);
        row("texture key letter case", key, copyWith(key, [](PieceTextureKey& k) { k.letter = "K"; }), false);
        row("texture key font", key, copyWith(key, [](PieceTextureKey& k) { k.pieceFont = PieceFont::wenkai; }), false);
        row("square equal", BoardSquare{3, 4}, BoardSquare{3, 4}, true);
        // The same two numbers swapped: a square compares by position of its coordinates, not by
        // the pair as a set.
        row("square differs", BoardSquare{3, 4}, BoardSquare{4, 3}, false);
        row("avatar url equal", AvatarUrl{"a"}, AvatarUrl{"a"}, true);
        row("avatar url differs", AvatarUrl{"a"}, AvatarUrl{"b"}, false);
        const FirebaseStartupState s{FirebaseStartupStatus::failed, 12, QStringLiteral("x")};
        row("startup state equal", s, FirebaseStartupState(s), true);
        row("startup state status", s, copyWith(s, [](FirebaseStartupState& v) { v.status = FirebaseStartupStatus::ready; }), false);
    }
    void modelClasses() {
        QFETCH(bool, equal);
        QFETCH(bool, expectEqual);
        QFETCH(size_t, aHash);
        QFETCH(size_t, bHash);
        QCOMPARE(equal, expectEqual);
        // Unequal values may share a hash without breaking a hash table, so only equal rows are
        // compared here.
        if (equal) QCOMPARE(aHash, bHash);
    }

    void noticeEqualityIsById() {
        // The id is expected to be the third argument, the message key and the level name joined
        // by underscores: notice_error, try_again_later and error.
        const AppNotice a = AppNotice::create(NoticeLevel::error, "try_again_later", "notice_error", true);
        AppNotice b = a;
        // The id was fixed when the notice was created, so changing the key afterwards leaves b
        // equal to a.
        b.messageKey = "other";
        QVERIFY(a == b);
        QVERIFY(a.toString().startsWith("AppNotice(id: notice_error_try_again_later_error, level: NoticeLevel.error"));
    }

    void timeoutTextCutsToWholeSeconds_data() {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 s") << qint64(30000000) << "TimeoutException: join after 30s";
        // Whole seconds are cut, not rounded: 2900000 microseconds read 2s, and 999000 read 0s.
        QTest::newRow("2.9 s") << qint64(2900000) << "TimeoutException: join after 2s";
        QTest::newRow("999 ms") << qint64(999000) << "TimeoutException: join after 0s";
    }
    void timeoutTextCutsToWholeSeconds() {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        const TimeoutException e(QStringLiteral("join"), std::chrono::microseconds(micros));
        QCOMPARE(e.toString(), text);
        // Code that catches it as a std::exception sees the same text as code that calls
        // toString().
        QCOMPARE(QString::fromUtf8(e.what()), text);
    }

    void differentClassesWithEqualFieldsHashApart() {
        const Sample s{QStringLiteral("g"), {}, {}, 1, WsStatus::connected};
        const Twin t{QStringLiteral("g"), {}, {}, 1, WsStatus::connected};
        // The field values are the same on both sides, so the difference has to come from the
        // class itself being part of the hash.
        QVERIFY(s.hash() != t.hash());
        // An edit that changes nothing gives an equal value with an equal hash, so the set keeps
        // one entry.
        QSet<Sample> set{s, copyWith(s, [](Sample&) {})};
        QCOMPARE(set.size(), 1);
    }
};

QTEST_GUILESS_MAIN(EnumsAndValuesTest)
#include "test_enums_and_values.moc"
