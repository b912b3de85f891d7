#pragma once

// The panels of play from a position: for each side whether the engine
// plays it and how long it may think (the one sides panel of both the
// play-from-position page and the Studio's play mode), and the page's four
// game buttons. Neither keeps state: the page passes its values and takes
// the actions.

#include <QPointer>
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
    // `rows`: the play-from-position page's, a switch and whole seconds 1..30
    // per side; `bar`: the Studio's strip under the board, Human/AI and half
    // seconds 0.5..10.
    enum class Look { rows, bar };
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
    explicit EngineSidesPanel(Params params, QWidget* parent = nullptr)
        : EngineSidesPanel(std::move(params), Look::rows, parent) {}
    EngineSidesPanel(Params params, Look look, QWidget* parent = nullptr);
    void setParams(Params params);
    Look look() const { return look_; }
    // "5s": the time rounded to whole seconds (rows).
    static QString timeText(double seconds);
    static int sliderValue(double seconds) { return qBound(1, int(seconds + 0.5), 30); }

    QSlider* slider(bool red) const { return sliders_[red ? 0 : 1]; }
    // The rows' parts.
    QAbstractButton* engineSwitch(bool red) const { return switches_[red ? 0 : 1]; }
    QLabel* badge(bool red) const { return badges_[red ? 0 : 1]; }
    // The bar's parts: its Human and AI buttons, its "2.0s", and the opacity
    // the slider and time are drawn at (a human side's are faded).
    QPushButton* toggle(bool red, bool ai) const { return toggles_[red ? 0 : 1][ai ? 1 : 0]; }
    QLabel* timeLabel(bool red) const { return values_[red ? 0 : 1]; }
    double sliderOpacity(bool red) const;
    double timeOpacity(bool red) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void buildRows();
    void buildBar();
    void refresh();
    void refreshBar();
    void switched(bool red, bool on);
    void timeChosen(bool red, double seconds);
    Params params_;
    Look look_;
    QAbstractButton* switches_[2] = {};
    QPushButton* toggles_[2][2] = {};
    QSlider* sliders_[2] = {};
    QLabel* values_[2] = {};
    QLabel* badges_[2] = {};
    QWidget* rows_[2] = {};
    bool refreshing_ = false;
};

// The panel's values and actions for a page of play from a position (its
// CreatePlayPage sides and times, its setAiRed/setAiBlack/setRedTime/setBlackTime).
template <class Page>
EngineSidesPanel::Params engineSidesOf(Page* page) {
    QPointer<Page> p(page);
    EngineSidesPanel::Params sides;
    sides.aiRed = page->aiPlaysRed();
    sides.aiBlack = page->aiPlaysBlack();
    sides.redTime = page->redThinkSeconds();
    sides.blackTime = page->blackThinkSeconds();
    sides.onRedSwitch = [p](bool on) {
        if (p) p->setAiRed(on);
    };
    sides.onBlackSwitch = [p](bool on) {
        if (p) p->setAiBlack(on);
    };
    sides.onRedTime = [p](double s) {
        if (p) p->setRedTime(s);
    };
    sides.onBlackTime = [p](double s) {
        if (p) p->setBlackTime(s);
    };
    return sides;
}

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
