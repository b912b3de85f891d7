/*
 * Takes in bug reports sent as multipart/form-data and keeps them for later inspection. The
 * constructor registers submit() with the server. For each request submit() checks the size, has
 * parseMultipart() split the body, looks up the required fields through Report::part() and answers
 * in JSON. Accepted and refused reports go into one list, told apart by status and id.
 */
#include "devserver/bug_report_module.h"

#include <QDateTime>
#include <QImage>

namespace devserver {

namespace {

// The value of `key` in a header such as `form-data; name="x"; filename="y"`.
std::optional<QByteArray> headerParameter(const QByteArray& header, const QByteArray& key) {
    // Pieces without "=", such as the leading form-data, are passed over. Only the header's side
    // is lowercased, so key must be given in lowercase.
    for (QByteArray item : header.split(';')) {
        item = item.trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq < 0 || item.left(eq).trimmed().toLower() != key) continue;
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        return value;
    }
    // Absent differs from empty: a part with filename="" still counts as a file.
    return std::nullopt;
}

}  // namespace

std::optional<QList<FormPart>> parseMultipart(const QByteArray& contentType, const QByteArray& body) {
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return std::nullopt;
    const auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + *boundary;
    qsizetype at = body.indexOf(delimiter);
    if (at < 0) return std::nullopt;
    QList<FormPart> parts;
    while (true) {
        // Each round starts with at on the first byte of a delimiter.
        at += delimiter.size();
        if (body.mid(at, 2) == "--") return parts;  // the close delimiter
        if (body.mid(at, 2) != "\r\n") return std::nullopt;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0) return std::nullopt;
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0) return std::nullopt;
        FormPart part;
        for (const QByteArray& line : body.mid(at, headEnd - at).split('\n')) {
            const QByteArray l = line.trimmed();
            const qsizetype colon = l.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = QString::fromUtf8(headerParameter(value, "name").value_or(QByteArray()));
                if (auto file = headerParameter(value, "filename")) part.fileName = QString::fromUtf8(*file);
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        // With boundary b, the body "--b\r\nX: 1\r\n\r\nhi\r\n--b--" gives headEnd 9 and next 15,
        // so 15 - 9 - 4 = 2 bytes, "hi". Then at becomes 17, past the line break that belongs to
        // the delimiter and not to the content.
        part.bytes = body.mid(headEnd + 4, next - headEnd - 4);
        if (part.fileName) {
            const QImage image = QImage::fromData(part.bytes);
            if (!image.isNull()) part.imageSize = image.size();
        }
        parts.append(part);
        at = next + 2;
    }
}

// The first part of that name wins. The pointer leads into parts, so it lasts only while this
// report and its list stay unchanged.
const FormPart* BugReportModule::Report::part(const QString& name) const {
    for (const FormPart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

QList<FormPart> BugReportModule::Report::partsNamed(const QString& name) const {
    QList<FormPart> out;
    for (const FormPart& p : parts)
        if (p.name == name) out.append(p);
    return out;
}

BugReportModule::BugReportModule(DevServer& server) {
    server.route("POST", "/api/bug-reports", [this](const RecordedRequest& r) { return submit(r); });
}

HttpReply BugReportModule::submit(const RecordedRequest& request) {
    Report report;
    // Stores the report as far as it got: parts is empty after a 413 or an unreadable body, but
    // filled when a required field is missing.
    auto refuse = [&](int status, const char* error) {
        report.status = status;
        reports_.append(report);
        return HttpReply::json(status, Json{{"success", false}, {"error", error}});
    };
    if (request.body.size() > kMaxBytes) return refuse(413, "Payload too large");
    const auto parts = parseMultipart(request.header("Content-Type"), request.body);
    if (!parts) return refuse(400, "Expected a multipart/form-data body");
    report.parts = *parts;
    for (const char* required : {"title", "category", "description"}) {
        const FormPart* p = report.part(QString::fromLatin1(required));
        // A value of blanks counts as missing, though accepted values are stored untrimmed.
        if (!p || p->bytes.trimmed().isEmpty()) return refuse(400, "Title, category and description are required");
    }
    // Refusals use up no number, so accepted reports are numbered 1, 2, 3 without gaps.
    report.id = nextId_++;
    report.status = 201;
    reports_.append(report);
    return HttpReply::json(
        201, Json{{"success", true},
                  {"data",
                   {{"id", report.id},
                    {"title", report.part("title")->bytes.toStdString()},
                    {"category", report.part("category")->bytes.toStdString()},
                    {"status", "pending"},
                    {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
                    {"message", "Cảm ơn bạn đã báo lỗi!"}}}});
}

}  // namespace devserver
