#pragma once

// The decorated title card at the top of an information screen: an emblem,
// the title (two lines at most) and one action button at the right.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace pelvaro {

class ScreenTitleBar : public QWidget {
    Q_OBJECT
public:
    ScreenTitleBar(QString title, std::function<void()> onAction, QWidget* parent = nullptr);
    void setTitle(QString title);
    QString shownTitle() const;  // as drawn, lines joined by "\n"
    QAbstractButton* actionButton() const { return button_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void restyle();
    QString title_;
    std::function<void()> onAction_;
    QWidget* emblem_ = nullptr;
    QLabel* label_ = nullptr;
    QAbstractButton* button_ = nullptr;
};

}  // namespace pelvaro
