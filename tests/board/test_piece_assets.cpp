/*
 * Checks how a piece type and side become an SVG path, and that those paths lead to files on disk.
 * names() gets its rows from names_data(), which Qt Test runs before it, while
 * everyNameIsAShippedFile() walks the type numbers itself. Only strings and file lookups are
 * involved, so the main without a GUI is enough.
 */
#include <QtTest>

#include "board/piece_assets.h"
#include "core/asset_paths.h"

using namespace pelvaro;

// The yuji image of every piece, face-down pieces included: the files under
// assets/images/yuji/ the board loads by these names.
class TestPieceAssets : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("path");
        const struct {
            PieceType type;
            const char* red;
            const char* black;
        } rows[] = {
            {PieceType::general, "K", "kb"},  {PieceType::advisor, "A", "ab"}, {PieceType::elephant, "E", "eb"},
            {PieceType::horse, "N", "nb"},    {PieceType::chariot, "R", "rb"}, {PieceType::cannon, "C", "cb"},
            {PieceType::soldier, "P", "pb"},  {PieceType::unknown, "P", "pb"},
        };
        // Red uses the upper-case name and black the lower-case one ending in b: the horse gives
        // N.svg and nb.svg.
        for (const auto& r : rows) {
            for (Side side : {Side::red, Side::black}) {
                const QString file = QString::fromLatin1(side == Side::red ? r.red : r.black);
                QTest::addRow("%s %d", r.red, int(side))
                    << int(r.type) << int(side) << QStringLiteral("assets/images/yuji/%1.svg").arg(file);
            }
        }
    }
    void names() {
        QFETCH(int, type);
        QFETCH(int, side);
        QFETCH(QString, path);
        QCOMPARE(pieceAsset(PieceType(type), Side(side)), path);
        // The helper for hidden pieces must agree with the unknown type, which shares the
        // soldier's picture.
        if (PieceType(type) == PieceType::unknown) QCOMPARE(hiddenPieceAsset(Side(side)), path);
    }

    void everyNameIsAShippedFile() {
        for (int t = 0; t < kPieceTypeCount; ++t)
            for (Side side : {Side::red, Side::black}) {
                const QString path = pieceAsset(PieceType(t), side);
                // The path doubles as the failure message, because this loop has no row tag to
                // show which file is absent.
                QVERIFY2(QFileInfo::exists(assetPath(path)), qPrintable(path));
            }
    }
};

QTEST_GUILESS_MAIN(TestPieceAssets)
#include "test_piece_assets.moc"
