#pragma once

// The analysis page "/analytic/xiangqi": a thin view over AnalysisSession —
// top bar, players header, board, the covered-piece toggle of a hidden-piece
// game and the side panel (branch picker and move list).

#include "analysis/page/analysis_session.h"
#include "shell/route_table.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QLineEdit;

namespace pelvaro {

class AnalysisOptionsPanel;
class AppRouter;
class EngineAnalysis;
class MoveHistoryPanel;
class ProgressRing;
class ProviderContainer;
class VariationBranchPicker;
class XiangqiBoardV2;

// The page's geometry for a body of W × H (below the top bar).
struct AnalyticLayout {
    bool wide = false;
    int sidePanelWidth = 0;
    int headerHeight = 0;
    int moveListHeight = 0;
    int optionsHeight = 0;
    int toggleHeight = 0;
    int boardSize = 0;
};
AnalyticLayout analyticLayout(QSize body, bool hasNames, bool hidden, bool hasOptions);

// The players line: "<red> (Đỏ)  vs  <black> (Đen)"; empty without names.
QString analyticPlayersText(const std::optional<QString>& red, const std::optional<QString>& black, bool vietnamese);

class AnalysisSidePanel : public QWidget {
    Q_OBJECT
public:
    AnalysisSidePanel(AnalysisSession* session, QWidget* parent = nullptr);
    void refresh(bool wide);
    // The engine options panel (added with engine analysis) goes below the list.
    void setOptionsPanel(QWidget* panel);
    QWidget* optionsPanel() const { return options_; }
    VariationBranchPicker* picker() const { return picker_; }
    MoveHistoryPanel* moveList() const { return moves_; }
    std::function<void(const QString&, const QString&)> onRename;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    AnalysisSession* session_;
    VariationBranchPicker* picker_ = nullptr;
    MoveHistoryPanel* moves_ = nullptr;
    QWidget* options_ = nullptr;
    int shownRevision_ = -1;
    bool wide_ = false;
};

class XiangqiAnalytic : public QWidget {
    Q_OBJECT
public:
    XiangqiAnalytic(ProviderContainer& container, AnalyticArgs args, QWidget* parent = nullptr);
    ~XiangqiAnalytic() override;

    AnalysisSession& session() const { return *session_; }
    XiangqiBoardV2* board() const { return board_; }
    AnalysisSidePanel* sidePanel() const { return side_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* settingsButton() const { return settings_; }
    QPushButton* coveredToggle() const { return toggle_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* playersHeader() const { return header_; }
    // Engine analysis of standard games (null for a hidden-piece game).
    EngineAnalysis* engineAnalysis() const { return engine_; }
    AnalysisOptionsPanel* optionsPanel() const { return optionsPanel_; }
    // The name dialog of a new or renamed line (null when closed).
    QWidget* renameDialog() const { return renameDialog_; }
    void openRenameDialog(const QString& id, const QString& name);
    void goBack();

    // ---- Saving (xiangqi_analytic_save.cpp) ----
    QPushButton* saveButton() const { return save_; }
    // The snack bar shown now (null when none).
    QLabel* snackBar() const;
    void saveGame();

signals:
    void leaveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // Colours and texts again, for the theme and language in force.
    void applyLook();
    void layoutChildren();
    void placeLoading();
    bool vietnamese() const;
    // Engine analysis: the options panel and the board's callbacks.
    void setUpEngineAnalysis();
    void refreshOptionsPanel();
    // An analysis change touches the board and the options panel only.
    void refreshEngineView();

    ProviderContainer& container_;
    AnalysisSession* session_ = nullptr;
    QWidget* topBar_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* settings_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* header_ = nullptr;
    XiangqiBoardV2* board_ = nullptr;
    ProgressRing* loading_ = nullptr;
    QPushButton* toggle_ = nullptr;
    AnalysisSidePanel* side_ = nullptr;
    QPointer<QWidget> renameDialog_;
    EngineAnalysis* engine_ = nullptr;
    AnalysisOptionsPanel* optionsPanel_ = nullptr;
    AnalyticLayout layout_;
    bool started_ = false;

    // Saving.
    void setUpSaving();
    void refreshSaveButton();
    void showSnack(const QString& text, const QColor& fill);
    QPushButton* save_ = nullptr;
    QPointer<QLabel> snack_;
    bool saveLinkedShown_ = false;
};

// Installs the page's builder on the router.
void installAnalysisPages(AppRouter& router, ProviderContainer& container);

}  // namespace pelvaro
