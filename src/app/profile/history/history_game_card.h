#pragma once

#include "account/history/game_history.h"
#include "app/profile/history/history_rules.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pelvaro {

class ProviderContainer;
class HistoryEvaluationChart;

// A Material icon of the bundled font as an icon of `size` pixels.
QIcon historyGlyphIcon(uint icon, const QColor& colour, int size);

// The colours a card and its list paint with: the light or dark theme's, or the profile's parchment.
struct HistoryLook {
    bool themeColors = true;
    bool dark = false;
    QColor text, secondaryText, accent, softFill, cardFill, border, divider;
    static HistoryLook of(bool useThemeColors, bool dark);
};

// One finished game of the history list, with its three actions.
class HistoryGameCard : public QWidget {
    Q_OBJECT
public:
    HistoryGameCard(ProviderContainer& container, HistoryGame game, bool useThemeColors, QWidget* parent = nullptr);

    const HistoryGame& game() const { return game_; }
    QWidget* header() const { return header_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* resultLabel() const { return result_; }
    QLabel* timeLabel() const { return time_; }
    QPushButton* analysisButton() const { return analysis_; }
    QPushButton* saveButton() const { return save_; }
    HistoryEvaluationChart* chart() const { return chart_; }
    // Sizes the chart for the scale in force (a window of another shape).
    void followScale();
    QList<int> chipCounts() const { return chipCounts_; }
    QColor resultColor() const { return resultColor_; }

    void openAnalysis();
    void saveToRecords();
    void openOpponentProfile();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void withOwnName(std::function<void(const QString&)> then);
    void snack(const QString& text, bool error);

    ProviderContainer& container_;
    HistoryGame game_;
    bool useThemeColors_;
    HistoryLook look_;
    QWidget* header_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* result_ = nullptr;
    QLabel* time_ = nullptr;
    QPushButton* analysis_ = nullptr;
    QPushButton* save_ = nullptr;
    HistoryEvaluationChart* chart_ = nullptr;
    QList<int> chipCounts_;
    QColor resultColor_;
};

}  // namespace pelvaro
