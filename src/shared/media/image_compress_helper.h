#pragma once

// Smaller JPEG copies of the images attached to an upload, in the temporary
// directory; the caller keeps the list of copies and deletes them after use.
// Decoding, scaling and encoding run on worker threads, so a large photo
// never holds up the window.

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelvaro {

class ImageCompressHelper {
public:
    static constexpr int kMaxSide = 1200;
    static constexpr int kJpegQuality = 75;

    // One entry per distinct input path, in input order: the copy's path, or
    // none when the file is missing or no image.
    using Results = QList<QPair<QString, std::optional<QString>>>;

    // `tempDir` empty: the system's temporary directory.
    static QFuture<Results> compressFiles(const QStringList& paths, const QString& tempDir = {});
    // Blocking; any thread. Never throws.
    static std::optional<QString> compressFile(const QString& path, const QString& tempDir = {});
    // The longer side becomes 1200 when either is over it, keeping the aspect ratio.
    static QSize scaledSize(const QSize& size);
    // Missing files are passed over; failures are logged, never thrown.
    static void deleteTempFiles(const QStringList& paths);
    // "512 B", "1.5 KB", "2.3 MB".
    static QString formatFileSize(qint64 bytes);
    // "compressed_<ms>.jpg", or "compressed_<ms>_<n>.jpg" when that is taken;
    // created empty and exclusively, so two workers never share one.
    static std::optional<QString> createTempFile(const QString& tempDir);

    // ---- Bytes of a photo about to be uploaded (the board recognition) ----
    static constexpr int kBytesMaxSide = 1280;
    static constexpr int kBytesJpegQuality = 80;
    // Decoded (EXIF orientation applied), the longer side cut to 1280 keeping
    // the aspect ratio, JPEG 80; none when the bytes are no image. Runs on a
    // worker thread; the future never fails.
    static QFuture<std::optional<QByteArray>> compress(const QByteArray& bytes);
    // The same, blocking; any thread.
    static std::optional<QByteArray> compressBytes(const QByteArray& bytes);
    static QSize scaledSizeWithin(const QSize& size, int maxSide);
    // "image/webp", "image/png", "image/jpeg" by the leading bytes; empty when unknown.
    static QByteArray sniffImageType(const QByteArray& bytes);
};

}  // namespace pelvaro
