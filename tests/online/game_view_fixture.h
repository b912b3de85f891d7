/*
 * Gives view tests ready chat and player values, and a window world whose time they control.
 * ClockWorld hands one shared manual clock to the container as its view clock and keeps its own
 * handle on it; a test moves time through advance(), which then runs the event loop.
 */
#pragma once

// A shown window over a container whose views run on a hand-driven clock.

#include "online/view_clock.h"
#include "ui_fixture.h"

#include <memory>

namespace gameviewtest {

using namespace pelvaro;

inline RoomChatMessage chat(const QString& user, const QString& name, const QString& text, qint64 ts,
                            bool spectator = false, std::optional<QString> avatar = std::nullopt) {
    RoomChatMessage m;
    m.userId = user;
    m.username = name;
    m.message = text;
    m.timestamp = ts;
    m.isSpectator = spectator;
    m.avatar = avatar;
    return m;
}

inline RoomPlayer player(const QString& id, const QString& name, int elo, std::optional<QString> country = {},
                         std::optional<QString> avatar = {}) {
    RoomPlayer p;
    p.odId = id;
    p.username = name;
    p.elo = elo;
    p.country = country;
    p.avatar = avatar;
    return p;
}

struct ClockWorld {
    std::shared_ptr<ManualViewClock> clock;
    // Built in the constructor body, not the initializer list, because the clock override must be
    // ready first. Being declared after the clock, it is destroyed before this handle on it.
    std::unique_ptr<uitest::UiWorld> world;

    explicit ClockWorld(uitest::Look look = uitest::Look(), qreal animationScale = 0)
        : clock(std::make_shared<ManualViewClock>(1'700'000'000'000, animationScale)) {
        std::vector<Override> extra;
        extra.push_back(viewClockProvider.overrideWithValue(std::static_pointer_cast<ViewClock>(clock)));
        world = std::make_unique<uitest::UiWorld>(look, std::move(extra));
    }
    QWidget* page() const { return world->page; }
    void advance(qint64 ms) {
        clock->advance(ms);
        QCoreApplication::processEvents();
    }
};

inline uitest::Look lookIn(const QString& language) {
    uitest::Look l;
    l.language = language;
    l.size = QSize(1280, 720);
    return l;
}

}  // namespace gameviewtest
