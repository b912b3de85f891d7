// Attachment compression: the size rule (aspect ratio kept), JPEG copies by
// content, missing and non-image files, one entry per distinct path, unique
// temporary names, EXIF orientation, and a window that keeps ticking while
// large photos are converted.
#include "shared/media/image_compress_helper.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace pelvaro;

namespace {

// Writes a one-colour image and returns its path, which the tests later compare with the paths in
// the results. The format is a separate argument, so the content does not depend on the suffix in
// the name. A failed write ends the run, since later checks would have no input.
QString makeImage(const QString& dir, const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    const QString path = QDir(dir).filePath(name);
    if (!image.save(path, format)) qFatal("cannot write a test image");
    return path;
}

// Holds the test until the future is done but runs a nested event loop meanwhile, so timers on
// this thread still fire. The two ticking tests depend on that: a bare result() would block the
// loop for the whole conversion.
template <class T>
T waitFor(QFuture<T> future) {
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    // Connected before setFuture() so that a quick end is not missed. The watcher reports through
    // this thread's event queue, so a future that ends between the isFinished() check and exec()
    // still quits the loop.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec();
    return future.result();
}

}  // namespace

class ImageCompressTest : public QObject {
    Q_OBJECT

private slots:
    void scaledSize_data() {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        // One factor, 1200 over the longer side, applies to both sides: 1200 / 4000 = 0.3 and 3000
        // x 0.3 = 900. For 1600 x 900 it is 0.75, which gives 675.
        QTest::newRow("both sides over: the longer becomes 1200") << QSize(4000, 3000) << QSize(1200, 900);
        QTest::newRow("portrait, both over") << QSize(3000, 4000) << QSize(900, 1200);
        QTest::newRow("one side over") << QSize(1600, 900) << QSize(1200, 675);
        QTest::newRow("2400 x 1200") << QSize(2400, 1200) << QSize(1200, 600);
        QTest::newRow("square") << QSize(1300, 1300) << QSize(1200, 1200);
        // Sizes within the limit come back unchanged; nothing is enlarged to 1200.
        QTest::newRow("small kept") << QSize(1000, 800) << QSize(1000, 800);
        QTest::newRow("exactly 1200") << QSize(1200, 1200) << QSize(1200, 1200);
    }
    void scaledSize() {
        QFETCH(QSize, in);
        QTEST(ImageCompressHelper::scaledSize(in), "out");
    }

    void formatFileSize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The units step by 1024: 1023 is the last count shown in bytes, and 1536 / 1024 = 1.5.
        QTest::newRow("bytes") << qint64(1023) << "1023 B";
        QTest::newRow("kilobytes") << qint64(1536) << "1.5 KB";
        QTest::newRow("megabytes") << qint64(1048576 * 2.5) << "2.5 MB";
    }
    void formatFileSize() {
        QFETCH(qint64, bytes);
        QTEST(ImageCompressHelper::formatFileSize(bytes), "text");
    }

    void filesCompressedInInputOrder() {
        QTemporaryDir src, tmp;
        const QString big = makeImage(src.path(), "big.png", {2400, 1200}, "PNG");
        const QString small = makeImage(src.path(), "small.bmp", {1000, 800}, "BMP");
        // Text under a .png name, so a helper that went by the suffix would take it for a picture.
        QFile text(src.filePath("fake.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not an image");
        text.close();
        const QString missing = src.filePath("gone.jpg");
        // Five paths go in with the big picture named twice, and four results must come out in the
        // order of first appearance.
        const auto results =
            waitFor(ImageCompressHelper::compressFiles({big, small, text.fileName(), missing, big}, tmp.path()));
        QCOMPARE(results.size(), 4);  // the repeated path once
        QCOMPARE(results[0].first, big);
        QCOMPARE(results[1].first, small);
        // A file that cannot be converted keeps its place with an empty optional, so the other
        // results can still be matched to their inputs by position.
        QVERIFY(!results[2].second);
        QVERIFY(!results[3].second);
        for (int i : {0, 1}) {
            const QString out = *results[i].second;
            QVERIFY(QFileInfo(out).fileName().startsWith("compressed_"));
            QVERIFY(out.endsWith(".jpg"));
            QCOMPARE(QFileInfo(out).absolutePath(), QDir(tmp.path()).absolutePath());
            QImageReader reader(out);
            // Judges the copy by its bytes, so the .jpg name checked above cannot make this pass.
            reader.setDecideFormatFromContent(true);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
        }
        QCOMPARE(QImageReader(*results[0].second).size(), QSize(1200, 600));
        // The BMP keeps its 1000 x 800 pixels because it is within the limit, yet it was still
        // rewritten as a JPEG.
        QCOMPARE(QImageReader(*results[1].second).size(), QSize(1000, 800));
        QStringList copies{*results[0].second, *results[1].second};
        // The list also names a file that does not exist; the two real copies must be gone all the
        // same.
        ImageCompressHelper::deleteTempFiles(copies + QStringList{src.filePath("never-there")});
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList());
    }

    void temporaryNamesNeverClash() {
        QTemporaryDir tmp;
        QSet<QString> names;
        for (int i = 0; i < 20; ++i) {
            const auto name = ImageCompressHelper::createTempFile(tmp.path());
            QVERIFY(name);
            // A set drops duplicates, so a single repeated name would leave fewer than 20 entries.
            names.insert(*name);
        }
        QCOMPARE(names.size(), 20);
    }

    void exifOrientationIsApplied() {
        QTemporaryDir src, tmp;
        // A 40 x 20 JPEG whose EXIF says "rotate 90°": the copy is 20 x 40.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPEG"));
        // APP1 segment: "Exif\0\0", little-endian TIFF, one IFD entry Orientation (0x0112) = 6.
        const QByteArray tiff = QByteArray::fromHex("49492a0008000000010012010300010000000600000000000000");
        // The explicit length of 6 keeps both zero bytes; without it the literal would end at the
        // first one.
        QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
        // A JPEG segment's length counts its own two bytes but not the marker: 6 + 26 bytes of
        // data give 34. It is written high byte first, although the TIFF part inside is
        // little-endian.
        const int length = app1.size() + 2;
        QByteArray segment = QByteArray::fromHex("ffe1");
        segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
        // Offset 2 is just behind the start-of-image marker, which has to stay first in the file.
        jpeg.insert(2, segment);
        QFile f(src.filePath("rotated.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
        f.close();
        const auto out = ImageCompressHelper::compressFile(f.fileName(), tmp.path());
        QVERIFY(out);
        // QImageReader::size() gives the stored size without applying orientation, so 20 x 40
        // means the pixels themselves were turned.
        QCOMPARE(QImageReader(*out).size(), QSize(20, 40));
    }

    void theWindowKeepsTickingWhilePhotosCompress() {
        QTemporaryDir src, tmp;
        QStringList photos;
        // The photos are made before the clock starts, so writing them does not count as waiting.
        for (int i = 0; i < 3; ++i) photos << makeImage(src.path(), QString("p%1.jpg").arg(i), {4000, 3000}, "JPEG");
        QElapsedTimer clock;
        qint64 last = 0, worst = 0;
        QTimer tick;
        tick.setInterval(16);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            // Keeps the longest gap between ticks. As last starts at 0 together with the clock,
            // the wait for the first tick counts too.
            worst = qMax(worst, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        const auto results = waitFor(ImageCompressHelper::compressFiles(photos, tmp.path()));
        tick.stop();
        QCOMPARE(results.size(), 3);
        for (const auto& r : results) QCOMPARE(QImageReader(*r.second).size(), QSize(1200, 900));
        // The limit leaves room for ordinary jitter, about six intervals of 16 ms.
        QVERIFY2(worst <= 100, qPrintable(QString("the timer waited %1 ms").arg(worst)));
    }

    // The recognition upload's bytes: the longer side becomes 1280 with the
    // aspect ratio kept (a board photo must not be squashed), JPEG whatever
    // came in, none for bytes that are no image.
    void bytesKeepTheAspectRatio_data() {
        QTest::addColumn<QSize>("in");
        QTest::addColumn<QSize>("out");
        QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QSize(1280, 960);
        QTest::newRow("2000 x 1000") << QSize(2000, 1000) << QSize(1280, 640);
        // 1280 / 1500 x 1000 is 853.3, which becomes 853.
        QTest::newRow("portrait 1000 x 1500") << QSize(1000, 1500) << QSize(853, 1280);
        QTest::newRow("1280 x 720 kept") << QSize(1280, 720) << QSize(1280, 720);
    }
    void bytesKeepTheAspectRatio() {
        QFETCH(QSize, in);
        QFETCH(QSize, out);
        QImage image(in, QImage::Format_ARGB32);
        // Half-transparent, so the PNG carries an alpha channel that the JPEG result cannot hold.
        image.fill(QColor(30, 120, 200, 128));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const std::optional<QByteArray> jpeg = waitFor(ImageCompressHelper::compress(png));
        QVERIFY(jpeg);
        QCOMPARE(ImageCompressHelper::sniffImageType(*jpeg), QByteArray("image/jpeg"));
        QCOMPARE(QImage::fromData(*jpeg).size(), out);
        QVERIFY(!ImageCompressHelper::compressBytes(QByteArray("no picture")));
        // The length is given because of the zero bytes inside. These 16 bytes hold no picture
        // data, so the type must be found from the header alone.
        QCOMPARE(ImageCompressHelper::sniffImageType(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)), QByteArray("image/webp"));
    }

    void theWindowKeepsTickingWhileBytesCompress() {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(QColor(90, 140, 60));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(photo.save(&buffer, "JPEG", 92));
        QElapsedTimer clock;
        qint64 last = 0, worst = 0;
        QTimer tick;
        tick.setInterval(16);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = qMax(worst, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        const auto out = waitFor(ImageCompressHelper::compress(jpeg));
        tick.stop();
        QVERIFY(out);
        QCOMPARE(QImage::fromData(*out).size(), QSize(1280, 960));
        QVERIFY2(worst <= 100, qPrintable(QString("the timer waited %1 ms").arg(worst)));
    }
};

// The Q_OBJECT class is declared in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(ImageCompressTest)
#include "test_image_compress.moc"
