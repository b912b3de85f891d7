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
    for (ProviderContainer* c : {shared, own == shared ? nullptr : own})
        if (c) c->listen(appLocalizationsProvider, owner, [apply](const AppLocalizations* const&) { apply(); });
}

void keepText(QLabel* label, const QString& vietnamese, const QString& english) {
    keepTranslated(label, [label, vietnamese, english] { label->setText(pickText(vietnamese, english)); });
}

void keepText(QAbstractButton* button, const QString& vietnamese, const QString& english) {
    keepTranslated(button, [button, vietnamese, english] { button->setText(pickText(vietnamese, english)); });
}

void keepPlaceholder(QPlainTextEdit* edit, const QString& vietnamese, const QString& english) {
    keepTranslated(edit, [edit, vietnamese, english] { edit->setPlaceholderText(pickText(vietnamese, english)); });
}

void keepPlaceholder(QLineEdit* edit, const QString& vietnamese, const QString& english) {
    keepTranslated(edit, [edit, vietnamese, english] { edit->setPlaceholderText(pickText(vietnamese, english)); });
}

}  // namespace pelvaro
