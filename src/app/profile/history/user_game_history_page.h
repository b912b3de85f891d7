#pragma once

#include "account/history/game_history.h"
#include "app/profile/history/history_game_card.h"
#include "app/profile/history/history_rules.h"
#include "app/profile/history/history_widgets.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <set>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class QVariantAnimation;

namespace pelvaro {

class AppRouter;
class ProviderContainer;
class ProviderSubscription;

// A segmented control whose thumb slides to the chosen segment.
class HistorySegmentedControl : public QWidget {
    Q_OBJECT
public:
    HistorySegmentedControl(QList<QPair<int, QString>> segments, int selected, const HistoryLook& look,
                            QWidget* parent = nullptr);
    int selected() const { return selected_; }
    QStringList labels() const;
    // As a tap on the segment with that value.
    void choose(int value);
    QSize sizeHint() const override;

signals:
    void chosen(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF segmentRect(int index) const;
    QList<QPair<int, QString>> segments_;
    int selected_;
    qreal thumb_ = 0;  // index position of the thumb, animated
    HistoryLook look_;
    QVariantAnimation* slide_;
};

// The signed-in player's finished games, five a page, with the game-type
// filters (when no game type is fixed), the total and the page buttons.
class UserGameHistoryPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showHeader = false;
        bool useThemeColors = false;
        std::optional<int> gameTypeId;
        // The parchment in the light theme, the theme's colours in the dark one.
        bool themeColorsInDark = false;
    };
    UserGameHistoryPage(ProviderContainer& container, Options options, QWidget* parent = nullptr);
    // Drops the pages it read, so the next list asks the server again.
    ~UserGameHistoryPage() override;

    const HistoryListState& state() const { return state_; }
    enum class View { waiting, loading, data, empty, error };
    View view() const { return view_; }
    HistoryPageKey shownKey() const { return historyRequestKey(state_); }
    QList<HistoryGameCard*> cards() const;
    HistorySegmentedControl* typeControl() const { return typeControl_; }
    HistorySegmentedControl* variantControl() const { return variantControl_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QLabel* pageLabel() const { return pageLabel_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* retryButton() const { return retry_; }
    const HistoryLook& look() const { return look_; }

    void setPage(int page);
    void setTypeFilter(std::optional<int> type);
    void setXiangqiVariant(int variant);
    void retry();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyState(HistoryListState next);
    void showCurrent();
    void render(const AsyncValue<HistoryPage>& value);
    void clearContent();
    QWidget* buildData(const HistoryPage& page);
    QWidget* buildMessage(uint icon, const QColor& iconColor, const QString& text, bool withRetry);

    ProviderContainer& container_;
    Options options_;
    HistoryLook look_;
    HistoryListState state_;
    View view_ = View::waiting;
    std::set<HistoryPageKey> keysRead_;
    std::unique_ptr<ProviderSubscription> subscription_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> content_;
    HistorySegmentedControl* typeControl_ = nullptr;
    HistorySegmentedControl* variantControl_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* cardsHost_ = nullptr;
};

// The "/history" screen: a header over the list in the theme's colours.
class GameHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit GameHistoryScreen(ProviderContainer& container, QWidget* parent = nullptr);
    UserGameHistoryPage* list() const { return list_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* brightnessButton() const { return brightness_; }
    QPushButton* settingsButton() const { return settings_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void elideTitle();
    ProviderContainer& container_;
    QVBoxLayout* column_ = nullptr;
    UserGameHistoryPage* list_ = nullptr;
    QPushButton* back_ = nullptr;
    HistoryButton* brightness_ = nullptr;
    QPushButton* settings_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
};

// Opens the quick settings sheet in a sheet of its own (top corners of radius 16).
void showHistoryQuickSettings(ProviderContainer& container, QWidget* anchor);

// Registers "/history".
void installHistoryPages(AppRouter& router, ProviderContainer& container);

}  // namespace pelvaro
