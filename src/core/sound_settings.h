#pragma once

#include "core/local_store.h"
#include "core/provider_container.h"

namespace pelvaro {

// The sound switch: on from creation until "settings.sound_enabled" has been
// read; only the stored text "false" turns it off.
class SoundEnabledNotifier : public Notifier<bool> {
public:
    static constexpr const char* kKey = "settings.sound_enabled";

    explicit SoundEnabledNotifier(std::shared_ptr<LocalStore> store);

    void load();
    // Flips the switch at once, then stores "true" or "false".
    void toggle();

private:
    std::shared_ptr<LocalStore> store_;
};

inline const NotifierProvider<SoundEnabledNotifier> soundEnabledProvider{
    "soundEnabledProvider",
    [](Ref& ref) { return std::make_unique<SoundEnabledNotifier>(ref.read(localStoreProvider)); }};

}  // namespace pelvaro
