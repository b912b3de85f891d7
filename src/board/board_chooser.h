#pragma once

#include "board/piece_sets.h"
#include "rules/board_state.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class QToolButton;

#include <memory>

namespace pelvaro {

class XiangqiBoardV2;
class ThemeController;

// A tile of the chooser's lists: a skin image or the two generals of a set.
class ChooserTile : public QWidget {
    Q_OBJECT
public:
    ChooserTile(const XiangqiBoardSkinV3* skin, const XiangqiPieceSetV3* set, QWidget* parent = nullptr);
    void setSelectedTile(bool selected);
    bool selectedTile() const { return selected_; }
    void setLanguage(const QString& code);
    QString id() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    const XiangqiBoardSkinV3* skin_;
    const XiangqiPieceSetV3* set_;
    bool selected_ = false;
    QString language_ = QStringLiteral("en");
};

// Picks the board skin and piece set every board uses, with a live preview.
class BoardAndPiecesPicker : public QWidget {
    Q_OBJECT
public:
    explicit BoardAndPiecesPicker(QWidget* parent = nullptr);
    ~BoardAndPiecesPicker() override;

    // "vi" shows the Vietnamese names.
    void setLanguage(const QString& code);
    QString caption() const;
    QList<ChooserTile*> skinTiles() const { return skinTiles_; }
    QList<ChooserTile*> setTiles() const { return setTiles_; }
    XiangqiBoardV2* preview() const { return preview_; }

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void applyLook();
    void refreshPreview();
    std::unique_ptr<BoardState> state_;
    XiangqiBoardV2* preview_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* title_ = nullptr;
    QList<QLabel*> sections_;
    QToolButton* close_ = nullptr;
    QPointer<ThemeController> watchedTheme_;
    QList<ChooserTile*> skinTiles_;
    QList<ChooserTile*> setTiles_;
    struct Heading {
        QLabel* label;
        const char* id;
    };
    QList<Heading> headings_;  // titles that follow the language
    QString language_ = QStringLiteral("en");
};

}  // namespace pelvaro
