#pragma once

// The dialogs that frame a local game before it starts: the rule set and time
// control of a game at one screen, and the Studio's human-or-engine sides.

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QSlider;
class QLabel;

namespace pelvaro {

struct MatchSetupResult {
    bool isHidden = false;
    bool unlimited = false;  // exactly when the minutes are 0
    qint64 mainTimeMs = 0;
    qint64 incrementMs = 0;
    bool operator==(const MatchSetupResult&) const = default;
};

// Field texts read as whole numbers: minutes default to 10, seconds to 0.
MatchSetupResult matchSetupResultFrom(bool isHidden, const QString& minutesText, const QString& secondsText);

class MatchSetupDialog : public QWidget {
    Q_OBJECT
public:
    MatchSetupDialog(qint64 startTimeMs, qint64 incrementMs, bool isHidden, bool showGameType = true,
                     QWidget* parent = nullptr);

    bool isHiddenSelected() const { return hidden_; }
    void selectHidden(bool hidden);
    MatchSetupResult result() const;

    QLineEdit* minutesField() const { return minutes_; }
    QLineEdit* secondsField() const { return seconds_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* standardCard() const { return standard_; }
    QPushButton* hiddenCard() const { return hiddenCard_; }
    QSize sizeHint() const override;

signals:
    void started(const pelvaro::MatchSetupResult& result);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Every control again, in the theme and language in force; the fields keep their text.
    void build(const QString& minutes, const QString& seconds);
    void refreshCards();
    bool hidden_;
    bool showGameType_ = true;
    QLineEdit* minutes_ = nullptr;
    QLineEdit* seconds_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* standard_ = nullptr;
    QPushButton* hiddenCard_ = nullptr;
};

// A tap outside closes it without a result.
QFuture<std::optional<MatchSetupResult>> showLocalGameSetupDialog(QWidget* context, qint64 startTimeMs,
                                                                  qint64 incrementMs, bool isHidden,
                                                                  bool showGameType = true);

// The Studio's play mode: Red Human and Black AI at 2.0 s each time it opens.
class PlaySettingsDialog : public QWidget {
    Q_OBJECT
public:
    using StartAction = std::function<void(bool redIsAi, bool blackIsAi, double thinkSeconds)>;
    explicit PlaySettingsDialog(StartAction onStart, QWidget* parent = nullptr);

    bool redIsAi() const { return redAi_; }
    bool blackIsAi() const { return blackAi_; }
    double thinkSeconds() const { return seconds_; }
    void setRedIsAi(bool ai);
    void setBlackIsAi(bool ai);
    void setThinkSeconds(double seconds);
    QString thinkTimeText() const;

    QPushButton* startButton() const { return start_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* sideButton(bool red, bool ai) const;
    QSlider* slider() const { return slider_; }
    QSize sizeHint() const override;

signals:
    // The launcher closes the dialog, then the action runs.
    void startRequested();
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

public:
    void start();

private:
    // Every control again, in the theme and language in force.
    void build();
    void refresh();
    StartAction onStart_;
    bool redAi_ = false;
    bool blackAi_ = true;
    double seconds_ = 2.0;
    QPushButton* buttons_[2][2] = {};
    QSlider* slider_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* close_ = nullptr;
};

// "Start" closes the dialog first, then calls the action; the close button never does.
void showPlaySettingsDialog(QWidget* context, PlaySettingsDialog::StartAction onStart);

}  // namespace pelvaro
