#pragma once

#include "devserver/dev_server.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace devserver {

// One part of a multipart/form-data body (RFC 7578).
struct FormPart {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;  // empty when the part names none
    QByteArray bytes;
    std::optional<QSize> imageSize;  // when the bytes decode as an image
};

// Splits a multipart/form-data body; none when the type names no boundary or
// the body does not follow it.
std::optional<QList<FormPart>> parseMultipart(const QByteArray& contentType, const QByteArray& body);

// POST "/api/bug-reports": a multipart report with "title", "category",
// "description" (400 without one of them), at most 10 MB (413); answered 201
// with the new report. Every report received, accepted or not, is kept.
class BugReportModule {
public:
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

    explicit BugReportModule(DevServer& server);

    struct Report {
        int id = 0;  // 0 when refused
        int status = 0;
        QList<FormPart> parts;
        const FormPart* part(const QString& name) const;
        QList<FormPart> partsNamed(const QString& name) const;
    };
    const QList<Report>& reports() const { return reports_; }

private:
    HttpReply submit(const RecordedRequest& request);

    QList<Report> reports_;
    int nextId_ = 1;
};

}  // namespace devserver
