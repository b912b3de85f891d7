/*
 * Sends HTTP requests through a QNetworkAccessManager and passes them through a chain of
 * interceptors. send() puts the callback in a shared holder, runRequestHooks() walks the request
 * hooks, transmit() starts the reply and its timers, and finishTransport() turns the finished
 * reply into a response or an error for the matching hooks. deliver() empties the holder, so the
 * first path to arrive uses up the callback and later ones find nothing. The client's call list
 * has only weak references to the holders, through which endCalls() takes back callbacks still
 * waiting. Once closed_ is set, transmit() starts no more replies.
 */
#include "services/http_client.h"

#include "core/json_reader.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace pelvaro {

namespace {

// Marks a reply aborted for its size.
constexpr const char* kTooLargeProperty = "pelvaroTooLarge";

}  // namespace

// The strings do not simply follow the enumerator names: Cancelled gives "cancel". The return
// after the switch covers a value outside the enumerators, such as a cast integer.
QString apiErrorKindName(ApiErrorKind kind) {
    switch (kind) {
    case ApiErrorKind::ConnectionTimeout: return "connectionTimeout";
    case ApiErrorKind::SendTimeout: return "sendTimeout";
    case ApiErrorKind::ReceiveTimeout: return "receiveTimeout";
    case ApiErrorKind::BadCertificate: return "badCertificate";
    case ApiErrorKind::BadResponse: return "badResponse";
    case ApiErrorKind::Cancelled: return "cancel";
    case ApiErrorKind::ConnectionError: return "connectionError";
    case ApiErrorKind::Unknown: return "unknown";
    }
    return "unknown";
}

// Replaces instead of adding: entries matching in any letter case go first, so setting
// "content-type" over "Content-Type" leaves one entry, with the new spelling, at the end of the
// list.
void ApiRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    removeHeader(name);
    headers.append({name, value});
}

void ApiRequest::removeHeader(const QByteArray& name) {
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The first match wins. A header that is present with an empty value still gives an engaged
// optional; only an absent one gives nullopt.
std::optional<QByteArray> ApiRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

ApiClient::ApiClient(ApiClientOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), network_(new QNetworkAccessManager(this)) {
    // 3xx answers are results of their own (valid statuses), not hops to follow.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// This body runs before QObject deletes its children, so network_ and its replies still exist
// while endCalls() walks them.
ApiClient::~ApiClient() { endCalls(false); }

// Request, response and error hooks all run in the order of adding, from index 0 up. Calls under
// way hold an index into this list and compare it with the current size, so an interceptor
// appended meanwhile takes part in their later stages.
void ApiClient::addInterceptor(std::shared_ptr<ApiInterceptor> interceptor) {
    interceptors_.push_back(std::move(interceptor));
}

ApiRequestPtr ApiClient::makeRequest(const QString& method, const QString& path) {
    auto request = std::make_shared<ApiRequest>();
    request->method = method;
    request->path = path;
    return request;
}

void ApiClient::get(const QString& path, ApiCallback callback, QList<QPair<QString, QString>> query) {
    auto request = makeRequest("GET", path);
    request->query = std::move(query);
    send(request, std::move(callback));
}

void ApiClient::post(const QString& path, const Json& body, ApiCallback callback) {
    auto request = makeRequest("POST", path);
    request->body = body;
    send(request, std::move(callback));
}

void ApiClient::patch(const QString& path, const Json& body, ApiCallback callback) {
    auto request = makeRequest("PATCH", path);
    request->body = body;
    send(request, std::move(callback));
}

void ApiClient::put(const QString& path, const Json& body, ApiCallback callback) {
    auto request = makeRequest("PUT", path);
    request->body = body;
    send(request, std::move(callback));
}

// With a body the request leaves through sendCustomRequest in transmit(), without one through
// deleteResource.
void ApiClient::del(const QString& path, ApiCallback callback, std::optional<Json> body) {
    auto request = makeRequest("DELETE", path);
    request->body = std::move(body);
    send(request, std::move(callback));
}

namespace {

// A callback's captures often hold a holder of the client: they are destroyed
// from the event loop, never inside a reply's signal or the client's own code.
void releaseLater(ApiCallback callback) {
    if (!callback) return;
    // Without an application object there is no event loop to post to, and the callback is
    // destroyed when this function returns.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [held = std::move(callback)]() mutable { held = nullptr; }, Qt::QueuedConnection);
}

void deliver(const std::shared_ptr<ApiCallback>& done, const ApiOutcome& outcome) {
    // The holder is emptied before the callback runs, so a second continuation called for the same
    // request, or a callback that leads back here, finds nothing to run.
    ApiCallback callback = std::exchange(*done, nullptr);
    if (!callback) return;
    callback(outcome);
    releaseLater(std::move(callback));
}

void cancelLater(std::vector<std::pair<ApiCallback, ApiRequestPtr>> calls) {
    if (calls.empty()) return;
    auto* app = QCoreApplication::instance();
    // With no application object the callbacks are dropped without being run.
    if (!app) return;
    QMetaObject::invokeMethod(app, [calls = std::move(calls)]() mutable {
        // The exchange moves the list out of the closure, so the callbacks and requests are
        // destroyed when this loop ends. The error goes straight to each callback, past the error
        // hooks.
        for (auto& [callback, request] : std::exchange(calls, {})) {
            ApiError error;
            error.kind = ApiErrorKind::Cancelled;
            error.request = request;
            error.message = QStringLiteral("The request was cancelled: its client was shut down");
            if (callback) callback(ApiOutcome(error));
        }
    }, Qt::QueuedConnection);
}

}  // namespace

void ApiClient::send(const ApiRequestPtr& request, ApiCallback callback) {
    if (closed_) {
        cancelLater({{std::move(callback), request}});
        return;
    }
    auto done = std::make_shared<ApiCallback>(std::move(callback));
    // Drops finished calls: either the last continuation or reply handler has let the holder go,
    // or deliver() has emptied it. Without this the list would grow with every request sent.
    std::erase_if(calls_, [](const Call& call) {
        const auto held = call.done.lock();
        return !held || !*held;
    });
    // Recorded before the hooks start, because a hook may keep its continuation for later and
    // endCalls() must still find the call. The entry is weak: a hook that drops its continuations
    // uncalled also lets the callback go without running it.
    calls_.push_back({done, request});
    runRequestHooks(0, request, done);
}

void ApiClient::shutdown() { endCalls(true); }

void ApiClient::endCalls(bool cancel) {
    // Set before anything is torn down, so that a request sent from here on is answered with a
    // cancellation and one still among the hooks stops in transmit().
    closed_ = true;
    // The callbacks first: a reply's handlers hold the only reference to some.
    std::vector<std::pair<ApiCallback, ApiRequestPtr>> ended;
    // Works on a moved-out list, so calls_ is already empty while the holders are being cleared.
    for (auto& call : std::exchange(calls_, {})) {
        const auto done = call.done.lock();
        if (!done || !*done) continue;
        if (cancel)
            ended.emplace_back(std::exchange(*done, nullptr), call.request);
        else
            releaseLater(std::exchange(*done, nullptr));
    }
    // Our own handlers go before the abort, so that it reports nothing through the chain.
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        // This removes the finished handler, the one connected with the client as its receiver.
        // The timer and progress handlers have the reply or its timer as receiver and end with
        // them.
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        // The finished handler would have scheduled this deletion, but it has just been
        // disconnected.
        reply->deleteLater();
    }
    cancelLater(std::move(ended));
}

void ApiClient::runRequestHooks(size_t index, const ApiRequestPtr& request, std::shared_ptr<ApiCallback> done) {
    if (index >= interceptors_.size()) {
        transmit(request, done);
        return;
    }
    // A hook may continue long after the client is gone: next and reject then do nothing. resolve
    // needs no client, only the holder, which endCalls() has emptied by then.
    QPointer<ApiClient> self(this);
    RequestContinuation k;
    k.next = [self, index, done](const ApiRequestPtr& r) {
        if (self) self->runRequestHooks(index + 1, r, done);
    };
    // Answers the call without the network: the remaining request hooks, the transport and the
    // response hooks are all skipped.
    k.resolve = [done](const ApiResponse& response) { deliver(done, ApiOutcome(response)); };
    // Error hooks start again at index 0, whoever rejected. With three interceptors, a rejection
    // by the last one passes the onError of all three in turn, its own included, as long as each
    // calls next.
    k.reject = [self, done](const ApiError& error) {
        if (self) self->runErrorHooks(0, error, done);
    };
    interceptors_[index]->onRequest(request, std::move(k));
}

void ApiClient::runResponseHooks(size_t index, const ApiResponse& response, std::shared_ptr<ApiCallback> done) {
    if (index >= interceptors_.size()) {
        deliver(done, ApiOutcome(response));
        return;
    }
    QPointer<ApiClient> self(this);
    ResponseContinuation k;
    k.next = [self, index, done](const ApiResponse& r) {
        if (self) self->runResponseHooks(index + 1, r, done);
    };
    // A rejected response joins the error chain at its beginning, so interceptors that already
    // accepted the response can now see it as an error.
    k.reject = [self, done](const ApiError& error) {
        if (self) self->runErrorHooks(0, error, done);
    };
    interceptors_[index]->onResponse(response, std::move(k));
}

void ApiClient::runErrorHooks(size_t index, const ApiError& error, std::shared_ptr<ApiCallback> done) {
    if (index >= interceptors_.size()) {
        deliver(done, ApiOutcome(error));
        return;
    }
    QPointer<ApiClient> self(this);
    ErrorContinuation k;
    k.next = [self, index, done](const ApiError& e) {
        if (self) self->runErrorHooks(index + 1, e, done);
    };
    // Turns the failure into a success for the caller. The response goes directly to the callback,
    // without the later error hooks or the response hooks.
    k.resolve = [done](const ApiResponse& response) { deliver(done, ApiOutcome(response)); };
    interceptors_[index]->onError(error, std::move(k));
}

namespace {

// Joins base and path with exactly one slash: a base ending in "/api//" and the path "items" give
// "/api/items". A path that already begins with a scheme is used as it is, and the base is
// ignored.
QUrl buildUrl(const QString& baseUrl, const ApiRequest& request) {
    QString text = request.path;
    if (!text.startsWith("http://") && !text.startsWith("https://")) {
        QString base = baseUrl;
        while (base.endsWith('/')) base.chop(1);
        text = base + (text.startsWith('/') ? text : "/" + text);
    }
    QUrl url(text);
    if (!request.query.isEmpty()) {
        // Starts from the query already in the path, so those items stay and the request's own are
        // appended after them. A repeated key is kept as a repeated item.
        QUrlQuery query(url);
        for (const auto& [key, value] : request.query) query.addQueryItem(key, value);
        url.setQuery(query);
    }
    return url;
}

// Used when no HTTP status arrived and none of the client's own timers fired. A proxy time-out
// counts as a connection error here, and codes not listed, such as an unknown protocol, become
// Unknown.
ApiErrorKind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::OperationCanceledError: return ApiErrorKind::Cancelled;
    case QNetworkReply::TimeoutError: return ApiErrorKind::ReceiveTimeout;
    case QNetworkReply::SslHandshakeFailedError: return ApiErrorKind::BadCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return ApiErrorKind::ConnectionError;
    default: return ApiErrorKind::Unknown;
    }
}

bool isJsonContent(const QByteArray& contentType) {
    // Looks for a substring, so parameters and vendor types pass: "application/problem+json;
    // charset=utf-8" matches through "+json".
    const QByteArray lower = contentType.toLower();
    return lower.contains("application/json") || lower.contains("+json") || lower.contains("text/json");
}

}  // namespace

void ApiClient::transmit(const ApiRequestPtr& request, std::shared_ptr<ApiCallback> done) {
    // A request still in the chain when the client was shut down: its callback had its cancellation.
    if (closed_) return;
    QNetworkRequest nreq(buildUrl(options_.baseUrl, *request));
    // setRawHeader replaces an earlier value of the same name, so the defaults must go first for
    // the request's own headers to win.
    for (const auto& [name, value] : options_.defaultHeaders) nreq.setRawHeader(name, value);
    for (const auto& [name, value] : request->headers) nreq.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    const QByteArray verb = request->method.toUpper().toLatin1();
    // A form takes precedence: if both form and body are set, the body is not sent.
    if (request->form) {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& [name, value] : request->form->fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QString("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multi->append(part);
        }
        for (const auto& file : request->form->files) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QString("form-data; name=\"%1\"; filename=\"%2\"").arg(file.field, file.fileName));
            part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
            part.setBody(file.data);
            multi->append(part);
        }
        reply = network_->sendCustomRequest(nreq, verb, multi);
        // The reply reads the parts while it uploads and does not own them. As its child, the
        // multipart object lives as long as the reply and is deleted with it.
        multi->setParent(reply);
    } else if (request->body) {
        // Only the request's own headers are checked, so a Content-Type among the client's
        // defaults is replaced by this one.
        if (!request->header("Content-Type")) nreq.setRawHeader("Content-Type", "application/json");
        const QByteArray data = QByteArray::fromStdString(request->body->dump());
        // sendCustomRequest carries a body for PATCH and DELETE as well.
        reply = network_->sendCustomRequest(nreq, verb, data);
    } else if (verb == "GET") {
        reply = network_->get(nreq);
    } else if (verb == "DELETE") {
        reply = network_->deleteResource(nreq);
    } else if (verb == "HEAD") {
        reply = network_->head(nreq);
    } else {
        reply = network_->sendCustomRequest(nreq, verb, QByteArray());
    }

    // Connect time-out until the request is out; then the receive time-out, restarted by every chunk.
    auto timedOut = std::make_shared<std::optional<ApiErrorKind>>();
    auto* connectTimer = new QTimer(reply);
    auto* receiveTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    receiveTimer->setSingleShot(true);
    const int connectMs = request->connectTimeoutMs.value_or(options_.connectTimeoutMs);
    const int receiveMs = request->receiveTimeoutMs.value_or(options_.receiveTimeoutMs);
    // The kind is stored before abort(), because the finished handler reads it. Otherwise the
    // abort would pass for a cancellation, or for an ordinary answer if a status had already come.
    // The first kind stored stays.
    auto expire = [reply, timedOut](ApiErrorKind kind) {
        if (!timedOut->has_value()) *timedOut = kind;
        reply->abort();
    };
    connect(connectTimer, &QTimer::timeout, reply, [expire] { expire(ApiErrorKind::ConnectionTimeout); });
    connect(receiveTimer, &QTimer::timeout, reply, [expire] { expire(ApiErrorKind::ReceiveTimeout); });
    // The receive timer measures silence, not the whole download: at 30,000 ms, chunks arriving 20
    // seconds apart keep the reply going for as long as they come. Zero or less turns the time-out
    // off.
    auto startReceiving = [connectTimer, receiveTimer, receiveMs] {
        connectTimer->stop();
        if (receiveMs > 0) receiveTimer->start(receiveMs);
    };
    // With a send time-out, the connect time-out ends once bytes leave and the
    // send time-out runs once, over the whole body. Qt reports the request sent
    // after the first 16 KB of a long body: only the last byte ends the sending.
    auto uploading = std::make_shared<bool>(false);
    if (request->sendTimeoutMs && *request->sendTimeoutMs > 0) {
        auto* sendTimer = new QTimer(reply);
        sendTimer->setSingleShot(true);
        const int sendMs = *request->sendTimeoutMs;
        connect(sendTimer, &QTimer::timeout, reply, [expire] { expire(ApiErrorKind::SendTimeout); });
        // With a 100 KB body and a limit of 5,000 ms, a report of 16 KB stops the connect timer
        // and starts the send timer, one of 60 KB leaves it running, and one of 100 KB stops it
        // and starts the receive timer.
        connect(reply, &QNetworkReply::uploadProgress, reply,
                [connectTimer, receiveTimer, sendTimer, sendMs, uploading, startReceiving](qint64 sent, qint64 total) {
                    if (sent <= 0 || receiveTimer->isActive()) return;
                    connectTimer->stop();
                    if (total > 0 && sent >= total) {
                        sendTimer->stop();
                        *uploading = false;
                        startReceiving();
                        return;
                    }
                    *uploading = true;
                    if (!sendTimer->isActive()) sendTimer->start(sendMs);
                });
        // An answer before the body is out (a refusal) ends the sending.
        connect(reply, &QNetworkReply::metaDataChanged, sendTimer, [sendTimer, uploading] {
            sendTimer->stop();
            *uploading = false;
        });
    }
    // While the body is still going out this signal is ignored, or the receive time-out would run
    // during the upload.
    connect(reply, &QNetworkReply::requestSent, reply, [uploading, startReceiving] {
        if (!*uploading) startReceiving();
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, startReceiving);
    connect(reply, &QNetworkReply::downloadProgress, reply, startReceiving);
    // A JSON body past the limit is not read to its end: the UI thread would parse it.
    const bool plain = request->plainBody;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, plain](qint64 received, qint64 total) {
        // Qt gives a total of -1 when the length is unknown, and then only the received bytes
        // count. A declared length above the limit ends the reply at the first report; a body of
        // exactly the limit passes.
        if (received <= kMaxServerJsonBytes && total <= kMaxServerJsonBytes) return;
        if (plain || !isJsonContent(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray())) return;
        // Set before the abort, so that finishTransport() can tell this case from other aborted
        // replies.
        reply->setProperty(kTooLargeProperty, true);
        reply->abort();
    });
    if (connectMs > 0) connectTimer->start(connectMs);

    QPointer<ApiClient> self(this);
    // This closure keeps the callback's holder alive while the request is on the wire. The client
    // is its receiver, which is what lets endCalls() disconnect it.
    connect(reply, &QNetworkReply::finished, this, [self, reply, request, timedOut, done] {
        reply->deleteLater();
        if (self) self->finishTransport(reply, request, *timedOut, done);
    });
}

void ApiClient::finishTransport(QNetworkReply* reply, const ApiRequestPtr& request,
                                std::optional<ApiErrorKind> timedOut, std::shared_ptr<ApiCallback> done) {
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError netError = reply->error();

    // A recorded time-out outranks a status that has already arrived. Qt also reports 4xx and 5xx
    // answers as network errors, so a reply with a status goes on to the status check below.
    if (timedOut || (!statusAttr.isValid() && netError != QNetworkReply::NoError)) {
        ApiError error;
        error.kind = timedOut ? *timedOut : kindOf(netError);
        error.request = request;
        if (timedOut) {
            const bool connecting = *timedOut == ApiErrorKind::ConnectionTimeout;
            const bool sending = *timedOut == ApiErrorKind::SendTimeout;
            error.message = QString("The request %1 timed out after %2 ms")
                                .arg(connecting ? "connection" : sending ? "send" : "receive")
                                .arg(connecting ? request->connectTimeoutMs.value_or(options_.connectTimeoutMs)
                                     : sending  ? request->sendTimeoutMs.value_or(0)
                                                : request->receiveTimeoutMs.value_or(options_.receiveTimeoutMs));
        } else {
            error.message = reply->errorString();
        }
        runErrorHooks(0, error, done);
        return;
    }

    ApiResponse response;
    response.request = request;
    response.status = statusAttr.toInt();
    response.raw = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs()) response.headers.append(pair);

    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    std::optional<QString> decodeError;
    const bool json = !request->plainBody && isJsonContent(contentType);
    // The property marks replies cut off on the way; the size test catches an oversized JSON body
    // that came in whole. The bytes are dropped in both cases.
    if (reply->property(kTooLargeProperty).toBool() || (json && response.raw.size() > kMaxServerJsonBytes)) {
        decodeError = QString("FormatException: the reply is larger than %1 bytes").arg(kMaxServerJsonBytes);
        response.raw.clear();
        response.data = nullptr;
    } else if (response.raw.isEmpty()) {
        response.data = nullptr;
    } else if (!json) {
        // Invalid UTF-8 becomes U+FFFD here; the exact bytes stay in `raw`.
        response.data = QString::fromUtf8(response.raw).toStdString();
    } else {
        try {
            response.data = readJson(response.raw);
        } catch (const JsonFormatError& e) {
            decodeError = QString("FormatException: %1").arg(QString::fromUtf8(e.what()));
            response.data = nullptr;
        }
    }

    // The status is judged before any decoding failure: a 502 whose body is broken JSON is
    // reported as BadResponse, while a 304 passes as valid.
    if (!statusAttr.isValid() || response.status > 399 || response.status <= 0) {
        ApiError error;
        error.kind = ApiErrorKind::BadResponse;
        error.request = request;
        // A body labelled JSON that could not be parsed is handed over as text, so the error still
        // shows what the server sent.
        if (decodeError) response.data = QString::fromUtf8(response.raw).toStdString();
        error.response = response;
        error.message = QString("The request returned an invalid status code of %1.").arg(response.status);
        runErrorHooks(0, error, done);
        return;
    }
    // A good status with an unusable body, such as a 200 with malformed JSON, is still a failure.
    // It carries the message but no response object.
    if (decodeError) {
        ApiError error;
        error.kind = ApiErrorKind::Unknown;
        error.request = request;
        error.message = *decodeError;
        runErrorHooks(0, error, done);
        return;
    }
    runResponseHooks(0, response, done);
}

}  // namespace pelvaro

#include "moc_http_client.cpp"
