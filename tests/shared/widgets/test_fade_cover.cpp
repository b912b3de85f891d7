#include "shared/widgets/fade_cover.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtTest>

using namespace pelvaro;

namespace {

// A page painting a striped backdrop, a panel of translucent and opaque parts
// over it (what the effect used to fade).
class Page : public QWidget {
public:
    Page() {
        resize(240, 160);
        panel = new QWidget(this);
        panel->setGeometry(30, 20, 180, 120);
        panel->setAutoFillBackground(false);
        auto* column = new QVBoxLayout(panel);
        auto* label = new QLabel(QStringLiteral("Sign in"), panel);
        label->setAutoFillBackground(true);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, QColor(20, 120, 200));
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
        column->addWidget(label);
        button = new QPushButton(QStringLiteral("Go"), panel);
        column->addWidget(button);
    }
    QWidget* panel;
    QPushButton* button;
    void paintBackdrop(QPainter& p, const QRect& area) const {
        p.fillRect(area, QColor(236, 238, 240));
        for (int x = area.left() - area.left() % 20; x <= area.right(); x += 20)
            p.fillRect(QRect(x, area.top(), 10, area.height()), QColor(200, 60, 40));
        p.fillRect(area, QColor(250, 240, 200, 90));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintBackdrop(p, rect());
    }
};

int worstChannelGap(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

}  // namespace

class FadeCoverTest : public QObject {
    Q_OBJECT
private slots:
    // The page with the cover looks like the panel painted at the opacity
    // over the backdrop, as the opacity effect drew it.
    void composesToThePanelAtItsOpacity_data() {
        QTest::addColumn<double>("opacity");
        for (double t : {0.0, 0.25, 0.6, 1.0}) QTest::newRow(qPrintable(QString::number(t))) << t;
    }
    void composesToThePanelAtItsOpacity() {
        QFETCH(double, opacity);
        Page page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // What the effect drew: the backdrop, then the panel's own picture at the opacity.
        QImage expected(page.size(), QImage::Format_ARGB32_Premultiplied);
        {
            // The panel's own pixels over nothing, as the effect's buffer held them.
            QImage panel(page.panel->size(), QImage::Format_ARGB32_Premultiplied);
            panel.fill(Qt::transparent);
            page.panel->render(&panel, QPoint(), QRegion(), QWidget::DrawChildren);
            QPainter p(&expected);
            page.paintBackdrop(p, page.rect());
            p.setOpacity(opacity);
            p.drawImage(page.panel->pos(), panel);
        }
        auto* cover = new FadeCover(page.panel, [&page](QPainter& p) {
            p.translate(-page.panel->pos());
            page.paintBackdrop(p, page.rect());
        });
        cover->setOpacity(opacity);
        const QImage shown = page.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(worstChannelGap(shown, expected) <= 2, qPrintable(QString::number(worstChannelGap(shown, expected))));
    }

    // The panel stays live under the cover: it takes clicks, the cover follows
    // it, and the cover goes when its animation is over.
    void panelStaysLiveAndTheCoverGoes() {
        Page page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* cover = new FadeCover(page.panel, [](QPainter& p) { p.fillRect(QRect(0, 0, 999, 999), Qt::black); });
        QPointer<FadeCover> alive(cover);
        QVariantAnimation* fade = cover->animation();
        fade->setDuration(120);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        QSignalSpy clicked(page.button, &QPushButton::clicked);
        QTest::mouseClick(page.button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        page.panel->move(40, 10);
        QCOMPARE(cover->geometry(), page.panel->geometry());
        QTRY_VERIFY(!alive);
        QVERIFY(!page.panel->graphicsEffect());
    }

    // Over a page still being shown (the router shows a page inside its
    // navigation), the cover draws its backdrop then, not in the fade's first
    // frame, and only once for all the frames that follow.
    void itsBackdropIsDrawnAsThePageIsShown() {
        Page page;
        int drawn = 0;
        auto* cover = new FadeCover(page.panel, [&drawn](QPainter& p) {
            ++drawn;
            p.fillRect(QRect(0, 0, 999, 999), Qt::black);
        });
        cover->setOpacity(0.2);
        page.show();
        QVERIFY2(drawn == 1, qPrintable(QStringLiteral("backdrop drawn %1 times as the page was shown").arg(drawn)));
        (void)page.grab();
        cover->setOpacity(0.5);
        (void)page.grab();
        QCOMPARE(drawn, 1);
    }

    // What lies behind a widget leaves the widget out and keeps its place
    // and the focus.
    void backdropBehindLeavesTheWidgetOut() {
        Page page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        QApplication::setActiveWindow(&page);
        page.button->setFocus();
        QTRY_VERIFY(page.button->hasFocus());
        const QRect before = page.panel->geometry();
        const QImage behind = FadeCover::backdropBehind(page.panel).toImage();
        QImage expected(page.panel->size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&expected);
            p.translate(-page.panel->pos());
            page.paintBackdrop(p, page.rect());
        }
        QVERIFY(worstChannelGap(behind.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected) <= 2);
        QCOMPARE(page.panel->geometry(), before);
        QVERIFY(page.panel->isVisible());
        QVERIFY(page.button->hasFocus());
    }
};

QTEST_MAIN(FadeCoverTest)
#include "test_fade_cover.moc"
