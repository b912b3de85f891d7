/*
 * Compiles the one metatype definition for nlohmann::ordered_json behind its extern declaration.
 */
#include "services/json_metatype.h"

QT_BEGIN_NAMESPACE
QT_IMPL_METATYPE_EXTERN_TAGGED(nlohmann::ordered_json, nlohmann_ordered_json)
QT_END_NAMESPACE
