#pragma once

// The controls the home play panel and its time dialog are built from. They
// hold no state beyond what they are given and report taps only.

#include "online/lobby/online_game_config.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

using PlayPanelGameKind = OnlineGameMode;

// A pill of a picture and a label; cream when selected, bare otherwise.
class GameKindOption : public QWidget {
    Q_OBJECT
public:
    GameKindOption(QString imagePath, QString label, bool selected, std::function<void()> onTap,
                   QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QString label() const { return label_; }
    void setLabel(const QString& label);
    // The label as drawn in a width: at most two lines, the second cut with an ellipsis.
    static QStringList labelLines(const QString& label, const QFont& font, qreal width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString imagePath_, label_;
    bool selected_;
    qreal t_;
    std::function<void()> onTap_;
    QPointer<QVariantAnimation> anim_;
};

class GameKindChooser : public QWidget {
    Q_OBJECT
public:
    GameKindChooser(PlayPanelGameKind selected, std::function<void(PlayPanelGameKind)> onChange,
                    QWidget* parent = nullptr);
    GameKindOption* option(int index) const { return index == 0 ? first_ : second_; }
    // Shares the width between the two options by their names (after a label changes).
    void relayout();
    void setSelected(PlayPanelGameKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    GameKindOption* first_ = nullptr;
    GameKindOption* second_ = nullptr;
};

class PlayNowButton : public QWidget {
    Q_OBJECT
public:
    PlayNowButton(QString imagePath, QString label, bool searching, std::function<void()> onTap,
                  QWidget* parent = nullptr);
    // What the button reads: the label, or the fixed searching text.
    QString text() const;
    bool searching() const { return searching_; }
    void setSearching(bool searching);
    void setLabel(const QString& label);
    QString imagePath() const { return imagePath_; }
    void setImagePath(const QString& path);
    // The ring's colour; none: the classic gold.
    void setFrameColor(const std::optional<QColor>& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString imagePath_, label_;
    std::optional<QColor> frameColor_;
    bool searching_;
    std::function<void()> onTap_;
};

class PanelActionButton : public QWidget {
    Q_OBJECT
public:
    PanelActionButton(QString id, uint icon, QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return label_; }
    void setLabel(const QString& label);
    uint icon() const { return icon_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint icon_;
    QString label_;
    std::function<void()> onTap_;
};

class TimePresetPill : public QWidget {
    Q_OBJECT
public:
    TimePresetPill(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return label_; }
    void setLabel(const QString& label);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    std::function<void()> onTap_;
};

class TimeOptionChip : public QWidget {
    Q_OBJECT
public:
    TimeOptionChip(QString label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    bool selected_;
    qreal t_;
    std::function<void()> onTap_;
    QPointer<QVariantAnimation> anim_;
};

}  // namespace pelvaro
