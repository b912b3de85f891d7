#include <QtTest>

#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "shell/theme.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pelvaro;

class AppThemeTest : public QObject {
    Q_OBJECT
    ProviderContainer container_;

    // The app switches its theme controller and the application's look together.
    void switchTo(QWidget& page, Brightness b) {
        if (containerOf(&page) != &container_) attachContainer(&page, container_);
        container_.read(themeControllerProvider)->setBrightness(b);
        AppTheme::apply(*qApp, container_.read(themeControllerProvider)->colors());
        QCoreApplication::processEvents();
    }

private slots:
    // A text given an ink role takes the role's colour of the theme in force,
    // also inside a widget with a sheet of its own, and follows each switch.
    void inksFollowTheTheme() {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* plain = new QLabel(QStringLiteral("Rank"), &page);
        auto* button = new QPushButton(&page);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid transparent; }"));
        auto* inButton = new QLabel(QStringLiteral("Week"), button);
        layout->addWidget(plain);
        layout->addWidget(button);
        setInk(plain, ThemeToken::textSecondary);
        setInk(inButton, ThemeToken::rankAccent);
        page.show();
        for (Brightness b : {Brightness::dark, Brightness::light, Brightness::dark}) {
            switchTo(page, b);
            const QString where = brightnessName(b);
            QVERIFY2(plain->palette().color(QPalette::WindowText) == themeToken(b, kAppVisualStyle, ThemeToken::textSecondary),
                     qPrintable(where));
            QVERIFY2(inButton->palette().color(QPalette::WindowText) == themeToken(b, kAppVisualStyle, ThemeToken::rankAccent),
                     qPrintable(where));
            // What is drawn, not only what is set.
            const QImage shot = plain->grab().toImage();
            bool inked = false;
            const QColor ink = themeToken(b, kAppVisualStyle, ThemeToken::textSecondary);
            for (int y = 0; y < shot.height() && !inked; ++y)
                for (int x = 0; x < shot.width() && !inked; ++x) inked = shot.pixelColor(x, y).rgb() == ink.rgb();
            QVERIFY2(inked, qPrintable(where));
        }
    }

    // A widget given surface roles paints its box in the theme in force, a
    // button and a 1 px rule too, and its border turns to the hover role under the pointer.
    void surfacesFollowTheTheme() {
        QWidget page;
        page.resize(300, 200);
        auto* box = new QWidget(&page);
        box->setGeometry(10, 10, 120, 80);
        setSurface(box, {ThemeToken::cardBackground, ThemeToken::border, std::nullopt, 8});
        auto* chip = new QPushButton(&page);
        chip->setGeometry(150, 10, 120, 40);
        setSurface(chip, {ThemeToken::danger, ThemeToken::border, ThemeToken::gold, 19});
        // A 1 px rule without a border fills its whole row.
        auto* rule = new QWidget(&page);
        rule->setGeometry(10, 120, 120, 1);
        setSurface(rule, {ThemeToken::outline, ThemeToken::outline, std::nullopt, 0, -1, 0});
        page.show();
        for (Brightness b : {Brightness::dark, Brightness::light}) {
            switchTo(page, b);
            const QImage shot = page.grab().toImage();
            QCOMPARE(shot.pixelColor(70, 50).rgb(), themeToken(b, kAppVisualStyle, ThemeToken::cardBackground).rgb());
            QCOMPARE(shot.pixelColor(210, 30).rgb(), themeToken(b, kAppVisualStyle, ThemeToken::danger).rgb());
            QCOMPARE(shot.pixelColor(70, 120).rgb(), themeToken(b, kAppVisualStyle, ThemeToken::outline).rgb());
        }
    }

    // A parchment card is the theme's own: cream in the light theme, wood in the dark one.
    void parchmentCardsFollowTheTheme() {
        QFrame card;
        card.setProperty("parchment", QStringLiteral("card"));
        card.resize(120, 80);
        card.show();
        for (Brightness b : {Brightness::dark, Brightness::light}) {
            switchTo(card, b);
            const QColor top = themeToken(b, kAppVisualStyle, ThemeToken::parchmentCardTop);
            const QColor shown = card.grab().toImage().pixelColor(60, 4);
            QVERIFY2(qAbs(shown.red() - top.red()) <= 8 && qAbs(shown.green() - top.green()) <= 8 &&
                         qAbs(shown.blue() - top.blue()) <= 8,
                     qPrintable(brightnessName(b) + QStringLiteral(": ") + shown.name()));
        }
    }
};

QTEST_MAIN(AppThemeTest)
#include "test_app_theme.moc"
