/*
 * Checks how JSON is read, from raw bytes down to single fields. parseJson() gives none for a
 * malformed text, while readJson() throws an error that says why. The strictjson readers then take
 * fields out of a parsed record and answer in one of three ways, a value, none or a JsonTypeError,
 * which the tests turn into a word to compare with each row. Some refusals write log lines, so
 * several tests swap the log sink and put the previous one back before they compare.
 */
#include <QtTest>

#include <nlohmann/json.hpp>

#include "core/json_reader.h"
#include "core/structured_logger.h"

using namespace pelvaro;

class JsonReadingTest : public QObject {
    Q_OBJECT
private slots:
    // The strict field readers: the first key with a value wins, a missing or
    // null field is none, and any other type is a refusal, never a conversion.
    void strictFieldReaders_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("expected");  // the value read, "none", or "refused"
        QTest::newRow("text") << QByteArray(R"({"name":"An"})") << "text" << "An";
        // The order of the keys passed to the reader decides, not their order in the record:
        // displayName is asked for first, though it stands second here.
        QTest::newRow("first key wins") << QByteArray(R"({"display_name":"B","displayName":"A"})") << "text" << "A";
        QTest::newRow("null skipped") << QByteArray(R"({"displayName":null,"display_name":"B"})") << "text" << "B";
        QTest::newRow("absent") << QByteArray(R"({"other":1})") << "text" << "none";
        QTest::newRow("number is not a text") << QByteArray(R"({"name":42})") << "text" << "refused";
        QTest::newRow("flag") << QByteArray(R"({"online":false})") << "flag" << "false";
        QTest::newRow("text is not a flag") << QByteArray(R"({"online":"true"})") << "flag" << "refused";
        QTest::newRow("one is not a flag") << QByteArray(R"({"online":1})") << "flag" << "refused";
        QTest::newRow("integer") << QByteArray(R"({"count":-12})") << "integer" << "-12";
        QTest::newRow("fraction is not an integer") << QByteArray(R"({"count":1.5})") << "integer" << "refused";
        QTest::newRow("text is not an integer") << QByteArray(R"({"count":"12"})") << "integer" << "refused";
        // This is 2^64 - 1. It is a whole number but does not fit a qint64, and it is refused
        // instead of wrapping to -1.
        QTest::newRow("integer out of range") << QByteArray(R"({"count":18446744073709551615})") << "integer" << "refused";
        QTest::newRow("instant") << QByteArray(R"({"at":"2026-03-04T05:06:07.089Z"})") << "instant"
                                 << "2026-03-04T05:06:07.089Z";
        // The type is right and only the content cannot be read, so this is none; a field of the
        // wrong type is refused.
        QTest::newRow("unreadable instant") << QByteArray(R"({"at":"yesterday"})") << "instant" << "none";
        QTest::newRow("record not an object") << QByteArray("[1]") << "text" << "refused";
    }
    void strictFieldReaders() {
        QFETCH(QByteArray, record);
        QFETCH(QString, reader);
        QFETCH(QString, expected);
        // Parsed with the library directly, so a fault in parseJson() cannot disturb the field
        // tests.
        const Json object = Json::parse(record.toStdString());
        // Stays as it is when the reader returns an empty optional. No row reads a text that is
        // itself "none" or "refused", so the three outcomes cannot be confused.
        QString got = QStringLiteral("none");
        QStringList lines;
        const LogSink previous = setLogSink([&](const QString& line) { lines << line; });
        try {
            if (reader == "text") {
                if (const auto v = strictjson::text(object, {"displayName", "display_name", "name"})) got = *v;
            } else if (reader == "flag") {
                if (const auto v = strictjson::flag(object, {"online"})) got = *v ? "true" : "false";
            } else if (reader == "integer") {
                if (const auto v = strictjson::integer(object, {"count"})) got = QString::number(*v);
            } else if (const auto v = strictjson::instant(object, {"at"})) {
                got = v->toUTC().toString(Qt::ISODateWithMs);
            }
        } catch (const JsonTypeError&) {
            got = QStringLiteral("refused");
        }
        // Comes before the comparison because a failed QCOMPARE leaves the function at once, and
        // the sink captures a local list.
        setLogSink(previous);
        QCOMPARE(got, expected);
    }

    // The two numbers are equal in value but not in kind. The dump keeps the ".0", so a record
    // that is read and written back does not turn a real into an integer.
    void keepsIntegerAndRealApart() {
        const Json a = Json::parse("{\"v\":1500}");
        const Json b = Json::parse("{\"v\":1500.0}");
        QCOMPARE(QString::fromStdString(a.dump()), QStringLiteral("{\"v\":1500}"));
        QCOMPARE(QString::fromStdString(b.dump()), QStringLiteral("{\"v\":1500.0}"));
        QVERIFY(a["v"].is_number_integer());
        QVERIFY(b["v"].is_number_float());
    }

    // A value built in code can hold bytes that are not UTF-8; its text form
    // must still read instead of throwing out of a log line or a screen.
    void textFormOfNonUtf8() {
        // The byte 0xff occurs nowhere in valid UTF-8, and the library's plain dump() throws on
        // it. The list around the text forces the reader to print JSON instead of handing back a
        // string.
        const Json record{{"v", Json::array({std::string("a\xff")})}};
        QString got;
        try {
            got = strictjson::textOfAny(record, {"v"}).value_or(QString());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // The three bytes ef bf bd are U+FFFD in UTF-8: the bad byte is replaced and the text
        // around it is kept.
        QCOMPARE(got, QString::fromUtf8("[\"a\xef\xbf\xbd\"]"));
    }

    void malformedInputIsNoneNotAnException() {
        QVERIFY(!parseJson(std::string_view("{\"a\":")).has_value());
        QVERIFY(!parseJson(QByteArray("\xff\xfe")).has_value());
        // The library would stop at the NUL and read 1.
        QVERIFY(!parseJson(std::string_view("1\0{\"a\"", 6)).has_value());
        // Seven characters of complete JSON with a NUL as the eighth: even a trailing NUL is
        // refused. The length is given because a view made from the literal alone would end before
        // the NUL.
        QVERIFY(!parseJson(std::string_view("{\"a\":1}\0", 8)).has_value());
        // A lone surrogate escape does not mend an unfinished text or a short escape.
        QVERIFY(!parseJson(QByteArray("{\"n\":\"\\ud800")).has_value());
        // The escape has three hex digits where JSON needs four.
        QVERIFY(!parseJson(QByteArray("{\"n\":\"\\ud8\"}")).has_value());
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
        // The first high half is followed by another high half, so it stands alone and is
        // replaced. The second one has its low half and reads as one whole character.
        QTest::newRow("two highs") << QByteArray("{\"n\":\"\\ud800\\ud83d\\ude00\"}") << QString("\uFFFD\U0001F600");
        // A low half cannot start a pair and the high half has nothing after it, so each is
        // replaced on its own.
        QTest::newRow("reversed pair") << QByteArray("{\"n\":\"\\ude00\\ud83d\"}") << QString("\uFFFD\uFFFD");
        QTest::newRow("whole pair") << QByteArray("{\"n\":\"\\ud83d\\ude00\"}") << QString("\U0001F600");
        QTest::newRow("escaped backslash") << QByteArray("{\"n\":\"\\\\ud800\"}") << QString("\\ud800");
        // An escape does follow the high half, but it is a line break and not a low half, so it
        // must survive the replacement.
        QTest::newRow("high then text escape") << QByteArray("{\"n\":\"\\ud800\\n\"}") << QString("\uFFFD\n");
    }
    void loneSurrogateEscapes() {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        const auto parsed = parseJson(json);
        QVERIFY(parsed.has_value());
        QCOMPARE(strictjson::text(*parsed, {"n"}), std::optional<QString>(name));
    }

    // Converting a number outside the integer's range is undefined behaviour
    // in the library's get<>(): such numbers are refused with a log line.
    // The rules features read older replies with: each option widens what is
    // taken, a forgiving field reads what it cannot take as none, and the range
    // holds for every form.
    void integerRules_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("expected");  // the value read, "none", or "refused"
        // The value is JSON source, so a text carries its own quotes. The rule number is an index
        // into the array in integerRules(), and the two have to be kept in step.
        const auto row = [](const char* name, const char* value, int rule, const char* expected) {
            QTest::newRow(name) << QByteArray(value) << rule << QString::fromLatin1(expected);
        };
        // 0: fractions; 1: digits texts, int range, forgiving; 2: written texts; 3: required
        row("fraction cut", "-2.7", 0, "-2");
        // Allowing fractions does not widen the range, and this rule is not forgiving, so the
        // number is refused and not cut.
        row("fraction out of range", "1e308", 0, "refused");
        row("text with fractions allowed", "\"3\"", 0, "refused");
        row("missing", "null", 0, "none");
        row("digits text", "\"-16\"", 1, "-16");
        row("digits text with blanks", "\" 16\"", 1, "none");
        // One more than the largest int, 2147483647. The rule is forgiving, so the value becomes
        // none where a stricter rule would refuse it.
        row("digits text beyond int", "\"2147483648\"", 1, "none");
        row("integer beyond int", "2147483648", 1, "none");
        row("fraction without the option", "1.5", 1, "none");
        row("flag", "true", 1, "none");
        row("written text with blanks", "\" +42 \"", 2, "42");
        // Hexadecimal is taken in written texts: 0x5DC is 5 * 256 + 13 * 16 + 12 = 1500.
        row("written hexadecimal", "\"0x5DC\"", 2, "1500");
        row("written text not a number", "\"12a\"", 2, "refused");
        row("required present", "7", 3, "7");
        row("required missing", "null", 3, "refused");
        row("required mistyped", "\"7\"", 3, "refused");
        // 4: held to an int, fractions cut
        row("held above", "1e308", 4, "2147483647");
        row("held below", "-1e308", 4, "-2147483648");
        // 2^64 - 1 is above the qint64 range as well. It still ends at the upper bound of an int
        // and does not wrap to a negative number first.
        row("held beyond 2^64", "18446744073709551615", 4, "2147483647");
        row("held fraction cut", "-3.9", 4, "-3");
        // Holding a number to the range says nothing about types, so a text is refused even when
        // its digits would fit.
        row("held text refused", "\"5\"", 4, "refused");
    }
    void integerRules() {
        using Rule = strictjson::IntegerRule;
        QFETCH(QByteArray, value);
        QFETCH(int, rule);
        QFETCH(QString, expected);
        // Indexed by the rule column, so a new rule belongs at the end. Entry 3 is the plain rule
        // without options; what sets it apart is that integerRules() reads it through
        // requiredInteger().
        const Rule rules[] = {
            Rule{.fractions = true},
            Rule{.lo = INT_MIN, .hi = INT_MAX, .texts = Rule::Texts::digits, .forgiving = true},
            Rule{.texts = Rule::Texts::written},
            Rule{},
            Rule{.lo = INT_MIN, .hi = INT_MAX, .fractions = true, .saturating = true},
        };
        const Json record{{"n", Json::parse(value.toStdString())}};
        // Swallows the log lines that refused numbers cause; this test judges only the outcome.
        const LogSink previous = setLogSink([](const QString&) {});
        QString got = QStringLiteral("none");
        try {
            // requiredInteger() returns a plain number and not an optional, so a missing field has
            // no other way out than the JsonTypeError caught below.
            if (rule == 3) got = QString::number(strictjson::requiredInteger(record, {"n"}, rules[rule]));
            else if (const auto n = strictjson::integer(record, {"n"}, rules[rule])) got = QString::number(*n);
        } catch (const JsonTypeError&) {
            got = QStringLiteral("refused");
        }
        setLogSink(previous);
        QCOMPARE(got, expected);
    }

    // The other field kinds a reply's readers need: each row reads one value
    // under "v" (or a record that is no object) as that kind.
    void fieldKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");  // the value read, "none", or "refused"
        // The name of a row is made of its kind and value, so a failure shows its input at once.
        const auto row = [](const char* kind, const char* value, const char* expected) {
            QTest::newRow(qPrintable(QString("%1 %2").arg(kind, value))) << QString(kind) << QByteArray(value)
                                                                          << QString::fromUtf8(expected);
        };
        row("date", "\"2024-03-05T08:00:00Z\"", "2024-03-05");
        row("date", "\"yesterday\"", "none");
        // The same text as in the row above, but read with the option that refuses it. A null is
        // still none under that option, and a number is refused for its type.
        row("date refused", "\"yesterday\"", "refused");
        row("date refused", "null", "none");
        row("date refused", "7", "refused");
        row("text form", "\"Lan\"", "Lan");
        row("text form", "12", "12");
        // A real without a fraction prints like an integer here, unlike in dump(), which keeps the
        // ".0".
        row("text form", "12.0", "12");
        row("text form", "1.5", "1.5");
        row("text form", "true", "true");
        row("text form", "[1]", "[1]");
        row("text form", "null", "none");
        row("real", "1520.5", "1520.5");
        row("real", "\" 8.25 \"", "8.25");
        row("real", "\"x\"", "none");
        // The rule for reals is forgiving, so a value of another type becomes none; without that
        // option it would count as a refusal.
        row("real", "{}", "none");
        row("integers", "[1, 2.9, -3]", "1,2,-3");
        // An empty list is a value of its own and gives an empty text here, not none.
        row("integers", "[]", "");
        // One bad element refuses the whole list; it is neither skipped nor read as zero, so a
        // caller never gets a shortened list.
        row("integers", "[1, null]", "refused");
        row("integers", "[1, \"2\"]", "refused");
        row("integers", "{}", "refused");
        // The entries come out sorted by key, not in the order of the record, where b stands
        // first.
        row("text map", R"({"b":"2","a":"1"})", "a=1,b=2");
        row("text map", "{}", "");
        row("text map", R"({"a":"1","b":2})", "refused");
        row("text map", R"({"a":null})", "refused");
        row("text map", R"(["a"])", "refused");
        row("text map", "null", "none");
        row("no object", "[1]", "none");
        row("loose text", "\"Lan\"", "Lan");
        // Strict text refuses a number; the loose reader takes it as none, the same as a missing
        // field.
        row("loose text", "7", "none");
        row("loose text", "null", "none");
    }
    void fieldKinds() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        const Json v = Json::parse(value.toStdString());
        const Json record{{"v", v}};
        QString got = QStringLiteral("none");
        try {
            if (kind == "date" || kind == "date refused") {
                // Picks what an unreadable text turns into. The option covers the content of a
                // text and not a wrong type, which is why the number 7 is expected to be refused.
                const auto unreadable = kind == "date" ? strictjson::Unreadable::missing : strictjson::Unreadable::refused;
                if (const auto d = strictjson::instant(record, {"v"}, nullptr, unreadable)) got = d->date().toString(Qt::ISODate);
            } else if (kind == "text form") {
                if (const auto t = strictjson::textOfAny(record, {"v"})) got = *t;
            } else if (kind == "real") {
                if (const auto d = strictjson::real(record, {"v"}, strictjson::RealRule{.texts = true, .forgiving = true}))
                    got = QString::number(*d);
            } else if (kind == "integers") {
                if (const auto list = strictjson::integers(record, {"v"}, strictjson::IntegerRule{.fractions = true})) {
                    QStringList parts;
                    for (qint64 n : *list) parts << QString::number(n);
                    got = parts.join(',');
                }
            } else if (kind == "text map") {
                if (const auto map = strictjson::textMap(record, {"v"})) {
                    QStringList parts;
                    for (auto it = map->begin(); it != map->end(); ++it) parts << it.key() + '=' + it.value();
                    got = parts.join(',');
                }
            } else if (kind == "loose text") {
                if (const auto t = strictjson::looseText(record, {"v"})) got = *t;
                // Here v is passed as if it were the record. It is a text, a number or null in the
                // rows of this kind, so the loose reader must find nothing; if it did, this
                // message would replace the result and fail the row.
                if (strictjson::looseText(v, {"v"})) got = QStringLiteral("read a field of a record that is no object");
            } else if (kind == "no object") {
                // A record of another shape has no fields instead of being refused.
                if (const auto t = strictjson::text(strictjson::fields(v), {"v"})) got = *t;
            }
        } catch (const JsonTypeError&) {
            got = QStringLiteral("refused");
        }
        QCOMPARE(got, expected);
    }

    void integersAreRangeChecked_data() {
        // asInt chooses between the int and the qint64 form of jsonInteger(). Where fits is false,
        // the value column is a filler that is not compared.
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<bool>("asInt");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("value");
        QTest::newRow("1e308") << QByteArray("1e308") << false << false << qint64(0);
        QTest::newRow("-1e308") << QByteArray("-1e308") << false << false << qint64(0);
        // One past the largest qint64. That maximum has no exact double and rounds up to this very
        // number, so a check of the form "not above the maximum" done in doubles would let it
        // through.
        QTest::newRow("2^63 as a real") << QByteArray("9223372036854775808.0") << false << false << qint64(0);
        QTest::newRow("2^64 - 1") << QByteArray("18446744073709551615") << false << false << qint64(0);
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << false << false << qint64(0);
        QTest::newRow("largest") << QByteArray("9223372036854775807") << false << true
                                 << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << false << true
                                  << std::numeric_limits<qint64>::min();
        // -2^63 is a power of two, so the double is exact and is the smallest qint64 itself: this
        // end of the range belongs to it, while +2^63 at the other end does not.
        QTest::newRow("-2^63 as a real") << QByteArray("-9223372036854775808.0") << false << true
                                         << std::numeric_limits<qint64>::min();
        QTest::newRow("fraction cut toward zero") << QByteArray("-1.9") << false << true << qint64(-1);
        // Fits a qint64 easily; only the int form has to refuse it. Its negative counterpart in
        // the next row is the smallest int and is taken.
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
        // Without a template argument the qint64 form is used. Both results go into one qint64
        // optional so that the checks below serve either form.
        if (!asInt) read = jsonInteger(v, "count");
        else if (const auto n = jsonInteger<int>(v, "count")) read = *n;
        // The strict reader takes whole numbers only, through the same check.
        const Json holder{{"count", v}};
        std::optional<qint64> strict;
        bool refused = false;
        try {
            strict = strictjson::integer(holder, {"count"});
        } catch (const JsonTypeError&) {
            refused = true;
        }
        setLogSink(previous);
        QCOMPARE(read.has_value(), fits);
        if (fits) QCOMPARE(*read, value);
        // Both readers write to this list. A number out of range must leave a line that names the
        // field, and one that fits must leave none, even for -1.9, which the strict reader refuses
        // for its kind.
        QCOMPARE(lines.filter("count").size() >= 1, !fits);
        // The strict reader was called with its default range, so it takes 2^31, which the int
        // form refuses. Comparing the two makes sense for the qint64 rows alone.
        if (!asInt) {
            // Strict reading asks for two things, a fitting number and an integer kind. So
            // -9223372036854775808.0 is read by jsonInteger() but refused here, because it is
            // written as a real.
            QCOMPARE(refused, !(fits && v.is_number_integer()));
            if (!refused) QCOMPARE(strict, read);
        }
        // This builds a JSON text holding the digit 5 and does not parse a number. Texts are not
        // converted.
        QVERIFY(!jsonInteger(Json("5"), "count").has_value());
    }

    // The reader builds what the library's parser builds: keys in the order
    // read, a repeated key in its first place with its last value, in small
    // objects and in large ones alike.
    void readsWhatTheLibraryReads_data() {
        QTest::addColumn<QByteArray>("text");
        std::string wide = "{";
        // 7919 and 300 have no common factor, so the product runs through each number from 0 to
        // 299 once, in mixed order: k0, k119, k238, k57 and so on. This gives a large object with
        // no repeats yet.
        for (int i = 0; i < 300; ++i) wide += "\"k" + std::to_string((i * 7919) % 300) + "\":" + std::to_string(i) + ",";
        // Repeats k5 and k0, which are already in the object, and puts a repeated y into a nested
        // one. k0 has to stay the first key while its value changes from 0 to null.
        wide += "\"k5\":{\"z\":1,\"a\":[1,{\"y\":2,\"b\":3,\"y\":4}]},\"k0\":null}";
        // The expected result is {"b":3,"a":2,"c":{"x":[2]}}: b keeps its first place and takes
        // its last value, and x changes from a number to a list.
        QTest::newRow("repeats in a small object") << QByteArray(R"({"b":1,"a":2,"b":3,"c":{"x":1,"x":[2]}})");
        QTest::newRow("repeats in a large object") << QByteArray::fromStdString(wide);
        // The last number is 2^64 - 1, which fits only an unsigned 64-bit integer; read as a real
        // it would lose digits and print differently.
        QTest::newRow("scalars and lists") << QByteArray(R"([1,-2,3.5,"t",true,false,null,[],{},[[{}]],18446744073709551615])");
        QTest::newRow("a bare value") << QByteArray("\"x\"");
    }
    void readsWhatTheLibraryReads() {
        QFETCH(QByteArray, text);
        const Json expected = Json::parse(text.toStdString());
        const auto read = parseJson(text);
        QVERIFY(read.has_value());
        // The dump shows the order of the keys and the kind of each number. The comparison with ==
        // alone would not do, since the library treats 1 and 1.0 as equal.
        QCOMPARE(read->dump(), expected.dump());
        QVERIFY(*read == expected);
    }

    void refusalsSayWhy() {
        // Three different reasons for refusal: a text that ends too early, a second value after a
        // complete one, and a byte that is not UTF-8.
        for (const QByteArray& text : {QByteArray("{\"a\":"), QByteArray("[1] 2"), QByteArray("\xff")}) {
            try {
                readJson(text);
                // Reached only if readJson() did not throw, so accepting one of these texts fails
                // the test instead of passing silently.
                QFAIL("read a malformed text");
            } catch (const JsonFormatError& e) {
                QVERIFY2(std::string(e.what()).find("parse error") != std::string::npos, e.what());
            }
        }
        // None of the 300 brackets is closed, so the text is malformed whatever nesting cap is
        // set.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, readJson(std::string(300, '[')));
    }

    // Values are copied and printed recursively, so outside JSON nested past
    // the cap is refused instead of overflowing the stack later.
    void nestingIsCapped() {
        // The object is one level and the lists inside it are the rest: nested(3) gives
        // {"a":[[]]}. The depth has to be at least 2, since with 1 the key would have no value.
        const auto nested = [](int depth) {
            return "{\"a\":" + std::string(std::size_t(depth - 1), '[') + std::string(std::size_t(depth - 1), ']') + "}";
        };
        // The cap itself is still allowed and one level more is refused, which pins the limit from
        // both sides.
        QVERIFY(parseJson(nested(kMaxJsonDepth)).has_value());
        QVERIFY(!parseJson(nested(kMaxJsonDepth + 1)).has_value());
        // Deep enough that reading or destroying it level by level could exhaust the stack, so the
        // refusal must not itself depend on recursion over the whole depth.
        QVERIFY(!parseJson(nested(200000)).has_value());
        QCOMPARE(jsonNestingDepth(nested(kMaxJsonDepth)), kMaxJsonDepth);
        // Brackets inside texts, escaped quotes included, do not count.
        const std::string quoted = "{\"a\":\"[[[{{\\\"[[[\"}";
        // Only the outer brace counts. If the escaped quote were taken for the end of the text,
        // the three brackets after it would raise the result to 4.
        QCOMPARE(jsonNestingDepth(quoted), 1);
        // Closing brackets with nothing open do not take the count below zero. Otherwise three of
        // them and one opening bracket would end at -2 and the peak would stay at 0 instead of 1.
        QCOMPARE(jsonNestingDepth("]]]["), 1);
    }
};

QTEST_GUILESS_MAIN(JsonReadingTest)
#include "test_json_reader.moc"
