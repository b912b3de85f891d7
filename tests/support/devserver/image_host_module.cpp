#include "devserver/image_host_module.h"

#include <QUuid>

namespace devserver {

ImageHostModule::ImageHostModule(DevServer& server) : server_(server) {
    server_.route("POST", "/upload/avatar", [this](const RecordedRequest& r) { return upload(r); });
    server_.route("GET", "/files/*", [this](const RecordedRequest& r) { return file(r); });
}

const ImageHostModule::Part* ImageHostModule::Upload::part(const QString& name) const {
    for (const auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

QList<ImageHostModule::Part> ImageHostModule::parseMultipart(const QByteArray& contentType, const QByteArray& body) {
    QList<Part> parts;
    const int at = contentType.indexOf("boundary=");
    if (at < 0) return parts;
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") break;
        pos += 2;  // CRLF
        const int headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0) break;
        const int next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0) break;
        Part part;
        for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-type:")) part.contentType = l.mid(13).trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                auto field = [&l](const QByteArray& key) {
                    const int k = l.indexOf(key + "=\"");
                    if (k < 0) return QString();
                    const int s = k + key.size() + 2;
                    return QString::fromUtf8(l.mid(s, l.indexOf('"', s) - s));
                };
                part.name = field("name");
                part.fileName = field("filename");
            }
        }
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        pos = next + 2;
    }
    return parts;
}

HttpReply ImageHostModule::upload(const RecordedRequest& request) {
    Upload up;
    up.parts = parseMultipart(request.header("Content-Type"), request.body);
    const Part* filePart = up.part("file");
    if (!filePart || filePart->data.isEmpty()) {
        uploads_.append(up);
        return HttpReply::json(400, Json{{"success", false}, {"message", "No file"}});
    }
    const QString ext = filePart->fileName.section('.', -1).isEmpty() ? QStringLiteral("bin") : filePart->fileName.section('.', -1);
    const QString name = QUuid::createUuid().toString(QUuid::Id128).left(16) + "." + ext;
    files_.insert(name, {filePart->contentType, filePart->data});
    up.url = server_.httpUrl() + "/files/" + name;
    uploads_.append(up);
    return HttpReply::json(200, Json{{"url", up.url.toStdString()}});
}

HttpReply ImageHostModule::file(const RecordedRequest& request) {
    const QString name = request.path.section('/', -1);
    if (!files_.contains(name)) return HttpReply::json(404, Json{{"message", "Not found"}});
    HttpReply reply;
    reply.contentType = files_.value(name).first;
    reply.body = files_.value(name).second;
    return reply;
}

}  // namespace devserver
