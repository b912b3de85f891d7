#include "online/status_text.h"

#include "core/app_localizations.h"

#include <QHash>

namespace pelvaro {

StatusText StatusText::of(Kind kind, QString detail) {
    StatusText s(std::move(detail));
    s.kind_ = kind;
    return s;
}

QString StatusText::text() const {
    const AppLocalizations* table = AppLocalizations::current();
    return text(table && table->isVietnamese());
}

QString StatusText::text(bool vi) const {
    switch (kind_) {
    case Kind::plain: return detail_;
    case Kind::reconnecting: return vi ? QStringLiteral("Đang kết nối lại...") : QStringLiteral("Reconnecting...");
    case Kind::resumeTimeout:
        return vi ? QStringLiteral("Thời gian kết nối máy chủ quá lâu, ván đấu có thể đã kết thúc.")
                  : QStringLiteral("The server took too long to answer; the game may have ended.");
    case Kind::roomNotFound:
        return vi ? QStringLiteral("Ván đấu đã kết thúc do server khởi động lại.")
                  : QStringLiteral("The game ended because the server restarted.");
    case Kind::socketDown:
        return vi ? QStringLiteral("Server chưa thể kết nối (WebSocket rớt mạng) - xin vui lòng thử lại sau.")
                  : QStringLiteral("Cannot reach the server (WebSocket connection lost) - please try again later.");
    case Kind::reconnectFailed:
        return (vi ? QStringLiteral("Lỗi kết nối lại: ") : QStringLiteral("Reconnect error: ")) + detail_;
    }
    return detail_;
}

size_t StatusText::hash() const { return qHash(detail_) ^ (size_t(kind_) * 0x9e3779b9u); }

}  // namespace pelvaro
