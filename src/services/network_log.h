#pragma once

#include <QString>

#include <optional>
#include <vector>

// A record carries its meta object by value.
#include <nlohmann/json.hpp>

namespace pelvaro {

// One structured record of the network layer (feature "network").
struct NetworkLogRecord {
    QString level;  // "info", "warning", "error"
    QString event;
    QString route;
    std::optional<int> httpStatus;
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
};

class NetworkLogger {
public:
    virtual ~NetworkLogger() = default;
    virtual void log(const NetworkLogRecord& record) = 0;
};

class RecordingNetworkLogger : public NetworkLogger {
public:
    void log(const NetworkLogRecord& record) override { records.push_back(record); }
    std::vector<NetworkLogRecord> named(const QString& event) const {
        std::vector<NetworkLogRecord> out;
        for (const auto& r : records)
            if (r.event == event) out.push_back(r);
        return out;
    }
    std::vector<NetworkLogRecord> records;
};

}  // namespace pelvaro
