/*
 * Turns failures into text for the player: each kind maps to one key, which is looked up in a
 * language's text table.
 */
#include "services/result.h"

#include "core/app_localizations.h"

namespace pelvaro {

QString failureTextKey(FailureKind kind) {
    switch (kind) {
    case FailureKind::Network: return QStringLiteral("failure_network");
    case FailureKind::Server: return QStringLiteral("failure_server");
    case FailureKind::Cache: return QStringLiteral("failure_cache");
    case FailureKind::Auth: return QStringLiteral("failure_auth");
    case FailureKind::NotFound: return QStringLiteral("failure_not_found");
    case FailureKind::Unexpected: return QStringLiteral("failure_unexpected");
    }
    return QStringLiteral("failure_unknown");
}

QString Failure::defaultText(FailureKind kind, bool vietnamese) {
    const AppLocalizations& table = vietnamese ? AppLocalizations::vietnamese() : AppLocalizations::english();
    return table.text(failureTextKey(kind));
}

// With a language given, `wording` goes before the stored message because only it can follow a
// language switch; the kind's default text serves when both are missing.
QString Failure::localizedMessage(const std::optional<QString>& language) const {
    if (!language) return message;
    if (wording) return wording(*language == QLatin1String("vi"));
    if (!message.isEmpty()) return message;
    return defaultText(kind, *language == QLatin1String("vi"));
}

Failure Failure::worded(FailureKind kind, std::function<QString(bool vietnamese)> words) {
    // Without a current table the words are taken in English.
    const AppLocalizations* table = AppLocalizations::current();
    // Braced initialisers run left to right, so `words` is called for the message before it is
    // moved into `wording`.
    Failure f{kind, words ? words(table && table->isVietnamese()) : QString(), std::move(words)};
    return f;
}

QString failureMessage(FailureKind kind) { return appText(failureTextKey(kind)); }

}  // namespace pelvaro
