// The account records: the tolerant readers of ratings, profiles and sign-in
// replies, the conversions to the session and the signed-in user, and the
// texts of failed account calls.
#include "account/account_models.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"

#include <QtTest>

using namespace pelvaro;

namespace {

// Throws on malformed text, so a typing error in a literal fails its test.
Json parse(const char* text) { return Json::parse(text); }

// Game kind and time class of a rating after both conversions.
struct Converted {
    // By way of UserSession::fromProfile and CurrentUser::fromSession, the path a fresh sign-in
    // takes.
    GameKind afterSignIn;
    TimeType afterSignInTime;
    // By way of CurrentUser::fromStoredProfile, which uses no session.
    GameKind atStart;
    TimeType atStartTime;
};

// The profile holds just this one rating, so index 0 is its converted form on both paths. The
// returned values must follow the field order of Converted, as they are matched by position.
Converted convert(const ProfileRating& rating) {
    UserProfile profile;
    profile.id = "u1";
    profile.username = "tu";
    profile.ratings = QList<ProfileRating>{rating};
    const CurrentUser fresh = CurrentUser::fromSession(UserSession::fromProfile(profile));
    const CurrentUser stored = CurrentUser::fromStoredProfile(profile);
    return {fresh.ratings[0].gameKind, fresh.ratings[0].timeType, stored.ratings[0].gameKind,
            stored.ratings[0].timeType};
}

}  // namespace

class AccountModelsTest : public QObject {
    Q_OBJECT
    ProviderContainer texts_;  // the default scope: its table gives the Vietnamese texts
private slots:
    void initTestCase() {
        // Error texts are looked up without a container being passed in, so the Vietnamese table
        // has to be reachable through the default one before the first test runs.
        texts_.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        setDefaultContainer(&texts_);
    }
    // The default is a plain pointer to a member of this object and must not outlive it.
    void cleanupTestCase() { setDefaultContainer(nullptr); }
    // One expected kind and one time class per row serve both conversions, so only ratings on
    // which they agree belong here; unknownTimeTextDiffersByConversion() covers a case where they
    // differ.
    void ratingReading_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("elo");
        QTest::addColumn<int>("gameTypeId");  // -1 = none
        QTest::addColumn<int>("gameKind");
        QTest::addColumn<int>("timeType");  // the same after a sign-in and at start-up
        // The enums travel as int, a type the test columns can hold without further registration.
        const auto row = [](const char* name, const char* json, int elo, int id, GameKind kind, TimeType time) {
            QTest::newRow(name) << json << elo << id << int(kind) << int(time);
        };
        // Elo is accepted as text, game id 3 selects the hidden variant, and a missing time class
        // falls back to rapid.
        row("elo text, hidden variant, no time class", R"({"elo_value": "1520", "game_type_id": 3})", 1520, 3,
            GameKind::xiangqi_hidden, TimeType::rapid);
        row("whole number", R"({"eloRating": 1500, "gameTypeId": 2, "timeTypeId": 2})", 1500, 2, GameKind::xiangqi,
            TimeType::blitz);
        // Read as 0, not cut to 1500. With no game or time given either, the row also shows the
        // defaults: chess and rapid.
        row("a fraction is no elo", R"({"elo_rating": 1500.5})", 0, -1, GameKind::chess, TimeType::rapid);
        // The parser keeps 1500.0 as floating point, so even a whole value written with a point is
        // refused.
        row("a decimal point is no elo", R"({"elo_rating": 1500.0})", 0, -1, GameKind::chess, TimeType::rapid);
        // 0x5DC is 5 * 256 + 13 * 16 + 12 = 1500; the blanks around it are ignored.
        row("hexadecimal text with blanks", R"({"eloRating": " 0x5DC "})", 1500, -1, GameKind::chess, TimeType::rapid);
        row("signed text", R"({"eloRating": "-12"})", -12, -1, GameKind::chess, TimeType::rapid);
        // The text has letters O in place of zeros. A key that is present but unreadable ends the
        // search, so the good elo_value after it is not used; only null moves on to the next key,
        // as a later row shows.
        row("unreadable text", R"({"eloRating": "15OO", "elo_value": 1500})", 0, -1, GameKind::chess, TimeType::rapid);
        // The largest int is 2147483647. The result must be 0 and not a wrapped number such as
        // -1294967296.
        row("an elo beyond int is none", R"({"eloRating": 3000000000})", 0, -1, GameKind::chess, TimeType::rapid);
        row("an elo text beyond int is none", R"({"eloRating": "3000000000"})", 0, -1, GameKind::chess, TimeType::rapid);
        // Ids may carry a fraction, so this value gets as far as the range check, which has to
        // come before the cut to int: converting a double that does not fit is undefined
        // behaviour.
        row("an id beyond int is none", R"({"game_type_id": 1e308})", 0, -1, GameKind::chess, TimeType::rapid);
        row("null falls through to the next key", R"({"eloRating": null, "elo_value": 1400})", 1400, -1,
            GameKind::chess, TimeType::rapid);
        // Stricter than elo, which may be text.
        row("an id as text is none", R"({"game_type_id": "2"})", 0, -1, GameKind::chess, TimeType::rapid);
        // 2.0 becomes 2 and 1.9 becomes 1, which is bullet; rounding would have given 2, blitz.
        row("an id with a fraction is cut", R"({"game_type_id": 2.0, "time_type_id": 1.9})", 0, 2, GameKind::xiangqi,
            TimeType::bullet);
        // Kind and time class equal the defaults here, so the kept id 4 is what sets this row
        // apart from an empty rating.
        row("game id 4 is chess", R"({"gameTypeId": 4, "timeTypeId": 3})", 0, 4, GameKind::chess, TimeType::rapid);
        row("classical", R"({"gameTypeId": 2, "timeTypeId": 4})", 0, 2, GameKind::xiangqi, TimeType::classical);
        // Id 3 alone would mean the hidden variant. The kind follows the text, while gameTypeId
        // still reports 3.
        row("the text wins over the id", R"({"gameTypeId": 3, "game_type": "xiangqi"})", 0, 3, GameKind::xiangqi,
            TimeType::rapid);
        row("texts compared in lower case", R"({"gameType": "XiangQi", "timeType": "Blitz"})", 0, -1, GameKind::xiangqi,
            TimeType::blitz);
    }
    void ratingReading() {
        QFETCH(QString, json);
        QFETCH(int, elo);
        QFETCH(int, gameTypeId);
        QFETCH(int, gameKind);
        QFETCH(int, timeType);
        const ProfileRating r = ProfileRating::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(r.elo, elo);
        // Turns a missing id into the -1 used by the table.
        QCOMPARE(r.gameTypeId.value_or(-1), gameTypeId);
        const Converted c = convert(r);
        QCOMPARE(int(c.afterSignIn), gameKind);
        QCOMPARE(int(c.atStart), gameKind);
        QCOMPARE(int(c.afterSignInTime), timeType);
        QCOMPARE(int(c.atStartTime), timeType);
    }

    // "daily" is no known time class: the sign-in path makes it blitz, the start-up path rapid. A
    // change that unifies the two conversions fails here.
    void unknownTimeTextDiffersByConversion() {
        const Converted c = convert(ProfileRating::fromJson(parse(R"({"gameTypeId": 2, "time_type": "daily"})")));
        QCOMPARE(c.afterSignInTime, TimeType::blitz);
        QCOMPARE(c.atStartTime, TimeType::rapid);
    }

    // Unlike the lenient numbers of ratingReading(), these wrong types are not replaced by
    // defaults: one bad field, even inside a single rating, makes the read of the whole profile
    // throw.
    void mistypedFieldsFailTheWholeRead_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("rating game type as number") << R"({"eloRatings": [{"gameType": 2}]})";
        QTest::newRow("rating skill level as text") << R"({"elo": [{"skillLevel": "gold"}]})";
        // The list itself is fine, but an element that is not an object is an error; compare
        // profileKeysAndDefaults(), where a non-list in place of the ratings is tolerated.
        QTest::newRow("rating that is no object") << R"({"elo": [1500]})";
        QTest::newRow("id as number") << R"({"id": 7})";
        QTest::newRow("isGuest as text") << R"({"id": "u", "isGuest": "true"})";
        QTest::newRow("display name as list") << R"({"id": "u", "display_name": ["a"]})";
        QTest::newRow("not an object") << R"(["u"])";
    }
    void mistypedFieldsFailTheWholeRead() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(AccountTypeError, UserProfile::fromJson(Json::parse(json.toStdString())));
    }

    void profileKeysAndDefaults() {
        // Uses alternative spellings of the keys on purpose: "uid" for the id, "country" for the
        // country code, and snake case next to camel case.
        const UserProfile p = UserProfile::fromJson(parse(R"({"uid": "u9", "displayName": "Tú", "elo_ratings": "x",
            "country": "US", "short_id": "S1", "language_code": "en", "is_guest": true, "avatar_url": "a.png"})"));
        QCOMPARE(p.id, QString("u9"));
        QCOMPARE(p.username, QString("Tú"));  // from the display name
        QCOMPARE(p.displayName, std::optional<QString>("Tú"));
        QVERIFY(!p.ratings.has_value());  // not a list
        QCOMPARE(p.countryCode, QString("US"));
        QCOMPARE(p.shortId, std::optional<QString>("S1"));
        QCOMPARE(p.language, std::optional<QString>("en"));
        QVERIFY(p.isGuest);
        QCOMPARE(p.avatarUrl, std::optional<QString>("a.png"));
        // Missing fields are no error: an empty object gives an empty id, country VN and no guest
        // flag.
        const UserProfile empty = UserProfile::fromJson(Json::object());
        QCOMPARE(empty.countryCode, QString("VN"));
        QCOMPARE(empty.id, QString());
        QVERIFY(!empty.isGuest);
    }

    void profileWrittenThenReadIsEqual() {
        UserProfile p;
        p.id = "u1";
        p.username = "tu";
        p.displayName = "Tú Nguyễn";
        p.email = "tu@example.com";
        p.avatarUrl = "https://h/a.png";
        p.countryCode = "VN";
        p.shortId = "A1";
        p.ratings = QList<ProfileRating>{
            ProfileRating::fromJson(parse(R"({"eloRating": 1520, "gameTypeId": 3, "timeTypeId": 2, "game_type":
                "xiangqi_hidden", "skillLevel": {"key": "trung_cap", "rank": 2}})")),
            ProfileRating::fromJson(parse(R"({"elo_value": 1200, "time_type": "rapid"})"))};
        const Json written = p.toJson();
        QStringList keys;
        for (auto it = written.begin(); it != written.end(); ++it) keys << QString::fromStdString(it.key());
        // Compares the order as well as the names. The guest flag is written under two spellings,
        // and language is present although the profile has none.
        QCOMPARE(keys, QStringList({"id", "username", "displayName", "email", "isGuest", "is_guest", "avatar_url",
                                    "countryCode", "short_id", "language", "elo"}));
        QVERIFY(written["language"].is_null());
        // An exact text comparison, so reordering or renaming a key fails it. The elo was read
        // from "eloRating" but is written as "elo_value", and each id is written under both of its
        // spellings.
        QCOMPARE(written["elo"][0].dump(),
                 std::string(R"({"elo_value":1520,"gameTypeId":3,"game_type_id":3,)"
                             R"("timeTypeId":2,"time_type_id":2,"game_type":"xiangqi_hidden",)"
                             R"("skillLevel":{"key":"trung_cap","rank":2}})"));
        // Goes through text, as a stored profile does, so values that change in writing or parsing
        // would show up too.
        QCOMPARE(UserProfile::fromJson(Json::parse(written.dump())), p);
        UserProfile none = p;
        none.ratings.reset();
        // No ratings is written as null and must come back as none, which is distinct from an
        // empty list.
        QVERIFY(none.toJson()["elo"].is_null());
        QCOMPARE(UserProfile::fromJson(none.toJson()), none);
    }

    void copyWithReplacesOnlyTheAvatar() {
        UserProfile p = UserProfile::fromJson(parse(R"({"id": "u", "displayName": "D", "short_id": "S", "language":
            "vi", "avatar_url": "old", "elo": [{"elo_value": 1300}]})"));
        const UserProfile q = p.copyWith(QString("new"));
        QCOMPARE(q.avatarUrl, std::optional<QString>("new"));
        p.avatarUrl = "new";
        // Giving the original the same avatar and comparing whole profiles catches a copy that
        // loses any other field the comparison covers.
        QCOMPARE(q, p);
        // None means "keep the avatar", so copyWith() cannot be used to remove one.
        QCOMPARE(p.copyWith(std::nullopt), p);
    }

    void signInReplyRepairsItsProfile() {
        // The profile has no username and no ratings: the name is taken from displayName, and the
        // list from the top level of the reply.
        const AuthResponse r = AuthResponse::fromJson(parse(R"({"accessToken": "a", "profile": {"uid": "u5",
            "displayName": "Minh"}, "eloRatings": [{"eloRating": 1600, "gameTypeId": 2}],
            "client_cfg_min_app_version": 7, "quests": {"q": 1}})"));
        QCOMPARE(r.accessToken, QString("a"));
        // A missing token reads as empty text and does not fail the reply.
        QCOMPARE(r.refreshToken, QString());
        QCOMPARE(r.profile.id, QString("u5"));
        QCOMPARE(r.profile.username, QString("Minh"));
        QCOMPARE(r.profile.displayName, std::optional<QString>("Minh"));
        QCOMPARE(r.profile.ratings->at(0).elo, 1600);
        // The setting sits at the top level of the reply and is gathered into clientConfig under
        // its full name.
        QCOMPARE(r.clientConfig->dump(), std::string(R"({"client_cfg_min_app_version":7})"));
        QCOMPARE(r.quests->dump(), std::string(R"({"q":1})"));
        QVERIFY(!r.checkin.has_value());
        // A list inside the profile wins over the top-level one.
        const AuthResponse own = AuthResponse::fromJson(
            parse(R"({"profile": {"id": "u", "eloRatings": [{"eloRating": 1}]}, "eloRatings": [{"eloRating": 2}]})"));
        QCOMPARE(own.profile.ratings->at(0).elo, 1);
        QVERIFY(!own.clientConfig.has_value());
        // An empty configuration object counts as none.
        QVERIFY(!AuthResponse::fromJson(parse(R"({"clientConfig": {}})")).clientConfig.has_value());
    }

    void sessionAndCurrentUser() {
        UserProfile p = UserProfile::fromJson(parse(R"({"id": "g1", "username": "a", "displayName": "",
            "email": "g@x.y", "isGuest": true, "countryCode": "JP", "eloRatings": [{"eloRating": 1500, "gameTypeId": 2,
            "timeTypeId": 2, "skillLevel": {"key": "k", "name": "Sơ cấp", "name_en": "Beginner", "rank": 1}}]})"));
        UserSession s = UserSession::fromProfile(p);
        // Has to be added after the session is built, and tests the step from session to user: the
        // surrogate must come out as U+FFFD, the replacement character.
        s.username += QChar(0xD83D);  // a lone high surrogate (JSON cannot carry one)
        QCOMPARE(s.ratings.size(), 1);
        // The session holds names where the rating had ids: game 2 becomes "xiangqi" and time 2
        // becomes "blitz".
        QCOMPARE(s.ratings[0].gameType, QString("xiangqi"));
        QCOMPARE(s.ratings[0].timeType, QString("blitz"));
        const CurrentUser fresh = CurrentUser::fromSession(s);
        QVERIFY(!fresh.email.has_value());  // a guest's e-mail is dropped
        QCOMPARE(fresh.username, QString("a") + QChar(0xFFFD));
        QCOMPARE(fresh.displayLabel(), fresh.username);  // an empty display name
        QCOMPARE(fresh.ratings[0].rankTitle->name_en, QString("Beginner"));
        QCOMPARE(fresh.ratings[0].rankTitle->rank, 1);
        QCOMPARE(fresh.countryCode, std::optional<QString>("JP"));
        const CurrentUser atStart = CurrentUser::fromStoredProfile(p);
        // The start-up path differs from the sign-in path on the same profile: it keeps a guest's
        // e-mail, and it carries no rank title over.
        QCOMPARE(atStart.email, std::optional<QString>("g@x.y"));
        QVERIFY(!atStart.displayName.has_value());
        QVERIFY(!atStart.ratings[0].rankTitle.has_value());
        p.ratings.reset();
        QVERIFY(UserSession::fromProfile(p).ratings.isEmpty());
        // A malformed rank title fails the conversion.
        p.ratings = QList<ProfileRating>{ProfileRating::fromJson(parse(R"({"skillLevel": {"rank": 1.5}})"))};
        // Reading the rating above must succeed, since skillLevel is kept as it came; the rank of
        // 1.5 is refused only when the user is built.
        QVERIFY_THROWS_EXCEPTION(AccountTypeError, CurrentUser::fromSession(UserSession::fromProfile(p)));
    }

    // The programFault column picks the exception type in authErrorTexts(), which decides whether
    // the message is searched for codes at all.
    void authErrorTexts_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("programFault");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << "401" << false << "Email hoặc mật khẩu không đúng";
        // The status in this text is 400, so the match has to come from INVALID_CREDENTIALS.
        QTest::newRow("code") << "ApiException [badResponse] 400: x (INVALID_CREDENTIALS)" << false
                              << "Email hoặc mật khẩu không đúng";
        QTest::newRow("409") << "409" << false << "Email đã được sử dụng";
        QTest::newRow("403") << "status 403" << false << "Tài khoản đã bị vô hiệu hóa";
        // The order of the checks decides, not the position in the text: 409 stands first and 401
        // still wins.
        QTest::newRow("401 before 409") << "409 then 401" << false << "Email hoặc mật khẩu không đúng";
        QTest::newRow("anything else") << "The request receive timed out after 15000 ms" << false
                                       << "The request receive timed out after 15000 ms";
        // Contains 401 but is not read as a failed sign-in; a fault keeps its own message behind a
        // prefix.
        QTest::newRow("program fault") << "bad state 401" << true << "Lỗi không xác định: bad state 401";
    }
    void authErrorTexts() {
        QFETCH(QString, error);
        QFETCH(bool, programFault);
        QFETCH(QString, text);
        // A logic_error stands for a program fault, a runtime_error for a failed call.
        const std::exception_ptr e = programFault ? std::make_exception_ptr(std::logic_error(error.toStdString()))
                                                  : std::make_exception_ptr(std::runtime_error(error.toStdString()));
        QCOMPARE(mapAuthErrorText(e), text);
    }

    // A wrongly typed field raises an AccountTypeError, which is reported as a program fault,
    // while malformed JSON is not.
    void typeErrorsArePrograms() {
        try {
            UserProfile::fromJson(parse(R"({"id": 1})"));
            // Reached only if nothing was thrown. QFAIL normally records the failure and returns,
            // so the catch-all below does not swallow it.
            QFAIL("no type error");
        } catch (...) {
            QVERIFY(mapAuthErrorText(std::current_exception()).startsWith("Lỗi không xác định: "));
        }
        try {
            const Json broken = Json::parse("{broken");
            QFAIL(broken.dump().c_str());
        } catch (...) {
            QVERIFY(!isProgramFault(std::current_exception()));  // parsing raises an exception, not a fault
        }
    }
};

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(AccountModelsTest)
#include "test_account_models.moc"
