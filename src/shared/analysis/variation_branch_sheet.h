#pragma once

// The branch picker of the pages that keep a tree of lines, and the sheet it
// opens: the whole tree indented by depth, folded and unfolded, with select,
// rename and (confirmed) delete. Both own no lines: the host's map is read
// each time they draw, and every action is the host's.

#include "rules/branch_records.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace pelvaro {

class ModalLayer;

struct BranchActions {
    std::function<VariationMap()> variations;  // the host's map as it is now
    QString currentVariationId;
    std::function<void(const QString&)> onSelect;
    std::function<void(const QString&, const QString&)> onRename;
    std::function<void(const QString&)> onDelete;
};

// The picker's label: the current line's name, else the main-branch text.
// A line's name as shown: the app's own default names in the language in force.
QString branchDisplayName(const QString& name, bool vietnamese);
QString branchPickerLabel(const VariationMap& variations, const QString& currentId, bool vietnamese);
// A name field opened on a line: its shown name in the app language, again
// after a language switch until the player edits it.
void keepBranchNameField(QLineEdit* field, const QString& name);
QString branchSheetTitle(bool vietnamese);
QString deleteBranchTitle(bool vietnamese);
// The confirmation's text; the name stands between straight double quotation marks, its own
// double quotes made single and its spaces unbreakable.
QString deleteBranchMessage(const QString& name, bool vietnamese);

// One row of the sheet.
struct BranchSheetRow {
    QString id;
    QString name;
    int depth = 0;
    bool hasChildren = false;
    bool expanded = false;
    bool isMain = false;
    bool isCurrent = false;
    friend bool operator==(const BranchSheetRow&, const BranchSheetRow&) = default;
};
// The rows under "main": missing ids give nothing, folded lines hide their
// descendants, and a line already listed is not listed again (a looping map
// cannot recurse forever).
QList<BranchSheetRow> branchSheetRows(const VariationMap& variations, const QHash<QString, bool>& expanded,
                                      const QString& currentId);

class VariationBranchSheet : public QWidget {
    Q_OBJECT
public:
    explicit VariationBranchSheet(BranchActions actions, QWidget* parent = nullptr);
    // Opens the sheet in a modal layer over `host`'s window.
    static VariationBranchSheet* open(QWidget* host, BranchActions actions);

    const QList<BranchSheetRow>& rows() const { return rows_; }
    void toggleExpanded(const QString& id);
    void tapRow(const QString& id);
    void renameRow(const QString& id);
    // Opens the confirmation; confirm or cancel it with the dialog's buttons.
    void requestDelete(const QString& id);
    QWidget* deleteDialog() const { return dialog_; }
    void close();
    ModalLayer* layer() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    bool vietnamese() const;
    BranchActions actions_;
    QHash<QString, bool> expanded_;
    QList<BranchSheetRow> rows_;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QPointer<QWidget> dialog_;
    bool closing_ = false;
};

class VariationBranchPicker : public QAbstractButton {
    Q_OBJECT
public:
    explicit VariationBranchPicker(BranchActions actions, QWidget* parent = nullptr);
    void setActions(BranchActions actions);
    QString label() const;
    void openSheet();
    VariationBranchSheet* sheet() const { return sheet_; }
    QSize sizeHint() const override;
    // Loads the fonts it is drawn in, before it is first shown.
    static void prepareFonts();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BranchActions actions_;
    QPointer<VariationBranchSheet> sheet_;
};

}  // namespace pelvaro
