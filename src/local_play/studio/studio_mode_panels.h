#pragma once

// The Studio's panels beside (wide) or below (narrow) the board outside
// set-up: in analysis mode the branch picker, the move list of the shown line
// and the analysis options; in play mode the move list with Undo and Play
// Again. Both draw `XiangqiCreate` and forward the user's actions to it.

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace pelvaro {

class AnalysisOptionsPanel;
class MoveHistoryPanel;
class VariationBranchPicker;
class XiangqiCreate;

class StudioAnalysisPanel : public QWidget {
    Q_OBJECT
public:
    StudioAnalysisPanel(XiangqiCreate* state, QWidget* parent = nullptr);
    void setWide(bool wide);
    void refresh();

    VariationBranchPicker* picker() const { return picker_; }
    MoveHistoryPanel* moveList() const { return moves_; }
    AnalysisOptionsPanel* options() const { return options_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    XiangqiCreate* state_;
    bool wide_ = true;
    int builtVersion_ = -1;
    QString builtId_;
    VariationBranchPicker* picker_ = nullptr;
    MoveHistoryPanel* moves_ = nullptr;
    AnalysisOptionsPanel* options_ = nullptr;
};

class StudioPlayPanel : public QWidget {
    Q_OBJECT
public:
    StudioPlayPanel(XiangqiCreate* state, QWidget* parent = nullptr);
    void setWide(bool wide);
    void refresh();

    MoveHistoryPanel* moveList() const { return moves_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* againButton() const { return again_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rows down the list beside the board or in a tall box; the strip across in a short one.
    bool listRows() const;
    XiangqiCreate* state_;
    bool wide_ = true;
    MoveHistoryPanel* moves_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* again_ = nullptr;
};

// "Đặt tên nhánh" / "Name Branch": OK or Enter hands the trimmed text (the
// old name when empty) to `onOk`.
class BranchNameDialog : public QWidget {
    Q_OBJECT
public:
    static BranchNameDialog* open(QWidget* host, const QString& name, std::function<void(const QString&)> onOk);
    QLineEdit* field() const { return field_; }
    void submit();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BranchNameDialog(const QString& name, std::function<void(const QString&)> onOk);
    QString fallback_;
    std::function<void(const QString&)> onOk_;
    QLineEdit* field_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The rounded action buttons of the Studio's panels.
QPushButton* studioActionButton(const QString& text, const QString& name, bool primary, QWidget* parent);
// The same look again for the light or dark theme (after a theme change).
void styleStudioActionButton(QPushButton* button, bool dark);

}  // namespace pelvaro
