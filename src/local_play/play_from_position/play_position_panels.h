#pragma once

// The play-from-position page's two panels: for each side whether the
// engine plays it and how long it may think, and the four game buttons.
// Neither keeps state: the page passes its values and takes the actions.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QSlider;

namespace pelvaro {

class EngineSidesPanel : public QWidget {
    Q_OBJECT
public:
    struct Params {
        bool aiRed = false;
        bool aiBlack = false;
        double redTime = 5;
        double blackTime = 5;
        std::function<void(bool)> onRedSwitch;
        std::function<void(bool)> onBlackSwitch;
        std::function<void(double)> onRedTime;
        std::function<void(double)> onBlackTime;
        std::function<void()> onNoEngineSide;
    };
    explicit EngineSidesPanel(Params params, QWidget* parent = nullptr);
    void setParams(Params params);
    // "5s": the time rounded to whole seconds.
    static QString timeText(double seconds);
    static int sliderValue(double seconds) { return qBound(1, int(seconds + 0.5), 30); }

    QAbstractButton* engineSwitch(bool red) const { return switches_[red ? 0 : 1]; }
    QSlider* slider(bool red) const { return sliders_[red ? 0 : 1]; }
    QLabel* badge(bool red) const { return badges_[red ? 0 : 1]; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void switched(bool red, bool on);
    Params params_;
    QAbstractButton* switches_[2] = {};
    QSlider* sliders_[2] = {};
    QLabel* values_[2] = {};
    QLabel* badges_[2] = {};
    QWidget* rows_[2] = {};
    bool refreshing_ = false;
};

class PlayControlsPanel : public QWidget {
    Q_OBJECT
public:
    struct Params {
        bool enginesTurn = false;
        bool busy = false;
        std::function<void()> onUndo;
        std::function<void()> onHint;
        std::function<void()> onRestart;
        std::function<void()> onSwitch;
        std::function<void()> playClick;
    };
    explicit PlayControlsPanel(Params params, QWidget* parent = nullptr);
    void setParams(Params params);
    QPushButton* undoButton() const { return buttons_[0]; }
    QPushButton* hintButton() const { return buttons_[1]; }
    QPushButton* restartButton() const { return buttons_[2]; }
    QPushButton* switchButton() const { return buttons_[3]; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Params params_;
    QPushButton* buttons_[4] = {};
};

}  // namespace pelvaro
