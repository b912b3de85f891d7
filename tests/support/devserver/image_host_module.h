#pragma once

#include "devserver/dev_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace devserver {

// The image host beside the game server: POST "/upload/avatar" keeps the
// multipart "file" and answers {"url": "<server>/files/<id>.<ext>"}; GET
// "/files/*" serves it. It is another service, so it takes no server key.
// Reply shapes, statuses and stalls come from DevServer::script on its path.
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
    // Splits a multipart/form-data body by the boundary of its Content-Type.
    static QList<Part> parseMultipart(const QByteArray& contentType, const QByteArray& body);

private:
    HttpReply upload(const RecordedRequest& request);
    HttpReply file(const RecordedRequest& request);

    DevServer& server_;
    QList<Upload> uploads_;
    QHash<QString, std::pair<QByteArray, QByteArray>> files_;  // name -> (type, bytes)
};

}  // namespace devserver
