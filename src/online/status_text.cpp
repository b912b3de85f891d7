#include "online/status_text.h"

#include "core/app_localizations.h"
#include "core/text_translator.h"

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
    case Kind::reconnecting: return translatedText(/*% "Reconnecting..." */ QT_TRID_NOOP("online_reconnecting"), vi);
    case Kind::resumeTimeout:
        return translatedText(/*% "The server took too long to answer; the game may have ended." */ QT_TRID_NOOP("online_server_took_too_long_answer"), vi);
    case Kind::roomNotFound:
        return translatedText(/*% "The game ended because the server restarted." */ QT_TRID_NOOP("online_game_ended_because_server_restarted"), vi);
    case Kind::socketDown:
        return translatedText(/*% "Cannot reach the server (WebSocket connection lost) - please try again later." */ QT_TRID_NOOP("online_cannot_reach_server_websocket_connection"), vi);
    case Kind::reconnectFailed:
        return (translatedText(/*% "Reconnect error: " */ QT_TRID_NOOP("online_reconnect_error"), vi)) + detail_;
    }
    return detail_;
}

size_t StatusText::hash() const { return qHash(detail_) ^ (size_t(kind_) * 0x9e3779b9u); }

}  // namespace pelvaro
