#pragma once

// The Studio page ("/create-board/xiangqi"): header, the set-up toolbar, the
// board between the two piece palettes, the position panel and, after a
// recognised photo, the reference overlay. It draws `XiangqiCreate` and
// forwards the user's actions to it.

#include "local_play/studio/studio_pages.h"
#include "local_play/studio/xiangqi_create.h"
#include "shared/widgets/prepared_art.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace pelvaro {

class AppRouter;
class PasteFenDialog;
class PiecePalette;
class EngineSidesPanel;
class StudioAnalysisPanel;
class StudioPlayPanel;
class StudioPositionPanel;
class StudioReferenceOverlay;
class XiangqiBoardV2;

// The board with its palettes, sized by the page's layout rules.
class StudioBoardArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinBoardWidth = 240;
    // Each side of the board: its frame and the room the frame keeps from the area's edge.
    static constexpr int kFrameRoom = 20;
    // A tray to the board: past the frame's 6, as far again clear of it.
    static constexpr int kTrayGap = 12;

    StudioBoardArea(XiangqiCreate* state, QWidget* parent = nullptr);
    // The page's wide layout: W > H and W > 600.
    static bool wideLayout(QSize page) { return page.width() > page.height() && page.width() > 600; }
    // The board width for an area of `area` in a page of `page`.
    static double boardWidthFor(QSize area, bool wide, bool setup);
    // The height a tall area, outside setup, needs for the board the width rule
    // gives it in `heightLeft` of the page: the board's own height and its frame's room.
    static int tallHeightFor(int width, int heightLeft);
    void setWide(bool wide);
    // Given the height its board draws (tallHeightFor): the board fills it, so no
    // band opens above and below it that the rule's reserve would leave.
    void setFitted(bool fitted);
    bool wide() const { return wide_; }
    void refresh();

    XiangqiBoardV2* board() const { return board_; }
    // The palette drawn above (narrow) or left of (wide) the board, and the other.
    PiecePalette* topPalette() const;
    PiecePalette* bottomPalette() const;
    PiecePalette* redPaletteView() const { return red_; }
    PiecePalette* blackPaletteView() const { return black_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutChildren();
    // The framed box and its shadow at the size and colours in force, and
    // what draws it (on any thread).
    QString frameKey() const;
    PreparedArt::Maker frameMaker() const;

    XiangqiCreate* state_;
    XiangqiBoardV2* board_ = nullptr;
    PiecePalette* red_ = nullptr;
    PiecePalette* black_ = nullptr;
    bool wide_ = true;
    bool fitted_ = false;
    double cell_ = 40;
    QRect frame_;
    QImage frameArt_;  // the framed box and its shadow, by frameArtKey_
    QString frameArtKey_;
    PreparedArt frameJob_;
};

class XiangqiCreateBoard : public QWidget {
    Q_OBJECT
public:
    XiangqiCreateBoard(ProviderContainer& container, QString initialFen, QString initialMode, QWidget* parent = nullptr);
    ~XiangqiCreateBoard() override;

    XiangqiCreate& state() { return *state_; }
    // `applyFenText` of the page: every paste, restore and route FEN.
    bool applyFenText(const QString& text) { return state_->applyFenText(text); }

    StudioBoardArea* boardArea() const { return area_; }
    StudioPositionPanel* positionPanel() const { return panel_; }
    StudioReferenceOverlay* overlay() const { return overlay_; }
    QWidget* toolbar() const { return toolbar_; }
    QScrollArea* bodyScroll() const { return body_; }
    QPushButton* toolbarButton(const QString& objectName) const;
    QLabel* modeBadge() const { return badge_; }
    StudioAnalysisPanel* analysisPanel() const { return analysisPanel_; }
    StudioPlayPanel* playPanel() const { return playPanel_; }
    EngineSidesPanel* sidePanel() const { return sidePanel_; }
    // Connects the page to the state's analysis and play parts again, after
    // `XiangqiCreate::installModes` replaced them.
    void rewireModes();
    // The toolbar's "FEN" button: the position panel's paste dialog.
    PasteFenDialog* showPasteFenDialog();

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void buildHeader();
    void buildToolbar();
    // Inks and texts again, for the theme and language in force.
    void applyLook();
    void refresh();
    void syncOverlay();

    ProviderContainer& container_;
    XiangqiCreate* state_;
    QWidget* header_ = nullptr;
    QLabel* badge_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QWidget* sideSwatch_ = nullptr;
    QLabel* sideName_ = nullptr;
    QScrollArea* body_ = nullptr;
    StudioBoardArea* area_ = nullptr;
    StudioPositionPanel* panel_ = nullptr;
    QPointer<StudioReferenceOverlay> overlay_;
    QWidget* content_ = nullptr;
    StudioAnalysisPanel* analysisPanel_ = nullptr;
    StudioPlayPanel* playPanel_ = nullptr;
    EngineSidesPanel* sidePanel_ = nullptr;
    QWidget* modeColumn_ = nullptr;
    void applyLayout();
    void showGameOver(const QString& messageKey);
};

}  // namespace pelvaro
