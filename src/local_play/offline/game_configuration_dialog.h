#pragma once

// The time control of the next hidden-piece game at one screen, in a sheet
// that closes when pulled down; and the full-screen view of a running local
// game (clock bar and board, no move list).

#include "board/xiangqi_board_v2.h"
#include "rules/board_state.h"

#include <QFuture>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace pelvaro {

class LocalClockBar;

struct GameConfigurationResult {
    bool unlimited = false;
    qint64 startTimeMs = 0;
    qint64 incrementMs = 0;
    bool operator==(const GameConfigurationResult&) const = default;
};

class GameConfigurationDialog : public QWidget {
    Q_OBJECT
public:
    GameConfigurationDialog(double startMinutes, double incrementSeconds, bool unlimited, QWidget* parent = nullptr);

    double startMinutes() const { return minutes_; }
    double incrementSeconds() const { return seconds_; }
    bool unlimited() const { return unlimited_; }
    // "Chọn bên" / "Choose Side": shown and chosen, read by no one.
    bool whiteChosen() const { return white_; }
    void setUnlimited(bool unlimited);
    void setStartMinutes(double minutes);
    void setIncrementSeconds(double seconds);
    void chooseWhite(bool white);
    GameConfigurationResult result() const;

    QCheckBox* unlimitedSwitch() const { return switch_; }
    QSlider* minutesSlider() const { return minutesSlider_; }
    QSlider* secondsSlider() const { return secondsSlider_; }
    QPushButton* applyButton() const { return apply_; }
    QString minutesLine() const;
    QString secondsLine() const;

signals:
    void applied(const pelvaro::GameConfigurationResult& result);

private:
    void refresh();
    double minutes_;
    double seconds_;
    bool unlimited_;
    bool white_ = true;
    QCheckBox* switch_ = nullptr;
    QWidget* timeBox_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* unlimitedLabel_ = nullptr;
    QLabel* sideLabel_ = nullptr;
    QLabel* minutesLabel_ = nullptr;
    QLabel* secondsLabel_ = nullptr;
    QSlider* minutesSlider_ = nullptr;
    QSlider* secondsSlider_ = nullptr;
    QPushButton* whiteChip_ = nullptr;
    QPushButton* blackChip_ = nullptr;
    QPushButton* apply_ = nullptr;
};

// A sheet from the bottom; "Apply" answers the configuration, closing it any other way nothing.
QFuture<std::optional<GameConfigurationResult>> showGameConfigurationSheet(QWidget* context, double startMinutes,
                                                                           double incrementSeconds, bool unlimited);

// Full screen over the page that opened it; reads the clocks through the
// accessors on its own 200 ms repaint and keeps no game state.
class LocalGameShellPage : public QWidget {
    Q_OBJECT
public:
    struct Accessors {
        std::function<bool()> unlimited;
        std::function<qint64()> redTime;
        std::function<qint64()> blackTime;
        std::function<bool()> redToMove;
        std::function<void(BoardSquare, BoardSquare)> onMove;
    };
    LocalGameShellPage(BoardState* state, Accessors accessors, QWidget* parent = nullptr);

    XiangqiBoardV2* board() const { return board_; }
    LocalClockBar* clockBar() const { return clock_; }
    QPushButton* exitButton() const { return exit_; }
    bool isRefreshing() const { return refresh_.isActive(); }
    void refreshNow();

signals:
    void exitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Accessors accessors_;
    QVBoxLayout* boardBox_ = nullptr;
    XiangqiBoardV2* board_ = nullptr;
    LocalClockBar* clock_ = nullptr;
    QPushButton* exit_ = nullptr;
    QTimer refresh_;
};

}  // namespace pelvaro
