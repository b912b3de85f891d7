/*
 * Holds the state of a two-sided board game in one widget: the pieces, the chosen cell with its
 * targets, and the last move, beside an engine bridge that the page owns. Cells are the common
 * key: selection, last move, drag, hover and spring back are each an optional cell, and an empty
 * optional means there is none at present. The piece and target lists are handed out by const
 * reference, so a caller holding one sees later changes and must copy it to keep an old state.
 */
#pragma once

#include "board/board_frames.h"
#include "rules/engine_bridge.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>

namespace pelvaro {

struct WoodBoardCell {
    int col = 0;
    int row = 0;
    friend bool operator==(const WoodBoardCell&, const WoodBoardCell&) = default;
};
// The number is distinct per cell as long as col stays within 0 to 15: row 2, col 3 gives 35.
inline size_t qHash(const WoodBoardCell& c, size_t seed = 0) { return ::qHash(c.row * 16 + c.col, seed); }

struct WoodBoardPiece {
    QString id;
    QString letter;
    bool red = true;
    WoodBoardCell cell;
};

// A stand-alone game on the painted wood board, both sides at one screen.
class WoodBoardDemoPage : public QWidget {
    Q_OBJECT
public:
    explicit WoodBoardDemoPage(QWidget* parent = nullptr);
    ~WoodBoardDemoPage() override;

    // State and operations, also used by tests.
    const QList<WoodBoardPiece>& pieces() const { return pieces_; }
    std::optional<WoodBoardCell> selected() const { return selected_; }
    const QList<WoodBoardCell>& targets() const { return targets_; }
    std::optional<WoodBoardCell> lastFrom() const { return lastFrom_; }
    std::optional<WoodBoardCell> lastTo() const { return lastTo_; }
    bool redToMove() const;
    QLabel* redLabel() const { return redLabel_; }
    QLabel* blackLabel() const { return blackLabel_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* newGameButton() const { return newGame_; }
    XiangqiWoodBoardFrame* frame() const { return frame_; }
    QWidget* layer() const { return layer_; }
    EngineBridge& bridge() { return *bridge_; }
    // Centre of a cell in the grid layer's coordinates.
    QPointF cellCentre(WoodBoardCell cell) const;

    void syncPieces();
    void selectCell(WoodBoardCell cell);
    void clearSelection();
    void tryMove(WoodBoardCell from, WoodBoardCell to);
    void tapPiece(const WoodBoardPiece& piece);
    void tapGrid(QPointF gridPoint);

private:
    // Only declared here; the friendship lets it reach the private drag, hover and spring fields
    // without widening the public interface.
    class Layer;
    friend class Layer;
    const WoodBoardPiece* pieceAt(WoodBoardCell cell) const;
    void refreshLabels();

    std::unique_ptr<EngineBridge> bridge_;
    QList<WoodBoardPiece> pieces_;
    std::optional<WoodBoardCell> selected_;
    QList<WoodBoardCell> targets_;
    std::optional<WoodBoardCell> lastFrom_, lastTo_;
    std::optional<WoodBoardCell> dragCell_;
    QPointF dragOffset_;
    std::optional<WoodBoardCell> hoverCell_;
    QVariantAnimation glow_;
    XiangqiWoodBoardFrame* frame_ = nullptr;
    QWidget* layer_ = nullptr;
    QLabel* redLabel_ = nullptr;
    QLabel* blackLabel_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* newGame_ = nullptr;
    GridRect grid_;
    // Spring back of a released piece.
    std::optional<WoodBoardCell> springCell_;
    QPointF springFrom_;
    QElapsedTimer clock_;
    qint64 springStart_ = 0;
    QTimer ticker_;
};

}  // namespace pelvaro
