/*
 * Checks the popup texts from both ends. The table tests pass the language explicitly and go
 * through textIn, which sends a table, key and language to the matching lookup. The last two tests
 * instead set appLocalizationsProvider in the shared container and call the functions that take
 * their language from it. That container is a member of the test object and is installed once
 * before the first test, so a language set by one test remains until another sets it.
 */
#include <QtTest>

#include <algorithm>

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/popup_texts.h"

using namespace pelvaro;

namespace {

constexpr PopupTextTable kTables[] = {PopupTextTable::titles, PopupTextTable::messages, PopupTextTable::buttonLabels};

QString textIn(PopupTextTable table, const QString& key, bool vietnamese) {
    switch (table) {
    case PopupTextTable::titles: return popupTitleIn(key, vietnamese);
    case PopupTextTable::messages: return popupMessageIn(key, vietnamese);
    case PopupTextTable::buttonLabels: return popupButtonLabelIn(key, vietnamese);
    }
    // Reached only when an int cast to PopupTextTable matches none of the three tables; the result
    // is then a null string.
    return {};
}

}  // namespace

class PopupTextsTest : public QObject {
    Q_OBJECT
private:
    ProviderContainer scope_;  // the default scope, whose table the texts come from

private slots:
    void initTestCase() { setDefaultContainer(&scope_); }

    // Rows the product fixes word for word; the rest of the tables is held by
    // the properties below.
    void pinnedTexts_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        const auto row = [](PopupTextTable t, const char* key, const char* vi, const char* en) {
            // The row name joins table number and key, so the same key can be pinned in two tables
            // and still be told apart in a failure.
            QTest::addRow("%d %s", int(t), key) << int(t) << QString(key) << QString::fromUtf8(vi) << QString(en);
        };
        row(PopupTextTable::titles, "popup_error", "Lỗi", "Error");
        row(PopupTextTable::titles, "game_over_title", "Kết thúc ván cờ", "Game Over");
        row(PopupTextTable::titles, "session_invalidated_title", "Tài khoản mất kết nối", "Account Disconnected");
        row(PopupTextTable::titles, "cancel", "Hủy", "Cancel");
        row(PopupTextTable::messages, "game_over_red_wins", "Đỏ thắng!", "Red wins!");
        row(PopupTextTable::messages, "session_invalidated_message",
            "Tài khoản của bạn đã được đăng nhập trên thiết bị khác. Phiên đăng nhập hiện tại sẽ bị đóng.",
            "Your account has been logged in on another device. The current session will be closed.");
        row(PopupTextTable::buttonLabels, "yes", "Đồng ý", "Yes");
        row(PopupTextTable::buttonLabels, "reset_confirm_no", "Hủy", "Cancel");
        row(PopupTextTable::buttonLabels, "reset_confirm_yes", "Có, khởi động lại", "Yes, Reset");
    }
    void pinnedTexts() {
        QFETCH(int, table);
        QFETCH(QString, key);
        QTEST(textIn(PopupTextTable(table), key, true), "vi");
        QTEST(textIn(PopupTextTable(table), key, false), "en");
    }

    void everyKeyHasBothLanguages() {
        for (PopupTextTable table : kTables) {
            const QStringList keys = popupTextKeys(table);
            // With no keys the loop below would pass without having checked anything.
            QVERIFY(!keys.isEmpty());
            for (const QString& key : keys) {
                const QString vi = textIn(table, key, true), en = textIn(table, key, false);
                const QString where = QString("table %1, %2: %3 / %4").arg(int(table)).arg(key, vi, en);
                QVERIFY2(!vi.isEmpty() && !en.isEmpty(), qPrintable(where));
                QVERIFY2(vi != key && en != key, qPrintable(where));  // a known key is never passed through
                // Vietnamese texts carry Vietnamese letters; English ones none.
                QVERIFY2(std::any_of(vi.begin(), vi.end(), [](QChar c) { return c.unicode() > 0x7F; }), qPrintable(where));
                // The limit is plain ASCII: "ỗ" is U+1ED7 and counts as Vietnamese, while a curly
                // quote or a one-character ellipsis in an English text would fail here.
                QVERIFY2(std::all_of(en.begin(), en.end(), [](QChar c) { return c.unicode() <= 0x7F; }), qPrintable(where));
                // "x" and "common_x" are one text.
                if (keys.contains("common_" + key)) {
                    QCOMPARE(vi, textIn(table, "common_" + key, true));
                    QCOMPARE(en, textIn(table, "common_" + key, false));
                }
            }
        }
    }

    void keysSharedBetweenTablesAgree() {
        int shared = 0;
        for (PopupTextTable a : kTables)
            for (PopupTextTable b : kTables) {
                // Takes each pair of tables once and never a table with itself, which leaves three
                // of the nine combinations.
                if (int(a) >= int(b)) continue;
                const QStringList keysOfB = popupTextKeys(b);
                for (const QString& key : popupTextKeys(a)) {
                    if (!keysOfB.contains(key)) continue;
                    ++shared;
                    for (bool vi : {true, false}) QCOMPARE(textIn(a, key, vi), textIn(b, key, vi));
                }
            }
        // Fails if no key is shared at all, since the comparisons above would then never have run.
        QVERIFY(shared > 0);
    }

    void missingKeysPassThrough_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("unknown key") << "missing_key";
        QTest::newRow("a finished text") << QString::fromUtf8("A finished text, đã xong.");
        // Lookup is case-sensitive, so this comes back as typed in both languages.
        QTest::newRow("a key's upper case") << "OK";
        QTest::newRow("empty") << "";
    }
    // A lookup that finds nothing returns its argument unchanged, which lets a caller hand over a
    // finished text where a key is expected.
    void missingKeysPassThrough() {
        QFETCH(QString, key);
        for (PopupTextTable table : kTables)
            for (bool vi : {true, false}) QCOMPARE(textIn(table, key, vi), key);
    }

    void shownTitles_data() {
        QTest::addColumn<bool>("vietnamese");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("shown");
        // Without a title key a notice falls back to the game-over title, while a warning stays
        // without a title.
        QTest::newRow("empty notice vi") << true << int(PopupType::notice) << "" << QString::fromUtf8("KẾT THÚC VÁN CỜ");
        QTest::newRow("empty notice en") << false << int(PopupType::notice) << "" << "GAME OVER";
        QTest::newRow("empty warning") << false << int(PopupType::warning) << "" << "";
        // The unknown key first passes through the lookup as "some_title" and is then upper-cased
        // like a real title.
        QTest::newRow("missing key upper-cased") << false << int(PopupType::error) << "some_title" << "SOME_TITLE";
        QTest::newRow("known key") << true << int(PopupType::confirm) << "confirm_logout_title"
                                   << QString::fromUtf8("XÁC NHẬN ĐĂNG XUẤT");
    }
    void shownTitles() {
        QFETCH(bool, vietnamese);
        QFETCH(int, type);
        QFETCH(QString, titleKey);
        // displayedTitle takes no language argument, so the provider has to be set before the
        // call.
        scope_.set(appLocalizationsProvider, vietnamese ? &AppLocalizations::vietnamese() : &AppLocalizations::english());
        PopupConfig config;
        config.type = PopupType(type);
        config.titleKey = titleKey;
        QTEST(AppPopup::displayedTitle(config), "shown");
    }

    void otherLanguagesGetEnglish() {
        // A null localization pointer stands for a language without popup texts of its own; the
        // lookup then gives English.
        scope_.set(appLocalizationsProvider, static_cast<const AppLocalizations*>(nullptr));
        QCOMPARE(resolvePopupTitle("popup_error"), QString("Error"));
        scope_.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        QCOMPARE(resolvePopupButtonLabel("reset_confirm_no"), QString::fromUtf8("Hủy"));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated .moc has to be included
// below, after the class definition.
QTEST_MAIN(PopupTextsTest)
#include "test_popup_texts.moc"
