#pragma once

// Uploads a framed avatar picture to the image host and keeps the state of the
// last upload. The host is another service: it gets no server key.

#include "core/json_reader.h"
#include "core/provider_container.h"
#include "services/result.h"
#include "shared/widgets/avatar.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace pelvaro {

class ApiClient;

enum class AvatarUploadFailureKind { network, server, parse, timeout };

// A Failure whose message is the fixed text of its kind.
Failure avatarUploadFailure(AvatarUploadFailureKind kind);

// The file part's name and type follow the bytes: "avatar.jpg"/"image/jpeg",
// "avatar.png"/"image/png", "avatar.webp"/"image/webp"; anything else goes as PNG.
struct AvatarFileType {
    QString fileName;
    QByteArray contentType;
};
AvatarFileType avatarFileTypeOf(const QByteArray& bytes);

// The URL of an upload reply: "url", then "data"."url", then "path", then
// "location" of an object, or the text of a text body. Throws
// std::invalid_argument when the value found is no text.
std::optional<QString> avatarUrlFromReply(const Json& body);

class AvatarUploaderRepo {
public:
    explicit AvatarUploaderRepo(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // POST "/upload/avatar": "file", then "avatar_url" (the user's id) when there is one.
    QFuture<Result<AvatarUrl>> upload(const QByteArray& bytes, const std::optional<QString>& userId);

private:
    std::shared_ptr<ApiClient> client_;
};

extern const Provider<AvatarUploaderRepo> avatarUploaderRepoProvider;

struct AvatarUploadState {
    enum class Phase { idle, uploading, succeeded, failed };
    Phase phase = Phase::idle;
    std::optional<AvatarUrl> url;
    std::optional<Failure> failure;
    bool operator==(const AvatarUploadState& o) const {
        return phase == o.phase && url == o.url && (failure ? o.failure && failure->message == o.failure->message : !o.failure);
    }
};

class AvatarUploaderController : public Notifier<AvatarUploadState> {
public:
    explicit AvatarUploaderController(std::shared_ptr<AvatarUploaderRepo> repo);
    // The URL, or none when the upload failed (the state holds the failure).
    QFuture<std::optional<AvatarUrl>> upload(const QByteArray& bytes, const std::optional<QString>& userId);

    void dispose() override;

private:
    std::shared_ptr<AvatarUploaderRepo> repo_;
    // Cleared on disposal: a late reply then only completes its future.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern const NotifierProvider<AvatarUploaderController> avatarUploaderControllerProvider;

}  // namespace pelvaro
