#include <QtTest>

#include <nlohmann/json.hpp>

#include "core/json_reader.h"
#include "core/structured_logger.h"

using namespace pelvaro;

class JsonReaderTest : public QObject {
    Q_OBJECT
private slots:
    void keyForms_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("snake");
        QTest::addColumn<QString>("camel");
        QTest::newRow("camel") << "accessToken" << "access_token" << "accessToken";
        QTest::newRow("snake") << "refresh_token" << "refresh_token" << "refreshToken";
        QTest::newRow("acronym") << "userID" << "user_id" << "userID";
        QTest::newRow("digits") << "top3Moves" << "top3_moves" << "top3Moves";
        QTest::newRow("plain") << "elo" << "elo" << "elo";
    }
    void keyForms() {
        QFETCH(QString, key);
        QFETCH(QString, snake);
        QFETCH(QString, camel);
        QCOMPARE(QString::fromStdString(toSnakeCase(key.toStdString())), snake);
        QCOMPARE(QString::fromStdString(toCamelCase(snake.toStdString())), camel == "userID" ? "userId" : camel);
    }

    void readsEitherSpellingWithDefaults() {
        const Json data = Json::parse(R"({
            "access_token": "a", "refreshToken": "r", "display_name": null, "elo": 1500.0,
            "games": "12", "isGuest": "true", "online": 1, "user_id": 42, "profile": {"avatar_url": "x"},
            "tags": ["a", 2], "bad": {"x": 1}})");
        const JsonReader r(data);
        QCOMPARE(r.string("accessToken"), QStringLiteral("a"));
        QCOMPARE(r.string("refresh_token"), QStringLiteral("r"));
        QCOMPARE(r.string("displayName", QStringLiteral("Player")), QStringLiteral("Player"));  // null → default
        QCOMPARE(r.integer("elo"), qint64(1500));
        QCOMPARE(r.number("elo"), 1500.0);
        QCOMPARE(r.integer("games"), qint64(12));
        QCOMPARE(r.boolean("is_guest"), true);
        QCOMPARE(r.boolean("online"), true);
        QCOMPARE(r.string("userId"), QStringLiteral("42"));
        QCOMPARE(r.string("userID"), QStringLiteral("42"));
        QCOMPARE(r.object("profile").string("avatarUrl"), QStringLiteral("x"));
        QCOMPARE(r.stringList("tags"), (QStringList{"a", "2"}));
        QCOMPARE(r.integer("bad", 7), qint64(7));           // wrong type → default
        QCOMPARE(r.string("bad", QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(r.object("missing").string("x", QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(r.array("missing").empty());
        QVERIFY(!r.has("nothing"));
    }

    void keepsIntegerAndRealApart() {
        const Json a = Json::parse("{\"v\":1500}");
        const Json b = Json::parse("{\"v\":1500.0}");
        QCOMPARE(QString::fromStdString(a.dump()), QStringLiteral("{\"v\":1500}"));
        QCOMPARE(QString::fromStdString(b.dump()), QStringLiteral("{\"v\":1500.0}"));
        QVERIFY(a["v"].is_number_integer());
        QVERIFY(b["v"].is_number_float());
    }

    void malformedInputIsNoneNotAnException() {
        QVERIFY(!parseJson(std::string_view("{\"a\":")).has_value());
        QVERIFY(!parseJson(QByteArray("\xff\xfe")).has_value());
        // The library would stop at the NUL and read 1.
        QVERIFY(!parseJson(std::string_view("1\0{\"a\"", 6)).has_value());
        QVERIFY(!parseJson(std::string_view("{\"a\":1}\0", 8)).has_value());
        // A lone surrogate escape does not mend an unfinished text or a short escape.
        QVERIFY(!parseJson(QByteArray("{\"n\":\"\\ud800")).has_value());
        QVERIFY(!parseJson(QByteArray("{\"n\":\"\\ud8\"}")).has_value());
        const Json notObject = Json::parse("[1,2]");
        QCOMPARE(JsonReader(notObject).string("a", QStringLiteral("d")), QStringLiteral("d"));
    }

    // Half a surrogate pair, escaped, reads as U+FFFD instead of losing the
    // whole text; a whole pair, a doubled backslash and the same letters
    // outside a text stay as they are.
    void loneSurrogateEscapes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::newRow("lone high") << QByteArray("{\"n\":\"A\\ud800B\"}") << QString("A\uFFFDB");
        QTest::newRow("lone high at end") << QByteArray("{\"n\":\"A\\uD83D\"}") << QString("A\uFFFD");
        QTest::newRow("lone low") << QByteArray("{\"n\":\"\\udc00x\"}") << QString("\uFFFDx");
        QTest::newRow("two highs") << QByteArray("{\"n\":\"\\ud800\\ud83d\\ude00\"}") << QString("\uFFFD\U0001F600");
        QTest::newRow("reversed pair") << QByteArray("{\"n\":\"\\ude00\\ud83d\"}") << QString("\uFFFD\uFFFD");
        QTest::newRow("whole pair") << QByteArray("{\"n\":\"\\ud83d\\ude00\"}") << QString("\U0001F600");
        QTest::newRow("escaped backslash") << QByteArray("{\"n\":\"\\\\ud800\"}") << QString("\\ud800");
        QTest::newRow("high then text escape") << QByteArray("{\"n\":\"\\ud800\\n\"}") << QString("\uFFFD\n");
    }
    void loneSurrogateEscapes() {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        const auto parsed = parseJson(json);
        QVERIFY(parsed.has_value());
        QCOMPARE(JsonReader(*parsed).string("n"), name);
    }

    // Converting a number outside the integer's range is undefined behaviour
    // in the library's get<>(): such numbers are refused with a log line.
    void integersAreRangeChecked_data() {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<bool>("asInt");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("value");
        QTest::newRow("1e308") << QByteArray("1e308") << false << false << qint64(0);
        QTest::newRow("-1e308") << QByteArray("-1e308") << false << false << qint64(0);
        QTest::newRow("2^63 as a real") << QByteArray("9223372036854775808.0") << false << false << qint64(0);
        QTest::newRow("2^64 - 1") << QByteArray("18446744073709551615") << false << false << qint64(0);
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << false << false << qint64(0);
        QTest::newRow("largest") << QByteArray("9223372036854775807") << false << true
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << false << true
                                  << std::numeric_limits<qint64>::min();
        QTest::newRow("-2^63 as a real") << QByteArray("-9223372036854775808.0") << false << true
                                         << std::numeric_limits<qint64>::min();
        QTest::newRow("fraction cut toward zero") << QByteArray("-1.9") << false << true << qint64(-1);
        QTest::newRow("int: 2^31") << QByteArray("2147483648") << true << false << qint64(0);
        QTest::newRow("int: -2^31") << QByteArray("-2147483648") << true << true << qint64(-2147483648LL);
        QTest::newRow("int: 1e10 as a real") << QByteArray("1e10") << true << false << qint64(0);
    }
    void integersAreRangeChecked() {
        QFETCH(QByteArray, number);
        QFETCH(bool, asInt);
        QFETCH(bool, fits);
        QFETCH(qint64, value);
        const Json v = Json::parse(number.toStdString());
        QStringList lines;
        const LogSink previous = setLogSink([&](const QString& line) { lines << line; });
        std::optional<qint64> read;
        if (!asInt) read = jsonInteger(v, "count");
        else if (const auto n = jsonInteger<int>(v, "count")) read = *n;
        const Json holder{{"count", v}};
        const auto viaReader = JsonReader(holder).optInteger("count");
        setLogSink(previous);
        QCOMPARE(read.has_value(), fits);
        if (fits) QCOMPARE(*read, value);
        QCOMPARE(lines.filter("count").size() >= 1, !fits);
        if (!asInt) QCOMPARE(viaReader, read);
        QVERIFY(!jsonInteger(Json("5"), "count").has_value());
    }

    // The reader builds what the library's parser builds: keys in the order
    // read, a repeated key in its first place with its last value, in small
    // objects and in large ones alike.
    void readsWhatTheLibraryReads_data() {
        QTest::addColumn<QByteArray>("text");
        std::string wide = "{";
        for (int i = 0; i < 300; ++i) wide += "\"k" + std::to_string((i * 7919) % 300) + "\":" + std::to_string(i) + ",";
        wide += "\"k5\":{\"z\":1,\"a\":[1,{\"y\":2,\"b\":3,\"y\":4}]},\"k0\":null}";
        QTest::newRow("repeats in a small object") << QByteArray(R"({"b":1,"a":2,"b":3,"c":{"x":1,"x":[2]}})");
        QTest::newRow("repeats in a large object") << QByteArray::fromStdString(wide);
        QTest::newRow("scalars and lists") << QByteArray(R"([1,-2,3.5,"t",true,false,null,[],{},[[{}]],18446744073709551615])");
        QTest::newRow("a bare value") << QByteArray("\"x\"");
    }
    void readsWhatTheLibraryReads() {
        QFETCH(QByteArray, text);
        const Json expected = Json::parse(text.toStdString());
        const auto read = parseJson(text);
        QVERIFY(read.has_value());
        QCOMPARE(read->dump(), expected.dump());
        QVERIFY(*read == expected);
    }

    void refusalsSayWhy() {
        for (const QByteArray& text : {QByteArray("{\"a\":"), QByteArray("[1] 2"), QByteArray("\xff")}) {
            try {
                readJson(text);
                QFAIL("read a malformed text");
            } catch (const JsonFormatError& e) {
                QVERIFY2(std::string(e.what()).find("parse error") != std::string::npos, e.what());
            }
        }
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, readJson(std::string(300, '[')));
    }

    // Values are copied and printed recursively, so outside JSON nested past
    // the cap is refused instead of overflowing the stack later.
    void nestingIsCapped() {
        const auto nested = [](int depth) {
            return "{\"a\":" + std::string(std::size_t(depth - 1), '[') + std::string(std::size_t(depth - 1), ']') + "}";
        };
        QVERIFY(parseJson(nested(kMaxJsonDepth)).has_value());
        QVERIFY(!parseJson(nested(kMaxJsonDepth + 1)).has_value());
        QVERIFY(!parseJson(nested(200000)).has_value());
        QCOMPARE(jsonNestingDepth(nested(kMaxJsonDepth)), kMaxJsonDepth);
        // Brackets inside texts, escaped quotes included, do not count.
        const std::string quoted = "{\"a\":\"[[[{{\\\"[[[\"}";
        QCOMPARE(jsonNestingDepth(quoted), 1);
        QCOMPARE(jsonNestingDepth("]]]["), 1);
    }
};

QTEST_GUILESS_MAIN(JsonReaderTest)
#include "test_json_reader.moc"
