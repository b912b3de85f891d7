/*
 * Sends a board picture to a recognition service and reports the outcome through one future.
 * upload() chains two callbacks: the end of compression builds and posts the request, and the end
 * of the reply settles the promise that both callbacks share. reply_ remembers the request under
 * way, so that a newer post or the destructor can drop it through abort(). Failures inside the
 * chain become a RecognitionError carrying the caller's prefix.
 */
#include "local_play/studio/studio_board_recognizer.h"

#include "core/structured_logger.h"
#include "services/failure_text.h"
#include "shared/media/image_compress_helper.h"

#include <QFile>
#include <QFutureWatcher>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QUrl>

#include <memory>

namespace pelvaro {

StudioBoardRecognizer::StudioBoardRecognizer(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {}

StudioBoardRecognizer::~StudioBoardRecognizer() { abort(); }

QString StudioBoardRecognizer::fileNameOf(const QString& path) {
    // The later of the two separators wins: in "C:\pics/board.png" they sit at 2 and 7, so the
    // name starts at 8. With neither present both searches give -1 and the whole path is returned.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QByteArray StudioBoardRecognizer::rawContentType(const QString& fileName) {
    return fileName.toLower().endsWith(QLatin1String(".png")) ? "image/png" : "image/jpeg";
}

// reply_ is cleared and the signals are disconnected before the reply is aborted, because
// QNetworkReply::abort() emits finished and would otherwise run the handler in upload() for a
// dropped request.
void StudioBoardRecognizer::abort() {
    if (QNetworkReply* r = reply_.data()) {
        reply_.clear();
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

QFuture<QString> StudioBoardRecognizer::upload(const QByteArray& photo, const QString& pickedPath,
                                               const QString& baseUrl, const QString& failurePrefix) {
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> result = promise->future();
    auto fail = [promise](const QString& text) {
        promise->setException(std::make_exception_ptr(RecognitionError(text)));
        promise->finish();
    };
    // The handler is connected before setFuture() below, so a compression that ends quickly cannot
    // finish unnoticed.
    auto* watcher = new QFutureWatcher<std::optional<QByteArray>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [=, this] {
        watcher->deleteLater();
        emit compressing(false);
        const std::optional<QByteArray> compressed = watcher->future().result();
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        QString fileName;
        QByteArray type;
        if (compressed) {
            // The name says what the bytes are: JPEG from the portable codec.
            type = ImageCompressHelper::sniffImageType(*compressed);
            if (type != "image/webp") type = "image/jpeg";
            fileName = type == "image/webp" ? QStringLiteral("board_capture.webp") : QStringLiteral("board_capture.jpg");
            part.setBody(*compressed);
        } else {
            fileName = fileNameOf(pickedPath);
            type = rawContentType(fileName);
            // The multipart owns the file and later the reply owns the multipart. Qt reads the
            // body device while sending, so the file has to stay open and alive until the reply is
            // gone.
            auto* file = new QFile(pickedPath, multipart);
            if (!file->open(QIODevice::ReadOnly)) {
                delete multipart;
                fail(failurePrefix + QStringLiteral(": ") + file->errorString());
                return;
            }
            consolePrint(QStringLiteral("[XiangqiCreateBoard] Uploading the picked file as it is (") +
                         ImageCompressHelper::formatFileSize(file->size()) + QStringLiteral(")"));
            part.setBodyDevice(file);
        }
        QString quoted = fileName;
        // A quote inside the name would end the filename parameter early, so a"b.png is sent as
        // a_b.png.
        quoted.replace(QLatin1Char('"'), QLatin1Char('_'));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(quoted));
        part.setHeader(QNetworkRequest::ContentTypeHeader, type);
        multipart->append(part);
        QNetworkRequest request(QUrl(baseUrl + QStringLiteral("/upload/xiangqi")));
        QNetworkReply* reply = network_->post(request, multipart);
        multipart->setParent(reply);
        // An earlier request is dropped here, once the new one is posted, and before reply_ is
        // overwritten; afterwards abort() would hit the new reply.
        abort();
        reply_ = reply;
        connect(reply, &QNetworkReply::finished, this, [=, this] {
            if (reply_ == reply) reply_.clear();
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray body = reply->readAll();
            // Without an HTTP answer the attribute is missing and toInt() gives 0, which separates
            // a network failure from a refusal by the server.
            if (status == 0) {
                fail(failurePrefix + QStringLiteral(": ") + failureMessage(FailureKind::Network));
                return;
            }
            if (status < 200 || status > 299) {
                fail(refusalText(failurePrefix, humanServerReason(body), status));
                return;
            }
            promise->addResult(QString::fromUtf8(body));
            promise->finish();
        });
    });
    emit compressing(true);
    watcher->setFuture(ImageCompressHelper::compress(photo));
    return result;
}

}  // namespace pelvaro

#include "moc_studio_board_recognizer.cpp"
