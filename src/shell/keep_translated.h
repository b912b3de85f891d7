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
// `owner` lives. Listens where pickText reads (the default scope) and, when
// that is another container, where `owner` belongs too.
void keepTranslated(QObject* owner, std::function<void()> apply);

// The widget's text (a placeholder for the edits) as pickText(vi, en), kept so.
void keepText(QLabel* label, const QString& vietnamese, const QString& english);
void keepText(QAbstractButton* button, const QString& vietnamese, const QString& english);
void keepPlaceholder(QPlainTextEdit* edit, const QString& vietnamese, const QString& english);
void keepPlaceholder(QLineEdit* edit, const QString& vietnamese, const QString& english);

// keepText on a widget being built, handing it on.
template <class W>
W* keptText(W* widget, const QString& vietnamese, const QString& english) {
    keepText(widget, vietnamese, english);
    return widget;
}

}  // namespace pelvaro
