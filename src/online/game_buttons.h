#pragma once

// The buttons of the in-game menu and of the result dialog; their colours
// follow the container's visual style at every paint.

#include "core/visual_style.h"

#include <QColor>
#include <QGradientStops>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace pelvaro {

// The look of a menu tile; destructive wins over primary.
struct MenuTileLook {
    std::optional<QColor> fill;  // none: the header gradient
    QGradientStops gradient;
    QColor foreground;
    std::optional<QColor> border;
    QColor shadow;
};
MenuTileLook menuTileLook(bool isDestructive, bool isPrimary, AppVisualStyle style);

class MenuActionTile : public QWidget {
    Q_OBJECT
public:
    MenuActionTile(uint icon, QString label, std::function<void()> onTap, bool isDestructive = false,
                   bool isPrimary = false, QWidget* parent = nullptr);
    QString label() const { return label_; }
    void setLabel(const QString& label) {
        label_ = label;
        updateGeometry();
        update();
    }
    MenuTileLook look() const;
    void tap();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint icon_;
    QString label_;
    std::function<void()> onTap_;
    bool destructive_;
    bool primary_;
    bool pressed_ = false;
};

// The wide main button of the result dialog; without an action it fades to
// half strength over 200 ms and ignores taps.
class EndDialogActionButton : public QWidget {
    Q_OBJECT
public:
    EndDialogActionButton(std::function<void()> onTap, uint icon, QString label, QWidget* parent = nullptr);
    void setAction(std::function<void()> onTap, uint icon, QString label);
    // 1 enabled … 0 disabled, animated between.
    qreal enabledLevel() const { return level_; }
    QString label() const { return label_; }
    void tap();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    uint icon_;
    QString label_;
    qreal level_;
    QVariantAnimation* fade_;
};

// An outlined button of the result dialog's row; the label stays on one line.
class EndDialogNavButton : public QWidget {
    Q_OBJECT
public:
    EndDialogNavButton(std::function<void()> onTap, uint icon, QString label, QWidget* parent = nullptr);
    QString label() const { return label_; }
    void setLabel(const QString& label);
    // The label as drawn at the current width.
    QString shownLabel() const;
    void tap();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qreal labelWidth() const;
    std::function<void()> onTap_;
    uint icon_;
    QString label_;
};

}  // namespace pelvaro
