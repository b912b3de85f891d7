#pragma once

// The end-of-game dialog of an online game: outcome and reason, both players
// with ratings, rating changes and accuracy, the move classes of each side and
// the next steps. It is rebuilt with new inputs when the analysis arrives.

#include "core/provider_container.h"
#include "online/room_models.h"

#include <QColor>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QVBoxLayout;
class QVariantAnimation;

namespace pelvaro {

class EndDialogActionButton;

struct MoveClassCount {
    QString label;  // one of the move-quality labels, in table order
    int myCount = 0;
    int opponentCount = 0;
    bool operator==(const MoveClassCount&) const = default;
};

struct GameResultSummary {
    QString myName;
    QString opponentName;
    std::optional<double> myAccuracy;
    std::optional<double> opponentAccuracy;
    QList<MoveClassCount> moveClassCounts;
    std::optional<int> myElo;
    std::optional<int> opponentElo;
    std::optional<int> myEloChange;
    std::optional<int> opponentEloChange;
    std::optional<QString> myAvatarUrl;
    std::optional<QString> opponentAvatarUrl;
    bool isAnalysisPending = false;
    bool isAnalysisUnavailable = false;
    bool operator==(const GameResultSummary&) const = default;
};

// The rematch facts of the game state the dialog follows.
struct RematchStatus {
    bool rematchDeclined = false;
    bool isWaitingForRematchResponse = false;
    bool operator==(const RematchStatus&) const = default;
};

PELVARO_ENUM(GameOutcome, win, draw, loss)

// "1/2-1/2" is a draw whatever the colour; a win needs "w" with "1-0" or any
// other colour with "0-1"; without a colour nothing counts as won.
GameOutcome gameOutcome(const QString& resultText, const std::optional<QString>& myColor);
QString terminationReasonText(TerminationReason reason, bool vietnamese);
// Outcome, " - ", reason.
QString resultBannerText(const RoomGameResult& result, const std::optional<QString>& myColor, bool vietnamese);
PELVARO_ENUM(TrophyCard, none, mine, opponent)
// The winner's card gets the trophy. A draw, or a decided game whose accuracies
// are equal (none counts as 0, so before the analysis too), gives it to nobody:
// a trophy for the better accuracy landed beside the loser.
TrophyCard trophyCard(GameOutcome outcome, std::optional<double> myAccuracy, std::optional<double> opponentAccuracy);

struct ResultEloLook {
    uint icon = 0;
    QColor color;
    QString text;
};
ResultEloLook resultEloLook(int change);

class GameResultDialog : public QWidget {
    Q_OBJECT
public:
    struct Params {
        RoomGameResult result;
        std::optional<QString> myColor;
        GameResultSummary summary;
        std::function<void()> onRequestRematch;
        std::function<void()> onNewGame;
        std::function<void()> onAnalyze;
        std::function<void()> onGoHome;
    };
    // Covers `parent` and grows in over 1 s.
    GameResultDialog(Params params, QWidget* parent);

    // A rebuild with new values keeps the entrance as it is.
    void setParams(Params params);
    const Params& params() const { return params_; }
    void setRematch(RematchStatus status);
    const RematchStatus& rematch() const { return rematch_; }
    // Follows the online game controller's rematch fields for as long as the dialog lives.
    void followControllerState(ProviderContainer& container);

    QString title() const;
    QString bannerText() const;
    // The texts shown, for the tests and the page.
    QStringList shownTexts() const;
    TrophyCard trophy() const;
    EndDialogActionButton* rematchButton() const { return rematchButton_; }
    QWidget* declinedBanner() const { return declined_; }
    QWidget* closeButton() const { return close_; }
    QList<QWidget*> navButtons() const { return nav_; }
    QWidget* panel() const { return panel_; }
    // Short windows get the dense form: cards in one row each, the move classes in two columns.
    bool isCompact() const { return compact_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuildBody();
    void rebuildAll();  // every text, part and size again, in the look, language and scale in force
    void rebuildRematch();
    void placePanel();
    QWidget* playerCard(bool mine);
    QWidget* moveClassTable();
    int wantedHeight() const;
    // The dialog's box around the panel at r.
    void paintBox(QPainter& p, const QRectF& r) const;

    Params params_;
    bool compact_ = false;
    // The full form's height as last measured; a window at least this tall drops the dense form.
    int fullHeight_ = 0;
    RematchStatus rematch_;
    qreal entrance_ = 0;
    QVariantAnimation* grow_;
    QScrollArea* panel_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* bodyHost_ = nullptr;
    QWidget* rematchHost_ = nullptr;
    EndDialogActionButton* rematchButton_ = nullptr;
    QWidget* declined_ = nullptr;
    QWidget* close_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QWidget* titleIcon_ = nullptr;
    QList<QWidget*> nav_;
};

}  // namespace pelvaro
