#pragma once

#include "devserver/dev_server.h"

#include <QHash>
#include <QList>
#include <QString>

namespace devserver {

// Records every "game:share:friend" and "game:share:group" frame by the user
// who sent it; relays nothing itself (the social module turns a friend share
// into a chat card). Script: close the sender's socket at the next share frame
// (that frame is lost) and refuse reconnects until allowed again.
class ShareModule {
public:
    explicit ShareModule(DevServer& server);

    struct Share {
        QString senderId;  // the socket's user, empty for a socket without one
        Json frame;
    };
    QList<Share> shares() const { return shares_; }
    QList<Share> sharesBy(const QString& userId) const;
    void clear() { shares_.clear(); }

    void closeAtNextShare(bool refuseReconnects = true) {
        closeNext_ = true;
        refuseAfterClose_ = refuseReconnects;
    }
    // Handshakes are accepted again.
    void allowReconnects();

private:
    DevServer& server_;
    QList<Share> shares_;
    bool closeNext_ = false;
    bool refuseAfterClose_ = true;
};

}  // namespace devserver
