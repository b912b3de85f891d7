/*
 * Adapts the app's LocalStore to the narrow interface the style notifier uses, forwarding each
 * call unchanged, so the notifier itself does not depend on the concrete store.
 */
#pragma once

#include "board/board_style_settings.h"
#include "core/local_store.h"

#include <memory>

namespace pelvaro {

// The style settings on the app's key-value store.
class LocalStoreStyleStore : public StyleSettingsStore {
public:
    // The store must not be null, because every method dereferences it; ownership is shared.
    explicit LocalStoreStyleStore(std::shared_ptr<LocalStore> store) : store_(std::move(store)) {}
    std::optional<QString> getString(const QString& key) override { return store_->getString(key); }
    bool setString(const QString& key, const QString& value) override { return store_->setString(key, value); }
    std::optional<bool> getBool(const QString& key) override { return store_->getBool(key); }
    bool setBool(const QString& key, bool value) override { return store_->setBool(key, value); }

private:
    std::shared_ptr<LocalStore> store_;
};

}  // namespace pelvaro
