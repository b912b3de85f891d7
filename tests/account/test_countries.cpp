// The country list, the device's country and the picker's filter and texts.
#include "account/countries.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"
#include "shared/widgets/widget_support.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QtTest>

using namespace pelvaro;

namespace {

// Collects log lines while it lives and puts the earlier sink back afterwards. The installed
// lambda captures nothing and finds the list through a static pointer, so only one object of this
// type may be alive at a time.
struct Lines {
    Lines() {
        // Set before the sink is installed, because the lambda uses the pointer with the first
        // line logged. The destructor goes the other way round: it restores the old sink, then
        // clears the pointer.
        sink_ = &lines;
        previous_ = setLogSink([](const QString& line) { sink_->append(line); });
    }
    ~Lines() {
        setLogSink(previous_);
        sink_ = nullptr;
    }
    // Compares the beginning only, so a test can name the kind of error without fixing the details
    // that follow it.
    bool has(const QString& prefix) const {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
    }
    QStringList lines;

private:
    static inline QStringList* sink_ = nullptr;
    LogSink previous_;
};

}  // namespace

// The first tests call the parsing, detection and filter functions directly. The later ones drive
// a real CountryPicker: the language is set in the container first, the picker is built on it, and
// the test waits until the list is there before it types a query.
class CountriesTest : public QObject {
    Q_OBJECT
private slots:
    void theBundledListIsTheGeneratedOne() {
        const QList<Country> list = loadCountriesAsset();
        QCOMPARE(list.size(), 249);
        QCOMPARE(list.last().name, QString("Åland Islands"));
        // Each neighbour pair is compared by plain character codes, the order the loader promises.
        // In that order Å (U+00C5) comes after Z (U+005A), which is why the Åland Islands are the
        // last entry.
        for (qsizetype i = 1; i < list.size(); ++i) QVERIFY(list[i - 1].name.compare(list[i].name) <= 0);
        const auto vn = std::find_if(list.begin(), list.end(), [](const Country& c) { return c.code == "VN"; });
        QVERIFY(vn != list.end());
        QCOMPARE(vn->name, QString("Vietnam"));
    }

    // Text that is not a JSON array gives a parse error, an array with an unusable entry a load
    // error. Both end in an empty list and a log line, not in an exception for the caller.
    void parsing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");  // the log line it writes, empty for none
        QTest::newRow("code upper-cased") << QByteArray(R"([{"code":"vn","name":"Vietnam"}])") << 1 << QString();
        QTest::newRow("top level object") << QByteArray(R"({"code":"VN","name":"Vietnam"})") << 0
                                          << QString("countries.json parse error: ");
        QTest::newRow("no JSON") << QByteArray("[{") << 0 << QString("countries.json parse error: ");
        QTest::newRow("entry without name") << QByteArray(R"([{"code":"VN"}])") << 0
                                            << QString("countries.json load error: ");
        QTest::newRow("entry not an object") << QByteArray(R"([3])") << 0 << QString("countries.json load error: ");
    }
    void parsing() {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        QFETCH(QString, line);
        // Has to exist before the parser runs, or its log line would go to the ordinary sink.
        Lines log;
        const QList<Country> list = parseCountries(text);
        QCOMPARE(list.size(), count);
        // Only the rows with a result have a first entry to look at; "vn" in the input must come
        // out as "VN".
        if (count) QCOMPARE(list[0].code, QString("VN"));
        if (!line.isEmpty()) QVERIFY2(log.has(line), qPrintable(log.lines.join('\n')));
    }

    void plainTextOrder() {
        // The input is deliberately out of order, so the parser must sort it: Afghanistan,
        // Zimbabwe, Åland. The sort is by name and not by code, or AX would come before ZW.
        const auto list = parseCountries(R"([{"code":"AX","name":"Åland"},{"code":"ZW","name":"Zimbabwe"},
                                             {"code":"af","name":"Afghanistan"}])");
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].code, QString("AF"));
        QCOMPARE(list[2].code, QString("AX"));  // an accented capital after every plain one
    }

    // A region in the locale decides; without one the language is looked up in a table; if that
    // fails too, the answer is US. A charset after the dot is ignored.
    void deviceCountry_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("code");
        QTest::newRow("vi without region") << "vi" << "VN";
        QTest::newRow("vi_VN with charset") << "vi_VN.UTF-8" << "VN";
        QTest::newRow("region wins") << "en_GB.UTF-8" << "GB";
        QTest::newRow("ja") << "ja" << "JP";
        QTest::newRow("ar keeps the table") << "ar" << "SA";
        // "iw" is the former language code for Hebrew, which some systems still report.
        QTest::newRow("old code") << "iw" << "IL";
        QTest::newRow("unknown language") << "xx" << "US";
        // "C" names neither a language nor a region, so it ends at the same fallback as an empty
        // string.
        QTest::newRow("C locale") << "C.UTF-8" << "US";
        QTest::newRow("empty") << "" << "US";
    }
    void deviceCountry() {
        QFETCH(QString, locale);
        QFETCH(QString, code);
        QCOMPARE(DeviceCountryService::detect(locale), code);
    }

    // The lookup ignores case. An unknown language gives an empty optional and not US: that
    // fallback belongs to detect().
    void languageTable() {
        QCOMPARE(languageToCountry("PT").value_or(""), QString("BR"));
        QCOMPARE(languageToCountry("el").value_or(""), QString("GR"));
        QVERIFY(!languageToCountry("xx"));
    }

    void defaultChoice() {
        const QList<Country> list{{"AF", "Afghanistan"}, {"VN", "Vietnam"}};
        QCOMPARE(chooseDefaultCountry(list, "VN")->name, QString("Vietnam"));
        QCOMPARE(chooseDefaultCountry(list, "JP")->code, QString("AF"));  // not listed: the first by name
        // An empty list has no first entry to fall back on, so callers must be ready for no choice
        // at all.
        QVERIFY(!chooseDefaultCountry({}, "VN"));
    }

    void filter() {
        const QList<Country> list = loadCountriesAsset();
        // The three queries cover trimmed spaces, ignored case and a match by code: "vn" does not
        // occur in "Vietnam".
        for (const QString& query : {QString(" viet "), QString("VIET"), QString("vn")}) {
            const auto shown = filterCountries(list, query);
            QVERIFY2(std::any_of(shown.begin(), shown.end(), [](const Country& c) { return c.code == "VN"; }),
                     qPrintable(query));
        }
        // A query of spaces only is trimmed to nothing and filters nothing out.
        QCOMPARE(filterCountries(list, "  ").size(), list.size());
        const auto shown = filterCountries(list, "an");
        // Filtering must keep the name order. "an" is used because it occurs in many names, which
        // gives the check something to compare.
        QVERIFY(std::is_sorted(shown.begin(), shown.end(),
                               [](const Country& a, const Country& b) { return a.name.compare(b.name) < 0; }));
    }

    // The bundled names in both languages: the picker lists, and finds, the screen's.
    void namesInTheScreensLanguage_data() {
        // The query may be a code or a part of the name; the last column is the text expected in
        // the single row that is left.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shown");
        QTest::newRow("vi Vietnam") << "vi" << "VN" << QString::fromUtf8("Việt Nam");
        QTest::newRow("vi found by its Vietnamese name") << "vi" << QString::fromUtf8("việt") << QString::fromUtf8("Việt Nam");
        QTest::newRow("vi China") << "vi" << "CN" << QString::fromUtf8("Trung Quốc");
        QTest::newRow("en Vietnam") << "en" << "VN" << "Vietnam";
        QTest::newRow("en France") << "en" << "france" << "France";
    }
    void namesInTheScreensLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, query);
        QFETCH(QString, shown);
        ProviderContainer c;
        // The language is put into the container before the picker is built, so its names are in
        // that language from the start.
        c.set(appLocalizationsProvider, &AppLocalizations::load(language));
        CountryPicker picker(c);
        picker.show();
        // The list arrives asynchronously, and the full 249 entries are the sign that it is there.
        // A query typed earlier would be tested against an empty picker.
        QTRY_COMPARE(picker.shownCountries().size(), 249);
        picker.searchField()->setText(query);
        QCOMPARE(picker.shownCountries().size(), 1);
        // Read through the view's model, so the text the user sees is checked and not just the
        // data behind it.
        QCOMPARE(picker.list()->model()->index(0, 0).data().toString(), shown);
        // A form holds the English name; its row shows the screen's.
        const Country& found = picker.shownCountries().first();
        // The entry keeps its English name even on a Vietnamese screen; shownCountryName turns it
        // into the screen's language. Code that stores a choice can therefore rely on one form of
        // the name.
        QCOMPARE(shownCountryName(c, SimpleCountry{found.code, found.name}, language == "vi"), shown);
    }

    // The picker searches and orders the names it shows: Vietnamese screens by the Vietnamese names,
    // without regard to diacritics, in Vietnamese collation; English ones by the English names.
    void searchAndOrderFollowTheShownNames_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("vi without diacritics") << "vi" << " viet " << QStringList{"VN"};
        // The stroked d has no Unicode decomposition into d and a mark, so removing combining
        // marks is not enough; the search must treat it as d on its own account.
        QTest::newRow("vi d for the stroked d") << "vi" << "DUC" << QStringList{"DE"};
        QTest::newRow("vi with diacritics") << "vi" << QString::fromUtf8("Đức") << QStringList{"DE"};
        // Only the shown name and the code are searched. A hit by a hidden English name would
        // leave the user with a row that does not contain what was typed.
        QTest::newRow("vi not by the English name") << "vi" << "germany" << QStringList{};
        QTest::newRow("vi by the code") << "vi" << "vn" << QStringList{"VN"};
        QTest::newRow("en without diacritics") << "en" << "aland islands" << QStringList{"AX"};
        QTest::newRow("en not by the Vietnamese name") << "en" << "duc" << QStringList{};
    }
    void searchAndOrderFollowTheShownNames() {
        QFETCH(QString, language);
        QFETCH(QString, query);
        QFETCH(QStringList, codes);
        ProviderContainer c;
        c.set(appLocalizationsProvider, &AppLocalizations::load(language));
        CountryPicker picker(c);
        picker.show();
        QTRY_COMPARE(picker.shownCountries().size(), 249);
        QStringList names;
        // The names are taken from the model before any query is typed, so the order of the
        // complete list is checked.
        for (int row = 0; row < picker.list()->model()->rowCount(); ++row)
            names.append(picker.list()->model()->index(row, 0).data().toString());
        if (language == "vi") {
            QCollator collator(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
            // The test builds its own collator and compares with it, without regard to case, so
            // that capitals do not decide the order.
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            // adjacent_find stops at the first pair in the wrong order, and the failure message
            // can then name both. Equal names are allowed, since only a result above zero counts.
            const auto unordered = std::adjacent_find(names.begin(), names.end(), [&](const QString& a, const QString& b) {
                return collator.compare(a, b) > 0;
            });
            if (unordered != names.end()) QFAIL(qPrintable(*unordered + " listed before " + *(unordered + 1)));
            // "Ấn-độ" among the A's, not after every plain letter.
            QVERIFY(names.indexOf(QString::fromUtf8("Ấn-độ")) < names.indexOf(QString::fromUtf8("Bỉ")));
        }
        picker.searchField()->setText(query);
        QStringList found;
        // Codes are collected and not names, so the expected column reads the same in both
        // languages. An empty list is a valid expectation: the query must find nothing.
        for (const Country& country : picker.shownCountries()) found.append(country.code);
        QCOMPARE(found, codes);
    }

    void pickerTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("empty");
        QTest::newRow("vi") << "vi" << "Không tìm thấy quốc gia nào";
        QTest::newRow("en") << "en" << "No countries found";
    }
    void pickerTexts() {
        QFETCH(QString, language);
        QFETCH(QString, empty);
        // The provider is replaced by a finished future with an empty list: loading has succeeded
        // and there is simply nothing to show, which must bring up the empty text without any
        // search.
        ProviderContainer c({countriesProvider.overrideWith([](Ref&) { return QtFuture::makeReadyFuture(QList<Country>()); })});
        c.set(appLocalizationsProvider, &AppLocalizations::load(language));
        CountryPicker picker(c);
        picker.show();
        QTRY_VERIFY(picker.emptyLabel()->isVisible());
        QVERIFY(picker.shownCountries().isEmpty());
        QVERIFY(picker.emptyLabel()->text().contains(empty));

        // A second container without the override gives the bundled list, for the same text
        // reached by way of a search.
        ProviderContainer full;
        full.set(appLocalizationsProvider, &AppLocalizations::load(language));
        CountryPicker listed(full);
        listed.show();
        QTRY_COMPARE(listed.shownCountries().size(), 249);
        listed.searchField()->setText(" viet ");
        QCOMPARE(listed.shownCountries().size(), 1);
        QSignalSpy picked(&listed, &CountryPicker::picked);
        // The index counts the rows shown at the moment, not those of the full list. With the
        // filter on, row 0 is Vietnam; without it, it would be another country.
        listed.choose(0);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked[0][0].value<SimpleCountry>().code, QString("VN"));
        // Matches no name and no code, so the empty label must return after rows have been on
        // show.
        listed.searchField()->setText("zzz");
        QVERIFY(listed.emptyLabel()->isVisible());
    }

    // The search's magnifier is the shared one, once, in the sheet's ink of the theme in force (not the
    // field's own text colour, which is the app's and not the sheet's): muted on parchment, faded cream on wood.
    void searchGlyphInTheSheetsInk() {
        ProviderContainer c;
        c.set(appLocalizationsProvider, &AppLocalizations::load("en"));
        CountryPicker picker(c);
        picker.resize(600, 600);
        picker.show();
        QTRY_COMPARE(picker.shownCountries().size(), 249);
        QLineEdit* field = picker.searchField();
        const auto glyphs = field->findChildren<QWidget*>("searchGlyph");
        QCOMPARE(glyphs.size(), 1);
        // The real magnifier was found by its object name. Any visible label in the field with the
        // same glyph would be another one; a hidden label does no harm.
        for (const QLabel* label : field->findChildren<QLabel*>())
            QVERIFY2(!label->isVisible() || label->text() != kitIconGlyph(0xE8B6), "a second magnifier");
        QWidget* glyph = glyphs.first();
        const QRect placed(glyph->geometry());
        // The text starts clear of it.
        field->setText("Viet");
        // With the cursor at position 0, its rectangle marks where the text begins. That place
        // must lie at least 4 pixels to the right of the magnifier, and the magnifier must fit
        // into the field's height.
        field->setCursorPosition(0);
        const int textStart = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        QVERIFY2(placed.top() >= 0 && placed.bottom() < field->height() && textStart >= placed.right() + 4,
                 qPrintable(QString("the magnifier ends at %1, the text starts at %2").arg(placed.right()).arg(textStart)));
        field->clear();
        // Renders the glyph alone on a transparent picture, leaving the widget's background out,
        // and takes the most opaque pixel. The smoothed edges have a lower alpha, so that pixel
        // comes closest to the ink itself.
        const auto drawnInk = [&] {
            QImage drawn(glyph->size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            glyph->render(&drawn, {}, {}, QWidget::DrawChildren);
            QColor strongest(Qt::transparent);
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    if (drawn.pixelColor(x, y).alpha() > strongest.alpha()) strongest = drawn.pixelColor(x, y);
            return strongest;
        };
        for (Brightness b : {Brightness::dark, Brightness::light}) {
            // The theme changes while the picker is open, so the glyph has to follow it and not
            // keep the colour it was built with.
            c.read(themeControllerProvider)->setBrightness(b);
            const QColor ink = themeToken(b, kAppVisualStyle, b == Brightness::dark ? ThemeToken::sheetInk : ThemeToken::sheetMutedInk);
            // Within the rounding of a translucent ink.
            const auto near = [&] {
                // Premultiplied storage rounds the channels of a half-transparent colour, so a
                // difference of up to 3 in each is accepted.
                const QColor d = drawnInk();
                return std::abs(d.red() - ink.red()) <= 3 && std::abs(d.green() - ink.green()) <= 3 && std::abs(d.blue() - ink.blue()) <= 3;
            };
            // Polled, because the new colour may only arrive once events have been processed after
            // the switch.
            QTRY_VERIFY2(near(), qPrintable(drawnInk().name() + " for " + ink.name()));
        }
    }

    // The search's clear button: a cross in the sheet's muted ink of the theme
    // in force (not Qt's grey disc), shown while there is text, redrawn on a
    // theme switch; a tap clears the search.
    void clearButtonInTheThemesInk() {
        ProviderContainer c;
        c.set(appLocalizationsProvider, &AppLocalizations::load("en"));
        CountryPicker picker(c);
        picker.show();
        QTRY_COMPARE(picker.shownCountries().size(), 249);
        // The button is an action of the line edit and not a widget of its own, so it is looked up
        // as a QAction by its object name.
        auto* clear = picker.searchField()->findChild<QAction*>("clearButton");
        QVERIFY(clear);
        // An empty field offers nothing to clear. The button must appear as soon as the text is
        // set, which is checked without waiting.
        QVERIFY(!clear->isVisible());
        picker.searchField()->setText("an");
        QVERIFY(clear->isVisible());
        // Reads the colour from the action's icon: the most opaque pixel belongs to the cross and
        // not to its soft edge. rgb() drops the alpha, and the token is reduced in the same way
        // for the comparison.
        const auto drawnInk = [&] {
            const QImage cross = clear->icon().pixmap(QSize(16, 16)).toImage();
            QColor strongest(Qt::transparent);
            for (int y = 0; y < cross.height(); ++y)
                for (int x = 0; x < cross.width(); ++x)
                    if (cross.pixelColor(x, y).alpha() > strongest.alpha()) strongest = cross.pixelColor(x, y);
            return strongest.rgb();
        };
        for (Brightness b : {Brightness::dark, Brightness::light}) {
            c.read(themeControllerProvider)->setBrightness(b);
            QTRY_COMPARE(drawnInk(), themeToken(b, kAppVisualStyle, ThemeToken::sheetMutedInk).rgb());
        }
        // Triggering the action does what a tap does. The text and the button go at once, and the
        // list must come back to all 249 entries, so clearing also lifts the filter.
        clear->trigger();
        QVERIFY(picker.searchField()->text().isEmpty());
        QVERIFY(!clear->isVisible());
        QTRY_COMPARE(picker.shownCountries().size(), 249);
    }
};

// Brings up the application object the widget tests need, then runs the slots; each one with a
// matching _data function runs once for each of its rows.
QTEST_MAIN(CountriesTest)
#include "test_countries.moc"
