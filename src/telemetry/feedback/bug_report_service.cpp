/*
 * Sends a bug report as one multipart POST and turns the outcome into a Result for the caller's
 * callback. submit() has the pictures compressed if there are any, send() builds the form and
 * posts it, and handleResponse() or handleError() translates the answer. These paths meet in
 * finish(), which removes the temporary copies, calls back and schedules the object's deletion.
 * done_ and tempFiles_ carry state between the steps, so one object serves one submission.
 */
#include "telemetry/feedback/bug_report_service.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "core/text_translator.h"
#include "shared/media/image_compress_helper.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLocale>
#include <QSysInfo>

#include <stdexcept>

namespace pelvaro {

namespace {

void say(const QString& line) { consolePrint(line); }

// The user-facing texts of the service, in the language in force.
QString text(const char* id) { return qtTrId(id); }

}  // namespace

QString bugCategoryLabel(BugCategory category, bool vietnamese) {
    switch (category) {
    case BugCategory::ui: return translatedText(/*% "User Interface (UI)" */ QT_TRID_NOOP("telemetry_user_interface_ui"), vietnamese);
    case BugCategory::gameplay: return translatedText(/*% "Gameplay Error" */ QT_TRID_NOOP("telemetry_gameplay_error"), vietnamese);
    case BugCategory::network: return translatedText(/*% "Network Connection" */ QT_TRID_NOOP("telemetry_network_connection"), vietnamese);
    case BugCategory::performance: return translatedText(/*% "Performance" */ QT_TRID_NOOP("telemetry_performance"), vietnamese);
    case BugCategory::account: return translatedText(/*% "Account" */ QT_TRID_NOOP("telemetry_account"), vietnamese);
    case BugCategory::other: return translatedText(/*% "Other" */ QT_TRID_NOOP("telemetry_other"), vietnamese);
    }
    // Reached only by a value that no case names, such as one cast from an integer; the label is
    // then empty.
    return {};
}

// A non-object is refused, but absent fields get defaults: {"id":"7"} yields an empty title and
// category, status "pending", createdAt equal to now and the stock thanks.
BugReportResult BugReportResult::fromJson(const Json& json, const QDateTime& now) {
    if (!json.is_object()) throw std::runtime_error("the report is not an object");
    BugReportResult r;
    const Json& record = strictjson::fields(json);
    if (const auto id = strictjson::textOfAny(record, {"report_id", "id"})) r.id = *id;
    r.title = strictjson::text(record, {"title"}).value_or(QString());
    r.category = strictjson::text(record, {"category"}).value_or(QString());
    r.status = strictjson::text(record, {"status"}).value_or(QStringLiteral("pending"));
    const auto created = strictjson::text(record, {"created_at"});
    QDateTime at = created ? QDateTime::fromString(*created, Qt::ISODateWithMs) : QDateTime();
    r.createdAt = at.isValid() ? at : now;
    r.message = strictjson::text(record, {"message"}).value_or(text(/*% "Thanks for reporting the bug!" */ QT_TRID_NOOP("telemetry_bug_thanks")));
    return r;
}

BugReportService::BugReportService(ApiClient* client, QString appVersion, Timing timing, QString tempDir)
    : client_(client), appVersion_(std::move(appVersion)), timing_(timing), tempDir_(std::move(tempDir)) {}

Json BugReportService::deviceInfo() {
#if defined(Q_OS_WIN)
    const char* platform = "windows";
#elif defined(Q_OS_LINUX)
    const char* platform = "linux";
#else
    // platform points into this string, so it has to live until the Json below has copied the
    // text.
    const std::string other = QSysInfo::productType().toStdString();
    const char* platform = other.c_str();
#endif
    return Json{{"platform", platform},
                {"os_version", QSysInfo::prettyProductName().toStdString()},
                {"locale", QLocale::system().name().toStdString()},
                {"qt_version", qVersion()}};
}

// Names the part by position and type: a compressed second file is screenshot_2.jpg, an untouched
// PNG in third place screenshot_3.png. Compressed copies skip the probe and are declared JPEG.
QPair<QString, QByteArray> BugReportService::partNameAndType(const QString& path, int number, bool compressed) {
    const QString stem = QStringLiteral("screenshot_") + QString::number(number);
    if (compressed) return {stem + QStringLiteral(".jpg"), "image/jpeg"};
    QImageReader reader(path);
    // Goes by the bytes and ignores the extension, so a PNG renamed to .jpg is still sent as
    // image/png.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    static const QList<QPair<QByteArray, QPair<const char*, QByteArray>>> known{
        {"png", {".png", "image/png"}},   {"jpeg", {".jpg", "image/jpeg"}}, {"jpg", {".jpg", "image/jpeg"}},
        {"webp", {".webp", "image/webp"}}, {"gif", {".gif", "image/gif"}},   {"bmp", {".bmp", "image/bmp"}}};
    for (const auto& [name, info] : known)
        if (format == name) return {stem + QString::fromLatin1(info.first), info.second};
    const QString suffix = QFileInfo(path).suffix();
    return {suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix, "application/octet-stream"};
}

// Starts the one submission this object serves. The object must be on the heap, since finish()
// ends in deleteLater(), and callers must not rely on the pointer after done has run.
void BugReportService::submit(const QString& title, BugCategory category, const QString& description,
                              const std::optional<QStringList>& images, Done done) {
    done_ = std::move(done);
    QString base = client_ ? client_->options().baseUrl : QString();
    say(QStringLiteral("🐛 BugReportService: Submitting to URL: ") +
        (base.endsWith(QLatin1Char('/')) ? base.chopped(1) : base) + QString::fromLatin1(kPath));
    // With nothing to compress, send() runs within this call, so done can run before submit()
    // returns if building the form fails.
    if (!images || images->isEmpty()) {
        send(title, category, description, images.value_or(QStringList()), {});
        return;
    }
    say(QStringLiteral("🗜️ BugReportService: Compressing %1 images...").arg(images->size()));
    auto* watcher = new QFutureWatcher<ImageCompressHelper::Results>(this);
    // A file picked twice is one screenshot: it is sent once.
    QStringList inputs = *images;
    inputs.removeDuplicates();
    // The service is both context and parent of the watcher: if it is destroyed before compression
    // ends, nothing is sent or called back.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, title, category, description, inputs] {
        watcher->deleteLater();
        const ImageCompressHelper::Results results = watcher->result();
        QStringList paths, compressed;
        for (const QString& input : inputs) {
            std::optional<QString> out;
            // Results are matched by path, not by position, so the numbering follows the user's
            // picks whatever order the helper returns.
            for (const auto& [path, copy] : results)
                if (path == input) out = copy;
            if (out && !tempFiles_.contains(*out)) tempFiles_.append(*out);
            if (!out) say(QStringLiteral("⚠️ BugReportService: Using original image for ") + input);
            paths.append(out.value_or(input));
            if (out) compressed.append(*out);
        }
        send(title, category, description, paths, compressed);
    });
    watcher->setFuture(ImageCompressHelper::compressFiles(inputs, tempDir_));
}

// Reads the files, builds the form and posts it. A std::exception raised on the way ends in
// finish() with a network failure, so the caller still gets an answer.
void BugReportService::send(const QString& title, BugCategory category, const QString& description,
                            const QStringList& paths, const QStringList& compressed) {
    try {
        MultipartForm form;
        form.fields = {{QStringLiteral("title"), title},
                       {QStringLiteral("category"), enumName(category)},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("app_version"), appVersion_},
                       {QStringLiteral("device_info"), QString::fromStdString(deviceInfo().dump())}};
        for (int i = 0; i < paths.size(); ++i) {
            const QString& path = paths[i];
            QFile file(path);
            // A file gone since it was picked keeps its number for itself.
            if (!file.exists()) continue;
            // A file that exists but cannot be opened aborts the whole report through the catch
            // below, unlike a vanished one, which is skipped.
            if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
            const QByteArray bytes = file.readAll();
            const auto [name, type] = partNameAndType(path, i + 1, compressed.contains(path));
            say(QStringLiteral("📎 BugReportService: Attaching ") + name + QStringLiteral(" (") +
                ImageCompressHelper::formatFileSize(bytes.size()) + QStringLiteral(")"));
            form.files.append({QStringLiteral("images"), name, bytes, type});
        }
        say(QStringLiteral("📤 BugReportService: Sending POST request (multipart/form-data)..."));
        say(QStringLiteral("📊 BugReportService: %1 images attached").arg(form.files.size()));
        if (!client_) throw std::runtime_error("no HTTP client");
        auto request = ApiClient::makeRequest(QStringLiteral("POST"), QString::fromLatin1(kPath));
        request->form = form;
        request->sendTimeoutMs = timing_.sendTimeoutMs;
        request->receiveTimeoutMs = timing_.receiveTimeoutMs;
        // The raw body is judged here: a page that is no JSON must not fail as a transport error.
        request->plainBody = true;
        // The answer may arrive after the service is destroyed; the QPointer is null then and the
        // lambda leaves without touching members.
        QPointer<BugReportService> self(this);
        client_->send(request, [self](const ApiOutcome& outcome) {
            if (!self) return;
            if (outcome.ok())
                self->handleResponse(outcome.response());
            else
                self->handleError(outcome.error());
        });
    } catch (const std::exception& e) {
        say(QStringLiteral("💥 BugReportService: Unexpected error: ") + QString::fromUtf8(e.what()));
        finish(Result<BugReportResult>::err(Failure::network(text(kUnknownPrefix).chopped(2))));
    }
}

void BugReportService::handleResponse(const ApiResponse& response) {
    say(QStringLiteral("📥 BugReportService: Response received, status: ") + QString::number(response.status));
    // Even an outcome the client calls ok is refused outside 200 to 299, before its body is looked
    // at.
    if (response.status < 200 || response.status > 299) {
        finish(Result<BugReportResult>::err(Failure::server(text(kServerError))));
        return;
    }
    say(QStringLiteral("🔍 BugReportService: Response body: ") + QString::fromUtf8(response.raw));
    const QDateTime now = QDateTime::currentDateTime();
    // Judged on the raw body: a portal's page must not pass for a delivered report.
    if (response.raw.trimmed().isEmpty()) {
        finish(Result<BugReportResult>::ok({QStringLiteral("ok"), {}, {}, QStringLiteral("pending"), now, text(kThanksLong)}));
        return;
    }
    // A discarded value marks text that is no JSON, keeping it apart from valid JSON such as [],
    // which counts as delivered further down.
    const Json body = parseJson(response.raw).value_or(Json(Json::value_t::discarded));
    if (body.is_discarded()) {
        finish(Result<BugReportResult>::err(Failure::server(text(kServerError))));
        return;
    }
    if (!body.is_object()) {
        finish(Result<BugReportResult>::ok({QStringLiteral("ok"), {}, {}, QStringLiteral("pending"), now, text(kThanksLong)}));
        return;
    }
    try {
        // Accepts the report wrapped or bare: {"data":{"id":"7"}} is read from the inner object,
        // {"data":null,"id":"7"} from the outer. contains() comes first because operator[] on a
        // const Json needs an existing key.
        const Json& report = body.contains("data") && !body["data"].is_null() ? body["data"] : body;
        finish(Result<BugReportResult>::ok(BugReportResult::fromJson(report, now)));
    } catch (const std::exception& e) {
        // A report of the wrong shape, such as an array under "data", makes fromJson() throw and
        // ends here as a failure despite the 2xx status.
        say(QStringLiteral("💥 BugReportService: Unexpected error: ") + QString::fromUtf8(e.what()));
        finish(Result<BugReportResult>::err(Failure::network(text(kUnknownPrefix).chopped(2))));
    }
}

// Picks the failure in a fixed order: 401, then a connection or send timeout, then the server's
// own message, then the stock text.
void BugReportService::handleError(const ApiError& error) {
    say(QStringLiteral("🌐 BugReportService: HTTP error: ") + error.message + QStringLiteral(" (") +
        apiErrorKindName(error.kind) + QStringLiteral(")"));
    say(QStringLiteral("🌐 BugReportService: Response data: ") +
        (error.response ? QString::fromUtf8(error.response->raw) : QString()));
    if (error.response && error.response->status == 401) {
        finish(Result<BugReportResult>::err(Failure::auth(text(kSessionExpired))));
        return;
    }
    if (error.kind == ApiErrorKind::ConnectionTimeout || error.kind == ApiErrorKind::SendTimeout) {
        finish(Result<BugReportResult>::err(Failure::network(text(kTooSlow))));
        return;
    }
    QString message = text(kSendFailed);
    // No response, or a body that is no JSON, gives a null value, which skips the block below and
    // keeps the stock text.
    const Json data = error.response ? parseJson(error.response->raw).value_or(Json()) : Json();
    if (data.is_object()) {
        // "message" comes before "error", and null counts as absent: {"message":null,"error":"Too
        // large"} shows "Too large".
        for (const char* key : {"message", "error"}) {
            if (!data.contains(key) || data[key].is_null()) continue;
            // Tested first because get<std::string>() throws on another type; the report then ends
            // as unexpected without trying the second key.
            if (!data[key].is_string()) {
                say(QStringLiteral("💥 BugReportService: \"") + QString::fromLatin1(key) + QStringLiteral("\" is not a text"));
                finish(Result<BugReportResult>::err(Failure::unexpected()));
                return;
            }
            message = QString::fromStdString(data[key].get<std::string>());
            break;
        }
    }
    finish(Result<BugReportResult>::err(Failure::server(message)));
}

void BugReportService::finish(const Result<BugReportResult>& result) {
    ImageCompressHelper::deleteTempFiles(tempFiles_);
    tempFiles_.clear();
    // The callback is moved out and cleared before it runs, so a further finish() call cannot
    // report twice.
    if (auto done = std::move(done_)) {
        done_ = nullptr;
        done(result);
    }
    // Deferred to the event loop, so that code still on the stack, such as handleResponse(),
    // returns into a living object.
    deleteLater();
}

}  // namespace pelvaro

#include "moc_bug_report_service.cpp"
