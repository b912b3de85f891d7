/*
 * Makes trace ids from the millisecond clock, so two made within one millisecond are equal.
 */
#include "services/trace_id.h"

#include <QDateTime>

namespace pelvaro {

QString TraceId::fresh() { return QStringLiteral("trace_%1").arg(QDateTime::currentMSecsSinceEpoch()); }

}  // namespace pelvaro
