#pragma once

// The recognition upload: the photo compressed on a worker thread, then one
// multipart part "file" POSTed to <image host>/upload/xiangqi on a plain
// network manager (none of the REST client's headers). The future gives the
// reply body, or fails with "<prefix>: <status>" or the network's error.

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;

namespace pelvaro {

class RecognitionError : public std::runtime_error {
public:
    explicit RecognitionError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    QString text() const { return text_; }

private:
    QString text_;
};

class StudioBoardRecognizer : public QObject {
    Q_OBJECT
public:
    explicit StudioBoardRecognizer(QObject* parent = nullptr);
    ~StudioBoardRecognizer() override;

    // `pickedPath` is uploaded as it is when the bytes cannot be compressed.
    QFuture<QString> upload(const QByteArray& photo, const QString& pickedPath, const QString& baseUrl,
                            const QString& failurePrefix);
    // Drops the request under way; its reply never lands.
    void abort();

    // The raw-file fallback: the name after the last "/" or "\", and its type.
    static QString fileNameOf(const QString& path);
    static QByteArray rawContentType(const QString& fileName);

signals:
    // The photo is being compressed on the worker (true), or that ended (false).
    void compressing(bool busy);

private:
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
};

}  // namespace pelvaro
