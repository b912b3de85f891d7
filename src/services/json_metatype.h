#pragma once

// JSON maps travel through queued signals and signal spies.

#include <QMetaType>

#include <nlohmann/json.hpp>

Q_DECLARE_METATYPE(nlohmann::ordered_json)
