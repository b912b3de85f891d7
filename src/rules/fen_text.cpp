#include "rules/fen_text.h"

namespace pelvaro {

QString completeFenSuffix(const QString& fen) {
    const QString trimmed = fen.trimmed();
    if (trimmed.contains(QLatin1Char(' '))) return trimmed;
    return trimmed + QStringLiteral(" w - - 0 1");
}

}  // namespace pelvaro
