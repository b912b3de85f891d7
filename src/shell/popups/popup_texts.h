#pragma once

#include <QString>
#include <QStringList>

namespace pelvaro {

// The popups' three fixed text tables. Vietnamese when the Vietnamese table is
// in force, English otherwise; a key a table lacks comes back unchanged, so a
// finished text passes through.
QString resolvePopupTitle(const QString& key);
QString resolvePopupMessage(const QString& key);
QString resolvePopupButtonLabel(const QString& key);

// The same lookups for a chosen language ("vi" or anything else for English).
QString popupTitleIn(const QString& key, bool vietnamese);
QString popupMessageIn(const QString& key, bool vietnamese);
QString popupButtonLabelIn(const QString& key, bool vietnamese);

// The keys each table knows, for checks over whole tables.
enum class PopupTextTable { titles, messages, buttonLabels };
QStringList popupTextKeys(PopupTextTable table);

}  // namespace pelvaro
