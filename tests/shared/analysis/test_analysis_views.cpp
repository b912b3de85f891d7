// The analysis options panel, the branch picker and sheet, and the screen
// title bar.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shared/analysis/analysis_options_panel.h"
#include "shell/keep_translated.h"
#include "shared/analysis/screen_title_bar.h"
#include "shared/analysis/variation_branch_sheet.h"
#include "shared/widgets/header_cards.h"
#include "shared/move_list/variation_panel.h"
#include "shell/popups/sheet_look.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"
#include "screen_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;

namespace {

// Checks the analysis widgets together with the plain functions that feed them labels and rows. A
// widget case first builds a World, whose container supplies language, brightness, visual style
// and shortened popup timing to the widgets placed in its window; the case then shows the window,
// drives the widgets and reads back their state or pixels. The cases about plain functions need no
// window and work on values or on the small tree from threeLevels. Only one World may live at a
// time, because it installs its container as the process-wide default and its destructor clears
// that default.
struct World {
    // Declared before the window, so the container outlives it: members are destroyed in reverse
    // order, and the widgets under the window go while the container attached to it still exists.
    ProviderContainer c{{popupTimingProvider.overrideWithValue(PopupTiming{0.02, 1})}};
    QWidget window;
    // Sets the providers before a case adds its own widgets, so what a widget reads while it is
    // being built is already the language and look under test. Without arguments this is a
    // Vietnamese, dark, royal window of 800 by 900.
    World(QSize size = QSize(800, 900), const QString& language = "vi", Brightness b = Brightness::dark,
          AppVisualStyle style = AppVisualStyle::royal) {
        c.set(appLocalizationsProvider, &AppLocalizations::load(language));
        // Brightness goes in first because AppTheme::apply takes its colours from the same
        // controller a few lines down; in the reverse order the application would be themed with
        // the colours from before the change.
        c.read(themeControllerProvider)->setBrightness(b);
        c.set(visualStyleProvider, style);
        // The scale comes from a fixed 900 by 800 and not from the size argument, so a case with a
        // window of 360 by 120 is laid out at the same scale as one of 800 by 900.
        c.set(screenScaleProvider, ScreenScale::forWindow(QSize(900, 800)));
        AppFonts::load();
        AppTheme::apply(*qApp, c.read(themeControllerProvider)->colors());
        setDefaultContainer(&c);
        attachContainer(&window, c);
        // Makes the window paint its ground from the palette's Window colour, the one
        // lineMenusHideWhatIsUnderThem swaps to change what lies under a menu.
        window.setAutoFillBackground(true);
        window.resize(size);
    }
    // A destructor's body runs before the members are destroyed, so the default pointer is cleared
    // while the container is still alive and never refers to one that is gone.
    ~World() { setDefaultContainer(nullptr); }
    void show() {
        window.show();
        // Runs the event loop for 30 ms so that show, layout and paint events are handled before a
        // case reads any geometry.
        QTest::qWait(30);
    }
};

// main -> a (-> a1 -> a11), b; "ghost" is a dangling child of main.
VariationMap threeLevels() {
    // Position counts as well as content: the cases take main as map[0], drop it with map.mid(1)
    // and reach a11 as entry 3, so a new branch belongs at the end of this list.
    return {{"main", "Main line", {}, {}, -1, "", {"a", "ghost", "b"}},
            {"a", "Line \"A\"", {}, {}, 2, "main", {"a1"}},
            {"a1", "Line A1", {}, {}, 4, "a", {"a11"}},
            {"a11", "Line A11", {}, {}, 6, "a1", {}},
            {"b", "Line B", {}, {}, 3, "main", {}}};
}

// Flattens the rows to id@depth, so that one list comparison checks membership, order and nesting
// together: main reads as main@0, and a11, three levels below it, as a11@3.
QStringList ids(const QList<BranchSheetRow>& rows) {
    QStringList out;
    for (const BranchSheetRow& r : rows) out << r.id + "@" + QString::number(r.depth);
    return out;
}

// Marks the id of each entry in the map as unfolded. The dangling ghost is only named in main's
// children and has no entry, so it gets no key here.
QHash<QString, bool> allOpen(const VariationMap& map) {
    QHash<QString, bool> out;
    for (const AnalysisVariation& v : map) out.insert(v.id, true);
    return out;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// to fill the table for the case of the same name. The class has no members, so a case keeps its
// World, map and counters as locals.
class AnalysisViewsTest : public QObject {
    Q_OBJECT
private slots:
    // The label and the slider follow different rules. The label is the rounded value, so 2.6
    // gives 3 and 0.4 gives 0, while the slider is held between 1 and 11, so 0.4 sits at 1 and 12
    // at 11. Eleven reads as all moves, yet 12 is a plain number again.
    void optionsTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::addColumn<int>("slider");
        QTest::newRow("1") << 1.0 << "1" << "Phân tích nước đi tốt nhất" << "Analyze best move" << 1;
        QTest::newRow("3") << 3.0 << "3" << "Phân tích 3 nước đi tốt nhất" << "Analyze 3 best moves" << 3;
        QTest::newRow("11 is all") << 11.0 << QString::fromUtf8("∞") << "Phân tích tất cả nước đi"
                                   << "Analyze all moves" << 11;
        QTest::newRow("12: slider at its end, label from the value") << 12.0 << "12" << "Phân tích 12 nước đi tốt nhất"
                                                                     << "Analyze 12 best moves" << 11;
        QTest::newRow("below the range") << 0.4 << "0" << "Phân tích 0 nước đi tốt nhất" << "Analyze 0 best moves"
                                         << 1;
        QTest::newRow("rounds") << 2.6 << "3" << "Phân tích 3 nước đi tốt nhất" << "Analyze 3 best moves" << 3;
    }
    void optionsTexts() {
        QFETCH(double, value);
        QFETCH(QString, label);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        QFETCH(int, slider);
        QCOMPARE(analysisCountLabel(value), label);
        QCOMPARE(analysisTitle(value, true), vi);
        QCOMPARE(analysisTitle(value, false), en);
        QCOMPARE(analysisSliderValue(value), slider);
    }

    // Takes one panel through idle, busy and compact by handing new Params to setParams. The
    // callbacks write to locals of the case, so a counter that does not move after a click shows
    // that the click was not passed on.
    void optionsPanelStates() {
        World w(QSize(420, 200), "en");
        QList<double> changed;
        int analyzes = 0;
        // The values go in by position: the count, the busy flag, the callback for a changed
        // count, the callback for the button and the compact flag. A count of 12 lies past the
        // slider's end on purpose.
        AnalysisOptionsPanel::Params p{12, false, [&](double v) { changed << v; }, [&] { ++analyzes; }, false};
        auto* panel = new AnalysisOptionsPanel(p, &w.window);
        panel->setGeometry(10, 10, 380, 100);
        w.show();
        QCOMPARE(panel->slider()->value(), 11);
        QCOMPARE(panel->countText(), QString("12"));
        QCOMPARE(panel->titleText(), QString("Analyze 12 best moves"));
        QCOMPARE(panel->buttonText(), QString("Analyze"));
        panel->slider()->setValue(4);
        // The whole list is compared. Fitting 12 to the slider's end at 11 while the panel was
        // built must not be reported, or an 11 would stand before the 4.
        QCOMPARE(changed, QList<double>{4.0});
        QTest::mouseClick(panel->analyzeButton(), Qt::LeftButton);
        QCOMPARE(analyzes, 1);
        // Busy: slider and button inert, a ring in the button.
        p.isAnalyzing = true;
        panel->setParams(p);
        QVERIFY(!panel->slider()->isEnabled());
        QVERIFY(!panel->analyzeButton()->isEnabled());
        QVERIFY(panel->showsRing());
        // A disabled widget does not react to a mouse press, so the counter keeps the 1 from the
        // idle click.
        QTest::mouseClick(panel->analyzeButton(), Qt::LeftButton);
        QCOMPARE(analyzes, 1);
        // Compact: icon only, title in at most two lines.
        p = {3, false, nullptr, nullptr, true};
        panel->setParams(p);
        // The title is broken to suit the card, so the card is narrowed to 150 px and the event
        // loop runs once more before the lines are counted.
        panel->setGeometry(10, 10, 150, 110);
        QTest::qWait(10);
        QCOMPARE(panel->buttonText(), QString());
        const QStringList lines = panel->titleText().split('\n');
        QVERIFY(lines.size() <= 2);
        QVERIFY(lines.size() == 2);
    }

    // In a tall column the cards keep their title and controls together, the wide and the compact one.
    void optionsCardsKeepTheirHeightInATallColumn() {
        // The window is 700 px high and holds just two cards, so the column has spare height to
        // give away; a card that accepted it would grow past its size hint.
        World w(QSize(420, 700), "en");
        auto* column = new QVBoxLayout(&w.window);
        auto* wide = new AnalysisOptionsPanel({3, false, nullptr, nullptr, false}, &w.window);
        auto* compact = new AnalysisOptionsPanel({5, false, nullptr, nullptr, true}, &w.window);
        compact->setFixedWidth(170);
        column->addWidget(wide);
        column->addWidget(compact);
        w.show();
        QTest::qWait(10);
        for (AnalysisOptionsPanel* panel : {wide, compact}) {
            const QWidget* title = panel->findChild<QLabel*>("analysisTitle");
            // Counts from the title's last pixel row to the slider's first. A title on rows 10 to
            // 29 and a slider starting at row 50 give 50 - 29 = 21, within the 40 allowed. The
            // subtraction needs both geometries in the coordinates of the same parent.
            const int gap = panel->slider()->geometry().top() - title->geometry().bottom();
            QVERIFY2(panel->height() <= panel->sizeHint().height() && gap <= 40,
                     qPrintable(QString("a card %1 px high (hint %2), %3 px between its title and slider")
                                    .arg(panel->height()).arg(panel->sizeHint().height()).arg(gap)));
        }
    }

    void elidedLinesCutToTwo() {
        // There is no World in this case to load the fonts, so it does so itself before it asks
        // for one.
        AppFonts::load();
        const QFont f = AppFonts::textFont(16, QFont::Bold);
        const QStringList two = elidedLines("Thông tin người chơi của một kỳ thủ rất nổi tiếng ở Hà Nội", f, 140, 2);
        QCOMPARE(two.size(), 2);
        QVERIFY(two.last().endsWith(QChar(0x2026)));
        // The ellipsis alone does not prove that the line fits: measured with the same font, the
        // cut line including its sign must stay within the 140 px asked for.
        QVERIFY(QFontMetrics(f).horizontalAdvance(two.last()) <= 140);
        QCOMPARE(elidedLines("Short", f, 140, 2), QStringList{"Short"});
    }

    // The expected lists are in depth-first order, a parent before its children and siblings in
    // the order of the parent's children list. That is why a, a1 and a11 all come before b.
    void sheetRows() {
        const VariationMap map = threeLevels();
        // Everything unfolded; the dangling child gives no row and its siblings show.
        QCOMPARE(ids(branchSheetRows(map, allOpen(map), "a1")),
                 (QStringList{"main@0", "a@1", "a1@2", "a11@3", "b@1"}));
        const QList<BranchSheetRow> rows = branchSheetRows(map, allOpen(map), "a1");
        // The third argument names the current branch; a1 is row 2 in the order checked above.
        QVERIFY(rows[2].isCurrent);
        QVERIFY(rows[0].isMain && rows[0].hasChildren && !rows[3].hasChildren);
        // Folding "a" hides all of its descendants.
        QHash<QString, bool> folded = allOpen(map);
        folded["a"] = false;
        // The folded branch keeps its own row and only what hangs from it goes. The current id x
        // is not in the map, which must not change which rows are listed.
        QCOMPARE(ids(branchSheetRows(map, folded, "x")), (QStringList{"main@0", "a@1", "b@1"}));
        // Only the main line; no main line at all.
        QCOMPARE(ids(branchSheetRows({map[0]}, {}, "main")), QStringList{"main@0"});
        // The listing starts from main. With that entry cut off, the other four branches give no
        // rows, although a and b still name main as their parent.
        QCOMPARE(branchSheetRows(map.mid(1), allOpen(map), "a").size(), 0);
        // A map whose children loop back is listed once.
        VariationMap loop = map;
        // Entry 3 is a11, so the chain now runs a, a1, a11 and back to a. A walk that did not
        // notice a branch it had already listed would go round for good and never reach b.
        loop[3].children = {"a"};
        QCOMPARE(ids(branchSheetRows(loop, allOpen(loop), "a")), (QStringList{"main@0", "a@1", "a1@2", "a11@3", "b@1"}));
    }

    void pickerLabelAndTexts() {
        const VariationMap map = threeLevels();
        QCOMPARE(branchPickerLabel(map, "b", true), QString("Line B"));
        // An unknown id falls back to the app's own wording in the chosen language and not to the
        // name stored for main, which is "Main line" in this map.
        QCOMPARE(branchPickerLabel(map, "nope", true), QString("Nhánh chính"));
        QCOMPARE(branchPickerLabel(map, "nope", false), QString("Main branch"));
        // The names the app gives, in the language in force wherever they show; a player's stay.
        for (const auto& [given, vi, en] : {std::tuple{"Biến thể 3", "Biến thể 3", "Variation 3"},
                                            std::tuple{"Variation 12", "Biến thể 12", "Variation 12"},
                                            std::tuple{"Nhánh chính", "Nhánh chính", "Main branch"},
                                            std::tuple{"Variation 2b", "Variation 2b", "Variation 2b"},
                                            std::tuple{"My Variation 2", "My Variation 2", "My Variation 2"}}) {
            // Only a name that matches as a whole is translated: "Variation 12" becomes "Biến thể
            // 12", while "Variation 2b" has a letter after the number and "My Variation 2" a word
            // before it, so both stay as typed.
            QCOMPARE(branchDisplayName(given, true), QString(vi));
            QCOMPARE(branchDisplayName(given, false), QString(en));
        }
        // A name's own quotation marks neither close the straight ones around it nor mix two kinds;
        // its spaces do not break, so it reads whole on one line.
        for (const auto& [given, shown] : {std::pair{"Line \"A\"", "\"Line\u00A0'A'\"?"},
                                           std::pair{"\"A\" or \"B", "\"'A'\u00A0or\u00A0'B\"?"},
                                           std::pair{"Line \u201CA\u201D", "\"Line\u00A0'A'\"?"},
                                           std::pair{"Line A", "\"Line\u00A0A\"?"}})
            QVERIFY2(deleteBranchMessage(QString::fromUtf8(given), false)
                         .startsWith(QString("Are you sure you want to delete branch ") + QString::fromUtf8(shown)),
                     qPrintable(deleteBranchMessage(QString::fromUtf8(given), false)));
        QCOMPARE(deleteBranchMessage("X", true),
                 QString("Bạn có chắc chắn muốn xóa nhánh \"X\"?\n\nHành động này không thể hoàn tác."));
    }

    // Plays the host of a picker through one long session in which each step starts from the state
    // the last one left. The map belongs to the case and the log collects the callbacks, so the
    // order of the steps matters.
    void sheetActions() {
        World w;
        VariationMap map = threeLevels();
        QStringList log;
        BranchActions actions;
        // Hands out the map as it stands at each call. Because it is captured by reference, the
        // names changed and branches removed further down reach the sheet without new actions
        // being set.
        actions.variations = [&map] { return map; };
        actions.currentVariationId = "nope";
        // onSelect and onRename capture this pointer by reference, so it can be filled in after
        // them; neither may run before the picker has been made.
        VariationBranchPicker* picker = nullptr;
        actions.onSelect = [&](const QString& id) {
            // Records whether the sheet was still open at the moment of the call, so the order of
            // closing and selecting can be read from the log. A sheet that no longer exists counts
            // as closed, the same as one on its way out.
            log << "select " + id + (picker->sheet() && !picker->sheet()->layer()->isClosing() ? " open" : " closed");
        };
        actions.onRename = [&](const QString& id, const QString& name) {
            log << "rename " + id + " " + name + (picker->sheet()->layer()->isClosing() ? " closed" : " open");
        };
        actions.onDelete = [&](const QString& id) {
            log << "delete " + id;
            // The host removes the branch and what hangs from it.
            map.erase(std::remove_if(map.begin(), map.end(),
                                     [&](const AnalysisVariation& v) { return v.id == "a" || v.parentId == "a" || v.id == "a11"; }),
                      map.end());
        };
        picker = new VariationBranchPicker(actions, &w.window);
        picker->setGeometry(20, 20, 220, 36);
        w.show();
        QCOMPARE(picker->label(), QString("Nhánh chính"));
        QTest::mouseClick(picker, Qt::LeftButton);
        VariationBranchSheet* sheet = picker->sheet();
        QVERIFY(sheet);
        // 85 % of 800 wide; as high as its five rows, under 70 % of 900.
        QTRY_COMPARE(sheet->width(), 600);
        QCOMPARE(sheet->rows().size(), 5);
        const int fiveRows = sheet->height();
        // 70 % of 900 is 630. Staying below it shows that the rows set the height and not the
        // limit, which the check after the first fold relies on when it expects the sheet to
        // shrink by one row.
        QVERIFY2(fiveRows < 630, qPrintable(QString::number(fiveRows)));
        // Black with an alpha of 77 out of 255, about 30 %.
        QCOMPARE(sheet->layer()->options().barrier, QColor(0, 0, 0, 77));
        // The current id is "nope", which matches no branch, so no row may be marked.
        for (const BranchSheetRow& r : sheet->rows()) QVERIFY(!r.isCurrent);
        // Fold, unfold: the descendants keep their own states.
        sheet->toggleExpanded("a1");
        QCOMPARE(ids(sheet->rows()), (QStringList{"main@0", "a@1", "a1@2", "b@1"}));
        // A row and its gap fewer: the sheet fits again.
        QTRY_COMPARE(sheet->height(), fiveRows - 46 - 6);
        sheet->toggleExpanded("a");
        QCOMPARE(ids(sheet->rows()), (QStringList{"main@0", "a@1", "b@1"}));
        sheet->toggleExpanded("a");
        QCOMPARE(ids(sheet->rows()), (QStringList{"main@0", "a@1", "a1@2", "b@1"}));
        // Delete: the message quotes the name; Cancel does nothing.
        sheet->requestDelete("a");
        QWidget* dialog = sheet->deleteDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel*>("deleteBranchMessage")->text().contains(QString::fromUtf8("\"Line\u00A0'A'\"?")));
        QTest::mouseClick(dialog->findChild<QPushButton*>("deleteBranchCancel"), Qt::LeftButton);
        QVERIFY(log.isEmpty());
        // Waits until the cancelled dialog is gone, so that the next deleteDialog call cannot
        // return the old one.
        QTRY_VERIFY(!sheet->deleteDialog());
        // A name longer than the message's line is elided to it, quotes and question mark included.
        for (AnalysisVariation& v : map)
            if (v.id == "b") v.name = "The long line after the cannon's opening, played out to the end";
        sheet->requestDelete("b");
        QVERIFY(sheet->deleteDialog());
        {
            QLabel* message = sheet->deleteDialog()->findChild<QLabel*>("deleteBranchMessage");
            const QString text = message->text();
            // Cuts out the name with its marks, from the opening quotation mark through the
            // question mark. In branch "Line"? the marks are at 7 and 12, so the length is 12 + 2
            // - 7 = 7, which is "Line"? complete.
            const QString quoted = text.mid(text.indexOf('"'), text.indexOf("\"?") + 2 - text.indexOf('"'));
            // All three parts are needed to keep the name on one line: it was shortened, it has no
            // ordinary space to break at, and it is no wider than the label's inner width.
            QVERIFY2(quoted.contains(QChar(0x2026)) && !quoted.contains(' ') &&
                         message->fontMetrics().horizontalAdvance(quoted) <= message->contentsRect().width(),
                     qPrintable(QString("%1 (%2 px in %3)")
                                    .arg(quoted)
                                    .arg(message->fontMetrics().horizontalAdvance(quoted))
                                    .arg(message->contentsRect().width())));
        }
        QTest::mouseClick(sheet->deleteDialog()->findChild<QPushButton*>("deleteBranchCancel"), Qt::LeftButton);
        QTRY_VERIFY(!sheet->deleteDialog());
        for (AnalysisVariation& v : map)
            if (v.id == "b") v.name = "Line B";
        sheet->requestDelete("a");
        QTest::mouseClick(sheet->deleteDialog()->findChild<QPushButton*>("deleteBranchConfirm"), Qt::LeftButton);
        // The whole log is compared, so this also shows that neither of the two cancelled requests
        // reached the host.
        QCOMPARE(log, QStringList{"delete a"});
        // The sheet stays open and the branch leaves it at once.
        QVERIFY(!sheet->layer()->isClosing());
        QCOMPARE(ids(sheet->rows()), (QStringList{"main@0", "b@1"}));
        // A row tap closes, then selects.
        sheet->tapRow("b");
        QCOMPARE(log.last(), QString("select b closed"));
        QTRY_VERIFY(!picker->sheet());
        // Reopening unfolds everything again; rename closes, then calls back.
        map = threeLevels();
        picker->openSheet();
        QTRY_VERIFY(picker->sheet());
        QCOMPARE(picker->sheet()->rows().size(), 5);
        // Five rows but four rename buttons, because main's row has none.
        QCOMPARE(picker->sheet()->findChildren<QToolButton*>("branchRename").size(), 4);
        picker->sheet()->renameRow("a1");
        QCOMPARE(log.last(), QString("rename a1 Line A1 closed"));
        QTRY_VERIFY(!picker->sheet());

        // Only the main line: one row, no buttons.
        map = {threeLevels()[0]};
        // The copied entry still lists a, ghost and b; the list is emptied so that main is a line
        // with nothing to fold.
        map[0].children.clear();
        picker->openSheet();
        QCOMPARE(picker->sheet()->rows().size(), 1);
        QCOMPARE(picker->sheet()->findChildren<QToolButton*>("branchRename").size(), 0);
        QCOMPARE(picker->sheet()->findChildren<QToolButton*>("branchFold").size(), 0);
        picker->sheet()->close();
    }

    // The lines' sheet and a move's line menu lie over the board: what is
    // under them never shows through, and they take the sheets' colours of
    // the theme, whatever the visual style.
    void lineMenusHideWhatIsUnderThem_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("style");
        QTest::newRow("dark royal") << true << int(AppVisualStyle::royal);
        QTest::newRow("dark jade") << true << int(AppVisualStyle::jade);
        QTest::newRow("light royal") << false << int(AppVisualStyle::royal);
        QTest::newRow("light classic") << false << int(AppVisualStyle::classic);
    }

    // Reads the same pixel of a panel over two different grounds. Equal colours mean that nothing
    // of the ground comes through, and that colour can then be held against the sheet look for the
    // brightness.
    void lineMenusHideWhatIsUnderThem() {
        QFETCH(bool, dark);
        QFETCH(int, style);
        World w(QSize(700, 820), "en", dark ? Brightness::dark : Brightness::light, AppVisualStyle(style));
        auto* chip = new VariationPanel({{"main", "Nhánh chính", "h2e2", true, true, 0}, {"a", "Line A", "b2e2", false, false, 0}},
                                        nullptr, nullptr, &w.window);
        chip->setGeometry(20, 20, 60, 18);
        w.show();
        // What is under the menus: two grounds that differ in every channel.
        auto under = [&](QColor ground) {
            QPalette p = w.window.palette();
            p.setColor(QPalette::Window, ground);
            w.window.setPalette(p);
            w.window.repaint();
            return w.window.grab().toImage();
        };
        auto sameOverBoth = [&](QWidget* panel, QPoint inside) {
            // The picture is of the whole window, so the panel's point has to be mapped to the
            // window before the pixel is read.
            const QPoint at = panel->mapTo(&w.window, inside);
            // Magenta and green are 255 apart in each channel, so even a panel that let a tenth of
            // the ground through would differ by about 25 between the two pictures.
            const QColor a = under(QColor(255, 0, 255)).pixelColor(at);
            const QColor b = under(QColor(0, 255, 0)).pixelColor(at);
            return std::pair{a == b, a};
        };
        const SheetLook look = sheetLook(dark);

        chip->openMenu();
        QWidget* menu = chip->menu();
        QVERIFY(menu);
        // The main line's given name in the language in force (English here), a player's as typed.
        QStringList names;
        for (auto* l : menu->findChildren<QLabel*>()) names << l->text();
        QVERIFY2(names.contains("Main branch") && names.contains("Line A"), qPrintable(names.join(" | ")));
        // The probe lies at mid-width, 6 px above the lower edge, where the plain fill is expected
        // and no row's text.
        const auto [menuOpaque, menuColour] = sameOverBoth(menu, QPoint(menu->width() / 2, menu->height() - 6));
        QVERIFY2(menuOpaque, qPrintable(menuColour.name()));
        QCOMPARE(menuColour, look.fill);
        chip->closeMenu();

        VariationMap map = threeLevels();
        // Here the map is captured by value, since nothing edits it, and the three callbacks are
        // null because no row or button is used.
        VariationBranchSheet* sheet = VariationBranchSheet::open(&w.window, {[map] { return map; }, "a1", nullptr, nullptr, nullptr});
        QTRY_VERIFY(sheet->layer() && sheet->isVisible());
        QTest::qWait(60);  // the opening's fade (a fiftieth of its time here)
        const auto [sheetOpaque, sheetColour] = sameOverBoth(sheet, QPoint(sheet->width() / 2, sheet->height() - 6));
        QVERIFY2(sheetOpaque, qPrintable(sheetColour.name()));
        // The foot of the body's gradient.
        QVERIFY2(std::abs(sheetColour.red() - look.fillEnd.red()) < 6 && std::abs(sheetColour.blue() - look.fillEnd.blue()) < 6,
                 qPrintable(sheetColour.name()));
    }

    void titleBarKeepsItsButton() {
        World w(QSize(360, 120), "vi", Brightness::light, AppVisualStyle::classic);
        int actions = 0;
        auto* bar = new ScreenTitleBar("Thông tin người chơi của một kỳ thủ có tên rất dài ở Hà Nội", [&] { ++actions; },
                                       &w.window);
        bar->setGeometry(10, 10, 300, 80);
        w.show();
        const QStringList lines = bar->shownTitle().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        // QRect::right() is left + width - 1. A button that ends 12 px before the edge of the 300
        // px bar therefore has its last column at 287.
        QCOMPARE(bar->actionButton()->geometry().right(), 300 - 12 - 1);
        QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
        QCOMPARE(actions, 1);
    }

    // The profile's "Player Information" reads in the face of every other header card, the bundled
    // one, not whichever serif the machine has.
    void titleBarTitleInTheHeaderCardsFace() {
        World w(QSize(360, 120), "en", Brightness::light, AppVisualStyle::classic);
        auto* bar = new ScreenTitleBar("Player Information", nullptr, &w.window);
        bar->setGeometry(10, 10, 300, 80);
        w.show();
        auto* title = bar->findChild<QLabel*>("screenTitle");
        QVERIFY(title);
        // QFontInfo tells which font was really matched, whereas QFont only repeats what was asked
        // for, so a fallback to another family shows up here.
        const QFontInfo drawn(title->font());
        QCOMPARE(drawn.family(), QFontInfo(homeCardTitleStyle(18)).family());
        QCOMPARE(drawn.family(), AppFonts::textFamily());
        QCOMPARE(drawn.weight(), int(QFont::ExtraBold));
    }

    // Goes through three styles, two brightnesses and two languages, 12 rounds with four pictures
    // each, so at most 48 files.
    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only on request");
        const AppVisualStyle styles[] = {AppVisualStyle::royal, AppVisualStyle::jade, AppVisualStyle::classic};
        // Read with the same index as styles, so the two lists must keep the same order.
        const char* names[] = {"royal", "jade", "classic"};
        for (int k = 0; k < 3; ++k)
            for (int dark = 0; dark < 2; ++dark)
                for (const QString lang : {"vi", "en"}) {
                    // The check switches the variants itself: the first world is enough.
                    if (testsupport::layoutCheckSkips({names[k], dark ? "dark" : "light", lang})) continue;
                    const QString tag = QString("%1_%2_%3").arg(names[k], dark ? "dark" : "light", lang);
                    {
                        // The braces around this World end it, and with it its hold on the default
                        // container, before the second World of the round is built.
                        World w(QSize(420, 400), lang, dark ? Brightness::dark : Brightness::light, styles[k]);
                        auto* column = new QVBoxLayout(&w.window);
                        column->addWidget(new AnalysisOptionsPanel({3, false, nullptr, nullptr, false}, &w.window));
                        column->addWidget(new AnalysisOptionsPanel({11, true, nullptr, nullptr, false}, &w.window));
                        auto* compact = new AnalysisOptionsPanel({5, false, nullptr, nullptr, true}, &w.window);
                        compact->setFixedWidth(170);
                        column->addWidget(compact);
                        auto* header = new ScreenTitleBar(QString(), nullptr, &w.window);
                        // Its title in the language in force, as a page sets it.
                        keepTranslated(header, [header] { header->setTitle(qtTrId("common_player_information")); });
                        column->addWidget(header);
                        w.show();
                        QTest::qWait(60);
                        testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(),
                                                           QString("analysis_options_%1.png").arg(tag));
                    }
                    World w(QSize(700, 820), lang, dark ? Brightness::dark : Brightness::light, styles[k]);
                    VariationMap map = threeLevels();
                    BranchActions actions{[map] { return map; }, "a1", nullptr, nullptr, nullptr};
                    auto* picker = new VariationBranchPicker(actions, &w.window);
                    picker->setGeometry(20, 20, 220, 36);
                    w.show();
                    testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(),
                                                       QString("analysis_branch_picker_%1.png").arg(tag));
                    picker->openSheet();
                    // Lets the opening, shortened by the World's popup timing, run its course so
                    // that the picture shows the sheet at rest.
                    QTest::qWait(80);
                    testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(),
                                                       QString("analysis_branch_sheet_%1.png").arg(tag));
                    picker->sheet()->requestDelete("a");
                    QTest::qWait(80);
                    testsupport::saveScreenIfAsked(w.window, w.window.grab().toImage(),
                                                       QString("analysis_branch_delete_%1.png").arg(tag));
                }
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(AnalysisViewsTest)
#include "test_analysis_views.moc"
