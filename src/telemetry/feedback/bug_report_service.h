#pragma once

// One bug report with its screenshots, compressed first, sent as a multipart
// POST to "/api/bug-reports". The compressed copies are deleted before the
// outcome is handed over, whatever it is; the service deletes itself then, so
// a report whose dialog was closed still finishes and cleans up.

#include "core/enums.h"
#include "services/http_client.h"
#include "services/result.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelvaro {

PELVARO_ENUM(BugCategory, ui, gameplay, network, performance, account, other)
QString bugCategoryLabel(BugCategory category, bool vietnamese);

struct BugReportResult {
    QString id;
    QString title;
    QString category;
    QString status = QStringLiteral("pending");
    QDateTime createdAt;
    QString message;  // the server's words, else the thanks in the app language (fromJson)

    // Throws std::runtime_error when a text member holds another type.
    static BugReportResult fromJson(const Json& json, const QDateTime& now);
};

struct BugReportTiming {
    int sendTimeoutMs = 60'000;
    int receiveTimeoutMs = 30'000;
    bool operator==(const BugReportTiming&) const = default;
};

class BugReportService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/api/bug-reports";
    // Text ids of the service's answers, read in the language in force.
    //% "Thanks for reporting the bug! We will look into it as soon as possible."
    static constexpr const char* kThanksLong = QT_TRID_NOOP("telemetry_bug_thanks_long");
    //% "Server error. Please try again later."
    static constexpr const char* kServerError = QT_TRID_NOOP("telemetry_bug_server_error");
    //% "Could not send the bug report. Please try again."
    static constexpr const char* kSendFailed = QT_TRID_NOOP("telemetry_bug_send_failed");
    //% "The connection is too slow. Please try again."
    static constexpr const char* kTooSlow = QT_TRID_NOOP("telemetry_bug_too_slow");
    //% "Your session has expired. Please log in again."
    static constexpr const char* kSessionExpired = QT_TRID_NOOP("telemetry_bug_session_expired");
    //% "Unknown error: "
    static constexpr const char* kUnknownPrefix = QT_TRID_NOOP("telemetry_bug_unknown_prefix");

    using Timing = BugReportTiming;
    using Done = std::function<void(const Result<BugReportResult>&)>;

    // `appVersion` is what the report names ("1.0.12+55").
    BugReportService(ApiClient* client, QString appVersion, Timing timing = {}, QString tempDir = {});

    // Starts the report; `done` runs once on the UI thread. Images: none for no list.
    void submit(const QString& title, BugCategory category, const QString& description,
                const std::optional<QStringList>& images, Done done);


    // {"platform", "os_version", "locale", "qt_version"}.
    static Json deviceInfo();
    // The name and type a file part carries: after compression "screenshot_N.jpg",
    // else by the file's content (unknown: its own extension, octet-stream).
    static QPair<QString, QByteArray> partNameAndType(const QString& path, int number, bool compressed);

private:
    void send(const QString& title, BugCategory category, const QString& description, const QStringList& paths,
              const QStringList& compressed);
    void finish(const Result<BugReportResult>& result);
    void handleResponse(const ApiResponse& response);
    void handleError(const ApiError& error);

    QPointer<ApiClient> client_;
    QString appVersion_;
    Timing timing_;
    QString tempDir_;
    QStringList tempFiles_;
    Done done_;
};

}  // namespace pelvaro
