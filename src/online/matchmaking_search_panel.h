#pragma once

// What the online game page shows while the server looks for an opponent:
// the turning search rings, the game searched for, the time spent, a rotating
// tip and Cancel. It sends nothing itself.

#include "online/room_models.h"
#include "online/status_text.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace pelvaro {

class ViewClock;

// "Cờ tướng • 5 phút + 5 giây" / "Xiangqi • 5 minutes + 5 seconds"; whole
// minutes and seconds, counted in the language's plural forms.
QString searchSummaryText(const RoomConfig& config, bool vietnamese);
// Minutes ":" seconds, each at least two digits.
QString searchElapsedText(int elapsedSeconds);

class MatchmakingSearchPanel : public QWidget {
    Q_OBJECT
public:
    struct Params {
        RoomConfig roomConfig;
        std::optional<StatusText> statusText;  // worded at each paint
        std::function<void()> onCancel;
    };
    explicit MatchmakingSearchPanel(Params params, QWidget* parent = nullptr);
    void setParams(Params params);
    const Params& params() const { return params_; }

    int elapsedSeconds() const { return elapsed_; }
    int tipIndex() const { return tip_; }
    QString tipText() const;
    // 1 while the new tip has fully faded in.
    qreal tipFade() const { return fade_; }
    qreal sweep() const { return sweep_; }
    QString summary() const;
    // The status line in the panel's language; empty without one.
    QString statusLine() const;
    QString elapsedText() const { return searchElapsedText(elapsed_); }
    QWidget* cancelButton() const { return cancel_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // How far the search block (rings to Cancel) sits below the card's top:
    // centred in a tall page, so no empty band opens above the button.
    qreal blockOffset() const;
    static QFont tipFont();
    qreal tipTextHeight() const;  // the tallest tip's, at the box's width

    void secondStep();
    void tipStep();
    Params params_;
    std::shared_ptr<ViewClock> clock_;
    int elapsed_ = 0;
    int tip_ = 0;
    int previousTip_ = 0;
    qreal fade_ = 1.0;
    qreal sweep_ = 0;
    QVariantAnimation* sweepAnimation_;
    QVariantAnimation* fadeAnimation_;
    QWidget* cancel_ = nullptr;
};

}  // namespace pelvaro
