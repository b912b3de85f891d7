// The card of one game on a collection's page.

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "library/collections/collection_game_card.h"
#include "library/library_models.h"
#include "screenshots.h"
#include "shared/widgets/widget_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

using namespace pelvaro;

namespace {

CollectionGameSummary game(qint64 id, const QString& title, std::optional<QString> fen) {
    CollectionGameSummary g;
    g.id = id;
    g.title = title;
    g.initialFen = std::move(fen);
    return g;
}

}  // namespace

class TestCollectionGameCard : public QObject {
    Q_OBJECT
private slots:
    void cardTexts() {
        QCOMPARE(collectionGameNumber(2, 2), 13);
        int taps = 0;
        QWidget host;
        host.resize(600, 360);
        auto* row = new QHBoxLayout(&host);
        const QString longTitle = QString::fromUtf8(
            "Ván cờ rất dài của giải vô địch quốc gia năm một nghìn chín trăm chín mươi chín giữa hai kỳ thủ");
        auto* a = new CollectionGameCard(game(5, QString::fromUtf8("Pháo đầu"), QString("4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1")),
                                         collectionGameNumber(2, 2), [&] { ++taps; });
        auto* b = new CollectionGameCard(game(6, longTitle, std::nullopt), 14, {});
        auto* c = new CollectionGameCard(game(7, QString(), std::nullopt), 15, {});
        row->addWidget(a);
        row->addWidget(b);
        row->addWidget(c);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(a->numberText(), QString("#13"));
        QCOMPARE(a->objectName(), QString("game-5"));
        QCOMPARE(a->property("gameNumber").toInt(), 13);
        QCOMPARE(a->titleText(), QString::fromUtf8("Pháo đầu"));
        // No FEN: still a card, with the empty position's picture.
        QCOMPARE(b->fen(), QString());
        const QStringList lines = b->titleText().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].endsWith(QChar(0x2026)));
        QVERIFY(longTitle.startsWith(lines[0]));
        // Cut after a whole word: what shows before the ellipsis ends where a word ends.
        const QString shown = lines[0] + ' ' + lines[1].chopped(1).trimmed();
        QVERIFY2(longTitle.startsWith(shown + ' '), qPrintable(lines[1] + " cuts a word"));
        QCOMPARE(c->titleText(), QString());
        QVERIFY(a->boardRect().height() > a->height() / 2);
        QTest::mouseClick(a, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QTest::mouseClick(b, Qt::LeftButton);  // no action: nothing happens
        QCOMPARE(taps, 1);
        testsupport::saveScreenshotIfAsked(host.grab().toImage(), "library/collection_game_cards.png");
    }

    // A card laid out before it is shown (the page's grid sizes its cards
    // while the page is hidden) breaks its title at its own width, not at the
    // width its title had when the card was last resized.
    void aCardLaidOutAheadBreaksItsTitleAtItsWidth() {
        const QString title = QString::fromUtf8("Ván 1: Khổng Gia Huy - Lữ Khánh Vy");
        for (const int width : {220, 480}) {
            QWidget host;
            auto* card = new CollectionGameCard(game(8, title, std::nullopt), 1, {}, &host);
            host.resize(width, 300);
            card->resize(width, 300);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            const QFontMetrics fm(card->titleLabel()->font());
            const bool fits = fm.horizontalAdvance(title) <= card->titleLabel()->width();
            QVERIFY2(fits == !card->titleText().contains('\n'),
                     qPrintable(QStringLiteral("(%1 px card, its title %2 px: \"%3\")")
                                    .arg(width)
                                    .arg(card->titleLabel()->width())
                                    .arg(card->titleText().replace('\n', " / "))));
        }
    }
};

QTEST_MAIN(TestCollectionGameCard)
#include "test_collection_game_card.moc"
