/*
 * Declares a Qt widget that browses a fetched list by index, keeping the data apart from the
 * widgets that display it. Entries, paging position and load flags are plain members, and the
 * inline accessors return them without starting any work. Loading and stepping are public entry
 * points, while building, refreshing and layout stay private. Board and veil types are only
 * forward declared, which is enough because the class holds them by pointer.
 */
#pragma once

// The signed-in player's moves of one quality class, one at a time: the
// position before the move, the game it came from, the move with its loss,
// and the engine's best move as an arrow. Prev and Next step through pages of
// 100 moves fetched from the server, the next page within 10 moves of the end.

#include "analysis/statistics/statistics_models.h"
#include "core/provider_container.h"
#include "rules/board_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace pelvaro {

class FadeVeil;
class XiangqiBoardV2;

class MovesByQualityPage : public QWidget {
    Q_OBJECT
public:
    // Read as Qt's AARRGGBB, this is alpha FF, red 22, green C5, blue 5E: a fully opaque green.
    static constexpr quint32 kBestMoveArrow = 0xFF22C55E;

    MovesByQualityPage(ProviderContainer& container, QString quality, QWidget* parent = nullptr);
    ~MovesByQualityPage() override;

    // State, for tests and the benchmark.
    const QString& quality() const { return quality_; }
    const QList<QualityMoveEntry>& moves() const { return moves_; }
    // Returns 0 before anything has loaded too, so check that moves() is not empty before indexing
    // with it.
    int selectedIndex() const { return index_; }
    bool isLoading() const { return loading_; }
    bool isLoadingMore() const { return loadingMore_; }
    bool hasError() const { return error_.has_value(); }
    bool hasMore() const { return hasMore_; }
    qint64 total() const { return total_; }
    int nextOffset() const { return nextOffset_; }
    bool bestMoveShown() const { return bestShown_; }
    bool positionRefused() const { return refused_; }
    // Hands out the page's own board state, not a copy, so changes made through it alter the page.
    BoardState& previewBoard() { return preview_; }
    XiangqiBoardV2* board() const { return board_; }
    QString counterText() const;
    QPushButton* prevButton() const { return prev_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* bestMoveRow() const { return bestRow_; }
    QPushButton* retryButton() const { return retry_; }
    QWidget* header() const { return header_; }

    void goPrev();
    void goNext();
    void toggleBestMoveArrow();
    void loadInitial();

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void rebuildLook();
    void buildContent();
    void buildBoard(QWidget* inner);
    QWidget* buildGameCard();
    QWidget* buildMoveCard();
    void buildNavigation(QVBoxLayout* sideCol);
    void showSelectedMove();
    void loadMore();
    void refresh();
    void refreshCards();
    void retranslate();
    void layoutBoard();
    void warmContent();

    // Held by reference, so the container must outlive the page.
    ProviderContainer& container_;
    QString quality_;
    // Destroyed before the QWidget base deletes child widgets, so a child's destructor must not
    // touch it.
    BoardState preview_;
    int index_ = 0;
    QList<QualityMoveEntry> moves_;
    // Starts true: with no entries and a zero total, this flag alone separates "not loaded yet"
    // from "no moves".
    bool loading_ = true;
    bool loadingMore_ = false;
    // Presence marks the error, so even an empty message makes hasError() true.
    std::optional<QString> error_;
    bool bestShown_ = false;
    bool hasMore_ = false;
    qint64 total_ = 0;
    int nextOffset_ = 0;
    bool refused_ = false;
    // A callback holding a copy of this pointer can still read the flag after the page is
    // destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    QWidget* header_ = nullptr;
    QLabel* titleIcon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QWidget* errorView_ = nullptr;
    QWidget* emptyView_ = nullptr;
    QScrollArea* contentView_ = nullptr;
    QBoxLayout* contentLayout_ = nullptr;
    QWidget* boardHolder_ = nullptr;
    XiangqiBoardV2* board_ = nullptr;
    QLabel* refusedLabel_ = nullptr;
    QWidget* gameCard_ = nullptr;
    QWidget* moveCard_ = nullptr;
    QWidget* side_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* bestRow_ = nullptr;
    QPushButton* retry_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* noun_ = nullptr;
    QWidget* loadMoreRow_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
    QList<FadeVeil*> fadeVeils_;
};

}  // namespace pelvaro
