// The sample result card of the result-video preview: win and lose switch
// icon, accent, title and rating line together; the card is drawn at 78 %
// about its centre; the preview page stamps it over its video.
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "shared/devtools/fake_result_card.h"
#include "shared/devtools/result_video_preview_page.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include "screen_check.h"

#include <QApplication>
#include <QPainter>
#include <QRawFont>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelvaro;

namespace {

// Compares red, green and blue with an inclusive tolerance and leaves alpha out, so a faint pixel
// can still count as near. Callers that care about transparency have to test alpha themselves.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Paints the card off screen, without showing it. The image is cleared first because a new QImage
// holds undefined memory, and DrawChildren without DrawWindowBackground keeps the widget's own
// background out, so pixels the card does not paint stay transparent.
QImage rendered(FakeResultCard& card) {
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace

// The static text functions of the card take no container, so scope_ is installed as the default
// one for the whole run. Languages set by one test stay in it for the next.
class FakeResultCardTest : public QObject {
    Q_OBJECT
    ProviderContainer scope_{std::vector<Override>{}};

private slots:
    void initTestCase() {
        useCNumericLocale();
        AppFonts::load();
        setDefaultContainer(&scope_);
    }
    // Runs while scope_ still exists, so the global pointer is cleared before the container it
    // points to is destroyed with the test object.
    void cleanupTestCase() { setDefaultContainer(nullptr); }

    void effectSwitchesEverythingTogether() {
        scope_.set(appLocalizationsProvider, &AppLocalizations::load("vi"));
        FakeResultCard card(GameResultVideoEffect::win);
        card.resize(480, 360);
        struct Expect {
            GameResultVideoEffect effect;
            QColor accent;
            uint icon;
            QString title, rating;
        };
        // Win comes twice on purpose: the card is built as win, so the first row sets the effect
        // it already has, and the third checks the way back from lose.
        const Expect table[] = {
            {GameResultVideoEffect::win, QColor(0xFFD54F), 0xF707, "CHIẾN THẮNG", "+18 Elo"},
            {GameResultVideoEffect::lose, QColor(0xE57373), 0xF014D, "THUA CUỘC", "-12 Elo"},
            {GameResultVideoEffect::win, QColor(0xFFD54F), 0xF707, "CHIẾN THẮNG", "+18 Elo"},
        };
        for (const Expect& e : table) {
            card.setEffect(e.effect);
            QCOMPARE(card.effect(), e.effect);
            QCOMPARE(FakeResultCard::accent(card.effect()), e.accent);
            QCOMPARE(FakeResultCard::iconCodePoint(card.effect()), e.icon);
            QCOMPARE(FakeResultCard::titleText(card.effect()), e.title);
            QCOMPARE(FakeResultCard::ratingText(card.effect()), e.rating);
            QCOMPARE(FakeResultCard::captionText(), QString("Bảng kết quả fake"));
            // The icon is a real glyph of the bundled font, not the gap marker.
            QVERIFY(hasIconGlyph(e.icon));
            // toUcs4() joins surrogate pairs, so first() is a whole code point even for a glyph
            // above 0xFFFF.
            QVERIFY(QRawFont::fromFont(kitIconFont(42)).supportsCharacter(kitIconGlyph(e.icon).toUcs4().first()));
            // The bundled font's trophy and sad face, not its party popper.
            QCOMPARE(kitIconGlyph(e.icon).toUcs4().first(), e.effect == GameResultVideoEffect::win ? 0xEA23u : 0xE811u);
            // The border, where the scaled card puts it, is in the accent colour.
            const QImage image = rendered(card);
            const QRectF drawn = card.drawnRect();
            // Samples the middle of the top border, just inside the edge: a top of 20.3 gives row
            // qRound(20.8) = 21. The tolerance of 60 leaves room for antialiasing.
            const QColor border = image.pixelColor(qRound(drawn.center().x()), qRound(drawn.top() + 0.5));
            QVERIFY2(near(border, e.accent, 60), qPrintable(border.name()));
        }
        // Its words follow the app language, as every text does.
        scope_.set(appLocalizationsProvider, &AppLocalizations::load("en"));
        // No setEffect() comes between the language change and these checks, so the functions must
        // read the localisation at the call and not keep an earlier text.
        QCOMPARE(FakeResultCard::titleText(GameResultVideoEffect::win), QString("VICTORY"));
        QCOMPARE(FakeResultCard::titleText(GameResultVideoEffect::lose), QString("DEFEAT"));
        QCOMPARE(FakeResultCard::captionText(), QString("Fake result card"));
    }

    void drawnAtSeventyEightPercentAboutTheCentre() {
        FakeResultCard card(GameResultVideoEffect::lose);
        card.resize(500, 400);
        const QRectF full = card.cardRect();
        const QRectF drawn = card.drawnRect();
        QCOMPARE(drawn.center(), full.center());
        QVERIFY(qAbs(drawn.width() - full.width() * 0.78) < 0.01);
        QVERIFY(qAbs(drawn.height() - full.height() * 0.78) < 0.01);
        // Nothing of the accent where the unscaled border would be.
        const QImage image = rendered(card);
        // An untouched pixel reads as black with alpha 0; its red is 229 away from the lose
        // accent's 0xE5, so near() is false. The alpha test also admits a faint trace of the
        // accent.
        const QColor unscaledEdge = image.pixelColor(qRound(full.center().x()), qRound(full.top() + 0.5));
        QVERIFY(!near(unscaledEdge, FakeResultCard::accent(GameResultVideoEffect::lose), 60) ||
                unscaledEdge.alpha() < 40);
        // 18 at the sides and 16 above and below the content, before scaling.
        const QSizeF size = card.cardSize();
        // Lower bounds, since text size depends on the font: the width must exceed 36 + 42 = 78
        // and the height 32 + 42 + 24 = 98. The 42 is the icon size.
        QVERIFY(size.width() > 2 * 18 + 42);
        QVERIFY(size.height() > 2 * 16 + 42 + 3 * 8);
    }

    void previewStampsTheCardOfItsEffect() {
        ResultVideoPreviewPage page;
        page.resize(520, 760);
        page.show();
        for (const GameResultVideoEffect effect : {GameResultVideoEffect::lose, GameResultVideoEffect::win}) {
            // Overlay and card are looked up afresh after each call, so the test does not depend
            // on whether the page reuses or rebuilds them.
            page.showEffect(effect);
            QVERIFY(page.overlay());
            auto* card = page.overlay()->findChild<FakeResultCard*>();
            QVERIFY(card);
            QCOMPARE(card->effect(), effect);
        }
    }

    void screenshots() {
        if (!testsupport::screenshotsAsked()) QSKIP("screenshots only when asked");
        for (const bool dark : {false, true}) {
            // The controller and the application theme are both switched before the host is built,
            // so the new card starts out in the right brightness.
            scope_.read(themeControllerProvider)->setBrightness(dark ? Brightness::dark : Brightness::light);
            AppTheme::apply(*qApp, AppColors(dark ? Brightness::dark : Brightness::light));
            for (const GameResultVideoEffect effect : {GameResultVideoEffect::win, GameResultVideoEffect::lose}) {
                QWidget host;
                host.setAutoFillBackground(true);
                host.resize(420, 320);
                auto* fill = new QVBoxLayout(&host);
                fill->setContentsMargins(0, 0, 0, 0);
                // The host owns the card and lives for one round, so each picture comes from a
                // newly built card.
                fill->addWidget(new FakeResultCard(effect, &host));
                host.show();
                QVERIFY(testsupport::saveScreenIfAsked(host, host.grab().toImage(),
                    QString("fake_result_card_%1_%2.png").arg(enumName(effect), dark ? "dark" : "light")));
            }
        }
    }
};

QTEST_MAIN(FakeResultCardTest)
#include "test_fake_result_card.moc"
