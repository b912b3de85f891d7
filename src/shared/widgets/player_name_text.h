#pragma once

#include <QFont>
#include <QWidget>

namespace pelvaro {

// A player's name on one line, cut with an ellipsis when it does not fit.
class PlayerNameText : public QWidget {
    Q_OBJECT
public:
    PlayerNameText(const QString& name, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QString name() const { return name_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // What is drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QColor color_;
};

}  // namespace pelvaro
