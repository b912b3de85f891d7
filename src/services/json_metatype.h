#pragma once

// JSON maps travel through queued signals and signal spies. Registering the
// type needs its size, so this header (and every header with JSON signals)
// includes the full JSON header.

#include <QMetaType>

#include <nlohmann/json.hpp>

Q_DECLARE_METATYPE(nlohmann::ordered_json)
