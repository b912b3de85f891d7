/*
 * Checks how avatars choose what to show and how they paint it. Free functions turn a name, size,
 * country code or address into letters, a decode size or a path, and table tests cover their
 * limits. The widget tests then build avatars and read back the kind of content chosen: picture,
 * logo, file, initials or a fallback. Avatars given a container also follow the signed-in user
 * stored in it, so the container must outlive them. The last test paints a row of avatars and
 * looks at real pixels.
 */
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QtTest>

#include "screenshots.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "shared/widgets/avatar.h"

using namespace pelvaro;

class AvatarTest : public QObject {
    Q_OBJECT
private slots:
    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("expected");
        // Several words give their first letters, at most three; a single word gives up to its
        // first three characters. The result is upper-cased with the accents kept.
        QTest::newRow("three words, accented") << "đặng văn ánh" << "u1" << "ĐVÁ";
        QTest::newRow("one word of two letters") << "an" << "u1" << "AN";
        // The double blank must not count as an empty word, which would use up one of the places.
        QTest::newRow("two blanks between two words") << "Lê  Hoa" << "u1" << "LH";
        QTest::newRow("four words keep three") << "a b c d" << "u1" << "ABC";
        QTest::newRow("empty name uses the id") << "" << "user42" << "USE";
        QTest::newRow("emoji counts once") << "😀ab" << "u" << "😀AB";
        // Here e and the combining accent are two code points but one visible character, so the
        // three characters are É, M and I.
        QTest::newRow("combining accent stays whole") << QString::fromUtf8("e\u0301mile") << "u" << QString::fromUtf8("E\u0301MI");
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, userId);
        QFETCH(QString, expected);
        QCOMPARE(userAvatarInitials(name, userId), expected);
    }

    // The signed-in player's large avatar reads as the same player does in the lists.
    void oneSetOfLettersOnEveryAvatar_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Vietnamese, two words") << "Nguyễn Tú" << "u1" << "NT";
        QTest::newRow("one word with a diacritic") << "bảo" << "u1" << "BẢO";
        QTest::newRow("lower-case one word") << "guest_4821" << "u1" << "GUE";
        // The blank makes the emoji a word of its own, so this gives two initials, while an emoji
        // joined to its letters, as in the table above, counts as the first character of one word.
        QTest::newRow("emoji then a word") << "😀 lan" << "u1" << "😀L";
        QTest::newRow("empty label uses the id") << "" << "minh77" << "MIN";
        QTest::newRow("nothing at all") << "" << "" << "OS";
    }
    void oneSetOfLettersOnEveryAvatar() {
        QFETCH(QString, label);
        QFETCH(QString, userId);
        QFETCH(QString, expected);
        // The third field is the picture's address and the fourth the country code. Both are empty
        // here, so the letters have to be used.
        const PlayerAvatar card(SignedInAvatar{userId, label, "", ""}, [] {});
        QCOMPARE(card.initials(), expected);
        if (expected == "OS") return;  // the card's own stand-in for no name at all
        const UserAvatar inList({.userId = userId, .displayName = label, .size = 40});
        QCOMPARE(inList.initials(), expected);
    }

    void decodeSizes_data() {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("decoded");
        // The decode size is size times pixel ratio, rounded up and held between 50 and 400: 10 x
        // 2 = 20 is raised to 50, 300 x 2 = 600 is cut to 400, and 40.2 x 1.5 = 60.3 becomes 61.
        QTest::newRow("tiny at 2") << 10.0 << 2.0 << 50;
        QTest::newRow("large at 2") << 300.0 << 2.0 << 400;
        QTest::newRow("rounded up") << 40.2 << 1.5 << 61;
    }
    void decodeSizes() {
        QFETCH(qreal, size);
        QFETCH(qreal, ratio);
        QFETCH(int, decoded);
        QCOMPARE(avatarDecodeSize(size, ratio), decoded);
    }

    void flagPaths_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");
        QTest::newRow("upper case") << "VN" << "images/flags/vn.webp";
        QTest::newRow("lower case") << "us" << "images/flags/us.webp";
        // The code becomes part of a file path, so anything but two Latin letters is refused. The
        // Cyrillic row has two letters as well, and a general test for letters would let it
        // through.
        QTest::newRow("path attempt") << "../x" << "";
        QTest::newRow("three letters") << "vnm" << "";
        QTest::newRow("digits") << "12" << "";
        QTest::newRow("non-latin") << "вн" << "";
    }
    void flagPaths() {
        QFETCH(QString, code);
        QFETCH(QString, path);
        // A refused code returns no value, which value_or() turns into the empty path of the
        // table.
        QCOMPARE(flagAssetPath(code).value_or(QString()), path);
    }

    void resolveUrls() {
        const QString p = builtInAvatarPrefix();
        QCOMPARE(resolveAvatarUrl(""), std::nullopt);
        QCOMPARE(resolveAvatarUrl(p + "5"), std::optional<QString>("assets/images/avatar/avatar5.png"));
        // 16 is the last number accepted and stands for picture 0. From 17 on the text comes back
        // unchanged, and a UserAvatar given it shows initials.
        QCOMPARE(resolveAvatarUrl(p + "16"), std::optional<QString>("assets/images/avatar/avatar0.png"));
        QCOMPARE(resolveAvatarUrl(p + "17"), std::optional<QString>(p + "17"));
        QCOMPARE(resolveAvatarUrl("https://img.example/a.png"), std::optional<QString>("https://img.example/a.png"));
        QVERIFY(isLocalFileUrl("file:///tmp/a.png"));
        QVERIFY(!isLocalFileUrl(""));
        QCOMPARE(AvatarUrl{"x"}.toString(), QStringLiteral("AvatarUrl(value: x)"));
    }

    void contentByUrlForm() {
        const QString p = builtInAvatarPrefix();
        // The SYSTEM id wins over the address: the same built-in picture gives an asset for an
        // ordinary user.
        UserAvatar system({.avatarUrl = p + "3", .userId = "SYSTEM", .size = 40});
        QCOMPARE(system.contentKind(), QStringLiteral("logo"));
        UserAvatar builtIn({.avatarUrl = p + "3", .userId = "u1", .size = 40});
        QCOMPARE(builtIn.contentKind(), QStringLiteral("asset"));
        UserAvatar badNumber({.avatarUrl = p + "17", .userId = "u1", .displayName = "Ann Bee", .size = 40});
        QCOMPARE(badNumber.contentKind(), QStringLiteral("initials"));

        // A file URL from the server is never read; the one just picked is.
        QTemporaryDir dir;
        const QString file = dir.filePath("pick.png");
        QImage(8, 8, QImage::Format_ARGB32).save(file);
        const QString url = "file://" + file;
        // Built before the file is allowed, so one and the same address is seen both refused and
        // accepted. The file exists in both cases; the permission alone makes the difference.
        UserAvatar fromServer({.avatarUrl = url, .userId = "u2", .size = 40});
        QCOMPARE(fromServer.contentKind(), QStringLiteral("initials"));
        // The permission belongs to the address and not to a widget, so the avatar built next
        // picks it up.
        allowLocalAvatarFile(url);
        UserAvatar picked({.avatarUrl = url, .userId = "u2", .size = 40});
        QCOMPARE(picked.contentKind(), QStringLiteral("file"));
    }

    void ownAvatarFollowsTheSignedInUser() {
        // Declared before the avatars so that it is destroyed after them; they hold its address.
        ProviderContainer c;
        const QString p = builtInAvatarPrefix();
        c.set(signedInAvatarProvider, std::optional<SignedInAvatar>(SignedInAvatar{"me", "Me", "", "vn"}));
        // This avatar's own address names picture 2, but its id matches the signed-in user, so the
        // container's entry decides, even when that entry has no picture.
        UserAvatar mine({.avatarUrl = p + "2", .userId = "me", .size = 40}, &c);
        UserAvatar other({.avatarUrl = p + "2", .userId = "you", .size = 40}, &c);
        QCOMPARE(mine.contentKind(), QStringLiteral("initials"));  // the signed-in user has no picture
        QCOMPARE(other.contentKind(), QStringLiteral("asset"));
        c.set(signedInAvatarProvider, std::optional<SignedInAvatar>(SignedInAvatar{"me", "Me", p + "7", "vn"}));
        // The same widget is asked again: the change in the container must reach an avatar that
        // already exists.
        QCOMPARE(mine.contentKind(), QStringLiteral("asset"));
        QCOMPARE(mine.effectiveUrl(), std::optional<QString>(p + "7"));
    }

    // An initials disc is the app's primary (crimson in the light theme, gold
    // in the dark one) whatever colour theme is chosen.
    void initialsDiscIsTheAppsPrimary_data() {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("color");
        // Two brightnesses times three colours make six rows. The enums travel as int and are cast
        // back in the test.
        for (Brightness b : {Brightness::light, Brightness::dark})
            for (AppThemeColor t : {AppThemeColor::green, AppThemeColor::teal, AppThemeColor::blue})
                QTest::addRow("%s %s", qPrintable(brightnessName(b)), qPrintable(themeColorStorageKey(t))) << int(b) << int(t);
    }
    void initialsDiscIsTheAppsPrimary() {
        QFETCH(int, brightness);
        QFETCH(int, color);
        ProviderContainer c;
        ThemeController* theme = c.read(themeControllerProvider).get();
        theme->setBrightness(Brightness(brightness));
        theme->setThemeColor(AppThemeColor(color));
        // On a screen of that container, as every avatar is.
        QWidget screen;
        attachContainer(&screen, c);
        // The disc is a child of the screen, which deletes it. The screen is declared after the
        // container and so is gone before it.
        auto* disc = new UserAvatar({.userId = "u1", .displayName = "An", .size = 60}, &c, &screen);
        QCOMPARE(disc->contentKind(), QStringLiteral("initials"));
        const QImage shot = disc->grab().toImage();
        // Inside the circle, above the letters.
        const QColor fill = shot.pixelColor(30, 8);
        // The expected colour is looked up from the brightness alone; the chosen theme colour has
        // no part in it.
        const QColor primary = themeToken(Brightness(brightness), kAppVisualStyle, ThemeToken::woodAccent);
        QCOMPARE(fill.name(), primary.name());
        // The disc must also differ from the chosen accent; otherwise the check above could pass
        // with both colours the same.
        QVERIFY(fill.name() != themeAccentColor(theme->colors()).name());
    }

    void flagBadge() {
        UserAvatar vn({.userId = "u", .size = 60, .countryCode = "VN", .showFlag = true});
        QVERIFY(vn.flagShown());
        // The badge is asked for, but a code that is not two letters leaves it out instead of
        // reaching a file path.
        UserAvatar bogus({.userId = "u", .size = 60, .countryCode = "../../etc", .showFlag = true});
        QVERIFY(!bogus.flagShown());
        UserAvatar hidden({.userId = "u", .size = 60, .countryCode = "vn", .showFlag = false});
        QVERIFY(!hidden.flagShown());
        // With its badge, an avatar of size 60 takes up 62 x 62.
        QCOMPARE(vn.size(), QSize(62, 62));
    }

    void playerAvatarForms() {
        PlayerAvatar nobody(std::nullopt, [] {});
        QCOMPARE(nobody.contentKind(), QStringLiteral("empty"));
        // With nobody signed in there is still a flag, and vn is the default.
        QCOMPARE(nobody.flagCode(), QStringLiteral("vn"));
        PlayerAvatar web(SignedInAvatar{"u", "Minh", "http://img.example/a.png?x=http://y", "US"}, [] {});
        QCOMPARE(web.requestedUrl(), QStringLiteral("https://img.example/a.png?x=http://y"));
        QCOMPARE(web.flagCode(), QStringLiteral("us"));
        // This machine's image host (the development one) speaks plain HTTP only.
        for (const QString host : {"127.0.0.1:18787", "localhost", "[::1]:80"}) {
            // Covers an IPv4 address with a port, a bare host name and a bracketed IPv6 address.
            // In all three the http scheme has to survive.
            PlayerAvatar dev(SignedInAvatar{"u", "Minh", "http://" + host + "/files/a.jpg", ""}, [] {});
            QCOMPARE(dev.requestedUrl(), "http://" + host + "/files/a.jpg");
        }
        PlayerAvatar local(SignedInAvatar{"u", "Minh", "file:///etc/passwd", ""}, [] {});
        QCOMPARE(local.contentKind(), QStringLiteral("initials"));  // only http(s) is fetched
        // The built-in prefix with no number behind it is reported as broken and does not fall
        // back to initials.
        PlayerAvatar broken(SignedInAvatar{"u", "Minh", builtInAvatarPrefix() + "x", ""}, [] {});
        QCOMPARE(broken.contentKind(), QStringLiteral("broken"));
    }

    void sheet() {
        QWidget w;
        w.setStyleSheet("background: #3a2518;");
        auto* row = new QHBoxLayout(&w);
        // The layout sits on w, so adding an avatar makes it a child of w, which deletes it.
        row->addWidget(new UserAvatar({.avatarUrl = builtInAvatarPrefix() + "4", .userId = "a", .size = 64, .countryCode = "vn", .showFlag = true}));
        row->addWidget(new UserAvatar({.userId = "b", .displayName = "Trần Minh Khôi", .size = 64, .countryCode = "fr", .showFlag = true}));
        row->addWidget(new UserAvatar({.userId = "SYSTEM", .size = 64}));
        row->addWidget(new UserAvatar({.userId = "c", .displayName = "Lan", .size = 64, .countryCode = "zz", .showFlag = true}));
        row->addWidget(new PlayerAvatar(SignedInAvatar{"u", "Minh", "", "vn"}, [] {}));
        row->addWidget(new PlayerAvatar(SignedInAvatar{"u", "Minh", builtInAvatarPrefix() + "9", "jp"}, [] {}));
        w.show();
        // Waits until the window is on screen, so the layout has placed the avatars before their
        // geometry is read below.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage shot = w.grab().toImage();
        // Something was painted over the sheet's plain background.
        QVERIFY(!shot.isNull());
        const QPoint firstCentre = w.layout()->itemAt(0)->widget()->geometry().center();
        // The values 3a, 25 and 18 are the sheet's background from the style sheet above. Any
        // other colour at the first avatar's centre shows that it was painted.
        QVERIFY(shot.pixel(firstCentre) != QColor(0x3a, 0x25, 0x18).rgb());
        QVERIFY(testsupport::saveScreenshotIfAsked(shot, "avatars.png"));
    }
};

QTEST_MAIN(AvatarTest)
#include "test_avatar.moc"
