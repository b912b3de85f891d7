#pragma once

// The square menu button of the own player panel and its floating menu: Draw
// Offer, Resign, Share Game. It only passes the choice on.

#include "core/visual_style.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace pelvaro {

// Where the floating menu stands for a button at `buttonTopLeft` (window
// coordinates) in a window of `window` size; `unit` is pixels per design unit.
struct InGameMenuPlacement {
    qreal panelLeft = 0;
    qreal panelBottom = 0;  // y of the panel's lower edge
    qreal panelWidth = 0;
    QRectF pointer;         // the triangle between panel and button
};
InGameMenuPlacement inGameMenuPlacement(QPointF buttonTopLeft, qreal buttonWidth, QSizeF window, qreal unit);

class InGameMenu : public QWidget {
    Q_OBJECT
public:
    struct Params {
        bool enabled = false;
        std::function<void()> onResign;
        std::function<void()> onOfferDraw;
        std::function<void()> onShareGame;
        qreal size = 0;  // side of the button in pixels; 0: the default
    };
    explicit InGameMenu(Params params, QWidget* parent = nullptr);
    ~InGameMenu() override;

    void setParams(Params params);
    const Params& params() const { return params_; }

    void openMenu();
    void closeMenu();
    bool isOpen() const { return !overlay_.isNull(); }
    // The open menu's layer (covers the window) and panel; null when closed.
    QWidget* overlay() const { return overlay_; }
    QWidget* panel() const { return panel_; }
    void tap();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal side() const;
    // Puts the open menu over the button where it is now.
    void placeMenu();
    void paintButton(QPainter& painter, AppVisualStyle style);
    QString cacheKey_;
    QPixmap cache_;
    const QPixmap& picture();
    Params params_;
    QPointer<QWidget> overlay_;
    QPointer<QWidget> panel_;
    QList<QPointer<QWidget>> watched_;
    bool placePending_ = false;
};

}  // namespace pelvaro
