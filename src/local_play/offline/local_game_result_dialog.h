#pragma once

// The end-of-game dialog of the local pages (two players at one screen, and
// the AI page): who won, why, the bot level and an unlocked level; every
// button closes the dialog first, then the caller's action runs.

#include "core/visual_style.h"
#include "local_play/offline/local_game.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace pelvaro {

// The outcome headline, in capitals: "CHIẾN THẮNG!" / "VICTORY!" and the like.
QString localOutcomeTitle(LocalGameOutcome outcome);
// The headline's colour for the card of the light or the dark theme.
QColor localOutcomeColor(LocalGameOutcome outcome, AppVisualStyle style, bool dark = false);

class LocalGameResultDialog : public QWidget {
    Q_OBJECT
public:
    struct Params {
        LocalGameResult result;
        std::function<void()> onReplay;
        std::function<void()> onClose;
        std::function<void()> onList;  // a third button only when given
        std::optional<QString> closeLabel;
        int transitionMs = 300;
    };
    explicit LocalGameResultDialog(Params params, QWidget* parent = nullptr);

    const Params& params() const { return params_; }
    QString titleText() const;
    QString reasonText() const;
    QString levelText() const;      // empty without a level
    QString unlockedText() const;   // empty unless the next level was unlocked
    QList<QPushButton*> buttons() const { return buttons_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Built before it has a window: the inks are chosen again for the theme it is shown in.
    void showEvent(QShowEvent* event) override;

private:
    // Texts and colours again, for the language and theme in force.
    void applyLook();

    Params params_;
    QList<QPushButton*> buttons_;
    QLabel* badge_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* unlocked_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* level_ = nullptr;
};

// A black barrier at 60 % that a tap does not close; completes when the dialog is gone.
QFuture<void> showLocalGameResultDialog(QWidget* context, const LocalGameResult& result,
                                        std::function<void()> onClose, std::function<void()> onReplay,
                                        std::function<void()> onList = {},
                                        std::optional<QString> closeLabel = std::nullopt, int transitionMs = 300);

}  // namespace pelvaro
