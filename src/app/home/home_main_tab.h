#pragma once

// The home page (tab 2): the top bar with the user and the two ratings, the
// four feature cards and the online play panel.

#include "account/account_models.h"
#include "core/provider_container.h"
#include "online/lobby/online_play_panel.h"
#include "services/player_figures.h"
#include "shared/widgets/prepared_art.h"

#include <QFont>
#include <QGraphicsEffect>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;

namespace pelvaro {

// Height of the floating bottom bar: the design's 224 units, but never more
// than a desktop tab bar needs.
qreal homeNavBarHeight();


class AppRouter;
class PlayerAvatar;

// The size of one design unit of the home column (1032 units wide).
qreal homeColumnUnit(const QWidget* widget);

// Moves the home shell to a tab: the tab value, then the pages when attached.
void switchHomeTab(ProviderContainer& container, int tab);

// Blurred (sigma 4) at 66 % while `amount` is 1, plain at 0; the source stays clickable.
class BlurFadeEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit BlurFadeEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
    qreal amount() const { return amount_; }
    void setAmount(qreal amount);

protected:
    void draw(QPainter* painter) override;

private:
    qreal amount_ = 0;
};

class HomeIconButton : public QWidget {
    Q_OBJECT
public:
    HomeIconButton(uint iconCodePoint, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint icon_;
    std::function<void()> onTap_;
    bool pressed_ = false;
};

class HomeRatingLine : public QWidget {
    Q_OBJECT
public:
    HomeRatingLine(QString imagePath, QString text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    // The lines the text is drawn in at the present width: one while it fits at a
    // readable size, else the game's name over its rating, never a rating split.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont lineFont(QStringList* lines) const;
    QRectF textBox() const;
    QString imagePath_;
    QString text_;
};

class HomeUserCard : public QWidget {
    Q_OBJECT
public:
    HomeUserCard(ProviderContainer& container, QWidget* parent = nullptr);
    void setUser(const CurrentUser& user);
    QString nameText() const { return name_; }
    HomeRatingLine* xiangqiLine() const { return xiangqi_; }
    HomeRatingLine* hiddenLine() const { return hidden_; }
    // The elo of the player's first rating of that kind, any time class; 1000 without one.
    static int ratingFor(const PlayerFigures& figures, GameKind kind);
    static QString lineText(const QString& game, int elo);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshTexts();

    ProviderContainer& container_;
    std::optional<CurrentUser> user_;
    QString name_;
    HomeRatingLine* xiangqi_ = nullptr;
    HomeRatingLine* hidden_ = nullptr;
};

class HomeTopBarPlaceholder : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class HomeTopBar : public QWidget {
    Q_OBJECT
public:
    HomeTopBar(ProviderContainer& container, std::function<void()> avatarAction, QWidget* parent = nullptr);
    bool showsPlaceholder() const;
    HomeUserCard* userCard() const { return card_; }
    HomeIconButton* friendsButton() const { return friends_; }
    HomeIconButton* settingsButton() const { return settings_; }
    // 1 while the start-up decision loads (blurred), 0 once it has come.
    qreal blurAmount() const;

    void openFriends();
    // Sizes that follow the column's width (the main tab calls it on layout).
    void applyUnit();

private:
    void followUser();
    void followDecision(bool animate);
    void setBlur(qreal amount);

    ProviderContainer& container_;
    std::function<void()> avatarAction_;
    QBoxLayout* row_ = nullptr;
    PlayerAvatar* avatar_ = nullptr;
    HomeUserCard* card_ = nullptr;
    HomeTopBarPlaceholder* placeholder_ = nullptr;
    HomeIconButton* friends_ = nullptr;
    HomeIconButton* settings_ = nullptr;
    QWidget* surface_ = nullptr;
    QPointer<BlurFadeEffect> effect_;
    QPointer<QVariantAnimation> fade_;
    int fadeMs_ = 350;
};

struct HomeFeatureItem {
    QString id;
    QString target;  // coach-mark target: ai, puzzle, offline, leaderboard
    const char* titleId;  // read with qtTrId when drawn
    QString image;
    bool worksOffline = false;
};
QList<HomeFeatureItem> homeFeatureItems();

// Where a feature card's texts go in the card rectangle `card`, at `unit`
// pixels per design unit: title, accent bar and subtitle lines.
struct ModeCardText {
    QFont titleFont;
    QRectF title;
    QRectF bar;
    QFont subtitleFont;
    QStringList subtitleLines;
    qreal subtitleLineHeight = 0;
    QRectF subtitle;
};
ModeCardText layoutModeCardText(const QRectF& card, qreal unit, const QString& title, const QString& subtitle);

class ModeCard : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    ModeCard(HomeFeatureItem item, std::function<void()> action, std::function<void()> disabledAction,
             QWidget* parent = nullptr);
    const HomeFeatureItem& item() const { return item_; }
    bool enabledCard() const { return enabled_; }
    void setEnabledCard(bool enabled);
    bool pressed() const { return pressed_; }
    qreal scale() const { return scale_; }
    void setScale(qreal scale);
    QString title() const;
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setPressed(bool pressed);
    void paintLook(QPainter& p);
    // The texts laid out for the card's size, scaling and language: fitting
    // them tries many sizes, too slow for every paint of a dragged window.
    struct LaidOutText {
        QRectF card;
        qreal unit = 0;
        const void* table = nullptr;
        QString title, subtitle;
        ModeCardText layout;
    };
    const LaidOutText& laidOutText(const QRectF& card);

    HomeFeatureItem item_;
    std::function<void()> action_, disabledAction_;
    std::optional<LaidOutText> text_;
    bool enabled_ = true;
    bool pressed_ = false;
    qreal scale_ = 1;
    QPointer<QVariantAnimation> pressAnim_;
    PreparedArt look_;
};

class HomeFeatureGrid : public QWidget {
    Q_OBJECT
public:
    HomeFeatureGrid(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    QList<ModeCard*> cards() const { return cards_; }
    ModeCard* card(const QString& target) const;
    // The height of the two rows at a width.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // Shown for 2 s on a dimmed card.
    static QString maintenanceText();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void act(const QString& target);
    void showMaintenance();

    ProviderContainer& container_;
    QPointer<AppRouter> router_;
    QList<ModeCard*> cards_;
};

class HomeMainTab : public QWidget {
    Q_OBJECT
public:
    HomeMainTab(ProviderContainer& container, AppRouter* router, std::function<void()> avatarAction,
                QWidget* parent = nullptr);
    HomeTopBar* topBar() const { return topBar_; }
    HomeFeatureGrid* grid() const { return grid_; }
    OnlinePlayPanel* playPanel() const { return panel_; }
    QRect contentRect() const;
    // A wide window: the top bar across the page, the cards and the play panel side by side below it.
    bool sideBySide() const;
    // The width the page's design units are measured against: one column's.
    qreal columnWidth() const;
    // The banner above the page while the server cannot be reached or says
    // it is down (why the online cards are greyed); none while it is up.
    QWidget* serverBanner() const { return serverBanner_; }
    QString serverBannerText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void relayoutSideBySide();
    void updateServerBanner();
    // The server banner over the laid-out page, which it never moves.
    void placeBanner();

    ProviderContainer& container_;
    HomeTopBar* topBar_ = nullptr;
    HomeFeatureGrid* grid_ = nullptr;
    OnlinePlayPanel* panel_ = nullptr;
    QWidget* serverBanner_ = nullptr;
    QLabel* bannerIcon_ = nullptr;
    QLabel* bannerText_ = nullptr;
};

}  // namespace pelvaro
