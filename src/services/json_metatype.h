#pragma once

// JSON maps travel through queued signals and signal spies. Registering the
// type needs its size, so this header (and every header with JSON signals)
// includes the full JSON header. The registration itself is compiled once
// (json_metatype.cpp): inline, every unit that includes this header would
// instantiate the JSON comparison and conversion templates behind it.

#include <QMetaType>

#include <nlohmann/json.hpp>

QT_DECL_METATYPE_EXTERN_TAGGED(nlohmann::ordered_json, nlohmann_ordered_json, )
