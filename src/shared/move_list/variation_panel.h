#pragma once

// The line switcher of one move: a chip "i/n" that opens a menu of the lines
// passing through the move.

#include "shared/move_list/move_list_analysis.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

namespace pelvaro {

class PopupOverlay;

class VariationPanel : public QAbstractButton {
    Q_OBJECT
public:
    VariationPanel(QList<VariationChoice> choices, std::function<void(const QString&)> onSelect,
                   std::function<void(const QString&, const QString&)> onRename, QWidget* parent = nullptr);
    ~VariationPanel() override;

    const QList<VariationChoice>& choices() const { return choices_; }
    QString chipText() const { return variationChipText(choices_); }
    void openMenu();
    void closeMenu();
    // The open menu's card, or none.
    QWidget* menu() const;
    // Menu actions as a tap on entry k or its pencil does them.
    void chooseEntry(int k);
    void renameEntry(int k);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<VariationChoice> choices_;
    std::function<void(const QString&)> onSelect_;
    std::function<void(const QString&, const QString&)> onRename_;
    QPointer<PopupOverlay> overlay_;
};

}  // namespace pelvaro
