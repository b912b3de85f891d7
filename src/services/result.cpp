#include "services/result.h"

namespace pelvaro {

QString Failure::defaultText(FailureKind kind, bool vietnamese) {
    switch (kind) {
    case FailureKind::Network: return vietnamese ? QStringLiteral("Lỗi mạng") : QStringLiteral("Network error");
    case FailureKind::Server: return vietnamese ? QStringLiteral("Lỗi máy chủ") : QStringLiteral("Server error");
    case FailureKind::Cache: return vietnamese ? QStringLiteral("Lỗi bộ nhớ cache") : QStringLiteral("Cache error");
    case FailureKind::Auth:
        return vietnamese ? QStringLiteral("Lỗi xác thực") : QStringLiteral("Authentication error");
    case FailureKind::NotFound:
        return vietnamese ? QStringLiteral("Không tìm thấy tài nguyên") : QStringLiteral("Resource not found");
    case FailureKind::Unexpected:
        return vietnamese ? QStringLiteral("Lỗi không xác định") : QStringLiteral("Unexpected error");
    }
    return vietnamese ? QStringLiteral("Lỗi không xác định") : QStringLiteral("Unknown error");
}

QString Failure::localizedMessage(const std::optional<QString>& language) const {
    if (!language) return message;
    if (!message.isEmpty()) return message;
    return defaultText(kind, *language == QLatin1String("vi"));
}

}  // namespace pelvaro
