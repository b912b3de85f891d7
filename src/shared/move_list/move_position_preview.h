#pragma once

// The card of the move list's preview popup: the position after one move on
// a board of its own, stepped with its own buttons; the page's board is
// never touched.

#include "shared/move_list/move_history_entry.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace pelvaro {

class BoardState;
class ReplayIconButton;
class XiangqiBoardV2;

class MovePositionPreview : public QWidget {
    Q_OBJECT
public:
    MovePositionPreview(QList<MoveHistoryEntry> moves, int initialIndex, std::function<void()> onClose,
                        QWidget* parent = nullptr);
    ~MovePositionPreview() override;

    int shownIndex() const { return shown_; }
    void navigate(MoveNavigation action);
    bool canNavigate(MoveNavigation action) const;
    // Empty outside the list.
    QString headerText() const;
    QString counterText() const;
    bool isEmptyCard() const;
    const BoardState& boardState() const { return *state_; }
    XiangqiBoardV2* board() const { return board_; }
    void close();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showIndex();
    void refresh();

    QList<MoveHistoryEntry> moves_;
    int shown_;
    std::function<void()> onClose_;
    std::unique_ptr<BoardState> state_;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* counter_ = nullptr;
    QWidget* navBar_ = nullptr;
    XiangqiBoardV2* board_ = nullptr;
    QList<ReplayIconButton*> buttons_;
};

}  // namespace pelvaro
