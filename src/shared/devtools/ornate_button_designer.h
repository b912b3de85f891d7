#pragma once

// "/button-background-test": the ornate button designer, a catalog of ready
// buttons, a bottom-navigation preview and a "Custom button" panel whose
// options print as C++ that builds the same button.

#include "shared/widgets/ornate_background_button.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace pelvaro {

class AppRouter;

// The custom button's options, as the designer opens them.
struct OrnateDesignerState {
    int background = 5;  // 0 ... 11: bg1 ... bg12
    int frameColor = 0;  // into namedFrameColors()
    OrnateButtonLayout layout = OrnateButtonLayout::cta;
    OrnateButtonShape shape = OrnateButtonShape::chamfered;
    OrnateButtonFrameStyle frameStyle = OrnateButtonFrameStyle::premium;
    OrnateButtonCornerStyle cornerStyle = OrnateButtonCornerStyle::stepped;
    OrnateButtonBorderPlacement placement = OrnateButtonBorderPlacement::edge;
    double radius = 18;

    // Choosing a layout limits the radius; square also moves the frame inset.
    void chooseLayout(OrnateButtonLayout value);
};

// "assets/images/background/bg<i+1>.webp".
QString designerBackgroundAsset(int index);
// Largest radius of a layout: cta 32, wide and square 48.
int designerRadiusMax(OrnateButtonLayout layout);
// The light palette for bg1, bg2 and bg12, crimson for the others.
bool designerUsesLightPalette(int background);
QString designerButtonId(const OrnateDesignerState& state);
// The preview button's options.
OrnateButtonOptions designerButtonOptions(const OrnateDesignerState& state);
// The C++ that makes the preview button.
QString ornateCloneOptionsText(const OrnateDesignerState& state);

class OrnateButtonDesigner : public QWidget {
    Q_OBJECT
public:
    explicit OrnateButtonDesigner(QWidget* parent = nullptr);

    const OrnateDesignerState& state() const { return state_; }
    void setState(const OrnateDesignerState& state);
    void chooseLayout(OrnateButtonLayout layout);
    void chooseBackground(int index);

    // Logs the clone-options text, copies it and says so.
    void printOptions();
    QString snackText() const;
    OrnateBackgroundButton* previewButton() const { return preview_; }
    // Columns of the square presets' grid for a screen width.
    static int squareColumns(qreal screenWidth);

    QSize sizeHint() const override;

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildCustom();
    void fitSegmentRows();
    void showSnack(const QString& text);
    QWidget* buildCustomPanel();
    QPushButton* buildPrintButton();
    QWidget* buildRadiusSlider();
    QWidget* buildCatalog();

    OrnateDesignerState state_;
    QWidget* customPanel_ = nullptr;
    QWidget* customHost_ = nullptr;
    OrnateBackgroundButton* preview_ = nullptr;
    QLabel* snack_ = nullptr;
    QTimer* snackTimer_ = nullptr;
};

// The page behind the route: opens the designer in its sheet.
QWidget* makeButtonBackgroundTestPage(AppRouter* router);

}  // namespace pelvaro
