#pragma once

// The move list every board page shows: move pairs in a horizontal strip, in
// numbered rows or in a compact grid, with piece glyphs, shortened notation and
// quality icons. It owns no game: the host hands it rows and the shown index
// and moves its own board on the callbacks.

#include "rules/branch_records.h"
#include "shared/move_list/move_history_entry.h"
#include "shared/move_list/move_list_analysis.h"
#include "shared/widgets/prepared_art.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QSlider;
class QTimer;
class QVariantAnimation;

namespace pelvaro {

class AutoplaySpeedButton;
class MoveListCanvas;
class MovePositionPreview;
class PopupOverlay;
class ReplayIconButton;
class VariationPanel;

class MoveHistoryPanel : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QList<MoveHistoryEntry> moves;
        std::optional<int> currentIndex;  // none and -1: the start position
        std::function<void(int)> onMoveSelected;
        bool vertical = false;
        std::optional<QHash<QString, QString>> qualityByKey;
        std::optional<QStringList> qualityKeys;
        // Every line the host knows (main line included) and the one shown.
        std::optional<BranchMap> variations;
        std::optional<QString> currentVariationId;
        std::function<void(const QString&)> onVariationSelect;
        std::function<void(const QString&, const QString&)> onVariationRename;
        bool showAutoplay = false;
        bool previewOnTap = false;
        bool showTitle = false;
        bool compact = false;
    };

    explicit MoveHistoryPanel(Params params, QWidget* parent = nullptr);
    ~MoveHistoryPanel() override;

    // The host's rebuild with new settings; follows the list as the moves grow.
    void setParams(Params params);
    // Rows down the panel or the strip across, as the box it is given suits.
    void setVertical(bool vertical);
    const Params& params() const { return params_; }

    // The navigation actions; each keeps to the bounds itself.
    void navigate(MoveNavigation action);
    // A tap on the cell of entry i; `windowPos` is where the finger went down.
    void tapEntry(int index);
    void tapEntry(int index, QPoint windowPos);

    // The line switcher of entry i (none when fewer than two lines pass it).
    QList<VariationChoice> variationChoices(int index) const;
    VariationPanel* variationPanelAt(int index) const;

    // The position preview popup.
    void showPreview(int index);
    void closePreview();
    MovePositionPreview* preview() const;
    QRect previewGeometry() const;  // in window coordinates

    // Autoplay.
    void toggleAutoplay();
    void setAutoplayInterval(double seconds);
    bool isAutoplaying() const { return autoplaying_; }
    double autoplayInterval() const { return autoplayInterval_; }
    int autoplayPeriodMs() const;      // logical
    QTimer* autoplayTimer() const { return autoplayTimer_; }
    ReplayIconButton* playButton() const { return playButton_; }
    AutoplaySpeedButton* speedButton() const { return speedButton_; }
    QSlider* intervalSlider() const { return intervalSlider_; }
    QString intervalText() const;

    // Texts and pieces as shown (for the host's tests).
    QString headerTitle() const;
    QString badgeText() const;
    QString counterText() const;
    bool showsEmptyText() const;
    QString emptyText() const;
    // The quality label of entry i, when the host gave one.
    std::optional<QString> qualityOf(int index) const;
    QScrollArea* scrollArea() const { return scroll_; }
    QRect cellRect(int index) const;  // in the canvas

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Starts the card behind the list on a worker at the size the panel has
    // now. A page laid out before it is shown calls it: hidden panels get no resize.
    void prepareBackground();
    // Loads the fonts its moves are drawn in, for a page shown soon.
    void prepareFonts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MoveListCanvas;
    struct BackgroundRequest {
        QString key;
        PreparedArt::Maker make;
    };
    BackgroundRequest backgroundRequest() const;
    void takeBackground();
    void rebuildHeader();
    void fitNavigation();
    void scrollToEnd();
    void scrollToEntry(int index);
    void scrollToStart();
    void animateTo(int value);
    bool vietnamese() const;
    void startAutoplay();
    void stopAutoplay();
    void autoplayTick();
    void restartAutoplayTimer();
    void refreshAutoplayControls();
    void rebuildChoices();
    void fitScrollBars();
    int stripHeight() const;  // a strip's own height: a header and two rows

    Params params_;
    QImage background_;
    QString backgroundKey_;
    PreparedArt backgroundArt_;
    int lastMoveCount_ = 0;
    QWidget* header_ = nullptr;
    qreal headerScale_ = 0;  // the scale the header was built at
    QLabel* title_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* counter_ = nullptr;
    QList<ReplayIconButton*> navButtons_;
    QHash<int, QList<VariationChoice>> choices_;
    QHash<int, VariationPanel*> chips_;
    bool choicesBuilt_ = false;
    QPointer<PopupOverlay> previewOverlay_;
    QPoint lastTapPosition_;
    bool autoplaying_ = false;
    bool tallRows_ = false;  // a strip in a box tall enough for rows
    double autoplayInterval_ = kAutoplayDefaultSeconds;
    QTimer* autoplayTimer_ = nullptr;
    ReplayIconButton* playButton_ = nullptr;
    AutoplaySpeedButton* speedButton_ = nullptr;
    QSlider* intervalSlider_ = nullptr;
    QLabel* intervalLabel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    MoveListCanvas* canvas_ = nullptr;
    QLabel* empty_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    int scrollTarget_ = 0;
};

// A glyph of "assets/images/yuji/" drawn in one colour at a pixel size; cached.
QImage tintedPieceGlyph(PieceType type, Side side, int pixelSize, const QColor& color);

}  // namespace pelvaro
