// The finish check's reading of a screen: each fixture shows one fault the
// check must report, beside a look-alike that is no fault.
#include "shell/control_style.h"

#include "layout_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest/QTest>

using testsupport::LayoutFinding;

namespace {

// A label that paints its text elided to the room it has, as name labels do.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawText(rect(), int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

QStringList findingsOf(QWidget* root, const QString& kind, const QString& language = QStringLiteral("en")) {
    root->show();
    QCoreApplication::processEvents();
    QStringList out;
    for (const LayoutFinding& f : testsupport::inspectLayout(root, root->grab().toImage(), language))
        if (f.kind == kind) out << f.widget;
    return out;
}

}  // namespace

class TestLayoutCheck : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(findingsOf(&root, "language").isEmpty(), !found);
    }

    // Text under a dimming layer is not meant to be read; the layer's own is.
    void dimmedBehindIsNotRead() {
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
            veil->setStyleSheet(QStringLiteral("background:transparent;"));
            if (dims) veil->setProperty("dimsBehind", true);
            auto* own = new QLabel(QStringLiteral("Dim text"), veil);
            own->setObjectName(QStringLiteral("own"));
            own->setStyleSheet(QStringLiteral("color:#7a7a7a;"));
            own->setGeometry(10, 100, 200, 30);
            const QStringList found = findingsOf(&root, "contrast");
            QCOMPARE(found.join(' ').contains("behind"), !dims);
            QVERIFY2(found.join(' ').contains("own"), qPrintable(found.join(' ')));
        }
    }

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
        const auto pages = testsupport::windowPages(&window);
        window.resize(to);
        QCoreApplication::processEvents();
        QStringList out;
        for (const LayoutFinding& f : testsupport::pagesLeftBehind(&window, pages)) {
            QCOMPARE(f.kind, QStringLiteral("not-resized"));
            out << f.widget;
        }
        QCOMPARE(out, found);
    }

    // Controls the app's style draws are themed; Qt's own Fusion ones are
    // not, nor a drop-down whose sheet boxes it in (its arrow is Qt's button).
    void defaultStyleFollowsTheAppStyle_data() {
        QTest::addColumn<bool>("themed");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QStringList>("found");
        const QString plain = QStringLiteral("QLabel { color: #222; }");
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
};

QTEST_MAIN(TestLayoutCheck)
#include "test_layout_check.moc"
