#pragma once

#include "devserver/dev_server.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace devserver {

// The image host beside the game server: POST "/upload/avatar" keeps the
// multipart "file" and answers {"url": "<server>/files/<id>.<ext>"}; GET
// "/files/*" serves it. It is another service, so it takes no server key.
// Reply shapes, statuses and stalls come from DevServer::script on its path.
//
// Board recognition: POST "/upload/xiangqi" takes exactly one file part
// "file" and answers the fixture whose picture is nearest (a 64-bit
// difference hash of the 9 x 8 grey thumbnail, Hamming distance at most 10),
// so a resized, re-encoded upload of a fixture photo still matches. It does
// not read boards: the fixtures are photos of known positions. No match:
// 422; over 10 MB: 413; not an image or not one "file" part: 400.
class ImageHostModule {
public:
    explicit ImageHostModule(DevServer& server);

    struct Part {
        QString name;
        QString fileName;  // empty for a plain field
        QByteArray contentType;
        QByteArray data;
    };
    struct Upload {
        QList<Part> parts;
        QString url;  // what the host answered
        const Part* part(const QString& name) const;
    };
    QList<Upload> uploads() const { return uploads_; }

    // ---- board recognition ----
    static constexpr int kMaxHashDistance = 10;
    static constexpr qint64 kMaxRecognitionBytes = 10LL * 1024 * 1024;
    struct BoardFixture {
        quint64 hash = 0;
        QByteArray body;  // the whole reply: JSON {"fen"} or {"xfen"}, or bare text
        QByteArray contentType;
        QString label;
    };
    struct Recognition {
        QString fileName;
        QByteArray contentType;
        qint64 bytes = 0;
        QSize decodedSize;  // invalid when the part was no image
        int status = 0;
        QString fixture;    // the label matched, empty when none
    };
    static quint64 differenceHash(const QImage& image);
    static int hashDistance(quint64 a, quint64 b);
    void addBoardFixture(const QImage& photo, const QByteArray& body, const QByteArray& contentType = "application/json",
                         const QString& label = {});
    void clearBoardFixtures() { fixtures_.clear(); }
    QList<BoardFixture> boardFixtures() const { return fixtures_; }
    // The committed table: [{"file", "hash" (16 hex digits), "reply" (object or text)}].
    int loadBoardFixtureTable(const QString& jsonFile);
    QList<Recognition> recognitions() const { return recognitions_; }
    // Splits a multipart/form-data body by the boundary of its Content-Type.
    static QList<Part> parseMultipart(const QByteArray& contentType, const QByteArray& body);

private:
    HttpReply upload(const RecordedRequest& request);
    HttpReply file(const RecordedRequest& request);
    HttpReply recognise(const RecordedRequest& request);

    DevServer& server_;
    QList<Upload> uploads_;
    QList<BoardFixture> fixtures_;
    QList<Recognition> recognitions_;
    QHash<QString, std::pair<QByteArray, QByteArray>> files_;  // name -> (type, bytes)
};

}  // namespace devserver
