/*
 * Shrinks images to a maximum side length and encodes them again as JPEG, from bytes to bytes or
 * from a file to a new temporary file. Both routes decode the image upright, scale it down if
 * needed, put it on white if it has an alpha channel and encode it. A step that fails is logged
 * and gives an empty optional. The future-returning methods run the same blocking code on the
 * shared work pool. Temporary files stay on disk until they are passed to deleteTempFiles().
 */
#include "shared/media/image_compress_helper.h"

#include "core/structured_logger.h"
#include "core/work_pool.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <QtConcurrent>

#include <cmath>

namespace pelvaro {

namespace {

void say(const QString& line) { consolePrint(line); }

// From 1000 to 250 bytes gives "75.0". A result larger than the source gives a negative number,
// and an empty source gives "0.0" instead of a division by zero.
QString reduction(qint64 before, qint64 after) {
    if (before <= 0) return QStringLiteral("0.0");
    return QString::number((1.0 - double(after) / double(before)) * 100.0, 'f', 1);
}

// Decoded with its EXIF orientation applied; null when no image.
QImage readOriented(QImageReader& reader) {
    // The format is judged by the content, so a file with the wrong extension can still be
    // decoded.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    return reader.read();
}

// JPEG has no alpha: transparent parts become white rather than black.
QImage flattened(QImage image) {
    if (!image.hasAlphaChannel()) return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

// `error` must point to a string; it is written only when encoding fails.
std::optional<QByteArray> encodeJpeg(const QImage& image, int quality, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(flattened(image))) {
        *error = writer.errorString();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

// 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives "1.0 MB".
QString ImageCompressHelper::formatFileSize(qint64 bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    if (bytes >= 1048576) return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QSize ImageCompressHelper::scaledSize(const QSize& size) { return scaledSizeWithin(size, kMaxSide); }

// Only ever shrinks. With a limit of 1000, 4000x3000 becomes 1000x750. For a very thin image such
// as 5000x2 the short side would round to 0, so it is held at 1.
QSize ImageCompressHelper::scaledSizeWithin(const QSize& size, int maxSide) {
    const int longer = qMax(size.width(), size.height());
    if (longer <= maxSide || size.isEmpty()) return size;
    const double factor = double(maxSide) / double(longer);
    if (size.width() >= size.height())
        return QSize(maxSide, qMax(1, int(std::lround(size.height() * factor))));
    return QSize(qMax(1, int(std::lround(size.width() * factor))), maxSide);
}

// Looks only at the leading bytes and does not decode. In a RIFF file bytes 4 to 7 hold a length,
// so they are skipped and the type is read at 8. Anything else gives an empty array.
QByteArray ImageCompressHelper::sniffImageType(const QByteArray& bytes) {
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "image/webp";
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return "image/png";
    if (bytes.startsWith("\xFF\xD8\xFF")) return "image/jpeg";
    return {};
}

std::optional<QByteArray> ImageCompressHelper::compressBytes(const QByteArray& input) {
    say(QStringLiteral("🗜️ ImageCompressHelper: Compressing ") + formatFileSize(input.size()) +
        QStringLiteral(" bytes..."));
    // No native WebP encoder on the desktop: the portable codec does it.
    say(QStringLiteral("⚠️ ImageCompressHelper: Native compression not supported on this platform"));
    say(QStringLiteral("🔄 ImageCompressHelper: Using fallback codec (JPEG)"));
    QBuffer source;
    // The data must be set before open(), as an open QBuffer does not accept new data. The buffer
    // must also outlive the reader, which reads from it.
    source.setData(input);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    QImage image = readOriented(reader);
    if (image.isNull()) {
        say(QStringLiteral("❌ ImageCompressHelper: Failed to decode image bytes"));
        return std::nullopt;
    }
    const QSize target = scaledSizeWithin(image.size(), kBytesMaxSide);
    // The target already has the right proportions, so the aspect ratio is ignored here; fitting a
    // second time could round to another size.
    if (target != image.size()) image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QString error;
    const auto encoded = encodeJpeg(image, kBytesJpegQuality, &error);
    if (!encoded) {
        say(QStringLiteral("💥 ImageCompressHelper: Error compressing bytes: ") + error);
        return std::nullopt;
    }
    const QByteArray& bytes = *encoded;
    say(QStringLiteral("✅ ImageCompressHelper: Fallback compressed to ") + formatFileSize(bytes.size()) +
        QStringLiteral(" (reduced ") + reduction(input.size(), bytes.size()) + QStringLiteral("%)"));
    return bytes;
}

// The task holds its own copy of the array, so the caller need not keep it alive. An exception
// becomes an empty result, so the future's reader has one kind of failure to handle.
QFuture<std::optional<QByteArray>> ImageCompressHelper::compress(const QByteArray& bytes) {
    return QtConcurrent::run(&workPool(), [bytes]() -> std::optional<QByteArray> {
        try {
            return compressBytes(bytes);
        } catch (const std::exception& e) {
            say(QStringLiteral("💥 ImageCompressHelper: Error compressing bytes: ") + QString::fromUtf8(e.what()));
            return std::nullopt;
        }
    });
}

// On success the file already exists, empty, and its name is reserved for the caller. An empty
// `tempDir` means the system's temporary directory.
std::optional<QString> ImageCompressHelper::createTempFile(const QString& tempDir) {
    const QDir dir(tempDir.isEmpty() ? QDir::tempPath() : tempDir);
    const QString stem = QStringLiteral("compressed_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    for (int n = 0; n < 1000; ++n) {
        const QString name = stem + (n ? QStringLiteral("_") + QString::number(n) : QString()) + QStringLiteral(".jpg");
        QFile file(dir.filePath(name));
        // NewOnly makes opening fail if the file exists. Two workers that reach the same
        // millisecond thus cannot get the same file: the second moves on to the name ending in _1.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.fileName();
        if (!file.exists()) return std::nullopt;  // not a name clash: the directory is unusable
    }
    return std::nullopt;
}

// Blocks until done and leaves the source file untouched. The temporary file is created only after
// encoding succeeded, so an unreadable image leaves nothing behind.
std::optional<QString> ImageCompressHelper::compressFile(const QString& path, const QString& tempDir) {
    say(QStringLiteral("🗜️ ImageCompressHelper: Starting compression for ") + path);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        say(QStringLiteral("❌ ImageCompressHelper: File does not exist: ") + path);
        return std::nullopt;
    }
    const qint64 before = info.size();
    say(QStringLiteral("📊 ImageCompressHelper: Original size: ") + formatFileSize(before));
    QImageReader reader(path);
    QImage image = readOriented(reader);
    if (image.isNull()) {
        say(QStringLiteral("❌ ImageCompressHelper: Failed to decode image"));
        return std::nullopt;
    }
    const QSize target = scaledSize(image.size());
    if (target != image.size()) {
        // Logged before the scaling, because `image` is replaced below and its old size is then
        // gone.
        say(QStringLiteral("🔧 ImageCompressHelper: Resized from %1x%2 to %3x%4")
                .arg(image.width())
                .arg(image.height())
                .arg(target.width())
                .arg(target.height()));
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QString error;
    const auto encoded = encodeJpeg(image, kJpegQuality, &error);
    if (!encoded) {
        say(QStringLiteral("💥 ImageCompressHelper: Fallback compression failed: ") + error);
        return std::nullopt;
    }
    const QByteArray& bytes = *encoded;
    const auto out = createTempFile(tempDir);
    if (!out) {
        say(QStringLiteral("💥 ImageCompressHelper: Fallback compression failed: no temporary file"));
        return std::nullopt;
    }
    QFile file(*out);
    // A short write counts as a failure too. The file is closed before it is removed, since some
    // platforms refuse to delete an open file, and no partial JPEG is left over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        file.close();
        QFile::remove(*out);
        say(QStringLiteral("💥 ImageCompressHelper: Fallback compression failed: cannot write ") + *out);
        return std::nullopt;
    }
    file.close();
    say(QStringLiteral("✅ ImageCompressHelper: Fallback compressed size: ") + formatFileSize(bytes.size()) +
        QStringLiteral(" (reduced ") + reduction(before, bytes.size()) + QStringLiteral("%)"));
    return *out;
}

QFuture<ImageCompressHelper::Results> ImageCompressHelper::compressFiles(const QStringList& paths,
                                                                         const QString& tempDir) {
    // A repeated path is compressed once, and the order of first appearance is kept: a, b, a gives
    // results for a and b. Callers should look results up by path, not by their index in the
    // input.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& p : paths)
        if (!seen.contains(p)) {
            seen.insert(p);
            distinct.append(p);
        }
    const int total = int(paths.size());
    return QtConcurrent::run(&workPool(), [distinct, tempDir, total] {
        say(QStringLiteral("🗜️ ImageCompressHelper: Compressing %1 images...").arg(total));
        // The mapped results come back in the order of `distinct`, which lets the loop below pair
        // them by index. One image that fails gives an empty entry and does not hold up the
        // others.
        const QList<std::optional<QString>> out = QtConcurrent::blockingMapped<QList<std::optional<QString>>>(
            &workPool(), distinct, [tempDir](const QString& p) { return compressFile(p, tempDir); });
        Results results;
        int done = 0;
        for (int i = 0; i < distinct.size(); ++i) {
            results.append({distinct[i], out.value(i)});
            if (out.value(i)) ++done;
        }
        say(QStringLiteral("✅ ImageCompressHelper: Compressed %1/%2 images successfully").arg(done).arg(total));
        return results;
    });
}

// Files that are already gone are skipped, so passing the same list twice does no harm. A failed
// deletion is logged and the loop goes on.
void ImageCompressHelper::deleteTempFiles(const QStringList& paths) {
    for (const QString& p : paths) {
        if (!QFileInfo::exists(p)) continue;
        if (QFile::remove(p))
            say(QStringLiteral("🧹 ImageCompressHelper: Deleted temp file: ") + p);
        else
            say(QStringLiteral("⚠️ ImageCompressHelper: Failed to delete temp file: ") + p);
    }
}

}  // namespace pelvaro
