/*
 * Collects milestones of one start in memory and mirrors them to the key-value store, so that a
 * later start can still send them. mark() opens the session when needed, appends a shortened
 * record and calls persistPending(), which merges the run with what the store already holds.
 * flushToAnalytics() sends that same merge and then empties both places. Because merging drops
 * duplicates by key, the whole run can be written again after each mark.
 */
#include "telemetry/startup_telemetry.h"

#include "core/app_analytics.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"

#include <QDateTime>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

qint64 wallClockMs() {
    // Microseconds divided toward negative infinity, as the records' creation time.
    const qint64 micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
    // Integer division cuts toward zero, so the negative branch adds 999 first: -1500 gives
    // -((1500 + 999) / 1000) = -2, where plain division would give -1.
    return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}

// Creation time and detail stay out of the key, so two records that differ only there count as one
// milestone. sanitize() turns "|" into "_", which keeps the separator out of the texts that mark()
// records.
QString keyOf(const StartupMilestone& r) {
    return r.sessionId + QLatin1Char('|') + r.step + QLatin1Char('|') + r.status + QLatin1Char('|') +
           QString::number(r.elapsedMs);
}

}  // namespace

nlohmann::ordered_json StartupMilestone::toJson() const {
    nlohmann::ordered_json json{{"session_id", sessionId.toStdString()},
                                {"step", step.toStdString()},
                                {"status", status.toStdString()},
                                {"elapsed_ms", elapsedMs},
                                {"created_at_ms", createdAtMs}};
    // Left out when there is none; fromJson() reads the missing key back as none, so a record
    // survives the round trip unchanged.
    if (detail) json["detail"] = detail->toStdString();
    return json;
}

std::optional<StartupMilestone> StartupMilestone::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return std::nullopt;
    auto text = [&](const char* key) -> std::optional<QString> {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    auto whole = [&](const char* key) -> std::optional<qint64> {
        const auto it = json.find(key);
        // A number written as 12.0 is parsed as floating point and refused, which rejects the
        // record.
        if (it == json.end() || !it->is_number_integer()) return std::nullopt;
        return it->get<qint64>();
    };
    StartupMilestone r;
    const auto session = text("session_id"), step = text("step"), status = text("status");
    const auto elapsed = whole("elapsed_ms"), created = whole("created_at_ms");
    if (!session || !step || !status || !elapsed || !created) return std::nullopt;
    r.sessionId = *session;
    r.step = *step;
    r.status = *status;
    r.elapsedMs = *elapsed;
    r.createdAtMs = *created;
    // The one optional field: a missing or mistyped detail becomes none and the record is kept.
    r.detail = text("detail");
    return r;
}

// An empty `epochMs` selects wallClockMs().
StartupTelemetry::StartupTelemetry(std::shared_ptr<LocalStore> store, std::function<qint64()> epochMs)
    : store_(std::move(store)), epochMs_(epochMs ? std::move(epochMs) : std::function<qint64()>(wallClockMs)) {}

void StartupTelemetry::start() {
    if (!sessionId_.isEmpty()) return;
    // Must be set before mark(), which calls start() while the id is empty and would otherwise
    // recurse without end.
    sessionId_ = QStringLiteral("startup_") + QString::number(epochMs_());
    stopwatch_.start();
    mark(QStringLiteral("bootstrap_begin"));
}

QString StartupTelemetry::sanitize(const QString& text, int limit) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                             u == '_' || u == '.' || u == '/' || u == ':' || u == '-';
        const QChar next = allowed ? c : QLatin1Char('_');
        // Tests the output, so underscores already in the text collapse too: "a b__c" becomes
        // "a_b_c".
        if (next == QLatin1Char('_') && out.endsWith(QLatin1Char('_'))) continue;
        out.append(next);
    }
    return out.size() > limit ? out.left(limit) : out;
}

void StartupTelemetry::mark(const QString& step, const QString& status, const std::optional<QString>& detail,
                            std::optional<qint64> elapsedMs) {
    // Telemetry must not break the start it measures, so exceptions end here.
    try {
        if (sessionId_.isEmpty()) start();
        StartupMilestone r;
        r.sessionId = sessionId_;
        r.step = sanitize(step, 40);
        r.status = sanitize(status, 24);
        if (detail) r.detail = sanitize(*detail, 90);
        // The parameter hides the method of the same name, hence `this->`.
        r.elapsedMs = elapsedMs.value_or(this->elapsedMs());
        r.createdAtMs = epochMs_();
        records_.push_back(r);
        // The oldest go first: with 81 records, the range from begin to end - 80 is one record.
        if (records_.size() > size_t(kMaxRecords)) records_.erase(records_.begin(), records_.end() - kMaxRecords);
        QString line = QStringLiteral("[StartupTelemetry] ") + r.step + QStringLiteral(" status=") + r.status +
                       QStringLiteral(" elapsed=") + QString::number(r.elapsedMs) + QStringLiteral("ms");
        if (r.detail) line += QStringLiteral(" detail=") + *r.detail;
        consolePrint(line);
        persistPending();
    } catch (...) {
    }
}

std::vector<StartupMilestone> StartupTelemetry::loadPending() const {
    std::vector<StartupMilestone> out;
    try {
        const std::optional<QString> text = store_ ? store_->getString(kPendingKey) : std::nullopt;
        if (!text || text->isEmpty()) return out;
        // Unreadable text becomes a null value, fails the array check below and counts as nothing
        // pending.
        const auto json = parseJson(text->toStdString()).value_or(Json());
        if (!json.is_array()) return out;
        for (const auto& element : json)
            if (auto r = StartupMilestone::fromJson(element)) out.push_back(*r);
    } catch (...) {
        // A failure midway gives an empty list, not a partial one.
        out.clear();
    }
    return out;
}

std::vector<StartupMilestone> StartupTelemetry::merge(std::vector<StartupMilestone> stored,
                                                      const std::vector<StartupMilestone>& run) {
    std::vector<StartupMilestone> all;
    std::map<QString, size_t> position;
    stored.insert(stored.end(), run.begin(), run.end());
    for (auto& r : stored) {
        const QString key = keyOf(r);
        const auto it = position.find(key);
        if (it != position.end()) {
            // The stored index stays valid because `all` only grows inside this loop.
            all[it->second] = r;
            continue;
        }
        position.emplace(key, all.size());
        all.push_back(r);
    }
    // Stable, so records created in the same millisecond keep their order, stored ones before
    // those of the run.
    std::stable_sort(all.begin(), all.end(), [](const StartupMilestone& a, const StartupMilestone& b) {
        return a.createdAtMs < b.createdAtMs;
    });
    // Runs after sorting, so the oldest by creation are cut: 50 stored and 40 new distinct records
    // make 90, and the first 10 go.
    if (all.size() > size_t(kMaxRecords)) all.erase(all.begin(), all.end() - kMaxRecords);
    return all;
}

void StartupTelemetry::holdWrites(bool hold) {
    held_ = hold;
    // Writes only if a persistPending() was put off during the hold.
    if (!hold && unwritten_) persistPending();
}

void StartupTelemetry::persistPending() {
    try {
        if (held_) {
            unwritten_ = true;
            return;
        }
        unwritten_ = false;
        if (!store_) return;
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        // Merging with the stored list keeps the records of earlier starts, which a plain write of
        // `records_` would erase.
        for (const auto& r : merge(loadPending(), records_)) array.push_back(r.toJson());
        store_->setString(kPendingKey, QString::fromStdString(array.dump()));
    } catch (...) {
    }
}

void StartupTelemetry::flushToAnalytics(const AppAnalytics& analytics) {
    if (!analytics.isAvailable()) return;
    for (const auto& r : merge(loadPending(), records_))
        analytics.logStartupMilestone(r.sessionId, r.step, r.status, r.elapsedMs, r.detail);
    // Memory and store are both cleared, since either one left over would be sent again by the
    // next flush. The session id stays, so later marks still belong to this start.
    records_.clear();
    try {
        if (store_) store_->remove(kPendingKey);
    } catch (...) {
    }
}

const Provider<StartupTelemetry> startupTelemetryProvider{"startupTelemetryProvider", [](Ref& ref) {
    return std::make_shared<StartupTelemetry>(ref.read(localStoreProvider));
}};

}  // namespace pelvaro
