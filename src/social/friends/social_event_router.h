#pragma once

#include "core/provider_container.h"
#include "services/http_client.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pelvaro {

class SystemEventRouter;

// A snack bar of a fixed colour on the notice layer.
void showSocialSnack(ProviderContainer& container, const QString& text, const QColor& fill, int durationMs);

// The fixed title and text of a friend-request notice (the server's own otherwise).
struct FriendNoticeTexts {
    QString title;
    QString text;
    QString name;  // "Unknown" without "from_username"
};
FriendNoticeTexts friendNoticeTexts(const Json& data, const QString& kind);

// The two lines of a received invitation.
QString inviteKindLine(const Json& metadata);
QString inviteTimeLine(const Json& metadata);

// The app-wide listener on the system stream: home counters, friend notices,
// invitation notices. Popups go over `host()`; without one nothing is shown.
class SocialEventRouter : public QObject {
    Q_OBJECT
public:
    SocialEventRouter(ProviderContainer& container, std::function<QWidget*()> host, QObject* parent = nullptr);
    void attach(SystemEventRouter* router);
    void onSystemEvent(const Json& message);

    // The delay before an accepted invitation opens the game; tests shorten it.
    static QString gameLocation(const QString& roomId);

    // Answers of the friend-request notice (also the notice's buttons).
    void answerFriendRequest(const QString& senderId, const QString& action, std::function<void()> done);
    void blockSender(const QString& senderId, std::function<void()> done);

    // Tests: the last popup shown, its title.
    QPointer<QWidget> lastPopup;
    QString lastPopupTitle;

signals:
    void friendNoticeShown(const QString& kind);
    void navigated(const QString& location);

private:
    void showFriendNotice(const Json& data, const QString& kind);
    void onGameInvite(const Json& data, const QString& kind);
    void showReceivedInvite(const Json& metadata);
    void showNotice(const QString& title, const QString& text);
    QWidget* showPopup(const QString& title, QWidget* content, bool dismissible, std::function<void(int result)> ended);

    ProviderContainer& container_;
    std::function<QWidget*()> host_;
    QMetaObject::Connection subscription_;
    int navigateDelayMs_ = 300;
};
extern const Provider<SocialEventRouter> socialEventRouterProvider;
// The notice layer's host for the router above (the app root sets it).
inline const StateProvider<std::function<QWidget*()>> socialNoticeHostProvider{
    "socialNoticeHostProvider", [](Ref&) { return std::function<QWidget*()>(); }};

}  // namespace pelvaro
