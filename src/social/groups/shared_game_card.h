#pragma once

// The card of a shared game, as both chats show a "game_invite" message.

#include "core/provider_container.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace pelvaro {

// What a "game_invite" message's text describes; none unless it is a JSON object.
struct SharedGame {
    QString roomId, gameId, white, black, sharedBy;
    double gameType = 2;
    bool blind() const { return gameType == 3; }
    static std::optional<SharedGame> fromText(const QString& text);
};

// Opens the watched game a payload shares: "/spectator/" + room, with
// {"gameId"} when it names one. `before` runs first (a sheet closes so the
// page is not left under it). False, and nothing done, without a room.
bool openSharedGame(ProviderContainer& container, const QString& payloadText, const std::function<void()>& before);

// A shared game in a chat: type, players, live or ended, and a button that opens it.
class SharedGameCard : public QWidget {
    Q_OBJECT
public:
    enum class Status { unknown, live, ended };
    SharedGameCard(ProviderContainer& container, const QString& payloadText, std::function<void()> onOpen,
                   QWidget* parent = nullptr);
    Status status() const { return status_; }
    bool hasPayload() const { return game_.has_value(); }
    QString titleText() const;
    QString statusText() const;
    QString buttonText() const;
    QString emoji() const;
    QPushButton* button() const { return button_; }

signals:
    void statusChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void checkStatus();
    void setStatus(Status s);
    void refresh();
    ProviderContainer& container_;
    std::optional<SharedGame> game_;
    std::function<void()> onOpen_;
    Status status_ = Status::unknown;
    QLabel* emoji_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* chip_ = nullptr;
    QWidget* ring_ = nullptr;
    QPushButton* button_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelvaro
