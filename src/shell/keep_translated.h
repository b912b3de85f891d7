#pragma once

// Texts built once in the language in force stay in it: this runs the code
// that sets them again whenever the text table changes.

#include <QString>

#include <functional>

class QObject;
class QLabel;
class QAbstractButton;
class QPlainTextEdit;
class QLineEdit;

namespace pelvaro {

// Runs `apply` now and after every change of the text table in force, while
// `owner` lives. Listens where the text table is read (the default scope) and, when
// that is another container, where `owner` belongs too.
void keepTranslated(QObject* owner, std::function<void()> apply);

// The widget's text (a placeholder for the edits) as qtTrId(id), kept so. `id`
// outlives the widget: a QT_TRID_NOOP("…") with its //% source text.
void keepText(QLabel* label, const char* id);
void keepText(QAbstractButton* button, const char* id);
void keepPlaceholder(QPlainTextEdit* edit, const char* id);
void keepPlaceholder(QLineEdit* edit, const char* id);

// keepText on a widget being built, handing it on.
template <class W>
W* keptText(W* widget, const char* id) {
    keepText(widget, id);
    return widget;
}

}  // namespace pelvaro
