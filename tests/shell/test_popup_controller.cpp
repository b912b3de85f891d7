/*
 * Checks popups from the call that shows them to the result they return, together with their
 * layout, colours and texts. A test normally calls show(), gets a future, reaches the popup
 * through lastLayer(), acts on it and waits for the future to finish. Window, controller and scope
 * are shared by the tests, so each one closes its layer and sets the theme back to light before it
 * ends. Sizes are compared through the scaling functions, so the screen scale has to be set before
 * a popup is built.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/box_painter.h"
#include "shell/popups/drag_to_close_sheet.h"
#include "shell/popups/popup_controller.h"

#include <QLabel>

using namespace pelvaro;

namespace {

// Type and texts are fixed because the tests vary only style, dismissibility and buttons.
PopupConfig config(PopupStyle style, bool dismissible, QVector<PopupButton> buttons) {
    PopupConfig c;
    c.type = PopupType::warning;
    c.style = style;
    c.titleKey = "popup_warning";
    c.messageKey = "confirm_logout_message";
    c.buttons = std::move(buttons);
    c.barrierDismissible = dismissible;
    return c;
}

// The last field marks the primary button; a popup keeps its buttons in the order given.
const PopupButton kOk{"common_ok", PopupResult::ok, true};
const PopupButton kNo{"common_no", PopupResult::no, false};
const PopupButton kYes{"common_yes", PopupResult::yes, true};

}  // namespace

class PopupControllerTest : public QObject {
    Q_OBJECT
private:
    // English texts and quick animations for every popup of the test.
    ProviderContainer scope_{std::vector<Override>{
        appLocalizationsProvider.overrideWithValue(&AppLocalizations::english()),
        popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1}),
    }};
    QWidget window_;
    PopupController controller_;

    // The corner at (5, 5) lies outside the popup in both the centred and the bottom style, so the
    // click lands on the barrier.
    void tapBarrier(ModalLayer* layer) { QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5)); }
    // The popup may sit inside the layer's content or be that content itself. findChild() does not
    // look at the object it starts from, hence the cast as second choice.
    static AppPopup* popupOf(ModalLayer* layer) { return layer->content()->findChild<AppPopup*>() ?: qobject_cast<AppPopup*>(layer->content()); }

private slots:
    void initTestCase() {
        setDefaultContainer(&scope_);
        window_.resize(1280, 720);
        // sr() and sw() take their factor from this scale, so the expected sizes below hold for
        // 1280 x 720.
        scope_.set(screenScaleProvider, ScreenScale::forWindow(window_.size()));
        window_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
    }

    void barrierTapDismisses_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("closes");
        QTest::newRow("center dismissible") << int(PopupStyle::center) << true << true;
        QTest::newRow("center not dismissible") << int(PopupStyle::center) << false << false;
        // Passes false and still expects closing: the flag has an effect only in the centred
        // style.
        QTest::newRow("bottom ignores the flag") << int(PopupStyle::bottom) << false << true;
    }
    void barrierTapDismisses() {
        QFETCH(int, style);
        QFETCH(bool, dismissible);
        QFETCH(bool, closes);
        QFuture<PopupResult> result = controller_.show(&window_, config(PopupStyle(style), dismissible, {kNo, kYes}));
        ModalLayer* layer = controller_.lastLayer();
        QVERIFY(layer);
        // Lets the shortened opening animation finish before input is sent.
        QTest::qWait(40);
        tapBarrier(layer);
        // Escape follows the tap, so the row that must stay open is tested against both ways out.
        QTest::keyClick(layer, Qt::Key_Escape);
        QTest::qWait(60);
        // Checked after a fixed pause and not with a retry, because one row expects that nothing
        // happens.
        QCOMPARE(result.isFinished(), closes);
        if (closes) {
            QCOMPARE(result.result(), PopupResult::dismissed);
            return;
        }
        // Only a button closes it.
        popupOf(layer)->buttonViews().first()->click();
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(result.result(), PopupResult::no);
    }

    void buttonsReturnTheirResult_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("center") << int(PopupStyle::center);
        QTest::newRow("bottom") << int(PopupStyle::bottom);
    }
    void buttonsReturnTheirResult() {
        QFETCH(int, style);
        QFuture<PopupResult> result = controller_.show(&window_, config(PopupStyle(style), true, {kNo, kYes}));
        QTest::qWait(40);
        popupOf(controller_.lastLayer())->buttonViews().first()->click();
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(result.result(), PopupResult::no);
    }

    void backdropIsWhatLiesBelowBlurred() {
        // A page half red, half blue; a green panel over the seam; a white one above the panel.
        QWidget window;
        window.resize(400, 200);
        auto* page = new QWidget(&window);
        page->setGeometry(window.rect());
        auto* left = new QWidget(page);
        left->setGeometry(0, 0, 200, 200);
        left->setStyleSheet("background:#FF0000;");
        auto* right = new QWidget(page);
        right->setGeometry(200, 0, 200, 200);
        right->setStyleSheet("background:#0000FF;");
        auto* panel = new QWidget(&window);
        panel->setGeometry(100, 50, 200, 100);
        panel->setStyleSheet("background:#00FF00;");
        auto* above = new QWidget(&window);
        above->setGeometry(0, 0, 400, 200);
        above->setStyleSheet("background:#FFFFFF;");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The panel covers window x from 100 to 300, so the seam at 200 falls on x = 100 of this
        // image.
        const QImage behind = blurredBackdrop(panel, 12);
        QCOMPARE(behind.size(), panel->size());
        // The outer samples, at window x 102 and 297, lie far enough from the seam to keep nearly
        // pure red and blue.
        const QColor far = behind.pixelColor(2, 50), seam = behind.pixelColor(100, 50), other = behind.pixelColor(197, 50);
        QVERIFY2(far.red() > 200 && far.blue() < 60 && far.green() < 40, qPrintable(far.name()));
        QVERIFY2(other.blue() > 200 && other.red() < 60 && other.green() < 40, qPrintable(other.name()));
        // Blurred across the seam; neither the panel's green nor the white above it.
        QVERIFY2(seam.red() > 60 && seam.blue() > 60 && seam.green() < 40, qPrintable(seam.name()));
        // Another place (a sheet still sliding): what lies behind that one.
        const QImage elsewhere = blurredBackdrop(panel, 12, QRect(0, 0, 50, 50));
        // The size follows the rectangle passed in, not the panel's own 200 x 100.
        QCOMPARE(elsewhere.size(), QSize(50, 50));
        QVERIFY(elsewhere.pixelColor(25, 25).red() > 200);
    }

    // Built in the light theme, then switched while open: the panel takes the
    // theme in force, a cream card in the light and dark wood in the dark, and
    // its texts stay legible on it.
    void panelAndInksFollowTheTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void panelAndInksFollowTheTheme() {
        QFETCH(bool, dark);
        ThemeController* theme = scope_.read(themeControllerProvider).get();
        // Starts light even in the dark row, so that row proves a live switch and not just the
        // choice made at construction.
        theme->setBrightness(Brightness::light);
        AppPopup popup(config(PopupStyle::center, false, {kNo, kYes}), &window_);
        popup.resize(popup.sizeHint());
        popup.show();
        theme->setBrightness(dark ? Brightness::dark : Brightness::light);
        // Delivers the pending style and paint events, or the grab below could still show the old
        // theme.
        QCoreApplication::processEvents();
        const QImage shot = popup.grab().toImage();
        auto* message = popup.findChild<QLabel*>("popupMessage");
        QVERIFY(message);
        // The body beside the message, clear of its text.
        const QColor ground = shot.pixelColor(int(sr(8)), message->parentWidget()->geometry().center().y());
        // Lightness runs from 0 to 255, so below 70 is clearly dark.
        if (dark) {
            QVERIFY2(ground.lightness() < 70, qPrintable(ground.name()));
        } else {
            const QColor card = styleCardColor(1);
            // Compared channel by channel with some slack, since the card's ground need not be one
            // flat colour.
            QVERIFY2(std::abs(ground.red() - card.red()) < 14 && std::abs(ground.green() - card.green()) < 14 &&
                         std::abs(ground.blue() - card.blue()) < 14,
                     qPrintable(ground.name()));
        }
        for (const char* name : {"popupTitle", "popupMessage"}) {
            const QColor ink = popup.findChild<QLabel*>(name)->palette().color(QPalette::WindowText);
            // 4.5 to 1 is also the least contrast WCAG asks for normal text.
            QVERIFY2(contrastRatio(ink, ground) >= 4.5, qPrintable(QString("%1 %2 on %3").arg(name, ink.name(), ground.name())));
        }
        theme->setBrightness(Brightness::light);
    }

    // The message's lines stand 1.6 times its size apart, as the design's line height says; Qt's own
    // percentage, of the face's line height, set them over twice the size apart.
    void messageLinesStandTheDesignsPitchApart() {
        // The underscore is there because long is a keyword.
        PopupConfig long_ = config(PopupStyle::center, false, {kNo, kYes});
        // A finished text passes through the table as it is.
        long_.messageKey = "Logging out a guest will erase local data and you won't be able to sign back in.";
        AppPopup popup(long_, &window_);
        popup.resize(popup.sizeHint());
        popup.show();
        QCoreApplication::processEvents();
        auto* message = popup.findChild<QLabel*>("popupMessage");
        QVERIFY(message);
        // QLabel does not expose its line layout, so the same text is laid out again here. Font,
        // zero margin and width must match the label's, or the lines would break elsewhere.
        QTextDocument doc;
        doc.setDefaultFont(message->font());
        doc.setDocumentMargin(0);
        doc.setHtml(message->text());
        doc.setTextWidth(message->contentsRect().width());
        (void)doc.size();  // lays it out
        // Owned by the document and valid only while doc exists and keeps its text.
        QTextLayout* lines = doc.firstBlock().layout();
        // With a single line there would be no second line to measure from.
        QVERIFY2(lines->lineCount() >= 2, "the message wraps at this width");
        const qreal pitch = lines->lineAt(1).y() - lines->lineAt(0).y();
        // QFontInfo gives the size really used in pixels, even for a font set in points.
        const qreal size = QFontInfo(message->font()).pixelSize();
        // For 20 px text the pitch should be 32 px, and 30.5 to 33.5 is accepted.
        QVERIFY2(qAbs(pitch - 1.6 * size) <= 1.5, qPrintable(QString("lines %1 px apart for %2 px text").arg(pitch).arg(size)));
    }

    void buttonRowLayout() {
        QFuture<PopupResult> one = controller_.show(&window_, config(PopupStyle::center, true, {kOk}));
        QTest::qWait(40);
        AppPopup* popup = popupOf(controller_.lastLayer());
        QVERIFY(popup);
        const auto single = popup->buttonViews();
        QCOMPARE(single.size(), 1);
        QCOMPARE(single[0]->width(), int(sr(320)));
        // Mapped into the popup, because the button's own position is relative to its direct
        // parent.
        const int centre = single[0]->mapTo(popup, single[0]->rect().center()).x();
        QVERIFY(qAbs(centre - popup->width() / 2) <= 1);
        QCOMPARE(single[0]->text(), QString("OK"));
        // Closed through the layer, without a button; the future must finish all the same.
        controller_.lastLayer()->close();
        QTRY_VERIFY(one.isFinished());

        QFuture<PopupResult> two = controller_.show(&window_, config(PopupStyle::center, true, {kNo, kYes}));
        QTest::qWait(40);
        popup = popupOf(controller_.lastLayer());
        const auto pair = popup->buttonViews();
        QCOMPARE(pair.size(), 2);
        // One pixel may be left over when the width does not divide evenly.
        QVERIFY(qAbs(pair[0]->width() - pair[1]->width()) <= 1);
        QVERIFY(pair[0]->x() < pair[1]->x());  // in list order: the primary "Yes" on the right
        QVERIFY(pair[1]->button().isPrimary);
        // The gap runs from the first button's right edge to the second's left edge.
        QCOMPARE(pair[1]->x() - (pair[0]->x() + pair[0]->width()), int(sw(24)));
        QCOMPARE(pair[0]->text(), QString("NO"));
        QCOMPARE(pair[1]->text(), QString("YES"));
        // Panel between 500 (r) and 700 (r) wide.
        QCOMPARE(popup->width(), int(sr(700)));
        controller_.lastLayer()->close();
        QTRY_VERIFY(two.isFinished());
    }

    // A layer's content of fixed width stands in the window's middle, even where its layout hints
    // wider (a popup's panel, given its width, after the window changed size under it).
    void aFixedWidthContentStandsInTheMiddle() {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        // Eighty letters ask for far more than 300 px, while the minimum width of 1 lets the label
        // be squeezed into that width.
        auto* text = new QLabel(QString(80, QLatin1Char('x')), content);
        text->setMinimumWidth(1);
        row->addWidget(text);
        content->setFixedWidth(300);
        // Makes sure the case is real: with a smaller hint the test would pass without proving
        // anything.
        QVERIFY(content->sizeHint().width() > 300);
        auto* layer = new ModalLayer(&window_, content, ModalLayer::Options{});
        layer->open();
        QTest::qWait(40);
        // Taken in window coordinates, since the content's own position is relative to the layer.
        const QRect at(content->mapTo(&window_, QPoint(0, 0)), content->size());
        QVERIFY2(qAbs(at.center().x() - window_.width() / 2) <= 1,
                 qPrintable(QString("the content (%1..%2) in a window %3 wide").arg(at.left()).arg(at.right()).arg(window_.width())));
        // Must exist before close(), or a signal sent at once would be missed.
        QSignalSpy closed(layer, &ModalLayer::closed);
        layer->close();
        QTRY_COMPARE(closed.count(), 1);
    }

    // A dialog's buttons share one letter case, primary or not.
    void buttonsShareOneCase_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("logout guest") << QStringList{"common_no", "common_yes"} << QStringList{"NO", "YES"};
        QTest::newRow("resign") << QStringList{"common_cancel", "online_resign"} << QStringList{"CANCEL", "RESIGN"};
        QTest::newRow("leave game") << QStringList{"common_stay", "common_leave"} << QStringList{"STAY", "LEAVE"};
    }
    void buttonsShareOneCase() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);
        const PopupButton no{keys[0], PopupResult::no, false};
        const PopupButton yes{keys[1], PopupResult::yes, true};
        QFuture<PopupResult> result = controller_.show(&window_, config(PopupStyle::center, true, {no, yes}));
        QTest::qWait(40);
        const auto views = popupOf(controller_.lastLayer())->buttonViews();
        QCOMPARE(views.size(), 2);
        // Compares text and order together, so swapped buttons fail as well.
        QCOMPARE(QStringList({views[0]->text(), views[1]->text()}), expected);
        controller_.lastLayer()->close();
        QTRY_VERIFY(result.isFinished());
    }

    // A label longer than an equal share (a translation) widens its button at its own size
    // instead of running into the rim; labels that fit keep equal widths (buttonRowLayout).
    void aLongLabelFitsItsButton_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("900x1600") << QSize(900, 1600);
    }
    void aLongLabelFitsItsButton() {
        QFETCH(QSize, size);
        // A scope of its own, so the Vietnamese texts and the other scale do not leak into the
        // shared one.
        ProviderContainer vi{std::vector<Override>{
            appLocalizationsProvider.overrideWithValue(&AppLocalizations::vietnamese()),
            popupTimingProvider.overrideWithValue(PopupTiming{0.05, 1}),
        }};
        vi.set(screenScaleProvider, ScreenScale::forWindow(size));
        setDefaultContainer(&vi);
        // Runs even when a check leaves the function early. It is declared after vi and so runs
        // before vi is destroyed, which keeps the default container from pointing at a dead
        // object.
        const auto restore = qScopeGuard([this] { setDefaultContainer(&scope_); });
        QWidget host;
        host.resize(size);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const PopupButton no{"reset_confirm_no", PopupResult::no, false};
        const PopupButton yes{"reset_confirm_yes", PopupResult::yes, true};
        // A separate controller, so lastLayer() refers to this host's popup alone.
        PopupController controller;
        QFuture<PopupResult> result = controller.show(&host, config(PopupStyle::center, true, {no, yes}));
        QTest::qWait(40);
        const auto views = popupOf(controller.lastLayer())->buttonViews();
        QCOMPARE(views.size(), 2);
        QCOMPARE(views[1]->text(), QString("CÓ, KHỞI ĐỘNG LẠI"));
        for (PopupButtonView* view : views) {
            // The added letter spacing is taken out, so only the letters' own width is measured.
            QFont font = view->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
            const qreal text = QFontMetricsF(font).horizontalAdvance(view->text());
            // The pill is inset 4 (r) and keeps 16 (r) of air at each end.
            QVERIFY2(text <= view->width() - 2 * sr(20) + 0.5,
                     qPrintable(QString("%1: %2 in %3").arg(view->text()).arg(text).arg(view->width())));
        }
        // Widening one button must not push it over its neighbour, nor, by the next check, out of
        // the panel.
        QVERIFY(views[0]->x() + views[0]->width() < views[1]->x());
        QVERIFY(views[1]->geometry().right() < popupOf(controller.lastLayer())->width());
        controller.lastLayer()->close();
        QTRY_VERIFY(result.isFinished());
    }

    // Every slide-up sheet takes its theme: parchment in the light one, wood in the dark,
    // its title legible on its header either way.
    void slideUpSheetTakesTheTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void slideUpSheetTakesTheTheme() {
        QFETCH(bool, dark);
        ThemeController* theme = scope_.read(themeControllerProvider).get();
        // Set before the sheet is built, so the first checks cover construction; the live switch
        // is tested further down.
        theme->setBrightness(dark ? Brightness::dark : Brightness::light);
        QFuture<PopupResult> result = controller_.showSlideUpPopup(&window_, "Configuration", new QLabel("Play?"));
        QTest::qWait(60);
        auto* sheet = qobject_cast<DragToCloseSheet*>(controller_.lastLayer()->content());
        QVERIFY(sheet);
        QCOMPARE(sheet->isDarkLook(), dark);
        const QImage shot = sheet->grab().toImage();
        // Near the lower edge at mid width, away from the label, so it is the sheet's ground that
        // is read.
        const QColor body = shot.pixelColor(shot.width() / 2, shot.height() - int(sr(12)));
        QVERIFY2(dark ? body.lightness() < 70 : body.lightness() > 200, qPrintable(body.name()));
        auto* title = sheet->findChild<QLabel*>("sheetTitle");
        QVERIFY(title);
        // Header coordinates are used directly on the picture of the sheet, which works because
        // the header begins at the sheet's top left corner.
        const QColor header = shot.pixelColor(sheet->header()->width() - 4, sheet->header()->height() / 2);
        const QColor ink = title->palette().color(QPalette::WindowText);
        QVERIFY2(contrastRatio(ink, header) >= 4.5, qPrintable(ink.name() + " on " + header.name()));
        // A live switch turns the open sheet with it.
        theme->setBrightness(dark ? Brightness::light : Brightness::dark);
        // Retried, as the open sheet may take the new theme only after events have run.
        QTRY_COMPARE(sheet->isDarkLook(), !dark);
        controller_.lastLayer()->close();
        QTRY_VERIFY(result.isFinished());
        theme->setBrightness(Brightness::light);
    }

    void noButtonsClosesOnlyByBarrier() {
        // An empty button list is allowed; the popup then needs to be dismissible, or the user
        // could not close it.
        QFuture<PopupResult> result = controller_.show(&window_, config(PopupStyle::center, true, {}));
        QTest::qWait(40);
        QVERIFY(popupOf(controller_.lastLayer())->buttonViews().isEmpty());
        tapBarrier(controller_.lastLayer());
        QTRY_VERIFY(result.isFinished());
        QCOMPARE(result.result(), PopupResult::dismissed);
    }

    void logLineNamesTypeStyleAndKeys() {
        QStringList lines;
        // The sink writes to the local lines, so the previous sink must be back before this
        // function ends.
        const LogSink previous = setLogSink([&](const QString& line) { lines << line; });
        QFuture<PopupResult> result = controller_.show(&window_, noticePopupConfig("Saved."));
        // Put back right after show(), which means both lines have to be logged during that call
        // and not later.
        setLogSink(previous);
        QVERIFY(lines.contains("[PopupController] Showing popup: type=PopupType.notice, style=PopupStyle.center, "
                               "titleKey=popup_notice, messageKey=Saved."));
        QVERIFY(lines.contains("[PopupController] _showCenter called: barrierDismissible=true"));
        controller_.lastLayer()->close();
        QTRY_VERIFY(result.isFinished());
    }

    void slideUpSheetDismissesWhenPulledAway() {
        QFuture<PopupResult> result = controller_.showSlideUpPopup(&window_, "Invite", new QLabel("Play?"));
        QTest::qWait(40);
        auto* sheet = qobject_cast<DragToCloseSheet*>(controller_.lastLayer()->content());
        QVERIFY(sheet);
        // 120 px is past the distance at which a sheet closes, so a release at zero velocity is
        // enough.
        sheet->dragUpdate(120);
        sheet->dragEnd(0);
        QTRY_VERIFY(result.isFinished());
        // Pulling the sheet away counts as a dismissal, with the same result as a tap on the
        // barrier.
        QCOMPARE(result.result(), PopupResult::dismissed);
    }

    void noticePopupNeedsAVisibleScreen() {
        // A fresh container brings a controller that has shown nothing yet, so a layer found below
        // could only come from this call.
        ProviderContainer container;
        // Never shown, so it is not visible and the notice is dropped without creating a layer.
        QWidget hidden;
        showNoticePopup(container, &hidden, "x");
        QVERIFY(!container.read(popupControllerProvider)->lastLayer());
    }
};

QTEST_MAIN(PopupControllerTest)
#include "test_popup_controller.moc"
