#include "shared/widgets/faded_controls.h"

#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QtTest>

using namespace pelvaro;

namespace {

// A striped ground with a styled icon button and a styled slider on it, the
// controls either faded themselves or plain under an opacity effect.
class Page : public QWidget {
public:
    explicit Page(bool faded) {
        resize(260, 90);
        setStyleSheet(QStringLiteral(
            "QPushButton { color: #1565C0; background: rgba(255, 255, 255, 150); border: 3px solid #8D6E63;"
            " border-radius: 20px; font-size: 22px; }"
            "QSlider::groove:horizontal { height: 8px; background: #D4A843; border-radius: 4px; }"
            "QSlider::handle:horizontal { width: 22px; margin: -8px 0; background: #3E2723; border-radius: 11px; }"));
        button = faded ? new FadeButton(QStringLiteral("☀"), this) : new QPushButton(QStringLiteral("☀"), this);
        button->setGeometry(10, 20, 44, 44);
        slider = faded ? new FadeSlider(Qt::Horizontal, this) : new QSlider(Qt::Horizontal, this);
        slider->setRange(1, 20);
        slider->setValue(7);
        slider->setGeometry(70, 25, 170, 34);
    }
    void setOpacity(qreal opacity) {
        if (auto* b = dynamic_cast<FadeButton*>(button)) {
            b->setOpacity(opacity);
            static_cast<FadeSlider*>(slider)->setOpacity(opacity);
            return;
        }
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(slider)}) {
            auto* effect = new QGraphicsOpacityEffect(w);
            effect->setOpacity(opacity);
            w->setGraphicsEffect(effect);
        }
    }
    QPushButton* button;
    QSlider* slider;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 238, 240));
        for (int x = 0; x < width(); x += 16) p.fillRect(QRect(x, 0, 8, height()), QColor(200, 60, 40));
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

QImage shown(Page& page) { return page.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

class FadedControlsTest : public QObject {
    Q_OBJECT
private slots:
    // The same pixels as the opacity effect gave: overlapping parts (the
    // handle over the groove, the text over the button's ground) do not
    // show through each other.
    void drawAsTheOpacityEffectDid_data() {
        QTest::addColumn<double>("opacity");
        for (double t : {0.0, 0.3, 0.5, 1.0}) QTest::newRow(qPrintable(QString::number(t))) << t;
    }
    void drawAsTheOpacityEffectDid() {
        QFETCH(double, opacity);
        Page faded(true), effect(false);
        faded.setOpacity(opacity);
        effect.setOpacity(opacity);
        const int gap = worstChannelGap(shown(faded), shown(effect));
        QVERIFY2(gap <= 3, qPrintable(QStringLiteral("worst channel gap %1").arg(gap)));
        // Not a trivial pass: the controls differ from the bare ground.
        if (opacity > 0) QVERIFY(worstChannelGap(shown(faded), [] {
                                     Page bare(true);
                                     bare.setOpacity(0);
                                     return shown(bare);
                                 }()) > 20);
    }

    // A fade runs from transparent to opaque over its duration, and one
    // started again mid-way begins again from transparent.
    void fadeInRunsItsDurationAndRestarts() {
        Page page(true);
        auto* button = static_cast<FadeButton*>(page.button);
        QElapsedTimer clock;
        clock.start();
        button->fadeIn(200);
        QCOMPARE(button->opacity(), 0.0);
        QTRY_VERIFY(button->opacity() > 0.2);
        button->fadeIn(200);
        QCOMPARE(button->opacity(), 0.0);
        QTRY_COMPARE(button->opacity(), 1.0);
        QVERIFY(clock.elapsed() >= 200);
        QVERIFY(!button->graphicsEffect());
    }
};

QTEST_MAIN(FadedControlsTest)
#include "test_faded_controls.moc"
