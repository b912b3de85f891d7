/*
 * Completes shortened FEN text with default fields before it is loaded, leaving the board field
 * untouched.
 */
#include "rules/fen_text.h"
#include <QStringList>

namespace pelvaro {

QString completeFenSuffix(const QString& fen) {
    const QString trimmed = fen.trimmed();
    if (trimmed.contains(QLatin1Char(' '))) return trimmed;
    return trimmed + QStringLiteral(" w - - 0 1");
}

QString completeFenFields(const QString& fen) {
    const QString text = fen.trimmed();
    if (text.isEmpty()) return text;
    // Counted on a copy with blanks collapsed, so double blanks add no fields; the returned text
    // keeps its inner spacing.
    switch (text.simplified().split(QLatin1Char(' ')).size()) {
    case 1: return text + QStringLiteral(" w - - 0 1");
    case 2: return text + QStringLiteral(" - - 0 1");
    case 3: return text + QStringLiteral(" - 0 1");
    case 4: return text + QStringLiteral(" 0 1");
    case 5: return text + QStringLiteral(" 1");
    default: return text;
    }
}

}  // namespace pelvaro
