#pragma once

#include "shell/popups/popup_types.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;

namespace pelvaro {

// One button of a popup's button row: a pill, gradient-filled when primary.
class PopupButtonView : public QAbstractButton {
    Q_OBJECT
public:
    PopupButtonView(const PopupButton& button, QWidget* parent = nullptr);
    const PopupButton& button() const { return button_; }
    QSize sizeHint() const override;
    // The width its label needs at its own size: a row of buttons gives a long
    // label (a translation) that room before the label would shrink.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PopupButton button_;
    bool hovered_ = false;
};

// The popup panel drawn from a PopupConfig: header (type badge and title),
// message, and the button row. A tap on a button reports its result.
class AppPopup : public QWidget {
    Q_OBJECT
public:
    explicit AppPopup(PopupConfig config, QWidget* parent = nullptr);

    const PopupConfig& config() const { return config_; }
    static QColor typeColor(PopupType type);
    static uint typeIcon(PopupType type);
    // The title as shown: resolved, the game-over title for an empty notice title, upper-cased.
    static QString displayedTitle(const PopupConfig& config);

    QString titleText() const;
    QString messageText() const;
    QList<PopupButtonView*> buttonViews() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Panel width for a window width: 40 (r) margins, between 500 (r) and 700 (r).
    static int panelWidthFor(int windowWidth);

signals:
    void buttonTapped(pelvaro::PopupResult result);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int headerHeight() const;
    PopupConfig config_;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    QList<PopupButtonView*> buttons_;
    QImage backdrop_;  // what lies behind, blurred
    QString backdropKey_;
};

}  // namespace pelvaro
