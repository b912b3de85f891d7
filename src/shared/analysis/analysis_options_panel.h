#pragma once

// The panel that chooses how many best moves the engine reports and starts
// an analysis. It holds no analysis state: the host passes the count and
// whether an analysis runs, and takes the new count and the Analyze command.

#include <QFont>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;
class QAbstractButton;

namespace pelvaro {

// "∞" for 11 (all moves), else the nearest integer.
QString analysisCountLabel(double value);
QString analysisTitle(double value, bool vietnamese);
QString analysisButtonText(bool vietnamese);
// The slider position: the value held to 1 .. 11.
int analysisSliderValue(double value);

// Text cut to at most `lines` lines of `width`, the last ending with "…" when cut.
QStringList elidedLines(const QString& text, const QFont& font, int width, int lines);

class AnalysisOptionsPanel : public QWidget {
    Q_OBJECT
public:
    struct Params {
        double value = 1;
        bool isAnalyzing = false;
        std::function<void(double)> onChanged;
        std::function<void()> onAnalyze;
        bool compact = false;
    };
    explicit AnalysisOptionsPanel(Params params, QWidget* parent = nullptr);
    void setParams(Params params);
    const Params& params() const { return params_; }

    QString titleText() const;  // as drawn, lines joined by "\n"
    QString countText() const;
    QString buttonText() const;  // empty in the compact layout and while busy
    bool showsRing() const;
    QSlider* slider() const { return slider_; }
    QAbstractButton* analyzeButton() const { return button_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    bool vietnamese() const;
    Params params_;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* count_ = nullptr;
    QAbstractButton* button_ = nullptr;
};

}  // namespace pelvaro
