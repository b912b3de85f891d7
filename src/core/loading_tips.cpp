/*
 * Builds a translation key from the tip's number and looks it up in the given tables; the overload
 * with a context only finds the tables of its container and passes them on.
 */
#include "core/loading_tips.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"

namespace pelvaro {

QString loadingTip(int index, const AppLocalizations* tables) {
    if (index < 0 || index >= kLoadingTipCount) index = 0;
    const QString key = QStringLiteral("loading_tip_") + QString::number(index);
    return (tables ? *tables : AppLocalizations::vietnamese()).text(key);
}

QString loadingTip(int index, const QObject* context) {
    const AppLocalizations* tables = nullptr;
    if (ProviderContainer* container = containerOf(context)) tables = container->read(appLocalizationsProvider);
    return loadingTip(index, tables);
}

}  // namespace pelvaro
