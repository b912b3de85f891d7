/*
 * Listens to incoming socket messages and keeps the share frames in arrival order, except one that
 * sets off a scripted close.
 */
#include "devserver/share_module.h"

#include "devserver/ws_module.h"

#include <QWebSocket>

#include <limits>

namespace devserver {

ShareModule::ShareModule(DevServer& server) : server_(server) {
    // The callback holds `this`, so the module must live as long as messages can reach it.
    server_.ws().addWatcher([this](QWebSocket* client, const Json& message) {
        const std::string event = message.value("event", std::string());
        if (event != "game:share:friend" && event != "game:share:group") return false;
        if (closeNext_) {
            closeNext_ = false;
            // Refusal is set before the cut, so a client that reconnects at once already meets it;
            // allowReconnects() puts the count back to 0.
            if (refuseAfterClose_) server_.ws().refuseHandshakes(std::numeric_limits<int>::max());
            client->abort();
            return true;
        }
        shares_.append(Share{server_.ws().userOf(client), message});
        return false;
    });
}

QList<ShareModule::Share> ShareModule::sharesBy(const QString& userId) const {
    QList<Share> out;
    for (const auto& s : shares_)
        if (s.senderId == userId) out.append(s);
    return out;
}

void ShareModule::allowReconnects() { server_.ws().refuseHandshakes(0); }

}  // namespace devserver
