/*
 * Translates opening names and game titles found in data into the app's language. Titles with a
 * known opponent prefix get that prefix swapped; the others go through the opening table, which is
 * loaded from the bundled JSON on first use.
 */
#include "core/data_names.h"

#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"

#include <QFile>
#include <QHash>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

struct Pair {
    QString vi;
    QString en;
};

// Read once: a read-only asset, the same for every container.
const QHash<QString, Pair>& openingNames() {
    static const QHash<QString, Pair> table = [] {
        QHash<QString, Pair> byName;
        QFile file(assetPath(QStringLiteral("data/opening_names.json")));
        const std::optional<Json> json = file.open(QIODevice::ReadOnly) ? parseJson(file.readAll()) : std::nullopt;
        // The static is filled only once, so after a failed read the table stays empty for the
        // whole run and names are shown as given.
        if (!json || !json->is_array()) {
            consolePrint(QStringLiteral("[DataNames] opening_names.json is missing or unreadable"));
            return byName;
        }
        for (const Json& row : *json) {
            // The try sits inside the loop, so a bad row is logged and skipped while the rest
            // still load.
            try {
                const Pair p{strictjson::requiredText(row, {"vi"}), strictjson::requiredText(row, {"en"})};
                // Both spellings lead to the same pair, so a name is found whichever language it
                // arrives in. A repeated name takes the later row.
                byName.insert(p.vi, p);
                byName.insert(p.en, p);
            } catch (const JsonTypeError& e) {
                consolePrint(QStringLiteral("[DataNames] opening_names.json: ") + QString::fromUtf8(e.what()));
            }
        }
        return byName;
    }();
    return table;
}

}  // namespace

QString openingNameInAppLanguage(const QString& name) {
    // Trimming serves the lookup only; a miss returns the name with its blanks intact.
    const auto it = openingNames().constFind(name.trimmed());
    if (it == openingNames().constEnd()) return name;
    return dataInAppLanguage(it->vi, it->en);
}

QString gameTitleInAppLanguage(const QString& title) {
    // The server files a game against a player under its Vietnamese form.
    static const Pair against{QStringLiteral("Ván đấu với "), QStringLiteral("Game vs ")};
    for (const QString& prefix : {against.vi, against.en})
        if (title.startsWith(prefix) && title.size() > prefix.size())
            return dataInAppLanguage(against.vi, against.en) + title.mid(prefix.size());
    return openingNameInAppLanguage(title);
}

}  // namespace pelvaro
