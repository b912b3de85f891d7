/*
 * Declares the widgets from which a player chooses whom to play: a switch between segments, two
 * kinds of card, and the screen that holds them. Each card is a button that carries its own
 * opponent or level, so the choice can be read back from the card itself. The screen takes its
 * services from the provider container and its navigation from a set of hooks that the caller may
 * leave empty. Starting a game brings these together: the chosen card's data goes into a game
 * page, and the hooks say how that page opens.
 */
#pragma once

// "/ai-opponent-selection": pick a catalogue opponent (practice or
// challenge) or an offline engine level and start a game against it.

#include "local_play/ai/ai_opponent.h"
#include "local_play/ai/xiangqi_ai_page.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

// These types appear below only as pointers or references, so forward declarations are enough. A
// source that calls into them has to include their headers.
class QLabel;
class QPainter;
class QPushButton;
class QVBoxLayout;
class QScrollArea;
class QTimer;
class QVariantAnimation;

namespace pelvaro {

class AppRouter;

// Two equal segments with a filled, sliding selection.
class AiSegmentSwitch : public QWidget {
    Q_OBJECT
public:
    // The label can be exchanged later through setLabels; the glyph has no setter here and comes
    // in with the constructor.
    struct Segment {
        uint glyph = 0;
        QString label;
    };
    AiSegmentSwitch(QList<Segment> segments, int selected, int animationMs, QWidget* parent = nullptr);
    int selected() const { return selected_; }
    void setSelected(int index);
    // An index outside the list gives an empty label, because QList::value returns a default
    // segment instead of asserting.
    QString label(int index) const { return segments_.value(index).label; }
    void setLabels(const QStringList& labels);
    QRect segmentRect(int index) const;
    QSize sizeHint() const override { return {320, 46}; }

signals:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<Segment> segments_;
    int selected_;
    // A fraction can stand between two segments while the selection slides, which the integer
    // index cannot.
    double position_;
    QVariantAnimation* animation_;
};

// One catalogue opponent: portrait, difficulty patch, name and level badge.
class AiOpponentCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit AiOpponentCard(AiOpponent opponent, QWidget* parent = nullptr);
    // Refers to the card's own copy, so the reference is good only while the card lives.
    const AiOpponent& opponent() const { return opponent_; }
    QSize sizeHint() const override { return {160, 210}; }
    bool hasHeightForWidth() const override { return true; }
    // The fraction is cut off, not rounded: a width of 160 gives 208 and a width of 155 gives 201.
    int heightForWidth(int w) const override { return int(w * 1.3); }
    // Whether the card shows the portrait made for its present size (not a stand-in).
    bool portraitSettled() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintCard(QPainter& p);
    void askPortrait();

    AiOpponent opponent_;
    QImage portrait_;  // at the card's size in device pixels, or null
    QSize portraitAsked_;
    QTimer* portraitDue_ = nullptr;
    QSize portraitDueFor_;
    QImage art_;
    int artState_ = -1;
    QString artLook_;
};

// Unlike the opponent card it ties no height to its width; it only suggests 160 by 128.
class AiOfflineLevelCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit AiOfflineLevelCard(int level, QWidget* parent = nullptr);
    int level() const { return level_; }
    QString labelText() const;
    QSize sizeHint() const override { return {160, 128}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int level_;
};

class AiOpponentSelectionScreen : public QWidget {
    Q_OBJECT
public:
    // Default-constructed functions are empty, so a caller sets just the hooks it wants to
    // replace.
    struct Hooks {
        // Opens the game page; the future completes when it has closed (empty: the router's pushPage).
        std::function<QFuture<QVariant>(QWidget* page)> pushPage;
        // A factory and not a ready set: a call returns the hooks for a game page by value.
        std::function<XiangqiAiPage::Hooks()> pageHooks;
        std::function<void()> leave;  // empty: pop, else "/"
    };

    // The container is kept by reference, so it must outlive the screen.
    explicit AiOpponentSelectionScreen(ProviderContainer& container, Hooks hooks = {}, QWidget* parent = nullptr);
    ~AiOpponentSelectionScreen() override;

    AiSegmentSwitch* connectionSwitch() const { return connection_; }
    AiSegmentSwitch* modeTabs() const { return modes_; }
    // The list is a copy but its pointers are bare: they give no ownership and do not show whether
    // a card has since been deleted.
    QList<AiOpponentCard*> opponentCards() const;
    QList<AiOfflineLevelCard*> offlineCards() const;
    QWidget* progressCard() const { return progress_; }
    QString progressText() const;
    QString snackText() const;
    QPushButton* backButton() const { return back_; }
    void openGuide();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The guide's contents, again for the theme and language in force.
    void fillGuide(QWidget* box);
    void rebuild();
    void sizeCards();
    void addStage(QWidget* body, QVBoxLayout* col, int at, const QString& key, const QList<AiOpponent>& all, int columns);
    void startGame(const std::optional<AiOpponent>& opponent, std::optional<int> offlineLevel);
    void showSnack(const QString& text, int ms);
    void leave();

    ProviderContainer& container_;
    Hooks hooks_;
    QPushButton* back_ = nullptr;
    QPushButton* guide_ = nullptr;
    QPushButton* settings_ = nullptr;
    AiSegmentSwitch* connection_ = nullptr;
    AiSegmentSwitch* modes_ = nullptr;
    QWidget* modesGap_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* progressTitle_ = nullptr;
    QLabel* progressSubtitle_ = nullptr;
    QLabel* progressCount_ = nullptr;
    QWidget* progressBar_ = nullptr;
    QLabel* snack_ = nullptr;
    QTimer* snackTimer_ = nullptr;
    // Held as a member, so the subscription objects are destroyed together with the screen.
    std::vector<ProviderSubscription> subscriptions_;
    // Whoever keeps a copy of this pointer can still read the flag after the screen itself has
    // gone, which a plain member would not allow.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

void installAiSelectionScreen(AppRouter& router, ProviderContainer& container,
                              std::function<XiangqiAiPage::Hooks()> pageHooks = {});

}  // namespace pelvaro
