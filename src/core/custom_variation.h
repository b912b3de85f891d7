#pragma once

// A stored line of a personal record or an analysed game: a tag, its move
// texts and the ply it starts at. Plain data, so the analysis page and the
// records read it alike; its JSON form is strict (snake_case keys).

#include "core/json_reader.h"
#include "core/value_support.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace pelvaro {

class RecordReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CustomVariation {
    QString tag;
    QStringList moves;
    qint64 moveIndex = 0;
    PELVARO_VALUE(CustomVariation, tag, moves, moveIndex)

    static CustomVariation fromJson(const Json& json);  // throws RecordReadError
    Json toJson() const;
};

// Stored-line tags of an analysed entry.
inline const QString kMainLineTag = QStringLiteral("__custom_book_mainline_v1__");
inline const QString kBranchTagPrefix = QStringLiteral("__custom_book_variation_v1__:");

}  // namespace pelvaro

Q_DECLARE_METATYPE(pelvaro::CustomVariation)
