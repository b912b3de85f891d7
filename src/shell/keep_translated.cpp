/*
 * Sets a widget's text at once and again whenever appLocalizationsProvider changes. The helpers
 * pass the widget as its own owner, which ties the listener to the widget that its lambda captures
 * by raw pointer.
 */
#include "shell/keep_translated.h"

#include "core/app_localizations.h"
#include "core/container_scope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace pelvaro {

void keepTranslated(QObject* owner, std::function<void()> apply) {
    apply();
    if (!owner) return;
    ProviderContainer* shared = defaultContainer();
    ProviderContainer* own = containerOf(owner);
    // If the owner belongs to the default container, the second slot is null, so that one change
    // does not run apply twice.
    for (ProviderContainer* c : {shared, own == shared ? nullptr : own})
        if (c) c->listen(appLocalizationsProvider, owner, [apply](const AppLocalizations* const&) { apply(); });
}

void keepText(QLabel* label, const char* id) {
    keepTranslated(label, [label, id] { label->setText(qtTrId(id)); });
}

void keepText(QAbstractButton* button, const char* id) {
    keepTranslated(button, [button, id] { button->setText(qtTrId(id)); });
}

void keepPlaceholder(QPlainTextEdit* edit, const char* id) {
    keepTranslated(edit, [edit, id] { edit->setPlaceholderText(qtTrId(id)); });
}

void keepPlaceholder(QLineEdit* edit, const char* id) {
    keepTranslated(edit, [edit, id] { edit->setPlaceholderText(qtTrId(id)); });
}

}  // namespace pelvaro
