// The finish check's reading of a screen: each fixture shows one fault the
// check must report, beside a look-alike that is no fault.
#include "core/work_pool.h"
#include "shell/control_style.h"

#include "layout_check.h"
#include "screen_check.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shared/widgets/widget_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyleFactory>
#include <QThread>
#include <QThreadPool>
#include <QToolTip>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

using testsupport::LayoutFinding;
using testsupport::LayoutVariant;
using testsupport::LetterCase;

namespace {

// A label that paints its text elided to the room it has, as name labels do.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The base paintEvent is not called, or the whole text would be painted under the shortened
    // one. Eliding happens against the width at paint time, so text() still returns the full
    // string while the picture shows one that ends in an ellipsis.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawText(rect(), int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// A screen that reloads on every variant switch: `steps` steps, each holding
// the UI thread `stallMs` as a loaded machine does, then "Ready"; with
// steps < 0 it never rests. Remembers what it painted in which variant.
class ReloadingScreen : public QWidget {
public:
    // A reload runs as a chain of single-shot timeouts, each of which sets the label and starts
    // the timer again until the count is reached. stallMs is captured by value because the
    // timeouts run long after the constructor has returned.
    ReloadingScreen(int steps, int stallMs) : steps_(steps) {
        resize(400, 120);
        label_ = new RecordingLabel(this);
        label_->setGeometry(10, 10, 380, 40);
        // The label gets the addresses of the screen's list and of its variant name, not copies.
        // When reload() changes variant_, later paints are recorded under the new name without a
        // word to the label.
        label_->painted = &painted;
        label_->variant = &variant_;
        step_ = new QTimer(this);
        step_->setSingleShot(true);
        // An interval of 0 hands each step back to the event loop, so paint events and the check's
        // own waiting get a turn between two steps. One loop over the steps would show the check a
        // single long stall instead of a changing screen.
        step_->setInterval(0);
        connect(step_, &QTimer::timeout, this, [this, stallMs] {
            QThread::msleep(stallMs);
            // With steps 6, the timeouts write "Step 1" to "Step 5", and the sixth writes "Ready"
            // and does not start the timer again. The count begins at 0 and goes up, so it does
            // not meet a steps_ of -1 and the chain keeps going.
            if (++done_ == steps_) {
                label_->setText(QStringLiteral("Ready"));
                return;
            }
            label_->setText(QStringLiteral("Step %1").arg(done_));
            step_->start();
        });
    }
    // A reload may arrive while the chain of the variant before is still going. start() on a
    // running QTimer restarts it, so there is still one chain, and done_ back at 0 makes it run
    // its full number of steps again.
    void reload(const QString& variant) {
        variant_ = variant;
        done_ = 0;
        label_->setText(QStringLiteral("Step 0"));
        step_->start();
    }
    // Public so that a test can put its own marks between the paints:
    // slowScreensAreCheckedOrReported appends "@" and the variant's name at each switch, and then
    // compares the order of marks and paints.
    QStringList painted;

private:
    // Records at paint time, so the list tells what a grab really showed and not which texts were
    // set. A text replaced before the next paint leaves no entry. Both pointers must be set before
    // the first paint, as paintEvent uses them unchecked.
    struct RecordingLabel : QLabel {
        QStringList* painted = nullptr;
        const QString* variant = nullptr;
        using QLabel::QLabel;
        void paintEvent(QPaintEvent* e) override {
            painted->append(*variant + ": " + text());
            QLabel::paintEvent(e);
        }
    };
    RecordingLabel* label_;
    QTimer* step_;
    int steps_;
    int done_ = 0;
    QString variant_;
};

// A board that says where its pieces stand, as the app's board does.
class FakeBoard : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Q_INVOKABLE lets a caller reach this by name through the meta-object, without knowing the
    // class. The rectangles are in the board's own coordinates: with the board at (300, 100), the
    // first piece covers 320 to 360 across and 120 to 160 down in the window.
    Q_INVOKABLE QVariantList pieceRects() const { return {QRectF(20, 20, 40, 40), QRectF(120, 20, 40, 40)}; }
};

// A panel that paints its rounded rim inset by `inset`, as framed cards do.
class FramedPanel : public QWidget {
public:
    // The inset parts the widget's box from the rim that is seen. With 3, a box from 13 to 627
    // across shows a rim from 16 to 624, which lets a fixture put the box past the window's edge
    // and the rim somewhere else.
    FramedPanel(int inset, QWidget* parent) : QWidget(parent), inset_(inset) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x8B, 0x5A, 0x2B), 1.5));
        p.setBrush(QColor(0xF5, 0xE6, 0xC8));
        p.drawRoundedRect(QRectF(rect()).adjusted(inset_, inset_, -inset_, -inset_), 20, 20);
    }

private:
    int inset_;
};

// A widget that paints its text itself, from `x`.
class PaintedText : public QWidget {
public:
    PaintedText(QString text, int x, QWidget* parent) : QWidget(parent), text_(std::move(text)), x_(x) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The text's rectangle is 100 px wide from x_, whatever the widget's width, and the widget
        // clips what passes its edge. In a widget 48 px wide with x_ at 46, 2 px of the text are
        // left to see.
        p.drawText(QRect(x_, 0, 100, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    int x_;
};

// A button that paints its own label, as the result dialogs' buttons do.
class PaintedButton : public QWidget {
    Q_OBJECT
public:
    // The text is kept in a private member and has no property or accessor, so it can be learnt
    // from the painting alone. Q_OBJECT gives the class its own name in the meta-object;
    // PaintedText has none and is named as a plain QWidget in the findings.
    PaintedButton(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The object name is read as Latin-1 and the text as UTF-8, so accents and signs belong in the
// text and the name stays plain ASCII.
struct NamedText {
    const char* name;
    const char* text;
};

// Two labels on one line, `gap` px between the first's text and the second's.
void twoTexts(QWidget* root, NamedText left, NamedText right, int gap) {
    auto* a = new QLabel(QString::fromUtf8(left.text), root);
    a->setObjectName(QString::fromLatin1(left.name));
    // The first label is made exactly as wide as its text's advance, so the distance between the
    // two boxes is also the distance between the two texts. With a gap of 2, the second label
    // starts at 300 + width + 2. A wider first box would hide the real gap behind empty room.
    const int width = a->fontMetrics().horizontalAdvance(a->text());
    a->setGeometry(300, 20, width, 30);
    auto* b = new QLabel(QString::fromUtf8(right.text), root);
    b->setObjectName(QString::fromLatin1(right.name));
    b->setGeometry(300 + width + gap, 20, 100, 30);
}

// Takes its place from the root's present size, so the root must be resized before this call. In a
// window of 640×400 the bar covers 340 to 400 down, and the toast and sheet fixtures are measured
// against that 340.
void navigationBar(QWidget* root) {
    auto* nav = new QWidget(root);
    nav->setObjectName(QStringLiteral("bottomNav"));
    nav->setGeometry(0, root->height() - 60, root->width(), 60);
}

// A widget that draws its look as a picture: its own painting kept in a cache, a
// picture file laid as its ground, or (over `card`) a picture inside its box.
class PictureBox : public QWidget {
public:
    // With `whole` set, the picture covers the widget's full box, as a cached look does. Without
    // it, the picture has half the width and height and starts a quarter in: in a box of 320×240
    // it is 160×120 at (80, 60), with the card's colour around it.
    PictureBox(const QColor& picture, bool whole, const QColor& card, QWidget* parent)
        : QWidget(parent), picture_(picture), whole_(whole), card_(card) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A default QColor is not valid, which is how a caller asks for no card: then the picture
        // is the first thing painted over the ground.
        if (card_.isValid()) p.fillRect(rect(), card_);
        QImage image(whole_ ? size() : size() / 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(picture_);
        p.drawImage(whole_ ? QPoint(0, 0) : QPoint(width() / 4, height() / 4), image);
    }

private:
    QColor picture_;
    bool whole_;
    QColor card_;
};

// The palette rule's findings on `root`, shown in the theme of `colors`: "widget: detail".
QStringList paletteFindings(QWidget& root, const pelvaro::AppColors& colors) {
    // Showing the root and handling the waiting events lets layouts run and style sheets apply
    // before the grab. Sizes and colours read earlier could be those of a widget not yet laid out.
    root.show();
    QCoreApplication::processEvents();
    // The palette has to outlive inspectLayout, which takes its address, so it is a local and not
    // a temporary. findingsOf passes none, so the rules that need a theme's colours are tried
    // through calls like this one.
    const testsupport::LayoutPalette palette = testsupport::themeLayoutPalette(colors);
    QStringList out;
    for (const LayoutFinding& f : testsupport::inspectLayout(&root, root.grab().toImage(), "en", &palette))
        if (f.kind == "palette") out << f.widget + ": " + f.detail;
    return out;
}

// Gives the widget names of one kind of finding, in the order reported and with repeats kept, so a
// caller can compare a whole list. Other kinds are dropped: a fixture that happens to break a
// second rule does not disturb a test of the first.
QStringList findingsOf(QWidget* root, const QString& kind, const QString& language = QStringLiteral("en")) {
    root->show();
    QCoreApplication::processEvents();
    QStringList out;
    for (const LayoutFinding& f : testsupport::inspectLayout(root, root->grab().toImage(), language))
        if (f.kind == kind) out << f.widget;
    return out;
}

}  // namespace

// Qt Test runs the private slots that take no arguments, and calls a slot named with _data first
// to fill the rows of its partner. A test builds its own small widget tree with fixed positions,
// has it inspected, and keeps the findings of the rule it is about. The expected result is worked
// out from the fixture's numbers, so moving a widget by a few pixels can turn a fault into none.
class TestLayoutCheck : public QObject {
    Q_OBJECT

private slots:
    // The checker's own fixture windows are not screens of the app: keep them out of a gallery.
    void initTestCase() { qunsetenv("PELVARO_SCREENSHOT_DIR"); }

    // The first two rows hold ordinary Vietnamese words that must be found on an English screen.
    // The last two are names of people, told apart by the words around them or by the widget's own
    // name, and must be let through.
    void otherLanguageSkipsNames_data() {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("a Vietnamese button word") << "cancel" << QStringLiteral("Hủy") << true;
        QTest::newRow("a word that starts like a name") << "title" << QStringLiteral("Bình luận") << true;
        QTest::newRow("a person's name among words") << "players" << QStringLiteral("Nguyễn An vs Trần Minh Bình") << false;
        QTest::newRow("a name widget") << "rowName" << QStringLiteral("Cờ Thủ Bình Dương") << false;
    }
    void otherLanguageSkipsNames() {
        QFETCH(QString, objectName);
        QFETCH(QString, text);
        QFETCH(bool, found);
        QWidget root;
        root.resize(400, 80);
        auto* label = new QLabel(text, &root);
        label->setObjectName(objectName);
        label->setGeometry(10, 10, 380, 40);
        // Only whether something was found is compared. The root holds this one label, so a
        // finding of this kind has nothing else to come from.
        QCOMPARE(findingsOf(&root, "language").isEmpty(), !found);
    }

    // How the one-case rule reads a button's text.
    void letterCases_data() {
        // The case travels as an int, so the column needs no metatype for LetterCase; a failure
        // therefore prints two numbers. The order of the enum's values does not matter here, as
        // both sides are cast from the same type.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        const struct {
            const char* text;
            LetterCase kind;
        } rows[] = {
            {"CANCEL", LetterCase::capitals},        {"LOGOUT GUEST", LetterCase::capitals},
            {"New Game", LetterCase::title},         {"Back to Home", LetterCase::title},
            {"＋  Create New Record", LetterCase::title}, {"Request new game", LetterCase::sentence},
            {"Mời đối thủ chơi ván mới", LetterCase::sentence}, {"Analyze", LetterCase::either},
            {"Play again with Minh", LetterCase::either}, {"gg", LetterCase::either},
            {"OK", LetterCase::none},                {"3 | 5", LetterCase::none},
        };
        // The text also serves as the row's tag, so it is passed twice: as raw bytes for the name
        // and decoded from UTF-8 for the test. "Back to Home" is title case despite its small
        // "to", and "Play again with Minh" is either, since its last capital may belong to a name.
        for (const auto& r : rows) QTest::newRow(r.text) << QString::fromUtf8(r.text) << int(r.kind);
    }
    void letterCases() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(testsupport::letterCase(text)), kind);
    }

    // The rules on what a player sees cut, covered, too small or not meant for
    // them: each fixture twice, with the fault and without it.
    void seenFaults_data() {
        // The widget column holds the exact text the check reports: class and object name, with
        // ">" before a child where its parent is named, "over" for a covering, "+" for two
        // neighbours and "beside" for a control too near another. Renaming an object in a fixture
        // means changing its row too.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("fault");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("widget");
        const struct {
            const char* fixture;
            const char* kind;
            const char* widget;
        } rows[] = {
            {"button past the window's bottom", "cut", "QPushButton#guest"},
            {"a card's list cutting a text at its foot", "cut", "QWidget#rows>QLabel#row3"},
            {"a list left part-way with a row under its top edge", "list-place", "QWidget#rows>QLabel#row1"},
            {"sheet wider than the window", "cut", "QFrame#sheet"},
            {"toast over a title", "covered", "ToastCard#toast over QLabel#title"},
            {"bubble over a piece", "covered", "QLabel#chatBubble over FakeBoard#board"},
            {"text under 11 px", "small-text", "QLabel#small"},
            {"a field's text pale on its grey-brown field", "contrast", "QLineEdit#email"},
            {"a field's hint pale on its grey-brown field", "contrast", "QLineEdit#password"},
            {"an internal id under a name", "internal", "QLabel#idLine"},
            {"a count the screen does not have", "internal", "QLabel#viewers"},
            {"a quotation inside a quotation", "quotes", "QLabel#deleteMessage"},
            {"other language in a toast over a dialog", "language", "ToastCard#toast"},
            {"a count painted past its chip's edge", "fit", "QWidget#viewerChip"},
            {"button 4 px from the window's bottom", "edge", "QPushButton#showHidden"},
            {"board touching the window's left edge", "edge", "FakeBoard#board"},
            {"a row a sheet scrolls 4 px above the window's foot", "edge", "QWidget#qt_scrollarea_viewport>QWidget#logout"},
            {"a sheet narrower than the window on its foot", "edge", "QScrollArea#sheet"},
            {"a bar's painted tab on the window's side", "edge", "QWidget#community"},
            {"a dialog 2 px under the window's top", "edge", "QFrame#supportDialog"},
            {"a framed panel on the window's foot, its sides clear", "edge", "QWidget#sidePanel"},
            {"two texts 2 px apart on one line", "gap", "QLabel#rating + QLabel#change"},
            {"a title and its time control closer than their gap", "gap", "QLabel#hiddenTitle + QLabel#hiddenTimeControl"},
            {"a double space standing for a gap", "gap", "QLabel#hiddenTitle"},
            {"capitals beside lower case among a dialog's buttons", "case", "QFrame#logoutDialog"},
            {"title case beside sentence case among painted buttons", "case", "QFrame#resultDialog"},
            {"title case beside sentence case among a card's buttons", "case", "QFrame#friendCard"},
            {"one row of a dialog's buttons in two weights", "button-weight", "QFrame#confirmDialog"},
            {"a tour's spotlight on a spinner", "coach-mark", "QWidget#coachMarkOverlay over QWidget#progressRing"},
            {"a tour over an error", "coach-mark", "QWidget#coachMarkOverlay over QLabel#libraryError"},
            {"a tour's Skip 6 px from a gear", "coach-mark", "QWidget#coachMarkOverlay>QPushButton#coachMarkSkip beside QPushButton#gear"},
            {"a pawn drawn by a system face", "emoji", "QPushButton#stay"},
            {"a pawn asked of a face this machine lacks", "emoji", "QPushButton#stay"},
            {"snack bar over the navigation bar", "navigation", "ToastCard#toast over QWidget#bottomNav"},
            {"snack bar past the window's edge", "cut", "QFrame#toast"},
            {"sheet over the navigation bar", "navigation", "QFrame#sheet over QWidget#bottomNav"},
        };
        // Each entry becomes two rows with the same fixture text, and the tag alone gets ",
        // mended". The mended run shows that the rule stays quiet on a nearly equal screen, so a
        // rule that reports too much fails here as well.
        for (const auto& r : rows)
            for (const bool fault : {true, false})
                QTest::newRow(qPrintable(QString::fromLatin1(r.fixture) + (fault ? "" : ", mended")))
                    << QString::fromLatin1(r.fixture) << fault << QString::fromLatin1(r.kind) << QString::fromLatin1(r.widget);
    }
    // The fixture's text from the table picks the branch that builds it, by plain comparison. The
    // two spellings must match to the letter: a text that fits no branch ends in the last else and
    // builds the toast over a dialog instead, with that fixture's faults.
    void seenFaults() {
        QFETCH(QString, fixture);
        QFETCH(bool, fault);
        QFETCH(QString, kind);
        QFETCH(QString, widget);
        QWidget root;
        root.resize(640, 400);
        // The layout holds nothing but a stretch, and the fixtures' widgets are not added to it,
        // so it leaves the positions set by hand alone.
        auto* page = new QVBoxLayout(&root);
        page->addStretch();
        auto* title = new QLabel(QStringLiteral("Settings"), &root);
        title->setObjectName(QStringLiteral("title"));
        // This title is present in every fixture and covers 150 to 180 down. A new fixture for the
        // "covered" rule has to keep clear of that strip unless it means to hide the title.
        title->setGeometry(20, 150, 200, 30);
        if (fixture == "button past the window's bottom") {
            auto* b = new QPushButton(QStringLiteral("Play as Guest"), &root);
            b->setObjectName(QStringLiteral("guest"));
            // At 380 the button would end at 420 in a window 400 px tall, losing half its height.
            // At 340 it ends at 380.
            b->setGeometry(200, fault ? 380 : 340, 200, 40);
        } else if (fixture == "sheet wider than the window") {
            auto* layer = new QWidget(&root);
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* sheet = new QFrame(layer);
            sheet->setObjectName(QStringLiteral("sheet"));
            auto* use = new QPushButton(QStringLiteral("Use this"), sheet);
            use->setGeometry(60, 10, 100, 30);
            // The faulty sheet runs from -40 to 680 and passes both sides of the 640 px window.
            // Its button, 60 px in, starts at 20 in the window and stays whole, so the sheet alone
            // is cut. Mended, the sheet runs from 20 to 620.
            sheet->setGeometry(fault ? -40 : 20, 40, fault ? 720 : 600, 60);
            // A list's rows below its fold are the list's, not the window's.
            auto* list = new QScrollArea(layer);
            list->setGeometry(20, 200, 300, 180);
            auto* rows = new QWidget;
            rows->resize(300, 900);
            auto* low = new QPushButton(QStringLiteral("Row 20"), rows);
            low->setGeometry(0, 820, 200, 40);
            list->setWidget(rows);
        } else if (fixture == "toast over a title") {
            auto* card = new QLabel(QStringLiteral("Saved"), &root);
            card->setObjectName(QStringLiteral("toast"));
            // From 145 to 185 the toast lies over the whole height of the title, which covers 150
            // to 180. At 300 it is far below.
            card->setGeometry(10, fault ? 145 : 300, 300, 40);
            card->setStyleSheet(QStringLiteral("background:#333;color:white;"));
        } else if (fixture == "bubble over a piece") {
            auto* board = new FakeBoard(&root);
            board->setObjectName(QStringLiteral("board"));
            board->setGeometry(300, 100, 200, 100);
            auto* bubble = new QLabel(QStringLiteral("gg"), &root);
            bubble->setObjectName(QStringLiteral("chatBubble"));
            // With the fault, the bubble covers 310 to 370 across and 110 to 150 down, over most
            // of the first piece at 320 to 360 and 120 to 160. Mended, it starts at 260, below the
            // board's foot at 200.
            bubble->setGeometry(fault ? 310 : 300, fault ? 110 : 260, 60, 40);
        } else if (fixture == "text under 11 px") {
            auto* small = new QLabel(QStringLiteral("1520 points"), &root);
            small->setObjectName(QStringLiteral("small"));
            QFont f = small->font();
            // The size is set in pixels and not in points, so the screen's resolution cannot move
            // it across the limit of 11.
            f.setPixelSize(fault ? 8 : 12);
            small->setFont(f);
            small->setGeometry(20, 20, 200, 30);
        } else if (fixture == "a field's text pale on its grey-brown field" ||
                   fixture == "a field's hint pale on its grey-brown field") {
            // Cream on a dark brown laid at half over parchment, or dark ink on a light field.
            const bool hint = fixture.contains(QStringLiteral("hint"));
            auto* field = new QLineEdit(&root);
            field->setObjectName(hint ? QStringLiteral("password") : QStringLiteral("email"));
            if (hint) field->setPlaceholderText(QStringLiteral("Password"));
            else field->setText(QStringLiteral("lan@example"));
            QPalette look = field->palette();
            // By the WCAG contrast ratio, the cream on the grey-brown comes to about 2.8:1, and
            // the dark ink on the light field to about 12:1. The colours go in through the field's
            // palette, so no style sheet takes part in this fixture.
            look.setColor(QPalette::Base, fault ? QColor(0x98, 0x86, 0x74) : QColor(0xFE, 0xFA, 0xF0));
            look.setColor(QPalette::Text, fault ? QColor(0xF5, 0xE6, 0xC8) : QColor(0x4A, 0x2C, 0x17));
            // The hint's colour is translucent: an alpha of 184 of 255 lets about 28 % of the
            // field through. What is seen is therefore paler against the field than the colour's
            // own numbers tell, and the contrast has to be that of the blend.
            look.setColor(QPalette::PlaceholderText,
                          fault ? QColor(0xF5, 0xE6, 0xC8, 184) : QColor(0x7A, 0x4A, 0x1E, 204));
            field->setPalette(look);
            field->setGeometry(20, 20, 300, 44);
        } else if (fixture == "an internal id under a name") {
            // The id itself is the same in both texts and the label before it differs: "ID: u_17"
            // is a finding, "#u_17" is not.
            auto* line = new QLabel(fault ? QStringLiteral("ID: u_17") : QStringLiteral("#u_17"), &root);
            line->setObjectName(QStringLiteral("idLine"));
            line->setGeometry(20, 20, 200, 30);
        } else if (fixture == "a quotation inside a quotation") {
            // The fault nests straight quotes in straight quotes, so it cannot be seen where the
            // inner one ends. Mended, the inner pair is curly. The text goes through fromUtf8
            // because the curly quotes take more than one byte each.
            auto* line = new QLabel(QString::fromUtf8(fault ? "Delete branch \"Line \"A\"\"?" : "Delete branch \"Line \u201CA\u201D\"?"), &root);
            line->setObjectName(QStringLiteral("deleteMessage"));
            line->setGeometry(20, 20, 300, 30);
        } else if (fixture == "a count the screen does not have") {
            // The hyphen in brackets stands where a number should be, and the mended text differs
            // from it in that one character.
            auto* line = new QLabel(fault ? QStringLiteral("Viewers (-)") : QStringLiteral("Viewers (3)"), &root);
            line->setObjectName(QStringLiteral("viewers"));
            line->setGeometry(20, 20, 200, 30);
        } else if (fixture == "a count painted past its chip's edge") {
            // Laid out at an old width: all but a sliver of its count falls outside.
            auto* chip = new PaintedText(QStringLiteral("3"), fault ? 46 : 30, &root);
            chip->setObjectName(QStringLiteral("viewerChip"));
            // Faulty, the count starts 46 px into a chip of 48 px, which leaves 2 px of it.
            // Mended, it starts 30 px into 60 px, which is room enough for one digit.
            chip->setGeometry(300, 20, fault ? 48 : 60, 30);
        } else if (fixture == "button 4 px from the window's bottom") {
            auto* b = new QPushButton(QStringLiteral("Show hidden pieces"), &root);
            b->setObjectName(QStringLiteral("showHidden"));
            // The button's foot is at 396, 4 px above the window's, or at 392 when mended, 8 px
            // above it. The pair brackets the distance the rule asks for.
            b->setGeometry(200, fault ? 356 : 352, 200, 40);
        } else if (fixture == "a row a sheet scrolls 4 px above the window's foot" ||
                   fixture == "a sheet narrower than the window on its foot") {
            // A bottom sheet as wide as the window stands on its foot; the last row it
            // shows whole does not. One narrower is a card cut by the window's bottom.
            const bool narrow = fixture == "a sheet narrower than the window on its foot";
            auto* layer = new QWidget(&root);
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* sheet = new QScrollArea(layer);
            sheet->setObjectName(QStringLiteral("sheet"));
            sheet->setFrameShape(QFrame::NoFrame);
            // The narrow sheet runs from 40 to 600 across. With the fault it ends at 400, on the
            // window's foot; mended it ends at 384, 16 px clear. The wide one stands on the foot
            // in both runs and must not be reported for it, which leaves its row as the one thing
            // that can be.
            sheet->setGeometry(narrow ? QRect(40, fault ? 200 : 184, 560, 200) : QRect(0, 200, 640, 200));
            auto* rows = new QWidget;
            rows->resize(sheet->size());
            auto* row = new QWidget(rows);
            row->setObjectName(QStringLiteral("logout"));
            // The pointing-hand cursor is what sets this bare QWidget apart from a plain
            // container: it has no text and no button class.
            row->setCursor(Qt::PointingHandCursor);
            // In the wide sheet, which starts at 200, the faulty row ends at 200 + 146 + 50 = 396,
            // 4 px above the window's foot; mended it ends at 388. In the narrow sheet the row
            // stands well inside in both runs, so the finding there is the sheet's own.
            row->setGeometry(16, narrow ? 100 : fault ? 146 : 138, 300, 50);
            sheet->setWidget(rows);
        } else if (fixture == "a bar's painted tab on the window's side") {
            for (int i = 0; i < 2; ++i) {
                auto* tab = new QWidget(&root);
                tab->setObjectName(i == 0 ? QStringLiteral("community") : QStringLiteral("home"));
                tab->setCursor(Qt::PointingHandCursor);
                // Two tabs side by side, 200 px each: with the fault the first touches the
                // window's left side and the second starts at 200. Only "community" may be found,
                // so a neighbour that merely touches another tab is no fault. Both end at 384, 16
                // px above the foot.
                tab->setGeometry((fault ? 0 : 16) + i * 200, 330, 200, 54);
            }
        } else if (fixture == "a dialog 2 px under the window's top") {
            auto* layer = new QWidget(&root);
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* dialog = new QFrame(layer);
            dialog->setObjectName(QStringLiteral("supportDialog"));
            // The dialog ends at 332 with the fault and at 346 without it, in both cases above the
            // sheet that starts at 360. The distance to the window's top is all that changes for
            // the rule.
            dialog->setGeometry(170, fault ? 2 : 16, 300, 330);
            // A bottom sheet as wide as the window stands on its foot and sides.
            auto* sheet = new QFrame(layer);
            sheet->setObjectName(QStringLiteral("shareSheet"));
            sheet->setGeometry(0, 360, 640, 40);
        } else if (fixture == "a framed panel on the window's foot, its sides clear") {
            // Its box runs past the foot; its rim, 3 px in, ends on it. The page's ground and a
            // bar on the window's foot, flush with both sides, are no such panel.
            auto* ground = new FramedPanel(0, &root);
            ground->setGeometry(root.rect());
            // The ground is made after the title and would hide it, so it goes to the bottom of
            // the stack.
            ground->lower();
            auto* bar = new FramedPanel(0, &root);
            bar->setGeometry(0, 380, 640, 20);
            new QLabel(QStringLiteral("Home"), bar);
            auto* panel = new FramedPanel(3, &root);
            panel->setObjectName(QStringLiteral("sidePanel"));
            // With the fault the box ends at 404 and the rim at 401, past the window's 400.
            // Mended, the box ends at 360. Across, the rim keeps 13 + 3 = 16 px from either side,
            // so the foot is the one edge the panel comes near.
            panel->setGeometry(13, 200, 614, fault ? 204 : 160);
            auto* analyze = new QPushButton(QStringLiteral("Analyze"), panel);
            analyze->setGeometry(480, 120, 110, 30);
        } else if (fixture == "board touching the window's left edge") {
            auto* board = new FakeBoard(&root);
            board->setObjectName(QStringLiteral("board"));
            // The mended board keeps 16 px from the window's side. Its top at 100 and foot at 200
            // stay clear of the window in both runs, so the left edge alone decides.
            board->setGeometry(fault ? 0 : 16, 100, 200, 100);
        } else if (fixture == "two texts 2 px apart on one line") {
            twoTexts(&root, {"rating", "1520"}, {"change", "+16"}, fault ? 2 : 6);
        } else if (fixture == "a title and its time control closer than their gap") {
            // Here 6 px is the fault, though the same 6 px is the mended gap of the rating and its
            // change. The distance asked for therefore depends on which two texts meet, and the
            // object names must stay as they are.
            twoTexts(&root, {"hiddenTitle", "Upturned Xiangqi"}, {"hiddenTimeControl", "- 5|3"}, fault ? 6 : 8);
        } else if (fixture == "a double space standing for a gap") {
            if (fault) {
                // With the fault, one label holds both parts, held apart by two spaces in a row.
                // Mended, the parts are two labels 8 px apart, the distance the fixture before
                // this one takes as enough.
                auto* joined = new QLabel(QStringLiteral("Upturned Xiangqi  - 5|3"), &root);
                joined->setObjectName(QStringLiteral("hiddenTitle"));
                joined->setGeometry(300, 20, 300, 30);
            } else {
                twoTexts(&root, {"hiddenTitle", "Upturned Xiangqi"}, {"hiddenTimeControl", "- 5|3"}, 8);
                // Spaces around a separator or after an icon are the text's own.
                auto* paging = new QLabel(QStringLiteral("ℹ  Page 1 / 3  ·  25 players"), &root);
                paging->setGeometry(300, 80, 300, 30);
            }
        } else if (fixture == "capitals beside lower case among a dialog's buttons") {
            auto* layer = new QWidget(&root);
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* dialog = new QFrame(layer);
            dialog->setObjectName(QStringLiteral("logoutDialog"));
            dialog->setGeometry(120, 100, 400, 200);
            // "No" and "OK" stay in both runs and must clash with neither spelling. The finding
            // names the dialog and not a button, since the fault lies in the set of them.
            auto* logout = new QPushButton(fault ? QStringLiteral("LOGOUT GUEST") : QStringLiteral("Logout guest"), dialog);
            logout->setGeometry(20, 140, 160, 40);
            (new QPushButton(QStringLiteral("No"), dialog))->setGeometry(220, 140, 100, 40);
            (new QPushButton(QStringLiteral("OK"), dialog))->setGeometry(330, 140, 60, 40);  // an abbreviation
            (new QPushButton(QStringLiteral("?"), dialog))->setGeometry(360, 10, 30, 30);
        } else if (fixture == "title case beside sentence case among painted buttons") {
            // These buttons give their text by painting it, so the rule has to read what was
            // drawn. "Request new game" is sentence case and "New Game" is title case, as in the
            // rows of letterCases; the small g in the mended text makes the two agree.
            auto* layer = new QWidget(&root);
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* dialog = new QFrame(layer);
            dialog->setObjectName(QStringLiteral("resultDialog"));
            dialog->setGeometry(120, 60, 400, 300);
            (new PaintedButton(QStringLiteral("Request new game"), dialog))->setGeometry(20, 20, 360, 40);
            (new PaintedButton(fault ? QStringLiteral("New Game") : QStringLiteral("New game"), dialog))->setGeometry(20, 80, 110, 40);
            // One word, and a name inside a sentence, read in either case.
            (new PaintedButton(QStringLiteral("Analyze"), dialog))->setGeometry(140, 80, 110, 40);
            (new PaintedButton(QStringLiteral("Play again with Minh"), dialog))->setGeometry(260, 80, 130, 40);
        } else if (fixture == "one row of a dialog's buttons in two weights") {
            auto* layer = new QWidget(&root);
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* dialog = new QFrame(layer);
            dialog->setObjectName(QStringLiteral("confirmDialog"));
            dialog->setGeometry(120, 60, 400, 300);
            // Changes weight and size on the button's own font, so the family stays as it was. The
            // button is returned so that a caller can add the mark of a tab to it in the same
            // line.
            auto weighted = [dialog](const QString& text, QFont::Weight weight, int pixels, QRect box) {
                auto* b = new QPushButton(text, dialog);
                QFont f = b->font();
                f.setWeight(weight);
                f.setPixelSize(pixels);
                b->setFont(f);
                b->setGeometry(box);
                return b;
            };
            // Cancel and Delete share the row at 240 and the size of 15 px, so the weight is all
            // that parts them. When both are bold, nothing is left to report.
            weighted(QStringLiteral("Cancel"), fault ? QFont::Normal : QFont::Bold, 15, QRect(20, 240, 170, 40));
            weighted(QStringLiteral("Delete"), QFont::Bold, 15, QRect(210, 240, 170, 40));
            // Tabs show which is chosen by weight; a row of its own may take its own size.
            weighted(QStringLiteral("Friends"), QFont::Bold, 14, QRect(20, 20, 170, 36))->setCheckable(true);
            weighted(QStringLiteral("Groups"), QFont::Medium, 14, QRect(210, 20, 170, 36))->setCheckable(true);
            // The property is set on both buttons, to true on one and to false on the other, so
            // that the unchosen one is marked as part of a choice as well. Without it, the bold
            // and medium pair at 100 would look like the fault itself.
            weighted(QStringLiteral("Standard"), QFont::Bold, 14, QRect(20, 100, 170, 36))->setProperty("selected", true);
            weighted(QStringLiteral("Upturned"), QFont::Medium, 14, QRect(210, 100, 170, 36))->setProperty("selected", false);
            weighted(QStringLiteral("Show details"), QFont::Normal, 13, QRect(20, 180, 170, 36));
        } else if (fixture == "title case beside sentence case among a card's buttons") {
            // A card on a page, in no dialog: its own buttons share one case.
            auto* card = new QFrame(&root);
            card->setObjectName(QStringLiteral("friendCard"));
            // The card covers 40 to 600 across and 60 to 180 down, and is a child of the page with
            // no dimming layer between. The rule therefore has to find this group of buttons
            // without a dialog to mark it.
            card->setGeometry(40, 60, 560, 120);
            (new QPushButton(fault ? QStringLiteral("Send Friend Request") : QStringLiteral("Send friend request"), card))
                ->setGeometry(20, 60, 200, 40);
            (new QPushButton(QStringLiteral("Invite to play"), card))->setGeometry(240, 60, 160, 40);
            // Another card's buttons are another card's business.
            auto* other = new QFrame(&root);
            other->setObjectName(QStringLiteral("gameCard"));
            // This card's one button keeps title case in both runs. If buttons were grouped by
            // page and not by card, it would clash with the mended "Send friend request" and the
            // mended run would fail.
            other->setGeometry(40, 200, 560, 80);
            (new QPushButton(QStringLiteral("Watch Game"), other))->setGeometry(20, 20, 160, 40);
        } else if (fixture == "a pawn drawn by a system face" || fixture == "a pawn asked of a face this machine lacks") {
            // Mended, the app's text font: its chain holds a bundled face with the sign.
            QFont font = pelvaro::kitTextFont(14);
            // setFamilies replaces the whole list, so the kit font's bundled faces are gone and
            // the sign has to come from the faces named here or from whatever the system falls
            // back on. The rest of the font stays as the kit made it.
            if (fault)
                font.setFamilies({fixture == "a pawn drawn by a system face" ? QStringLiteral("DejaVu Sans") : QStringLiteral("No Such Symbols"),
                                  pelvaro::AppFonts::emojiFamily()});
            auto* stay = new QPushButton(QStringLiteral("♟ Stay with the app"), &root);
            stay->setObjectName(QStringLiteral("stay"));
            stay->setFont(font);
            stay->setGeometry(200, 220, 260, 40);
        } else if (fixture == "a tour's spotlight on a spinner" || fixture == "a tour over an error") {
            const bool spinner = fixture == "a tour's spotlight on a spinner";
            auto* ring = new QWidget(&root);
            ring->setObjectName(QStringLiteral("progressRing"));
            ring->setGeometry(30, 30, 40, 40);
            // The ring is shown for the spinner fixture and hidden for the other, and the error
            // appears in the faulty run of the other alone. A tour over a screen with neither is
            // the mended state.
            ring->setVisible(spinner);
            auto* error = new QLabel(QStringLiteral("Could not load library data"), &root);
            error->setObjectName(QStringLiteral("libraryError"));
            error->setGeometry(300, 250, 300, 30);
            error->setVisible(!spinner && fault);
            auto* tour = new QWidget(&root);
            tour->setObjectName(QStringLiteral("coachMarkOverlay"));
            tour->setGeometry(root.rect());
            // With the fault, the spotlight covers 20 to 80 both ways and holds the whole ring at
            // 30 to 70. Otherwise it lies at 300, over an empty spot, while the ring is still
            // shown, so a spinner merely somewhere under the tour is no fault.
            tour->setProperty("spotlight", spinner && fault ? QRectF(20, 20, 60, 60) : QRectF(300, 20, 60, 60));
            auto* bubble = new QLabel(QStringLiteral("Tap here to start"), tour);
            bubble->setObjectName(QStringLiteral("coachBubble"));
            bubble->setGeometry(300, 90, 200, 40);
        } else if (fixture == "a card's list cutting a text at its foot") {
            auto* layer = new QWidget(&root);
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* card = new QFrame(layer);
            card->setObjectName(QStringLiteral("card"));
            card->setGeometry(170, 40, 300, 320);
            auto* area = new QScrollArea(card);
            area->setFrameShape(QFrame::NoFrame);
            // Rows of 40 px, 8 apart: 150 px ends 6 px into the fourth, 140 px between the third and the fourth.
            area->setGeometry(10, 10, 280, fault ? 150 : 140);
            auto* rows = new QWidget;
            rows->setObjectName(QStringLiteral("rows"));
            // Six rows of 48 px make 288 px, more than the 150 or 140 px the card gives them. Both
            // runs therefore have rows below the fold, and what differs is where the fold falls.
            rows->resize(260, 6 * 48);
            for (int i = 0; i < 6; ++i) {
                auto* row = new QLabel(QStringLiteral("Player %1").arg(i), rows);
                row->setObjectName(QStringLiteral("row%1").arg(i));
                row->setGeometry(0, i * 48, 260, 40);
            }
            area->setWidget(rows);
        } else if (fixture == "a list left part-way with a row under its top edge") {
            auto* area = new QScrollArea(&root);
            area->setFrameShape(QFrame::NoFrame);
            area->setGeometry(330, 60, 280, 140);
            auto* rows = new QWidget;
            rows->setObjectName(QStringLiteral("rows"));
            // 288 px of rows in a view of 140 px can scroll by 148, so neither 60 nor 48 is cut
            // down by the bar's range. At 48 the view also ends cleanly: it reaches 188, between
            // the fourth row's end at 184 and the fifth's start at 192.
            rows->resize(260, 6 * 48);
            for (int i = 0; i < 6; ++i) {
                auto* row = new QLabel(QStringLiteral("Player %1").arg(i), rows);
                row->setObjectName(QStringLiteral("row%1").arg(i));
                row->setGeometry(0, i * 48, 260, 40);
            }
            area->setWidget(rows);
            // Rows of 40 px, 48 apart: at 60 the second is 12 px under the top; at 48 it stands on it.
            area->verticalScrollBar()->setValue(fault ? 60 : 48);
        } else if (fixture == "a tour's Skip 6 px from a gear") {
            auto* gear = new QPushButton(QStringLiteral("⚙"), &root);
            gear->setObjectName(QStringLiteral("gear"));
            gear->setGeometry(560, 20, 60, 60);
            auto* tour = new QWidget(&root);
            tour->setObjectName(QStringLiteral("coachMarkOverlay"));
            tour->setGeometry(root.rect());
            auto* skip = new QPushButton(QStringLiteral("Skip"), tour);
            skip->setObjectName(QStringLiteral("coachMarkSkip"));
            // Skip is 64 px wide, so at 490 it ends at 554, 6 px before the gear at 560. At 480 it
            // ends at 544, 16 px before it. The gear lies under the tour's layer, yet the distance
            // to it still counts.
            skip->setGeometry(fault ? 490 : 480, 20, 64, 32);
        } else if (fixture == "snack bar over the navigation bar" || fixture == "snack bar past the window's edge") {
            navigationBar(&root);
            if (fixture == "snack bar over the navigation bar") {
                auto* card = new QLabel(QStringLiteral("Saved"), &root);
                card->setObjectName(QStringLiteral("toast"));
                // The navigation bar starts at 340. From 320 the toast ends at 360 and covers 20
                // px of it; from 270 it ends at 310.
                card->setGeometry(170, fault ? 320 : 270, 300, 40);
            } else {
                // A bar of no text of its own: no control for the window's edge to cut.
                auto* bar = new QFrame(&root);
                bar->setObjectName(QStringLiteral("toast"));
                // The bar runs from -30 to 270 with the fault and from 20 to 320 without it. In
                // both runs it ends at 310, above the navigation bar, so that rule has nothing to
                // say here.
                bar->setGeometry(fault ? -30 : 20, 270, 300, 40);
            }
        } else if (fixture == "sheet over the navigation bar") {
            navigationBar(&root);
            auto* layer = new QWidget(&root);
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* sheet = new QFrame(layer);
            sheet->setObjectName(QStringLiteral("sheet"));
            // The sheet is as wide as the window and 200 px tall. From 200 it reaches the window's
            // foot and hides the whole navigation bar; from 140 it ends at 340, exactly on the
            // bar's top.
            sheet->setGeometry(0, fault ? 200 : 140, 640, 200);
        } else {
            auto* layer = new QWidget(&root);
            layer->setObjectName(QStringLiteral("layer"));
            layer->setProperty("dimsBehind", true);
            layer->setGeometry(root.rect());
            auto* dialogTitle = new QLabel(QStringLiteral("Support"), layer);
            dialogTitle->setGeometry(20, 20, 200, 30);
            // The toast is a child of the root, made after the layer, so it is stacked above it
            // and not dimmed. It must still be read for its language, although the page below the
            // layer is not.
            auto* card = new QLabel(fault ? QStringLiteral("Vui lòng nhập tiêu đề lỗi") : QStringLiteral("Please enter the bug's title"), &root);
            card->setObjectName(QStringLiteral("toast"));
            card->setGeometry(10, 300, 400, 40);
        }
        root.show();
        QCoreApplication::processEvents();
        QStringList found;
        for (const LayoutFinding& f : testsupport::inspectLayout(&root, root.grab().toImage(), QStringLiteral("en")))
            if (f.kind == kind) found << f.widget;
        // The check names widgets by class: the fixtures' labels stand for the app's toast cards.
        found.replaceInStrings(QStringLiteral("QLabel#toast"), QStringLiteral("ToastCard#toast"));
        // The whole list is compared, so the fault must be reported once and under one name, and a
        // second finding of the same kind fails the row too. Mended, the list must be empty.
        QCOMPARE(found, fault ? QStringList{widget} : QStringList{});
    }

    // Text under a dimming layer is not meant to be read; the layer's own is.
    void dimmedBehindIsNotRead() {
        // Both runs build the same window with two texts almost as grey as their ground: #707070
        // and #7a7a7a on #808080. The property on the veil is the one thing that changes.
        for (const bool dims : {false, true}) {
            QWidget root;
            root.resize(400, 200);
            root.setStyleSheet(QStringLiteral("background:#808080;"));
            auto* behind = new QLabel(QStringLiteral("Behind"), &root);
            behind->setObjectName(QStringLiteral("behind"));
            behind->setStyleSheet(QStringLiteral("color:#707070;"));
            behind->setGeometry(10, 10, 200, 30);
            auto* veil = new QWidget(&root);
            veil->setObjectName(QStringLiteral("veil"));
            veil->setGeometry(root.rect());
            // Clears the grey ground the veil would take from the root's style sheet. An opaque
            // veil would cover the text behind it, and the run without dimming could not find it.
            veil->setStyleSheet(QStringLiteral("background:transparent;"));
            if (dims) veil->setProperty("dimsBehind", true);
            auto* own = new QLabel(QStringLiteral("Dim text"), veil);
            own->setObjectName(QStringLiteral("own"));
            own->setStyleSheet(QStringLiteral("color:#7a7a7a;"));
            own->setGeometry(10, 100, 200, 30);
            const QStringList found = findingsOf(&root, "contrast");
            QCOMPARE(found.join(' ').contains("behind"), !dims);
            // The veil's own text must be found in both runs: dimming excuses what lies under the
            // layer and not what stands on it.
            QVERIFY2(found.join(' ').contains("own"), qPrintable(found.join(' ')));
        }
    }

    // Both labels return the same full string from text(), and without Q_OBJECT both carry the
    // class name QLabel. Only what they paint tells them apart: the plain one is cut off at 90 px,
    // the other shortens its text to fit.
    void elidingOnPurposeFits() {
        const QString text = QStringLiteral("A rather long player name that cannot fit");
        for (const bool elides : {false, true}) {
            QWidget root;
            root.resize(200, 60);
            QLabel* label = elides ? new ElidingLabel(text, &root) : new QLabel(text, &root);
            label->setObjectName(QStringLiteral("who"));
            label->setGeometry(10, 10, 90, 30);
            QCOMPARE(findingsOf(&root, "fit").isEmpty(), elides);
        }
    }

    // A page sized once to the window keeps that size when the window changes
    // shape; one in a layout follows (or takes the capped width its layout
    // gives it), and a card smaller on purpose was never a page.
    void pageThatDoesNotFollowTheWindow_data() {
        QTest::addColumn<QString>("hosting");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("sized once, turned tall") << "sized" << QSize(1280, 720) << QSize(900, 1600) << QStringList{"QWidget#page"};
        QTest::newRow("sized once, turned wide") << "sized" << QSize(900, 1600) << QSize(1280, 720) << QStringList{"QWidget#page"};
        QTest::newRow("in a layout") << "layout" << QSize(1280, 720) << QSize(900, 1600) << QStringList{};
        QTest::newRow("a card over a laid-out page") << "card" << QSize(1280, 720) << QSize(900, 1600) << QStringList{};
        // The cap holds the page at 600 px in a window of 640 and again in one of 1280, so its
        // width does not change with the window. It must still pass, as a layout places it.
        QTest::newRow("a laid-out column of capped width") << "column" << QSize(640, 1000) << QSize(1280, 720) << QStringList{};
    }
    void pageThatDoesNotFollowTheWindow() {
        QFETCH(QString, hosting);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(QStringList, found);
        QWidget window;
        window.resize(from);
        auto* page = new QWidget(&window);
        page->setObjectName(QStringLiteral("page"));
        if (hosting == "sized") {
            // Takes the window's size at this moment and nothing renews it, so after the resize
            // the page still has the old shape.
            page->setGeometry(window.rect());
        } else {
            auto* fill = new QVBoxLayout(&window);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(page);
            if (hosting == "column") page->setMaximumWidth(600);
        }
        if (hosting == "card") {
            auto* card = new QWidget(&window);
            card->setObjectName(QStringLiteral("card"));
            card->setGeometry(440, 160, 400, 400);
        }
        window.show();
        QCoreApplication::processEvents();
        // The pages have to be noted while the window still has its first shape and its layouts
        // have run, since the comparison after the resize rests on that state. Taking them after
        // window.resize(to) would leave nothing to compare.
        const auto pages = testsupport::windowPages(&window);
        window.resize(to);
        // The layouts answer the resize when events are handled. Without this turn, a laid-out
        // page could still have its old size and be reported wrongly.
        QCoreApplication::processEvents();
        QStringList out;
        for (const LayoutFinding& f : testsupport::pagesLeftBehind(&window, pages)) {
            QCOMPARE(f.kind, QStringLiteral("not-resized"));
            out << f.widget;
        }
        QCOMPARE(out, found);
    }

    // A laid-out column taller than the window makes the window grow; the
    // same column in a scroll area does not.
    void windowGrownByItsContent_data() {
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("found");
        QTest::newRow("a column taller than the window") << false << 1;
        QTest::newRow("the same column scrolling") << true << 0;
    }
    void windowGrownByItsContent() {
        QFETCH(bool, scrolls);
        QFETCH(int, found);
        QWidget window;
        auto* fill = new QVBoxLayout(&window);
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        for (int i = 0; i < 10; ++i) {
            auto* row = new QWidget;
            // Ten fixed rows of 90 px need 900 px even before spacing and margins, more than the
            // 720 the window is asked to have. The layout's minimum size becomes the window's,
            // which is what pushes it past the size asked for.
            row->setFixedHeight(90);
            rows->addWidget(row);
        }
        if (scrolls) {
            auto* scroll = new QScrollArea;
            // Lets the column take the view's width while its height stays what its rows need. The
            // scroll area's own minimum height is small, so those 900 px no longer reach the
            // window.
            scroll->setWidgetResizable(true);
            scroll->setWidget(column);
            fill->addWidget(scroll);
        } else {
            fill->addWidget(column);
        }
        const QSize asked(1280, 720);
        window.resize(asked);
        window.show();
        QCoreApplication::processEvents();
        // Needs the size that was asked for, not the window's present one, since the finding is
        // the difference between the two. The events must have been handled before, as the layout
        // does its growing there.
        const QList<LayoutFinding> out = testsupport::windowGrown(&window, asked);
        QCOMPARE(out.size(), found);
        // first() needs a list that is not empty. The size was compared just before, and a failed
        // QCOMPARE leaves the function, so a `found` of 1 means there is an element.
        if (found) QCOMPARE(out.first().kind, QStringLiteral("window-grown"));
    }

    // Controls the app's style draws are themed; Qt's own Fusion ones are
    // not, nor a drop-down whose sheet boxes it in (its arrow is Qt's button).
    void defaultStyleFollowsTheAppStyle_data() {
        QTest::addColumn<bool>("themed");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("found");
        // This sheet names no control, but it is still set, so the plain rows run with a style
        // wrapped by a sheet too, like the boxed ones.
        const QString plain = QStringLiteral("QLabel { color: #222; }");
        // The names stand in the order the controls are added to the column. The test compares
        // whole lists, so changing that order in the fixture means changing it here.
        QTest::newRow("Fusion") << false << plain << QStringList{"QSlider", "QCheckBox", "QComboBox"};
        QTest::newRow("the app's style") << true << plain << QStringList{};
        QTest::newRow("a boxed drop-down")
            << true << QStringLiteral("QWidget QComboBox { border: 1px solid #888; }") << QStringList{"QComboBox"};
        QTest::newRow("a boxed drop-down with its own arrow")
            << true << QStringLiteral("QComboBox { border: 1px solid #888; } QComboBox::drop-down { width: 20px; }")
            << QStringList{};
    }
    void defaultStyleFollowsTheAppStyle() {
        QFETCH(bool, themed);
        QFETCH(QString, sheet);
        QFETCH(QStringList, found);
        // setStyle takes ownership of the new style and deletes the one before, so nothing here
        // has to free it. It applies to the whole application and must be in place before the
        // controls are made and shown.
        QApplication::setStyle(themed ? static_cast<QStyle*>(new pelvaro::ControlStyle)
                                      : QStyleFactory::create(QStringLiteral("Fusion")));
        // A sheet wraps the style it is set over, as the app theme's does.
        qApp->setStyleSheet(sheet);
        QWidget root;
        root.resize(300, 160);
        auto* column = new QVBoxLayout(&root);
        column->addWidget(new QSlider(Qt::Horizontal));
        auto* box = new QCheckBox(QStringLiteral("Sound"));
        box->setProperty(pelvaro::ControlStyle::kSwitchProperty, true);
        column->addWidget(box);
        auto* choice = new QComboBox;
        choice->addItem(QStringLiteral("English"));
        column->addWidget(choice);
        QCOMPARE(findingsOf(&root, "default-style"), found);
        qApp->setStyleSheet(QString());
    }
    // A list's bar in the palette's highlight (a sheet naming the colour theme's
    // accent), plain or translucent, is seen; the app's gold one is not, also
    // where the highlight is that gold (the dark theme), nor a bar with nothing
    // to scroll.
    void scrollBarInTheHighlightIsSeen_data() {
        QTest::addColumn<QColor>("handle");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QColor>("paletteHighlight");
        const QColor highlight(0x0B, 0x6E, 0x4F);
        // The same colours are tried at 55 % opacity because such a handle shows as a blend with
        // what lies under it. The rule has to know the highlight through that blend, and must not
        // take the gold for it.
        QColor translucent = highlight;
        translucent.setAlphaF(0.55f);
        QColor gold(0xD4, 0xA8, 0x43);
        gold.setAlphaF(0.55f);
        QTest::newRow("the highlight") << highlight << 30 << true << highlight;
        QTest::newRow("the highlight, translucent") << translucent << 30 << true << highlight;
        QTest::newRow("the app's gold") << gold << 30 << false << highlight;
        // The handle here has the same hue as the highlight and still must pass. Likeness to the
        // highlight alone is therefore not enough for a finding when the highlight is the app's
        // own gold.
        QTest::newRow("the app's gold, the highlight gold") << gold << 30 << false << QColor(0xD4, 0xA8, 0x43);
        QTest::newRow("nothing to scroll") << highlight << 1 << false << highlight;
    }
    void scrollBarInTheHighlightIsSeen() {
        QFETCH(QColor, handle);
        QFETCH(int, rows);
        QFETCH(bool, found);
        QFETCH(QColor, paletteHighlight);
        // The palette belongs to the whole application, so the old one is kept and put back before
        // the comparison. A failed QCOMPARE returns at once, and the rows after it would otherwise
        // run with this row's highlight.
        const QPalette before = qApp->palette();
        QPalette palette = before;
        palette.setColor(QPalette::Window, QColor(0xF6, 0xEB, 0xD9));
        palette.setColor(QPalette::Highlight, paletteHighlight);
        qApp->setPalette(palette);
        QWidget root;
        root.resize(300, 240);
        // Track, arrows and page areas are transparent or of no height, so the handle is the one
        // part with a colour of its own. HexArgb keeps the alpha in the sheet; the plain name()
        // would turn the translucent rows opaque.
        root.setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px; }"
                                          "QScrollBar::handle:vertical { background: %1; min-height: 32px; }"
                                          "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                               .arg(handle.name(QColor::HexArgb)));
        auto* column = new QVBoxLayout(&root);
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("friendList"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* list = new QWidget;
        auto* items = new QVBoxLayout(list);
        // 30 rows are far taller than the 240 px window and give the bar a range to scroll. One
        // row fits, so there is nothing to scroll, whatever colour the sheet names.
        for (int i = 0; i < rows; ++i) items->addWidget(new QLabel(QStringLiteral("Friend %1").arg(i)));
        scroll->setWidget(list);
        column->addWidget(scroll);
        const QStringList out = findingsOf(&root, "default-style");
        qApp->setPalette(before);
        // Other controls may add findings of this kind, depending on the style in use, so only
        // those that name a scroll bar are counted.
        QCOMPARE(out.filter(QStringLiteral("QScrollBar")).size(), found ? 1 : 0);
    }

    // A screen slow to settle because the machine is loaded is still grabbed
    // once it rests; one that never rests is reported, variant by variant.
    // The budget is far below the stalled steps' wall time, as 2.5 s is below
    // a reload on a starved two-core machine.
    void slowScreensAreCheckedOrReported_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("settles");
        QTest::newRow("slow on a loaded machine") << 6 << true;
        QTest::newRow("never rests") << -1 << false;
    }
    // The callback marks each switch in the screen's list and starts its reload. The list then
    // shows, for each variant, which texts were painted after the mark and so whether a picture
    // was taken too early.
    void slowScreensAreCheckedOrReported() {
        QFETCH(int, steps);
        QFETCH(bool, settles);
        // Not shown: it paints only for the check's grabs.
        ReloadingScreen screen(steps, settles ? 60 : 2);
        // Six steps of 60 ms hold the UI thread for 360 ms, more than twice the 150 ms given
        // first. A wait that counted wall time alone would give up before "Ready".
        const testsupport::LayoutSettleBounds bounds{150, 10000};
        const testsupport::ScreenCheckReport report = testsupport::inspectScreenVariants(
            &screen, QStringLiteral("reloading_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'),
            [&](const LayoutVariant* v) {
                // The check calls this with a variant for each switch, and with null when it puts
                // the screen back to what it was. The null call is marked "@before", so that it
                // can be told from a variant in the list.
                const QString name = v ? v->name() : QStringLiteral("before");
                screen.painted << "@" + name;
                screen.reload(name);
            },
            bounds);
        QVERIFY(report.checked);
        if (settles) {
            QVERIFY2(report.unsettled.isEmpty(), qPrintable(report.unsettled.join('\n')));
            QStringList expected;
            for (const LayoutVariant& v : testsupport::layoutVariants())
                expected << "@" + v.name() << v.name() + ": Ready" << v.name() + ": Ready";  // grab, then reading
            expected << "@before";
            // No "Step" text may stand between a mark and its "Ready", so a picture of a
            // half-loaded screen fails here. "@before" ends the list: the screen is put back after
            // the last variant and not painted again.
            QCOMPARE(screen.painted, expected);
        } else {
            // Each variant gets its own report, in the order of layoutVariants(). Giving up after
            // the first one that does not settle would leave the later ones unnamed.
            QCOMPARE(report.unsettled.size(), testsupport::layoutVariants().size());
            for (int i = 0; i < report.unsettled.size(); ++i) {
                QVERIFY2(report.unsettled[i].startsWith(testsupport::layoutVariants()[i].name() + ": still changing"),
                         qPrintable(report.unsettled[i]));
            }
        }
    }
    // A picture of a passing state (a popup, a running task) names it; each
    // variant grabbed after it passed is a finding, so the gallery never
    // vouches for a moment it does not show.
    void passingStatesAreHeldOrReported_data() {
        QTest::addColumn<bool>("reopened");
        // With 1, the popup lasts through the first variant and is hidden when the second is
        // applied. The reopened row hides it at the same point but shows it again at once, so no
        // variant is lost.
        QTest::addColumn<int>("passesAfter");  // variants it lasts; -1: it never passes
        QTest::newRow("lasts through every variant") << false << -1;
        QTest::newRow("passes with the first switch") << false << 1;
        QTest::newRow("passes, brought up again in each") << true << 1;
    }
    void passingStatesAreHeldOrReported() {
        QFETCH(bool, reopened);
        QFETCH(int, passesAfter);
        QWidget screen;
        screen.resize(300, 80);
        auto* popup = new QLabel(QStringLiteral("Popup"), &screen);
        popup->setGeometry(10, 10, 280, 40);
        int applied = 0;
        // The last argument answers whether the state still holds when a variant is grabbed. It
        // asks isHidden() and not isVisible(), since the test does not show the screen and
        // isVisible() is false for a child of a window that is not shown.
        const testsupport::ScreenCheckReport report = testsupport::inspectScreenVariants(
            &screen, QStringLiteral("passing_%1.png").arg(QTest::currentDataTag()).replace(' ', '_'),
            [&](const LayoutVariant* v) {
                if (!v) return;
                // `applied` counts the variants so far. With passesAfter 1, the first call
                // compares 0 with 1 and keeps the popup, and the second compares 1 with 1 and
                // hides it. For -1 the first half is false, and nothing is counted or hidden.
                if (passesAfter >= 0 && applied++ >= passesAfter) popup->hide();
                if (reopened) popup->show();
            },
            {}, {}, [popup] { return !popup->isHidden(); });
        QVERIFY(report.checked);
        QStringList lost;
        // The variants before index passesAfter still showed the popup, so the expected names
        // start there: with 1, all but the first. For the other two rows the list stays empty.
        if (passesAfter >= 0 && !reopened)
            for (qsizetype i = passesAfter; i < testsupport::layoutVariants().size(); ++i)
                lost << testsupport::layoutVariants()[i].name();
        QCOMPARE(report.stateLost, lost);
    }
    // Work a variant hands to the thread pool takes what the machine gives it:
    // waiting for it spends none of the budget, which a starved machine would
    // otherwise use up before the work lands.
    void poolWorkOutlastingTheBudgetIsWaitedFor() {
        QWidget screen;
        screen.resize(300, 80);
        auto* label = new QLabel(QStringLiteral("Loading"), &screen);
        label->setGeometry(10, 10, 280, 40);
        // 100 ms against work that sleeps for 300 ms: if waiting for the pool used up this budget,
        // each variant would be reported as unsettled.
        const testsupport::LayoutSettleBounds bounds{100, 10000};
        QStringList grabbedAfter;
        const testsupport::ScreenCheckReport report = testsupport::inspectScreenVariants(
            &screen, QStringLiteral("pool_work.png"),
            [&](const LayoutVariant* v) {
                if (!v) return;
                // Goes back to "Loading" at each switch, so each variant has to wait for its own
                // work. Otherwise the "Ready" of the variant before would make the later ones look
                // settled from the start.
                label->setText(QStringLiteral("Loading"));
                QPointer<QLabel> target(label);
                // A widget may be touched on the UI thread alone, so the worker only sleeps and
                // then queues the change to qApp, which lives there. The QPointer is tested inside
                // the queued call, as the label may be gone by the time it runs.
                pelvaro::workPool().start([target] {
                    QThread::msleep(300);
                    QMetaObject::invokeMethod(qApp, [target] {
                        if (target) target->setText(QStringLiteral("Ready"));
                    }, Qt::QueuedConnection);
                });
            },
            bounds);
        QVERIFY(report.checked);
        QVERIFY2(report.unsettled.isEmpty(), qPrintable(report.unsettled.join('\n')));
        QCOMPARE(label->text(), QStringLiteral("Ready"));
    }
    // An area of one colour of 24×24 px or more is drawn within ΔE 3 of the
    // theme's palette: the page ground, the sheets' wood, its cards and
    // states, also translucent over the ground, and gradients between two of
    // them. A strip under 24 px is no area.
    // A filled main action is the theme's one primary (crimson in the light theme, gold in the dark
    // one); a destructive red keeps its own, and a tint of the accent is no filled button.
    void filledButtonsTakeThePrimary_data() {
        using namespace pelvaro;
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("found");
        auto role = [](bool dark, ThemeToken t) { return themeToken(dark ? Brightness::dark : Brightness::light, kAppVisualStyle, t); };
        // Both colours are taken from the light theme and then tried in both. The gold is a
        // finding in the light theme and right in the dark one, and with the crimson it is the
        // other way round, so neither colour is at fault in itself.
        const QColor gold = role(false, ThemeToken::gold), crimson = role(false, ThemeToken::woodCrimson);
        QTest::newRow("crimson in the dark theme") << true << crimson << true;
        QTest::newRow("the dark error red as a fill") << true << role(true, ThemeToken::error) << true;
        QTest::newRow("gold in the light theme") << false << gold << true;
        QTest::newRow("the ornate brown in the light theme") << false << role(false, ThemeToken::styleAccent) << true;
        QTest::newRow("gold in the dark theme") << true << gold << false;
        QTest::newRow("crimson in the light theme") << false << crimson << false;
        // Two reds of the dark theme bound the rule: the error role used as a fill is a finding,
        // while the social danger role is the accepted red of a destructive action.
        QTest::newRow("a destructive red") << true << role(true, ThemeToken::socialDanger) << false;
        QTest::newRow("the accent as a faint tint") << true << withOpacity(gold, 0.18) << false;
    }
    void filledButtonsTakeThePrimary() {
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QFETCH(bool, found);
        const pelvaro::AppColors colors(dark ? pelvaro::Brightness::dark : pelvaro::Brightness::light);
        QWidget root;
        layPageGround(root, dark);
        auto* button = new QPushButton(QStringLiteral("Submit"), &root);
        button->setObjectName(QStringLiteral("submit"));
        button->setGeometry(40, 40, 240, 44);
        // The fill keeps its alpha through HexArgb, so the 18 % tint stays a tint over the page.
        // The text's colour is chosen to contrast with the fill.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; }")
                                  .arg(fill.name(QColor::HexArgb), pelvaro::contrastingTextColor(fill).name()));
        root.show();
        QCoreApplication::processEvents();
        const testsupport::LayoutPalette palette = testsupport::themeLayoutPalette(colors);
        QStringList out;
        for (const LayoutFinding& f : testsupport::inspectLayout(&root, root.grab().toImage(), "en", &palette))
            if (f.kind == "primary") out << f.widget + ": " + f.detail;
        QVERIFY2(out.size() == (found ? 1 : 0), qPrintable(out.join('\n')));
    }

    void surfacesOffThePalette_data() {
        using namespace pelvaro;
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("found");
        // `flat` writes the alpha into the sheet, which the rows over the page need. `ramp` below
        // uses name() without alpha, so it is for opaque stops only: a translucent colour given to
        // it would come out solid.
        auto flat = [](const QColor& c) { return c.name(QColor::HexArgb); };
        auto ramp = [](const QColor& a, const QColor& b) {
            return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(a.name(), b.name());
        };
        const QColor darkCard = themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetFill);
        const QGradientStops night = pageGroundStops(true);
        QTest::newRow("grey-blue bar on the dark wood") << true << flat(QColor(0xB8C0C8)) << QSize(320, 44) << true;
        QTest::newRow("the bar in the sheet's wood") << true << flat(sheetLook(true).fill) << QSize(320, 44) << false;
        QTest::newRow("Qt's white panel in the dark theme") << true << flat(Qt::white) << QSize(400, 200) << true;
        QTest::newRow("the panel as a dark card") << true << flat(darkCard) << QSize(400, 200) << false;
        // This row and the one after it try the limit of ΔE 3 from its two sides: a brown close to
        // the card passes, and one shifted towards violet is found.
        QTest::newRow("the dark card, ΔE under 3 off") << true << flat(QColor(0x3D, 0x2A, 0x1D)) << QSize(400, 200) << false;
        QTest::newRow("the dark card, violet by ΔE over 3") << true << flat(QColor(0x3A, 0x2E, 0x5C)) << QSize(400, 200)
                                                             << true;
        QTest::newRow("a card at 60 % over the page") << true << flat(withOpacity(sheetLook(true).fill, 0.6))
                                                      << QSize(400, 200) << false;
        QTest::newRow("the night ground's gradient") << true << ramp(night.first().second, night.last().second)
                                                     << QSize(400, 200) << false;
        QTest::newRow("a gradient from the card into blue") << true << ramp(darkCard, QColor(0x20, 0x40, 0xA0))
                                                            << QSize(400, 200) << true;
        QTest::newRow("lilac page in the light theme") << false << flat(QColor(0xE6D6F5)) << QSize(560, 300) << true;
        QTest::newRow("parchment page in the light theme") << false << flat(sheetLook(false).fill) << QSize(560, 300)
                                                            << false;
        // The chip and the strip have the same grey. At 28 px the chip is over the 24 px that make
        // an area; the strip is 300 px wide but 16 px tall and so none. The shorter side decides.
        QTest::newRow("a grey chip of 28 px") << true << flat(QColor(0xB8C0C8)) << QSize(90, 28) << true;
        QTest::newRow("a grey strip of 16 px") << true << flat(QColor(0xB8C0C8)) << QSize(300, 16) << false;
        // A light role of both themes (the cream header cards and chips) is a
        // hole in the dark theme: such an area is a screen the theme's own
        // sheets and bars never reached. The sheets' panel is right in both.
        auto role = [](bool inDark, ThemeToken t) {
            return themeToken(inDark ? Brightness::dark : Brightness::light, kAppVisualStyle, t);
        };
        // A thin tint of another hue over the ground is a colour of neither (blue over the
        // brown wood is slate); a thin tint of the ground's own hue is still the theme's.
        QTest::newRow("slate on the dark wood") << true << flat(QColor(0x34, 0x3C, 0x44)) << QSize(400, 200) << true;
        QTest::newRow("a blue veil at a fifth over the wood")
            << true << flat(withOpacity(QColor(0x19, 0x76, 0xD2), 0.2)) << QSize(400, 200) << true;
        QTest::newRow("the wood's gold at a fifth over the page")
            << true << flat(withOpacity(sheetLook(true).accentInk, 0.2)) << QSize(400, 200) << false;
        // For the two cream roles the expected result is inDark itself: right in the light theme,
        // a finding in the dark one. The colour is asked for in the brightness of the row, so the
        // dark rows test the dark theme's own value of the role.
        for (const bool inDark : {false, true}) {
            const char* theme = inDark ? "dark" : "light";
            QTest::addRow("the cream header chip in the %s theme", theme)
                << inDark << flat(role(inDark, ThemeToken::headerCardFoot)) << QSize(400, 200) << inDark;
            QTest::addRow("the style's cream card in the %s theme", theme)
                << inDark << flat(role(inDark, ThemeToken::styleCard)) << QSize(400, 200) << inDark;
            QTest::addRow("the sheet's panel in the %s theme", theme)
                << inDark << flat(role(inDark, ThemeToken::sheetPanel)) << QSize(400, 200) << false;
        }
    }
    // A fixture's root on the pages' ground of the theme.
    static void layPageGround(QWidget& root, bool dark) {
        // The root gets a plain colour, the first stop of the page's gradient, and fills its own
        // background with it. Qt Test leaves this function alone although it stands among the
        // slots, because it takes arguments.
        root.resize(640, 400);
        root.setAutoFillBackground(true);
        QPalette ground = root.palette();
        ground.setColor(QPalette::Window, pelvaro::pageGroundStops(dark).first().second);
        root.setPalette(ground);
    }
    void surfacesOffThePalette() {
        QFETCH(bool, dark);
        QFETCH(QString, fill);
        QFETCH(QSize, size);
        QFETCH(bool, found);
        const pelvaro::AppColors colors(dark ? pelvaro::Brightness::dark : pelvaro::Brightness::light);
        QWidget root;
        layPageGround(root, dark);
        QPalette ink = root.palette();
        ink.setColor(QPalette::WindowText, colors.textPrimary());
        root.setPalette(ink);
        auto* title = new QLabel(QStringLiteral("Draw declined"), &root);
        title->setGeometry(20, 10, 200, 30);
        auto* surface = new QWidget(&root);
        surface->setObjectName(QStringLiteral("surface"));
        surface->setGeometry(QRect(QPoint(20, 60), size));
        // The selector names the one widget, so the fill does not pass down to the label inside
        // it, which would otherwise be a second area in the same colour.
        surface->setStyleSheet(QStringLiteral("QWidget#surface { background: %1; }").arg(fill));
        // The label ends at 8 + 26 = 34 px, so it is left out of the 28 px chip and the 16 px
        // strip, where it would be cut.
        if (size.height() >= 40) {
            auto* text = new QLabel(QStringLiteral("Your opponent declined"), surface);
            text->setGeometry(10, 8, 200, 26);
        }
        const QStringList out = paletteFindings(root, colors);
        QCOMPARE(out.join('\n').contains("QWidget#surface:"), found);
        // The count is checked as well as the name: a finding on the root, the title or the inner
        // label would fail the row, even where the surface itself is judged rightly.
        QVERIFY2(out.size() == (found ? 1 : 0), qPrintable(out.join('\n')));
    }

    // A picture that is a widget's look (its painting kept in a cache, a picture file as its
    // ground) is held to the palette like any fill; art meant as drawn (a portrait, a flag, a
    // photo inside a card) keeps its own colours.
    void picturesHeldToThePalette_data() {
        using namespace pelvaro;
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("found");
        const QColor wood = sheetLook(true).fill;
        // The same two greys are used for the faults and for the art: light grey for the button
        // and the portrait, slate for the page's ground and the flag. The rows therefore differ in
        // what the picture is, not in its colour.
        const QColor lightGrey(0xC9, 0xC6, 0xC0), slateWood(0x6B, 0x75, 0x80);
        QTest::newRow("a resting button's cached grey") << true << "menuButton" << lightGrey << true << true;
        QTest::newRow("a grey picture file as the ground") << false << "pageGround" << slateWood << true << true;
        QTest::newRow("a cached look in the sheets' wood") << true << "cachedCard" << wood << true << false;
        QTest::newRow("a player's portrait") << true << "playerAvatar" << lightGrey << true << false;
        QTest::newRow("a country's flag") << false << "countryFlag" << slateWood << true << false;
        QTest::newRow("a photo inside a card") << true << "shareCard" << lightGrey << false << false;
    }
    void picturesHeldToThePalette() {
        QFETCH(bool, dark);
        QFETCH(QString, name);
        QFETCH(QColor, picture);
        QFETCH(bool, whole);
        QFETCH(bool, found);
        const pelvaro::AppColors colors(dark ? pelvaro::Brightness::dark : pelvaro::Brightness::light);
        QWidget root;
        layPageGround(root, dark);
        // A picture that covers the whole box gets no card, as an invalid colour means none. The
        // photo lies on a card in the theme's own fill, so that the card around it gives no
        // finding of its own.
        auto* box = new PictureBox(picture, whole, whole ? QColor() : pelvaro::sheetLook(dark).fill, &root);
        box->setObjectName(name);
        box->setGeometry(40, 40, 320, 240);
        const QStringList out = paletteFindings(root, colors);
        QVERIFY2(out.join('\n').contains("#" + name + ":") == found, qPrintable(out.join('\n')));
        // The portrait, flag and photo rows expect no finding at all, so one reported on the root
        // would fail them too.
        QVERIFY2(out.size() == (found ? 1 : 0), qPrintable(out.join('\n')));
    }

    // A text is drawn in an ink of the theme (or a colour of it): laid
    // translucent it still is; a colour ΔE 3 or more off any is found.
    void textsOffThePalette_data() {
        using namespace pelvaro;
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<bool>("found");
        const AppColors light(Brightness::light), dark(Brightness::dark);
        QTest::newRow("the light theme's text") << false << light.textPrimary() << false;
        QTest::newRow("the dark theme's muted text at 70 %") << true << withOpacity(dark.textHint(), 0.7) << false;
        QTest::newRow("the sheet's gold on wood") << true << sheetLook(true).accentInk << false;
        QTest::newRow("Qt's link blue in the dark theme") << true << QColor(0x00, 0x00, 0xFF) << true;
        QTest::newRow("a hand-mixed slate") << false << QColor(0x47, 0x55, 0x69) << true;
        // The counterpart of the hand-mixed slate above: this grey is not the theme's text colour
        // to the digit, but near enough to pass for it.
        QTest::newRow("the light text, ΔE under 3 off") << false << QColor(0x36, 0x3E, 0x46) << false;
        // A role stepped in lightness until it reads on its ground is still the role.
        const auto role = [](Brightness b, ThemeToken t) { return themeToken(b, kAppVisualStyle, t); };
        QTest::newRow("the draw's amber made legible on the page")
            << false << legibleOn(role(Brightness::light, ThemeToken::statisticsDraw), light.background()) << false;
        QTest::newRow("the mistake orange made legible on the page")
            << false << legibleOn(role(Brightness::light, ThemeToken::statisticsMistake), light.background()) << false;
        QTest::newRow("the opening orange made legible at 4.5:1")
            << false << legibleOn(role(Brightness::light, ThemeToken::statisticsOpening), light.background(), 4.5) << false;
        QTest::newRow("the success green lightened on the dark page")
            << true << legibleOn(role(Brightness::dark, ThemeToken::success), dark.background(), 4.5) << false;
        // The same amber as in the row that passes, but pushed to 9:1. Stepping a role darker is
        // accepted up to a point, and past it the result no longer counts as that role.
        QTest::newRow("the amber darkened far past legible")
            << false << legibleOn(role(Brightness::light, ThemeToken::statisticsDraw), light.background(), 9) << true;
        // Being made legible does not make a colour the theme's. The steps start from a magenta
        // that is no role, so the result is still a finding.
        QTest::newRow("a hand-mixed magenta made legible") << false << legibleOn(QColor(0xE0, 0x50, 0xC0), light.background()) << true;
    }
    void textsOffThePalette() {
        QFETCH(bool, dark);
        QFETCH(QColor, ink);
        QFETCH(bool, found);
        const pelvaro::AppColors colors(dark ? pelvaro::Brightness::dark : pelvaro::Brightness::light);
        QWidget root;
        root.resize(400, 120);
        root.setAutoFillBackground(true);
        QPalette ground = root.palette();
        // The dark theme's base slate is no ground of its pages: they lie on the darkest wood.
        ground.setColor(QPalette::Window, dark ? pelvaro::pageGroundStops(true).first().second : colors.background());
        ground.setColor(QPalette::WindowText, colors.textPrimary());
        root.setPalette(ground);
        auto* label = new QLabel(QStringLiteral("Your opponent declined"), &root);
        label->setObjectName(QStringLiteral("message"));
        label->setGeometry(20, 20, 300, 30);
        QPalette own = label->palette();
        // The ink goes into the label's own palette, and the root keeps the theme's text colour.
        // With a translucent ink, what is judged is its blend with the ground set above.
        own.setColor(QPalette::WindowText, ink);
        label->setPalette(own);
        const QStringList out = paletteFindings(root, colors);
        QCOMPARE(out.join('\n').contains("QLabel#message:"), found);
        QVERIFY2(out.size() == (found ? 1 : 0), qPrintable(out.join('\n')));
    }

    // The colour difference the palette rule measures.
    void colourDifferences() {
        QCOMPARE(qRound(testsupport::colourDifference(Qt::black, Qt::white) * 100), 10000);
        // QCOMPARE compares doubles by their relative difference, so against 0.0 nothing but an
        // exact zero passes. Equal colours must give just that, without rounding left over.
        QCOMPARE(testsupport::colourDifference(QColor(0x34, 0x3C, 0x44), QColor(0x34, 0x3C, 0x44)), 0.0);
        const double there = testsupport::colourDifference(QColor(0xEF, 0x44, 0x44), QColor(0x1E, 0x29, 0x3B));
        // The order of the two colours must not matter, or a surface compared with the palette
        // would depend on which of them comes first in the call.
        QCOMPARE(there, testsupport::colourDifference(QColor(0x1E, 0x29, 0x3B), QColor(0xEF, 0x44, 0x44)));
        // Red and green: about 86.6 by the published formula.
        QVERIFY(qAbs(testsupport::colourDifference(Qt::red, Qt::green) - 86.6) < 0.1);
    }

    // The windows a screen opens over itself (a menu, a tooltip, its own
    // dialog) are read in the screen's language as well.
    void openWindowsAreRead_data() {
        // Each kind of window appears once with a Vietnamese text and once with an English one,
        // and the screen is read as English both times.
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("fault");
        for (const char* w : {"menu", "tooltip", "dialog"})
            for (const bool fault : {true, false})
                QTest::addRow("%s%s", w, fault ? " in the other language" : "") << QString::fromLatin1(w) << fault;
    }
    void openWindowsAreRead() {
        QFETCH(QString, window);
        QFETCH(bool, fault);
        const QString text = fault ? QStringLiteral("Xóa ván đã lưu") : QStringLiteral("Delete the saved game");
        QWidget screen;
        screen.resize(400, 300);
        auto* anchor = new QLabel(QStringLiteral("Records"), &screen);
        anchor->setObjectName(QStringLiteral("records"));
        anchor->setGeometry(10, 10, 200, 30);
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        // The menu and the dialog have the screen as their parent, and the pointer is declared
        // after it, so they are deleted first and take themselves off the screen's list of
        // children. The tooltip belongs to Qt, so the pointer stays empty for it.
        std::unique_ptr<QWidget> open;
        if (window == "menu") {
            auto* menu = new QMenu(&screen);
            menu->setObjectName(QStringLiteral("recordMenu"));
            menu->addAction(text);
            // popup() returns at once, where exec() would wait in its own loop until the menu
            // closes and the check would not run.
            menu->popup(screen.mapToGlobal(QPoint(20, 40)));
            open.reset(menu);
        } else if (window == "tooltip") {
            QToolTip::showText(screen.mapToGlobal(QPoint(20, 40)), text, anchor);
        } else {
            auto* dialog = new QDialog(&screen);
            dialog->setObjectName(QStringLiteral("recordDialog"));
            auto* label = new QLabel(text, dialog);
            label->setGeometry(10, 10, 260, 30);
            dialog->resize(300, 60);
            dialog->show();
            open.reset(dialog);
        }
        // Looks for a visible top-level window besides the screen. Menus, tooltips and dialogs are
        // top-level windows even with a parent, so one test serves the three, and the tooltip
        // needs no pointer of its own.
        const auto shown = [&] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* w) { return w != &screen && w->isVisible(); });
        };
        QTRY_VERIFY(shown());
        QStringList out;
        for (const LayoutFinding& f : testsupport::inspectOpenWindows(&screen, "en"))
            if (f.kind == "language") out << f.widget;
        // The windows are closed before the result is judged, because a failed check returns at
        // once and would leave them open for the next row, where `shown` would take them for its
        // own.
        QToolTip::hideText();
        if (open) open->close();
        // The two sides must differ: with the fault the list has to hold something, and without it
        // the list has to be empty.
        QVERIFY2(out.isEmpty() != fault, qPrintable(out.join('\n')));
        // The screen's own grab does not show them: only the walk finds them.
        for (const LayoutFinding& f : testsupport::inspectLayout(&screen, screen.grab().toImage(), "en"))
            QVERIFY2(f.kind != "language", qPrintable(f.widget));
    }

    // A finding is printed for the runner, not failed here: a failed function
    // gives up every later QTRY_ at once, which would drop the screens after it.
    void findingsLeaveLaterStepsWaiting() {
        QWidget screen;
        screen.resize(200, 60);
        auto* label = new QLabel(QStringLiteral("A text far too long for its box"), &screen);
        label->setObjectName(QStringLiteral("cramped"));
        // 40 px for a whole sentence, so the fault is certain whatever font the machine has. The
        // next check proves it, as the rest would mean nothing on a screen without a finding.
        label->setGeometry(10, 10, 40, 20);
        QVERIFY(!findingsOf(&screen, "fit").isEmpty());
        // The callback changes nothing, so each variant shows the same cramped label. The call
        // still has to return true, since a finding does not mean that the check could not be
        // made.
        QVERIFY(testsupport::checkScreenVariants(&screen, QStringLiteral("cramped.png"), [](const LayoutVariant*) {}));
        QVERIFY(!QTest::currentTestFailed());
        bool later = false;
        QTimer::singleShot(50, [&] { later = true; });
        // The timer fires after 50 ms, so the first look at `later` is too early and the macro has
        // to poll. It passes only if it still waits after the findings above.
        QTRY_VERIFY(later);
    }
};

// QTEST_MAIN sets up the application object these widgets need and runs the class. The .moc file
// included after it is needed because classes with Q_OBJECT are defined in this .cpp and not in a
// header.
QTEST_MAIN(TestLayoutCheck)
#include "test_layout_check.moc"
