#pragma once

// In-memory view state of the collection pages, so a return finds the page,
// its data and its scroll offset as they were. Lasts for one run.

#include "core/provider_container.h"
#include "library/library_models.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace pelvaro {

struct PageStateEntry {
    QString routeKey;
    QVariantMap params;
    std::optional<CollectionGamesPageData> data;
    double scrollOffset = 0;
    QVariantMap extra;
    // routeKey, or routeKey + "|" + the params as compact JSON with sorted keys.
    QString cacheKey() const;
};

class PageStateCache {
public:
    std::optional<PageStateEntry> lookup(const QString& routeKey, const QVariantMap& params) const;
    void put(const PageStateEntry& entry);
    int size() const { return int(entries_.size()); }

private:
    QHash<QString, PageStateEntry> entries_;
};

inline const Provider<PageStateCache> pageStateCacheProvider{
    "pageStateCacheProvider", [](Ref&) { return std::make_shared<PageStateCache>(); }};

}  // namespace pelvaro
