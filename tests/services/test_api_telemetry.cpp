// Route normalisation and grouping, payload masking, server timestamps and failure texts.
#include "services/api_telemetry.h"
#include "services/result.h"
#include "services/server_time.h"

#include <QtTest>

using namespace pelvaro;

// Table-driven Qt tests for route grouping, masking of JSON and form data, server time parsing,
// and the Failure and Result types. Qt Test runs a slot ending in _data first to fill a table,
// then runs the slot of the same name once per row, where QFETCH reads a column by name and type.
// The tests share no state. Registering std::optional<double> as a metatype lets the timestamp
// table hold an expected value that may be absent.
Q_DECLARE_METATYPE(std::optional<double>)

class ApiTelemetryTest : public QObject {
    Q_OBJECT
private slots:
    // The signature drops the leading slash and appends the length of a replaced segment:
    // 6f1c2a9b3d has ten characters, so it becomes :id10. Depth counts the path segments.
    void routes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("group");
        QTest::newRow("id in the middle") << "/api/users/6f1c2a9b3d/history" << "/api/users/:id/history"
                                          << "api/users/:id10/history" << 4 << "users";
        // This row and the next pin the boundary: a segment of eight characters is replaced, one
        // of seven is kept.
        QTest::newRow("eight characters is an id") << "/api/users/abcdefgh" << "/api/users/:id" << "api/users/:id8" << 3
                                                   << "users";
        QTest::newRow("seven characters is not") << "/api/users/abcdefg" << "/api/users/abcdefg"
                                                 << "api/users/abcdefg" << 3 << "users";
        // The text after the question mark must go before segments are measured, or the last
        // segment would be long enough to count as an id.
        QTest::newRow("query is not part of the route") << "/api/friends?x=12345678" << "/api/friends"
                                                        << "api/friends" << 2 << "friends";
        QTest::newRow("login") << "/api/auth/login" << "/api/auth/login" << "api/auth/login" << 3 << "auth_login";
        // forgot-password has fifteen characters, so it is replaced although it is a word. The
        // group is still auth, because only login gets a group of its own.
        QTest::newRow("other auth") << "/api/auth/forgot-password" << "/api/auth/:id" << "api/auth/:id15" << 3
                                    << "auth";
        // With an id right after api there is no name to group by, so the group joins all the
        // segments without their colons.
        QTest::newRow("two ids under api") << "/api/abcdefgh/ijklmnop" << "/api/:id/:id" << "api/:id8/:id8" << 3
                                           << "api_id_id";
        QTest::newRow("outside api") << "/upload/avatar" << "/upload/avatar" << "upload/avatar" << 2 << "upload";
        QTest::newRow("root") << "/" << "/" << "" << 0 << "unknown";
    }
    void routes() {
        QFETCH(QString, path);
        QFETCH(QString, normalized);
        QCOMPARE(normalizeRoute(path), normalized);
        QFETCH(QString, signature);
        QFETCH(int, depth);
        QFETCH(QString, group);
        QCOMPARE(routeSignature(path), signature);
        QCOMPARE(routeDepth(path), depth);
        // The group is computed from the normalized route, while the signature and depth take the
        // raw path; the signature needs it because :id no longer tells the original length.
        QCOMPARE(endpointGroup(normalized), group);
    }

    // Status 0 is not an HTTP status; it falls into the network family instead of a numbered one.
    void statusFamilies() {
        QCOMPARE(statusFamily(0), QString("network"));
        QCOMPARE(statusFamily(404), QString("4xx"));
        QCOMPARE(statusFamily(503), QString("5xx"));
    }

    void masking_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("masked");
        QTest::newRow("login") << R"({"email":"an@example.com","password":"x"})"
                               << R"({"email":"***@example.com","password":"***"})";
        // Keys match in any case and as part of a longer name, and the value's type does not
        // matter: the number 1 becomes the text "***".
        QTest::newRow("nested token, any case") << R"({"user":{"refreshToken":"t","name":"a"},"X_SECRET_key":1})"
                                                << R"({"user":{"refreshToken":"***","name":"a"},"X_SECRET_key":"***"})";
        QTest::newRow("e-mail without a domain part") << R"({"userEmail":"@x","e":"a@b.c"})"
                                                      << R"({"userEmail":"***","e":"a@b.c"})";
        QTest::newRow("non-text e-mail stays") << R"({"email":5})" << R"({"email":5})";
        QTest::newRow("inside lists") << R"([{"token":"t"},{"items":[{"password":"p"}]}])"
                                      << R"([{"token":"***"},{"items":[{"password":"***"}]}])";
    }
    void masking() {
        QFETCH(QString, body);
        QFETCH(QString, masked);
        // Both sides are compared as parsed JSON, so whitespace in the rows has no effect.
        QCOMPARE(maskApiPayload(Json::parse(body.toStdString())), Json::parse(masked.toStdString()));
    }

    // Field values must not reach the text, and a file appears under its form field name, avatar,
    // not its file name a.png.
    void formDataShowsNamesOnly() {
        MultipartForm form;
        form.fields = {{"userId", "secret-value"}, {"kind", "a"}};
        form.files = {{"avatar", "a.png", "bytes", "image/png"}};
        QCOMPARE(maskFormData(form), QString("FormData(fields: [userId, kind], files: [avatar])"));
    }

    // Expected values are milliseconds since 1970. Plain numbers may arrive in seconds or
    // milliseconds, and both forms of the same instant must give the same result.
    void timestamps_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("seconds") << "1700000000" << std::optional<double>(1700000000000.0);
        QTest::newRow("milliseconds") << "1700000000000" << std::optional<double>(1700000000000.0);
        QTest::newRow("fractional seconds") << "1700000000.5" << std::optional<double>(1700000000500.0);
        QTest::newRow("ISO UTC") << R"("2024-01-01T00:00:00Z")" << std::optional<double>(1704067200000.0);
        // 07:00 at +07:00 is midnight UTC, and the fraction .1239 is cut to 123 ms, not rounded to
        // 124.
        QTest::newRow("ISO with offset and micros") << R"("2024-01-01T07:00:00.1239+07:00")"
                                                    << std::optional<double>(1704067200123.0);
        QTest::newRow("junk text") << R"("yesterday")" << std::optional<double>();
        // A day that does not exist gives no value; it is not carried over into March.
        QTest::newRow("impossible date") << R"("2024-02-30T00:00:00Z")" << std::optional<double>();
        // Far years: the instant in microseconds would not fit 64 bits.
        QTest::newRow("ISO year 51204") << R"("51204-02-29T00:00:00.999999Z")"
                                        << std::optional<double>(1553680051200999.0);
        QTest::newRow("null") << "null" << std::optional<double>();
        // A JSON true must not be read as the number 1.
        QTest::newRow("bool") << "true" << std::optional<double>();
    }
    void timestamps() {
        QFETCH(QString, json);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(parseServerTimestamp(Json::parse(json.toStdString())), expected);
    }

    // An empty message selects the standard text for the kind in the given language; a message of
    // its own is shown unchanged whatever the language.
    void failureTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("language");  // "-" = no text tables
        QTest::addColumn<QString>("shown");
        QTest::newRow("auth, vi") << int(FailureKind::Auth) << "" << "vi" << "Lỗi xác thực";
        QTest::newRow("auth, en") << int(FailureKind::Auth) << "" << "en" << "Authentication error";
        QTest::newRow("other language reads English") << int(FailureKind::NotFound) << "" << "fr"
                                                      << "Resource not found";
        QTest::newRow("own message, vi") << int(FailureKind::Server) << "Hết giờ" << "vi" << "Hết giờ";
        QTest::newRow("own message, en") << int(FailureKind::Server) << "Hết giờ" << "en" << "Hết giờ";
        QTest::newRow("no text tables keeps it empty") << int(FailureKind::Network) << "" << "-" << "";
    }
    void failureTexts() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, language);
        const Failure failure{FailureKind(kind), message};
        // The table's "-" becomes an absent language, which leaves an empty message empty instead
        // of choosing a standard text.
        const auto lang = language == "-" ? std::nullopt : std::optional<QString>(language);
        QFETCH(QString, shown);
        QCOMPARE(failure.localizedMessage(lang), shown);
    }

    // fold runs the first handler for a failure and the second for a value, here 4 * 2 = 8. The
    // unused handlers return -1 and 0 so that a wrong branch shows up in the comparison.
    void resultFolds() {
        const auto ok = Result<int>::ok(4);
        const auto err = Result<int>::err(Failure::cache("x"));
        QCOMPARE(ok.fold([](const Failure&) { return -1; }, [](int v) { return v * 2; }), 8);
        QCOMPARE(err.fold([](const Failure& f) { return int(f.kind); }, [](int) { return 0; }),
                 int(FailureKind::Cache));
    }
};

QTEST_GUILESS_MAIN(ApiTelemetryTest)
#include "test_api_telemetry.moc"
