#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// Requests and responses carry their JSON bodies by value.
#include <nlohmann/json.hpp>

class QNetworkAccessManager;
class QNetworkReply;

namespace pelvaro {

using Json = nlohmann::ordered_json;
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Kinds of a failed HTTP call; their names are what the telemetry reports.
enum class ApiErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancelled,
    ConnectionError,
    Unknown,
};
QString apiErrorKindName(ApiErrorKind kind);

struct MultipartForm {
    struct File {
        QString field;
        QString fileName;
        QByteArray data;
        QByteArray contentType = "application/octet-stream";
    };
    QList<QPair<QString, QString>> fields;
    QList<File> files;
};

class ApiClient;

// The options of one call. A retry re-sends this same object, so its extra
// data (retry counters) survives re-sending.
struct ApiRequest {
    QString method = "GET";
    QString path;                           // relative to the client's base URL
    QList<QPair<QString, QString>> query;   // in the caller's order
    std::optional<Json> body;
    std::optional<MultipartForm> form;
    HttpHeaders headers;
    std::optional<int> connectTimeoutMs;   // overrides the client's
    std::optional<int> receiveTimeoutMs;
    std::optional<int> sendTimeoutMs;
    bool plainBody = false;                // hand the body over as text instead of decoding it
    QVariantMap extra;
    QPointer<ApiClient> client;

    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
    std::optional<QByteArray> header(const QByteArray& name) const;
};
using ApiRequestPtr = std::shared_ptr<ApiRequest>;

struct ApiResponse {
    int status = 0;
    Json data;          // decoded JSON, or the text when the body is no JSON or plainBody was asked
    QByteArray raw;
    HttpHeaders headers;
    ApiRequestPtr request;
};

struct ApiError {
    ApiErrorKind kind = ApiErrorKind::Unknown;
    ApiRequestPtr request;
    std::optional<ApiResponse> response;
    QString message;
};

class ApiOutcome {
public:
    ApiOutcome(ApiResponse response) : value_(std::move(response)) {}
    ApiOutcome(ApiError error) : value_(std::move(error)) {}
    bool ok() const { return std::holds_alternative<ApiResponse>(value_); }
    const ApiResponse& response() const { return std::get<ApiResponse>(value_); }
    const ApiError& error() const { return std::get<ApiError>(value_); }

private:
    std::variant<ApiResponse, ApiError> value_;
};
using ApiCallback = std::function<void(const ApiOutcome&)>;

// Continuations handed to interceptor hooks; a hook calls exactly one of them, now or later.
struct RequestContinuation {
    std::function<void(const ApiRequestPtr&)> next;
    std::function<void(const ApiResponse&)> resolve;
    std::function<void(const ApiError&)> reject;
};
struct ResponseContinuation {
    std::function<void(const ApiResponse&)> next;
    std::function<void(const ApiError&)> reject;
};
struct ErrorContinuation {
    std::function<void(const ApiError&)> next;
    std::function<void(const ApiResponse&)> resolve;
};

class ApiInterceptor {
public:
    virtual ~ApiInterceptor() = default;
    virtual void onRequest(const ApiRequestPtr& request, RequestContinuation k) { k.next(request); }
    virtual void onResponse(const ApiResponse& response, ResponseContinuation k) { k.next(response); }
    virtual void onError(const ApiError& error, ErrorContinuation k) { k.next(error); }
};

struct ApiClientOptions {
    QString baseUrl;
    int connectTimeoutMs = 10'000;
    int receiveTimeoutMs = 30'000;
    HttpHeaders defaultHeaders;
};

// HTTP client over QNetworkAccessManager with an interceptor chain, separate
// connect and receive time-outs, and "valid status" = present and at most 399.
class ApiClient : public QObject {
    Q_OBJECT
public:
    explicit ApiClient(ApiClientOptions options, QObject* parent = nullptr);
    ~ApiClient() override;

    const ApiClientOptions& options() const { return options_; }
    void setBaseUrl(const QString& baseUrl) { options_.baseUrl = baseUrl; }
    void addInterceptor(std::shared_ptr<ApiInterceptor> interceptor);

    // Runs the request through the whole chain. The callback runs on the event loop, never inside send(),
    // at most once, and is let go once it has run.
    void send(const ApiRequestPtr& request, ApiCallback callback);

    // Ends every call under way: replies are aborted, and each callback not yet
    // run gets a cancellation later, from the event loop, as does every call sent
    // afterwards. Its owner calls it when it goes, so that a callback holding a
    // holder of this client cannot keep the client alive. Destroying the client
    // aborts its replies and lets their callbacks go without running them.
    void shutdown();

    void get(const QString& path, ApiCallback callback, QList<QPair<QString, QString>> query = {});
    void post(const QString& path, const Json& body, ApiCallback callback);
    void patch(const QString& path, const Json& body, ApiCallback callback);
    void put(const QString& path, const Json& body, ApiCallback callback);
    void del(const QString& path, ApiCallback callback, std::optional<Json> body = std::nullopt);

    static ApiRequestPtr makeRequest(const QString& method, const QString& path);

private:
    void runRequestHooks(size_t index, const ApiRequestPtr& request, std::shared_ptr<ApiCallback> done);
    void runResponseHooks(size_t index, const ApiResponse& response, std::shared_ptr<ApiCallback> done);
    void runErrorHooks(size_t index, const ApiError& error, std::shared_ptr<ApiCallback> done);
    void transmit(const ApiRequestPtr& request, std::shared_ptr<ApiCallback> done);
    void endCalls(bool cancel);
    void finishTransport(QNetworkReply* reply, const ApiRequestPtr& request, std::optional<ApiErrorKind> timedOut,
                         std::shared_ptr<ApiCallback> done);

    struct Call {
        std::weak_ptr<ApiCallback> done;
        ApiRequestPtr request;
    };

    ApiClientOptions options_;
    QNetworkAccessManager* network_;
    std::vector<std::shared_ptr<ApiInterceptor>> interceptors_;
    std::vector<Call> calls_;
    bool closed_ = false;
};

}  // namespace pelvaro
