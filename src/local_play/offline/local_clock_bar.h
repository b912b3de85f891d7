#pragma once

// The pill that shows both sides' remaining time and whose turn it is.

#include <QColor>
#include <QWidget>

#include <functional>

class QSlider;
class QPushButton;
class QLabel;

namespace pelvaro {

// "mm:ss", "h:mm:ss" from one hour on; fractions of a second dropped.
QString formatClockTime(qint64 ms);

class LocalClockBar : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kTurnColor = 0xFFD4A843;
    static constexpr QRgb kIdleColor = 0xFFE8D5A8;  // drawn at 60 %

    struct Params {
        qint64 redMs = 0;
        qint64 blackMs = 0;
        bool redToMove = true;
        bool unlimited = false;
        int height = 40;
        int insetX = 12;
        int insetY = 6;
    };
    explicit LocalClockBar(Params params, QWidget* parent = nullptr);

    void setParams(const Params& params);
    const Params& params() const { return params_; }
    void setRedTime(qint64 ms);
    void setBlackTime(qint64 ms);
    void setRedToMove(bool red);
    void setUnlimited(bool unlimited);

    QString redText() const;
    QString blackText() const;
    QColor redColor() const;
    QColor blackColor() const;
    int paintCount() const { return paints_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool darkPill() const;
    QColor turnColor() const;
    QColor idleColor() const;

    Params params_;
    int paints_ = 0;
};

}  // namespace pelvaro
