/*
 * Runs tests against a DevServer held in the test itself and gives them users that reach it over
 * real HTTP and WebSocket. GroupWorld's constructor starts listening; user() then registers an
 * account, issues a token and hands that one token to both the REST interceptor and the socket
 * login. The socket opens only when a test calls User::connect(). Replies come through callbacks
 * on the event loop, so await blocks on one reply while settle just lets the loop run for a while.
 */
#pragma once

// The development server on loopback and users that each have their own REST
// client (bearer token) and WebSocket repository.
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/group_module.h"
#include "devserver/ws_module.h"
#include "await_answer.h"
#include "services/access_token_source.h"
#include "services/app_config_service.h"
#include "services/http_client.h"
#include "services/ws_connection.h"
#include "services/ws_repo.h"
#include "social/groups/group_chat_state.h"
#include "social/groups/group_repository.h"
#include "core/theme_controller.h"
#include "shell/popups/sheet_look.h"
#include "fixed_bearer.h"

#include <QWidget>
#include <QtTest>

#include <memory>
#include <vector>

namespace grouptest {

using namespace pelvaro;
using devserver::Fault;

class FixedToken : public AccessTokenSource {
public:
    QString token;
    void getAccessToken(std::function<void(std::optional<QString>)> done) override { done(token); }
};

struct User {
    QString id;
    FixedToken tokens;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<GroupRepository> repo;
    std::unique_ptr<WsConnection> connection;
    // Holds the raw pointer of connection, so it stands after it: members die in reverse order and
    // the repository goes first.
    std::unique_ptr<WsRepo> ws;

    // Works only for a user made with withSocket; otherwise ws is null.
    bool connect() {
        ws->connect(tokens.token);
        return QTest::qWaitFor([&] { return ws->isConnected(); }, 5000);
    }
};

template <class T>
GroupReply<T> await(const std::function<void(std::function<void(GroupReply<T>)>)>& call) {
    auto r = testsupport::awaitAnswer<GroupReply<T>>(call, 5000);
    // The result is dereferenced next, so a time-out ends the whole run here.
    if (!r) qFatal("no answer from the group repository");
    return *r;
}

inline void settle(int ms = 40) { QTest::qWait(ms); }

// A host standing for the page under a sheet or a dialog: its ground follows the theme shown.
inline void groundLikeThePage(QWidget* host, ThemeController& theme) {
    host->setObjectName("shotWindow");
    auto ground = [host, &theme] {
        host->setStyleSheet(QStringLiteral("#shotWindow{background:%1;}")
                                .arg(pageGroundStops(theme.colors().isDark()).first().second.name()));
    };
    ground();
    // With host as context the connection goes with the host, so no later theme change reaches a
    // destroyed widget.
    QObject::connect(&theme, &ThemeController::changed, host, ground);
}

struct GroupWorld {
    devserver::DevServer server;
    AppConfigService config{nullptr, {}};
    std::vector<std::unique_ptr<User>> users;

    GroupWorld() {
        if (!server.listen()) qFatal("cannot listen");
    }
    devserver::GroupModule& groups() { return server.groups(); }

    User& user(const QString& name, bool withSocket = true) {
        // On the heap, because the reference returned below and the pointer to tokens given to the
        // WsRepo must stay good when the vector grows.
        auto u = std::make_unique<User>();
        u->id = server.auth().addUser(name + "@test.local", "pw", name);
        u->tokens.token = server.auth().issueToken(u->id);
        ApiClientOptions options;
        options.baseUrl = server.httpUrl();
        options.receiveTimeoutMs = 3000;
        u->api = std::make_shared<ApiClient>(options);
        u->api->addInterceptor(std::make_shared<testsupport::FixedBearer>(u->tokens.token));
        u->repo = std::make_shared<GroupRepository>(u->api);
        if (withSocket) {
            u->connection = std::make_unique<WsConnection>(server.wsUrl(), QString());
            u->connection->setHandshakeTimeout(2000);
            u->ws = std::make_unique<WsRepo>(u->connection.get(), [t = &u->tokens] { return t; }, &config, [] {});
            u->ws->setRetryTiming({10, 3, 0});
        }
        users.push_back(std::move(u));
        return *users.back();
    }

    // A private group with these members; the first is its admin.
    QString privateGroup(const QString& name, const QList<User*>& members, bool approval = false) {
        devserver::GroupModule::Group g;
        g.name = name;
        g.requireApproval = approval;
        const QString id = groups().addGroup(g);
        for (int i = 0; i < members.size(); ++i) groups().addMember(id, members[i]->id, i == 0);
        return id;
    }
};

}  // namespace grouptest
