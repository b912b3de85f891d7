#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

namespace pelvaro {

class ProviderContainer;

// The header of a DragToCloseSheet: handle bar, title, close button; vertical
// drags on it move the sheet.
class DragSheetHeader : public QWidget {
    Q_OBJECT
public:
    DragSheetHeader(const QString& title, QWidget* parent = nullptr);
    QString title() const;
    void setTitle(const QString& title);
    // Extra pieces of a sheet's own header: before the title, and between
    // the title and the close button.
    void addLeadingWidget(QWidget* widget);
    void addTrailingWidget(QWidget* widget);
    QToolButton* closeButton() const { return close_; }
    // Wood (dark) or parchment (light); the sheet gives its theme's (DragToCloseSheet::followTheme).
    void setLook(bool dark);
    // How far in the title row starts and the close sign's ink ends: the
    // sheet gives its body's insets, so title and close stand on the body's edges.
    void setSideInsets(int left, int right);

signals:
    void closeRequested();
    void dragUpdated(qreal dy);
    void dragEnded(qreal velocity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* handle_;
    QLabel* title_;
    QToolButton* close_;
    QHBoxLayout* row_;
    bool dark_ = true;
    bool dragging_ = false;
    qreal lastY_ = 0;
    qint64 lastMs_ = 0;
    qreal velocity_ = 0;
};

// A gold-edged panel at the bottom, dark wood or parchment with the theme, that
// closes when pulled down: a release past 80 or a fling faster than 500 per
// second calls onClose.
class DragToCloseSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMaxOffset = 600;
    static constexpr qreal kCloseOffset = 80;
    static constexpr qreal kCloseVelocity = 500;

    DragToCloseSheet(const QString& title, QWidget* content, std::function<void()> onClose, QWidget* parent = nullptr);

    qreal dragOffset() const { return offset_; }
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
    DragSheetHeader* header() const { return header_; }
    // At most this share of the parent's height (1 = the whole layer); the
    // content scrolls, or fills the rest when it manages its own scrolling.
    void setMaxHeightFraction(qreal fraction) { maxHeightFraction_ = fraction; }
    // Light or dark with the container's theme from now on, a live switch
    // included (the slide-up popups ask it of every sheet); without it the
    // sheet keeps the app's theme of its making. Only the first call counts.
    void followTheme(ProviderContainer& container);
    bool isDarkLook() const { return dark_; }
    // The drag steps, as the header reports them.
    void dragUpdate(qreal dy);
    void dragEnd(qreal velocity);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    void offsetChanged(qreal offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The header's title row lined up with where the body's content starts.
    void alignHeader();

    DragSheetHeader* header_;
    QScrollArea* scroll_;
    QPointer<QWidget> content_;  // may go before the sheet
    std::function<void()> onClose_;
    qreal offset_ = 0;
    qreal maxHeightFraction_ = 1;
    bool dark_ = true;
    bool followingTheme_ = false;
};

}  // namespace pelvaro
