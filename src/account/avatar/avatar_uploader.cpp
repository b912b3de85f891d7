/*
 * Posts picture bytes to the image host as a multipart form and turns whatever comes back into
 * either a URL or one of four fixed failures. The controller marks its state as uploading and
 * calls the repo. The repo guesses the file type from the leading bytes, sends the request, and
 * resolves its future from the client's callback. The controller's continuation then copies that
 * result into the state and into a second future that carries only the URL or nothing. Failures
 * travel as values in the result, so callers read the reason from the controller's state.
 */
#include "account/avatar/avatar_uploader.h"

#include "core/json_reader.h"
#include "services/http_client.h"
#include "services/network_providers.h"

#include <QDebug>
#include <QPromise>

#include <stdexcept>

namespace pelvaro {

namespace {

void say(const QString& line) { qDebug().noquote() << line; }

// Timeouts are sorted out first, whether or not a response came with the error. After that only a
// status of 500 or more counts as the server's fault: 503 gives the server text, while 404 or no
// response at all gives the network text.
Failure failureOfError(const ApiError& error) {
    switch (error.kind) {
    case ApiErrorKind::ConnectionTimeout:
    case ApiErrorKind::SendTimeout:
    case ApiErrorKind::ReceiveTimeout:
        return avatarUploadFailure(AvatarUploadFailureKind::timeout);
    default:
        break;
    }
    if (error.response && error.response->status >= 500) return avatarUploadFailure(AvatarUploadFailureKind::server);
    return avatarUploadFailure(AvatarUploadFailureKind::network);
}

}  // namespace

Failure avatarUploadFailure(AvatarUploadFailureKind kind) {
    switch (kind) {
    case AvatarUploadFailureKind::network:
        return Failure::network(QStringLiteral("Network error occurred"));
    case AvatarUploadFailureKind::server:
        return Failure::server(QStringLiteral("Server error occurred"));
    case AvatarUploadFailureKind::parse:
        return Failure::unexpected(QStringLiteral("Failed to parse server response"));
    // Built by the same factory as a network failure, so the message is what tells the two apart
    // here.
    case AvatarUploadFailureKind::timeout:
        return Failure::network(QStringLiteral("Request timed out"));
    }
    // Reached only by a value outside the enumerators.
    return Failure::network(QStringLiteral("Network error occurred"));
}

// Looks at signatures, not at whether the picture decodes. A WebP file has "RIFF" in bytes 0 to 3,
// a size in 4 to 7 and "WEBP" in 8 to 11, hence the minimum of 12 bytes. Empty input falls through
// to PNG.
AvatarFileType avatarFileTypeOf(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF")) return {QStringLiteral("avatar.jpg"), "image/jpeg"};
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return {QStringLiteral("avatar.webp"), "image/webp"};
    return {QStringLiteral("avatar.png"), "image/png"};
}

std::optional<QString> avatarUrlFromReply(const Json& body) {
    if (body.is_string()) return QString::fromStdString(body.get<std::string>());
    if (!body.is_object()) return std::nullopt;
    // The first non-null candidate wins, even when it is unusable: {"url": null, "path": "a"}
    // gives "a", but {"url": "", "path": "a"} gives the empty text, which upload() reports as a
    // parse failure. A "data" that is not an object is passed over.
    const Json* found = nullptr;
    if (body.contains("url") && !body["url"].is_null()) found = &body["url"];
    else if (body.contains("data") && body["data"].is_object() && body["data"].contains("url") &&
             !body["data"]["url"].is_null())
        found = &body["data"]["url"];
    else if (body.contains("path") && !body["path"].is_null()) found = &body["path"];
    else if (body.contains("location") && !body["location"].is_null()) found = &body["location"];
    if (!found) return std::nullopt;
    if (!found->is_string()) throw std::invalid_argument("avatar URL is no text");
    return QString::fromStdString(found->get<std::string>());
}

QFuture<Result<AvatarUrl>> AvatarUploaderRepo::upload(const QByteArray& bytes, const std::optional<QString>& userId) {
    auto promise = std::make_shared<QPromise<Result<AvatarUrl>>>();
    promise->start();
    // The lambda shares ownership of the promise, which keeps it alive until the client's callback
    // has run. Each path through that callback must call this once and then leave, since a future
    // whose promise never finishes with a result gives its waiter nothing.
    auto finish = [promise](Result<AvatarUrl> result) {
        promise->addResult(std::move(result));
        promise->finish();
    };
    const AvatarFileType type = avatarFileTypeOf(bytes);
    say(QStringLiteral("📤 AvatarUploaderRepo: Uploading to URL: ") + client_->options().baseUrl +
        QStringLiteral("/upload/avatar"));
    say(QStringLiteral("📦 AvatarUploaderRepo: Filename: ") + type.fileName + QStringLiteral(", Size: ") +
        QString::number(bytes.size()) + QStringLiteral(" bytes"));
    auto request = ApiClient::makeRequest(QStringLiteral("POST"), QStringLiteral("/upload/avatar"));
    MultipartForm form;
    form.files.append({QStringLiteral("file"), type.fileName, bytes, type.contentType});
    if (userId) form.fields.append({QStringLiteral("avatar_url"), *userId});
    request->form = form;
    request->sendTimeoutMs = 30'000;
    request->receiveTimeoutMs = 30'000;
    // A host may answer with bare text: the body is read here, JSON or not.
    request->plainBody = true;
    client_->send(request, [finish](const ApiOutcome& outcome) {
        if (!outcome.ok()) {
            const Failure failure = failureOfError(outcome.error());
            say(QStringLiteral("❌ AvatarUploaderRepo: ") + failure.message);
            finish(Result<AvatarUrl>::err(failure));
            return;
        }
        const ApiResponse& response = outcome.response();
        say(QStringLiteral("📥 AvatarUploaderRepo: Status: ") + QString::number(response.status));
        // A reply can count as ok for the client and still lie outside 2xx; a 302 ends here as a
        // server failure, with its body unread.
        if (response.status < 200 || response.status > 299) {
            finish(Result<AvatarUrl>::err(avatarUploadFailure(AvatarUploadFailureKind::server)));
            return;
        }
        // Catches the throw of avatarUrlFromReply, for example for {"url": 5}, so the promise
        // still finishes; that case is reported with the network kind, not the parse kind.
        try {
            // A body that does not parse is wrapped as a JSON string, so bare text and JSON go
            // through the same lookup. Trimming drops a trailing newline that would otherwise
            // become part of the URL.
            Json body = parseJson(response.raw).value_or(Json(QString::fromUtf8(response.raw).trimmed().toStdString()));
            const auto url = avatarUrlFromReply(body);
            if (!url || url->isEmpty()) {
                say(QStringLiteral("❌ AvatarUploaderRepo: No URL in the reply"));
                finish(Result<AvatarUrl>::err(avatarUploadFailure(AvatarUploadFailureKind::parse)));
                return;
            }
            say(QStringLiteral("✅ AvatarUploaderRepo: URL: ") + *url);
            finish(Result<AvatarUrl>::ok(AvatarUrl{*url}));
        } catch (const std::exception& e) {
            say(QStringLiteral("❌ AvatarUploaderRepo: ") + QString::fromUtf8(e.what()));
            finish(Result<AvatarUrl>::err(avatarUploadFailure(AvatarUploadFailureKind::network)));
        }
    });
    return promise->future();
}

const Provider<AvatarUploaderRepo> avatarUploaderRepoProvider{"avatarUploaderRepoProvider", [](Ref& ref) {
    return std::make_shared<AvatarUploaderRepo>(ref.read(imageHostClientProvider));
}};

AvatarUploaderController::AvatarUploaderController(std::shared_ptr<AvatarUploaderRepo> repo)
    : Notifier<AvatarUploadState>(AvatarUploadState()), repo_(std::move(repo)) {}

QFuture<std::optional<AvatarUrl>> AvatarUploaderController::upload(const QByteArray& bytes,
                                                                  const std::optional<QString>& userId) {
    setState({AvatarUploadState::Phase::uploading, std::nullopt, std::nullopt});
    auto promise = std::make_shared<QPromise<std::optional<AvatarUrl>>>();
    promise->start();
    // The flag is captured as its own shared pointer, so it can be checked without touching the
    // controller, and "this" is used only while it is true. The state is set before the promise
    // finishes, so whoever waits on the future finds the outcome already in the state.
    repo_->upload(bytes, userId).then([this, alive = alive_, promise](Result<AvatarUrl> result) {
        if (result.isOk()) {
            qDebug().noquote() << "AvatarUploaderController: Upload successful! URL: " + result.value().value;
            if (*alive) setState({AvatarUploadState::Phase::succeeded, result.value(), std::nullopt});
            promise->addResult(result.value());
        } else {
            qDebug().noquote() << "AvatarUploaderController: Upload failed! Error: " + result.failure().message;
            if (*alive) setState({AvatarUploadState::Phase::failed, std::nullopt, result.failure()});
            promise->addResult(std::nullopt);
        }
        promise->finish();
    });
    return promise->future();
}

void AvatarUploaderController::dispose() {
    *alive_ = false;
    // The flag is cleared before the base class is disposed, so a reply handled from here on no
    // longer calls setState.
    Notifier<AvatarUploadState>::dispose();
}

const NotifierProvider<AvatarUploaderController> avatarUploaderControllerProvider{
    "avatarUploaderControllerProvider",
    [](Ref& ref) { return std::make_unique<AvatarUploaderController>(ref.read(avatarUploaderRepoProvider)); }};

}  // namespace pelvaro
