#pragma once

// The circular button at the end of a game screen's top bar that opens the
// quick-settings sheet; its disc and icon follow the visual style.

#include <QAbstractButton>

namespace pelvaro {

enum class AppVisualStyle;

class QuickSettingsButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit QuickSettingsButton(QWidget* parent = nullptr);
    // The disc and icon colours of a style.
    static QColor discColor(AppVisualStyle style);
    static QColor iconColor(AppVisualStyle style);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace pelvaro
