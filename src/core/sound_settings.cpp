/*
 * Keeps the sound switch and its stored text in step, reading the text once during construction.
 */
#include "core/sound_settings.h"

namespace pelvaro {

SoundEnabledNotifier::SoundEnabledNotifier(std::shared_ptr<LocalStore> store)
    : Notifier(true), store_(std::move(store)) {
    load();
}

void SoundEnabledNotifier::load() {
    const auto stored = store_ ? store_->getString(QString::fromLatin1(kKey)) : std::nullopt;
    // An absent value also differs from "false", so a missing store or entry leaves the sound on.
    setState(stored != QLatin1String("false"));
}

void SoundEnabledNotifier::toggle() {
    const bool next = !state();
    setState(next);
    if (store_) store_->setString(QString::fromLatin1(kKey), next ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace pelvaro
