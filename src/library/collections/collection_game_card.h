#pragma once

// One game of a collection's page: the starting position (drawn as the
// position thumbnail), its running
// number and its title; the whole card is one tap target. It looks the same
// in every style and language.

#include "library/library_models.h"
#include "shared/widgets/prepared_art.h"

#include <QPushButton>

#include <functional>

class QLabel;

namespace pelvaro {

class CollectionGameCard : public QPushButton {
    Q_OBJECT
public:
    CollectionGameCard(const CollectionGameSummary& game, int number, std::function<void()> onTap,
                       QWidget* parent = nullptr);

    QString numberText() const;
    QString titleText() const;
    QString fen() const { return fen_; }
    // Where the position is drawn: all the height the text leaves.
    QRect boardRect() const;
    QLabel* titleLabel() const { return title_; }
    QSize sizeHint() const override { return {kLeastWidth, 300}; }
    // The grid's least card width and the design's width to height.
    static constexpr int kLeastWidth = 220;
    static constexpr qreal kAspect = 0.82;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideTitle();
    QString boardArtKey() const;
    PreparedArt::Maker boardArtMaker() const;
    QString title_text_;
    int number_;
    QString fen_;
    QWidget* text_ = nullptr;
    QLabel* number_label_ = nullptr;
    QLabel* title_ = nullptr;
    // The position, drawn once per size and kept: a page of cards is many boards.
    PreparedArt boardArt_;
};

}  // namespace pelvaro
