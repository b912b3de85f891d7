/*
 * Turns move quality labels into an icon, a colour and a translated text, and lists the move
 * classes in two fixed orders. Lookups go through rowFor(), which first brings a label to the form
 * of the table's keys; each caller has its own answer for a label without a row. The class keys
 * are made from the class labels by the same normalising, so all eight of them find a row.
 */
#include "shared/move_list/move_quality.h"

#include "board/xiangqi_board_v2.h"

#include "core/app_localizations.h"
#include "core/text_translator.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

namespace pelvaro {

namespace {

// The key must be lower case without outer spaces, since it is compared with a normalised label.
// QT_TRID_NOOP only marks textId for the translation tools; moveQualityLabel() does the
// translating.
struct QualityRow {
    const char* key;
    uint icon;
    QRgb color;
    const char* textId;
};

// Keys are written with spaces between words; the server's underscore count
// keys ("missed_win") are deliberately not among them.
constexpr QualityRow kRows[] = {
    {"brilliant", 0xE0B7, 0xFF26C2A3, /*% "Brilliant" */ QT_TRID_NOOP("shared_quality_brilliant")},
    {"excellent", 0xF0230, 0xFF81B64C, /*% "Excellent" */ QT_TRID_NOOP("shared_quality_excellent")},
    {"very good", 0xF0230, 0xFF96BC4B, /*% "Very Good" */ QT_TRID_NOOP("shared_quality_very_good")},
    {"good", 0xF635, 0xFF96BC4B, /*% "Good" */ QT_TRID_NOOP("shared_quality_good")},
    {"accurate", 0xF6D2, 0xFF81B64C, /*% "Accurate" */ QT_TRID_NOOP("shared_quality_accurate")},
    {"inaccuracy", 0xF712, 0xFFF1D144, /*% "Inaccuracy" */ QT_TRID_NOOP("shared_quality_inaccuracy")},
    {"mistake", 0xF647, 0xFFE6912C, /*% "Mistake" */ QT_TRID_NOOP("shared_quality_mistake")},
    {"blunder", 0xF02A0, 0xFFB33030, /*% "Blunder" */ QT_TRID_NOOP("shared_quality_blunder")},
    {"missed win", 0xF00C1, 0xFFB33030, /*% "Missed Win" */ QT_TRID_NOOP("shared_quality_missed_win")},
    {"book move", 0xF8B4, 0xFFD5A47D, /*% "Book Move" */ QT_TRID_NOOP("shared_quality_book_move")},
    {"best move", 0xF01D4, 0xFF81B64C, /*% "Best Move" */ QT_TRID_NOOP("shared_quality_best_move")},
};

// " Best Move " becomes "best move" and matches; "missed_win" keeps its underscore and gives null.
const QualityRow* rowFor(const QString& label) {
    const QString key = normalizeQualityLabel(label);
    for (const QualityRow& row : kRows)
        if (key == QLatin1String(row.key)) return &row;
    return nullptr;
}

}  // namespace

QString normalizeQualityLabel(const QString& label) { return label.trimmed().toLower(); }

uint moveQualityIcon(const QString& label) {
    const QualityRow* row = rowFor(label);
    // A label without a row still gets a glyph, while moveQualityColor() gives none and the badge
    // turns that into transparent.
    return row ? row->icon : 0xE504;
}

std::optional<QColor> moveQualityColor(const QString& label) {
    const QualityRow* row = rowFor(label);
    if (!row) return std::nullopt;
    return QColor::fromRgba(row->color);
}

QString moveQualityLabel(const QString& label, bool vietnamese) {
    const QualityRow* row = rowFor(label);
    // An unknown label is shown as it came, neither trimmed nor translated.
    if (!row) return label;
    return translatedText(row->textId, vietnamese);
}

QString moveQualityLabel(const QString& label) {
    const AppLocalizations* table = AppLocalizations::current();
    return moveQualityLabel(label, table && table->isVietnamese());
}

namespace {

using Class = MoveClass;
// Both arrays hold the same eight classes, but the place of Book Move shifts the rest: index 4 is
// Book Move here and Inaccuracy in the history order, so an index means nothing without its order.
constexpr Class kDisplayOrder[] = {Class::brilliant, Class::bestMove, Class::excellent, Class::good,
                                   Class::bookMove,  Class::inaccuracy, Class::mistake, Class::blunder};
constexpr Class kHistoryIndexOrder[] = {Class::brilliant,  Class::bestMove, Class::excellent, Class::good,
                                        Class::inaccuracy, Class::mistake,  Class::blunder,   Class::bookMove};

template <typename Text>
QStringList listed(MoveClassOrder order, Text text) {
    QStringList out;
    // The conditional needs arrays of equal length; otherwise it yields a pointer, which a
    // range-for can't walk.
    for (Class c : order == MoveClassOrder::display ? kDisplayOrder : kHistoryIndexOrder) out << text(c);
    return out;
}

}  // namespace

QString moveClassLabel(MoveClass moveClass) {
    switch (moveClass) {
    case Class::brilliant: return QStringLiteral("Brilliant");
    case Class::bestMove: return QStringLiteral("Best Move");
    case Class::excellent: return QStringLiteral("Excellent");
    case Class::good: return QStringLiteral("Good");
    case Class::bookMove: return QStringLiteral("Book Move");
    case Class::inaccuracy: return QStringLiteral("Inaccuracy");
    case Class::mistake: return QStringLiteral("Mistake");
    case Class::blunder: return QStringLiteral("Blunder");
    }
    return {};
}

// Each list is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const QStringList& moveClassLabels(MoveClassOrder order) {
    static const QStringList display = listed(MoveClassOrder::display, moveClassLabel);
    static const QStringList history = listed(MoveClassOrder::historyIndex, moveClassLabel);
    return order == MoveClassOrder::display ? display : history;
}

const QStringList& moveClassKeys(MoveClassOrder order) {
    // Keys follow from the labels, so rewording a label in moveClassLabel() also changes its key
    // and can break the match with kRows.
    const auto key = [](Class c) { return normalizeQualityLabel(moveClassLabel(c)); };
    static const QStringList display = listed(MoveClassOrder::display, key);
    static const QStringList history = listed(MoveClassOrder::historyIndex, key);
    return order == MoveClassOrder::display ? display : history;
}

MoveQualityBadge moveQualityBadge(const QString& label) {
    return {label, moveQualityColor(label).value_or(QColor(Qt::transparent)), iconGlyph(moveQualityIcon(label)),
            AppFonts::iconFamily()};
}

}  // namespace pelvaro
