#pragma once

// The Watch Chess tab: variant chips over the running games as tiles.

#include "core/provider_container.h"
#include "online/live/live_models.h"

#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace pelvaro {

class ActiveGamesController;
enum class AppVisualStyle;

// The six colours of a tile in a visual style.
struct LiveGamePalette {
    QColor background, name, elo, accent, firstRing, secondRing;
    static LiveGamePalette of(AppVisualStyle style, bool dark);
};

class LiveGameTile : public QWidget {
    Q_OBJECT
public:
    LiveGameTile(LiveRoom room, std::function<void()> onTap, QWidget* parent = nullptr);
    const LiveRoom& room() const { return room_; }
    bool isEmptyTile() const { return room_.players.size() < 2; }
    void tap() { if (onTap_) onTap_(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !isEmptyTile(); }
    int heightForWidth(int width) const override;

    // The board picture inside the wood frame, and the chips (time control,
    // moves, viewers) in the band above it: the chips never cover a piece.
    QRectF boardRect() const;
    QList<QRectF> chipRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Chip {
        QString text;
        std::optional<uint> icon;
        QRectF box;
    };
    QRectF previewRect() const;
    qreal chipBandHeight() const;
    QList<Chip> chips() const;
    qreal unit() const;
    LiveRoom room_;
    std::function<void()> onTap_;
    QList<QWidget*> avatars_;
};

class LiveGamesTab : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, empty, tiles };

    explicit LiveGamesTab(ProviderContainer& container, QWidget* parent = nullptr);

    // Opens a room; by default pushes "/spectator/" + the encoded id.
    void setOnOpenRoom(std::function<void(const QString& roomId)> open) { openRoom_ = std::move(open); }
    void openRoom(const QString& roomId);

    View view() const { return view_; }
    QList<LiveGameTile*> tiles() const;
    QList<QPushButton*> chips() const { return chips_; }
    QPushButton* retryButton() const { return retry_; }
    QString headerText() const;
    ActiveGamesController& controller() const { return *controller_; }

private:
    QWidget* buildFilterBar();
    void buildLoadingPage();
    void buildStatePages();
    void buildGameList();
    void render();
    void styleChips();

    ProviderContainer& container_;
    std::shared_ptr<ActiveGamesController> controller_;
    std::function<void(const QString&)> openRoom_;
    QList<QPushButton*> chips_;
    QStackedWidget* stack_;
    QWidget* loading_;
    QWidget* error_;
    QLabel* errorReason_ = nullptr;  // what the failure means
    QWidget* empty_;
    QScrollArea* scroll_;
    QWidget* content_;
    QGridLayout* grid_;
    QLabel* header_;
    QLabel* viewers_;
    QPushButton* retry_;
    View view_ = View::loading;
};

}  // namespace pelvaro
