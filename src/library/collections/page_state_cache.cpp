/*
 * Builds a text key from a route and its parameters and keeps one page state under each key, so
 * put() and lookup() meet only when both agree.
 */
#include "library/collections/page_state_cache.h"

#include <QStringList>

#include <algorithm>

namespace pelvaro {

namespace {

// Integer kinds all become a signed 64-bit number, so an int 2 and a qint64 2 give the same key.
Json valueJson(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return nullptr;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    case QMetaType::Double: return v.toDouble();
    case QMetaType::Bool: return v.toBool();
    default: return v.toString().toStdString();
    }
}

}  // namespace

// Route "a" with page 2 and lang "vi" gives a|{"lang":"vi","page":2}.
QString PageStateEntry::cacheKey() const {
    if (params.isEmpty()) return routeKey;
    QStringList keys = params.keys();
    std::sort(keys.begin(), keys.end());  // code-unit order
    Json sorted = Json::object();
    for (const QString& key : keys) sorted[key.toStdString()] = valueJson(params.value(key));
    return routeKey + QLatin1Char('|') + QString::fromStdString(sorted.dump());
}

std::optional<PageStateEntry> PageStateCache::lookup(const QString& routeKey, const QVariantMap& params) const {
    PageStateEntry probe;
    probe.routeKey = routeKey;
    probe.params = params;
    auto it = entries_.find(probe.cacheKey());
    if (it == entries_.end()) return std::nullopt;
    return *it;
}

// An entry with the same key is replaced.
void PageStateCache::put(const PageStateEntry& entry) { entries_.insert(entry.cacheKey(), entry); }

}  // namespace pelvaro
