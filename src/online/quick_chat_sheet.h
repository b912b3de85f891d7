#pragma once

// The quick chat sheet: the catalogue's stickers, then its phrases; a choice
// sends "tpl:" + key.

#include "core/provider_container.h"

#include <QWidget>

#include <functional>

namespace pelvaro {

struct ChatTemplate;

class QuickChatSheet : public QWidget {
    Q_OBJECT
public:
    QuickChatSheet(std::function<void(const QString&)> onSelect, std::function<void()> onClose,
                   QWidget* parent = nullptr);

    // The tiles and chips in display order, each named "quickChat:" + key.
    QList<QWidget*> choices() const { return choices_; }
    // A choice: onSelect("tpl:" + key), then onClose.
    void choose(const ChatTemplate& entry);
    // The phrases in the language in force.
    void retranslate();

private:
    std::function<void(const QString&)> onSelect_;
    std::function<void()> onClose_;
    QList<QWidget*> choices_;
};

// The sheet as a slide-up sheet at most 60 % of the window high; a choice
// calls `onSelect` and closes it.
QuickChatSheet* showQuickChatSheet(ProviderContainer& container, QWidget* context,
                                   std::function<void(const QString&)> onSelect);

}  // namespace pelvaro
