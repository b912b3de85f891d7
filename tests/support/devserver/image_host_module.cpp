/*
 * Three routes on the dev server: one keeps uploaded files in memory, one serves them back by
 * name, and one answers board photos from a table of known pictures. Both POST handlers take the
 * body apart with parseMultipart and log what they received, failures included. A photo is reduced
 * to a 64-bit hash and compared with the hash of each fixture, so fixtures have to be loaded
 * before a request can match one.
 */
#include "devserver/image_host_module.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>

#include <bit>

namespace devserver {

ImageHostModule::ImageHostModule(DevServer& server) : server_(server) {
    server_.route("POST", "/upload/avatar", [this](const RecordedRequest& r) { return upload(r); });
    server_.route("GET", "/files/*", [this](const RecordedRequest& r) { return file(r); });
    server_.route("POST", "/upload/xiangqi", [this](const RecordedRequest& r) { return recognise(r); });
#ifdef PELVARO_BOARD_PHOTOS_DIR
    // The macro must be a string literal, because it is joined to the file name at compile time. A
    // table that can't be read adds no fixtures.
    loadBoardFixtureTable(QStringLiteral(PELVARO_BOARD_PHOTOS_DIR "/fixtures.json"));
#endif
}

// Nine columns give eight neighbour comparisons per row, and eight rows make 64 bits, the first
// comparison ending in the top bit. Only the order of neighbours counts, so a uniform change of
// brightness hardly matters. The image must not be null.
quint64 ImageHostModule::differenceHash(const QImage& image) {
    const QImage small = image.convertToFormat(QImage::Format_Grayscale8)
                             .scaled(9, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    quint64 hash = 0;
    for (int y = 0; y < 8; ++y) {
        const uchar* line = small.constScanLine(y);
        // A bit is set where the grey rises to the right: pixels 10, 20, 20, 5 give 1, 0, 0.
        for (int x = 0; x < 8; ++x) hash = (hash << 1) | (line[x] < line[x + 1] ? 1u : 0u);
    }
    return hash;
}

int ImageHostModule::hashDistance(quint64 a, quint64 b) { return std::popcount(a ^ b); }

void ImageHostModule::addBoardFixture(const QImage& photo, const QByteArray& body, const QByteArray& contentType,
                                      const QString& label) {
    fixtures_.append({differenceHash(photo), body, contentType, label});
}

// Returns how many rows were added, after those already present. A malformed row is skipped
// without stopping the rest.
int ImageHostModule::loadBoardFixtureTable(const QString& jsonFile) {
    QFile f(jsonFile);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // With exceptions switched off, bad JSON gives a discarded value, which fails the array test
    // below.
    const Json table = Json::parse(f.readAll().toStdString(), nullptr, false);
    if (!table.is_array()) return 0;
    int added = 0;
    for (const Json& row : table) {
        if (!row.is_object() || !row.contains("hash") || !row["hash"].is_string() || !row.contains("reply")) continue;
        bool ok = false;
        const quint64 hash = QString::fromStdString(row["hash"].get<std::string>()).toULongLong(&ok, 16);
        if (!ok) continue;
        BoardFixture fx;
        fx.hash = hash;
        fx.label = row.contains("file") && row["file"].is_string() ? QString::fromStdString(row["file"].get<std::string>())
                                                                   : QString();
        // A text reply is sent bare, since dump() would put quotes round it.
        if (row["reply"].is_string()) {
            fx.body = QByteArray::fromStdString(row["reply"].get<std::string>());
            fx.contentType = "text/plain; charset=utf-8";
        } else {
            fx.body = QByteArray::fromStdString(row["reply"].dump());
            fx.contentType = "application/json";
        }
        fixtures_.append(fx);
        ++added;
    }
    return added;
}

HttpReply ImageHostModule::recognise(const RecordedRequest& request) {
    Recognition log;
    // Each exit goes through here, so a request leaves exactly one log entry, holding the fields
    // filled in up to that point.
    auto answer = [&](int status, HttpReply reply) {
        log.status = status;
        reply.status = status;
        recognitions_.append(log);
        return reply;
    };
    // The size is that of the whole multipart body, so headers and boundaries count towards the
    // limit too.
    if (request.body.size() > kMaxRecognitionBytes)
        return answer(413, HttpReply::json(413, Json{{"error", "image too large"}}));
    const QList<Part> parts = parseMultipart(request.header("Content-Type"), request.body);
    if (parts.size() != 1 || parts.first().name != QLatin1String("file") || parts.first().fileName.isEmpty())
        return answer(400, HttpReply::json(400, Json{{"error", "expected one file part \"file\""}}));
    const Part& part = parts.first();
    log.fileName = part.fileName;
    log.contentType = part.contentType;
    log.bytes = part.data.size();
    QBuffer buffer;
    buffer.setData(part.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull()) return answer(400, HttpReply::json(400, Json{{"error", "not an image"}}));
    log.decodedSize = image.size();
    const quint64 hash = differenceHash(image);
    const BoardFixture* best = nullptr;
    // Starting one above the limit lets a single strict comparison do both jobs: distance 10 is
    // accepted, 11 is not, and the earliest fixture wins a tie.
    int bestDistance = kMaxHashDistance + 1;
    for (const BoardFixture& fx : fixtures_) {
        const int d = hashDistance(hash, fx.hash);
        if (d < bestDistance) {
            bestDistance = d;
            best = &fx;
        }
    }
    if (!best) return answer(422, HttpReply::json(422, Json{{"error", "board not recognised"}}));
    log.fixture = best->label;
    HttpReply reply;
    reply.body = best->body;
    reply.contentType = best->contentType;
    return answer(200, reply);
}

const ImageHostModule::Part* ImageHostModule::Upload::part(const QString& name) const {
    for (const auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// For boundary X, parts start at "--X" and the body ends at "--X--". A part without a closing
// delimiter is dropped, while those before it are kept.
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
        // The line break before the delimiter belongs to the delimiter. Searching for both
        // together keeps it out of the part's data.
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
        // Steps over the line break onto the delimiter itself, where the loop expects to start.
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
    // A name without a dot is its own last section, so "photo" gives "photo"; "bin" is used for an
    // empty name or one that ends in a dot.
    const QString ext = filePart->fileName.section('.', -1).isEmpty() ? QStringLiteral("bin") : filePart->fileName.section('.', -1);
    const QString name = QUuid::createUuid().toString(QUuid::Id128).left(16) + "." + ext;
    files_.insert(name, {filePart->contentType, filePart->data});
    up.url = server_.httpUrl() + "/files/" + name;
    uploads_.append(up);
    return HttpReply::json(200, Json{{"url", up.url.toStdString()}});
}

// Only the last path segment is looked up, and the reply repeats the content type that the
// uploader declared.
HttpReply ImageHostModule::file(const RecordedRequest& request) {
    const QString name = request.path.section('/', -1);
    if (!files_.contains(name)) return HttpReply::json(404, Json{{"message", "Not found"}});
    HttpReply reply;
    reply.contentType = files_.value(name).first;
    reply.body = files_.value(name).second;
    return reply;
}

}  // namespace devserver
