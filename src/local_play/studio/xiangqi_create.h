#pragma once

// The Studio's state: the edited position, its side to move and flip, the
// saved position, FEN paste and board recognition. All the page's logic
// lives here so it can be driven without widgets; the page draws it and
// forwards the user's actions. Play and analysis modes are entered through
// `ModeHooks`, which the play and analysis parts install.

#include "core/provider_container.h"
#include "local_play/studio/studio_analysis.h"
#include "local_play/studio/studio_play.h"
#include "local_play/studio/studio_variations.h"
#include "rules/board_state.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace pelvaro {

class LocalStore;
class StudioBoardRecognizer;

// The saved position: three keys of the key-value store.
class XiangqiCreateStorage {
public:
    static inline const QString kFenKey = QStringLiteral("xiangqi_create_saved_fen");
    static inline const QString kTurnKey = QStringLiteral("xiangqi_create_saved_turn");
    static inline const QString kFlippedKey = QStringLiteral("xiangqi_create_saved_flipped");

    struct Saved {
        std::optional<QString> fen;
        std::optional<bool> redToMove;
        std::optional<bool> flipped;
    };

    explicit XiangqiCreateStorage(std::shared_ptr<LocalStore> store) : store_(std::move(store)) {}
    // Nothing when there is no store.
    Saved load() const;
    // True only when all three writes succeeded.
    bool save(const QString& fen, bool flipped, bool redToMove);
    bool clear();

private:
    std::shared_ptr<LocalStore> store_;
};

// What play or analysis mode made when the page went away, kept while the app
// runs so the player finds it again on the Studio's return.
struct StudioKeptWork {
    bool analysis = false;  // else play
    std::optional<QString> setupFen;
    bool flipped = false;
    StudioVariations variations;  // analysis
    QString playStartFen;         // play: the moves replay from it
    QStringList playedMoves;
    bool redAi = false;
    bool blackAi = false;
    double redSeconds = 2.0;
    double blackSeconds = 2.0;
};

class StudioWorkShelf {
public:
    std::optional<StudioKeptWork> work;  // the page went away in its mode
    // Left by the back arrow to set-up: one analysis and one game per start
    // position, offered again when that position is analysed or played.
    QHash<QString, StudioKeptWork> analyses;
    QHash<QString, StudioKeptWork> games;
};
inline const Provider<StudioWorkShelf> studioWorkShelfProvider{
    "studioWorkShelfProvider", [](Ref&) { return std::make_shared<StudioWorkShelf>(); }};

enum class StudioImageSource { camera, gallery };

// How the Studio gets a picture: a file path, or nothing (cancelled), or the
// news that there is no camera.
struct StudioPickedImage {
    std::optional<QString> path;
    bool noCamera = false;
};

class StudioImagePicker {
public:
    virtual ~StudioImagePicker() = default;
    // Gallery: a file dialog for images. Camera: a capture from the first
    // camera in a small preview dialog, written to a temporary JPEG.
    virtual QFuture<StudioPickedImage> pick(StudioImageSource source, QWidget* parent);
};
inline const Provider<StudioImagePicker> studioImagePickerProvider{
    "studioImagePickerProvider", [](Ref&) { return std::make_shared<StudioImagePicker>(); }};

class XiangqiCreate : public QObject {
    Q_OBJECT
public:
    static inline const QString kStartFen =
        QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
    static inline const QString kEmptyBoardField = QStringLiteral("9/9/9/9/9/9/9/9/9/9");
    static constexpr qint64 kMaxPhotoBytes = 20LL * 1024 * 1024;

    // What the play and analysis parts install; each gets the set-up FEN
    // that passed the position check. Without them the page stays in set-up.
    struct ModeHooks {
        std::function<void(const QString& fen)> startPlay;
        std::function<void(const QString& fen)> startAnalysis;
        std::function<void(const QString& fen)> startPuzzle;
    };

    XiangqiCreate(ProviderContainer& container, QString initialFen, QString initialMode, QObject* parent = nullptr);
    ~XiangqiCreate() override;

    // ---- text functions ----
    static QString normalizeBoardField(const QString& field);
    static QString normalizeFen(const QString& fen);
    static QString completePastedFen(const QString& text);
    static std::optional<PieceType> pieceTypeFromLetter(QChar upperLetter);
    // The pieces of a board field of exactly ten rows; none otherwise.
    static std::optional<std::vector<std::pair<BoardSquare, BoardPiece>>> parseBoardField(const QString& field);
    static QString parseRecognitionReply(const QByteArray& body);
    // The loader's message without its first "Exception: " and "Failed to load FEN: ".
    static QString cleanLoaderMessage(QString message);
    static QList<BoardPiece> redPalette();
    static QList<BoardPiece> blackPalette();

    // ---- state ----
    BoardState& board() { return board_; }
    const BoardState& board() const { return board_; }
    QString initialFen() const { return initialFen_; }
    QString initialMode() const { return initialMode_; }
    bool redToMove() const { return redToMove_; }
    bool flipped() const { return flipped_; }
    bool playMode() const { return playMode_; }
    bool analysisMode() const { return analysisMode_; }
    bool setupMode() const { return !playMode_ && !analysisMode_; }
    bool recognising() const { return recognising_; }
    std::optional<BoardPiece> selectedPalettePiece() const { return selected_; }
    std::optional<QString> savedSetupFen() const { return savedSetupFen_; }
    bool showReference() const { return showReference_ && !referenceBytes_.isEmpty(); }
    QByteArray referenceBytes() const { return referenceBytes_; }
    QString currentFen() const;

    void setModeHooks(ModeHooks hooks) { hooks_ = std::move(hooks); }
    // Creates the analysis and play parts and installs their mode hooks
    // (the Play button still needs the page's settings dialog: `startPlay`).
    void installModes(StudioAnalysis::Hooks analysis, StudioPlay::Hooks play);
    void setStartPlay(std::function<void(const QString& fen)> start) { hooks_.startPlay = std::move(start); }
    StudioAnalysis* analysis() const { return analysis_.get(); }
    StudioPlay* play() const { return play_.get(); }
    StudioVariations& variations() { return variations_; }
    const StudioVariations& variations() const { return variations_; }
    // The page: parent of dialogs and popups; nothing is shown without it.
    void setHost(QWidget* host) { host_ = host; }

    // ---- start-up and saving ----
    void initialize();
    void saveState();
    void loadSavedState();
    // Puts the work of play or analysis mode on the shelf (set-up has none):
    // for the next page, or with `toSetup` for the next start from its position.
    void keepWork(bool toSetup = false);
    // Takes the shelf's work back into its mode; false with nothing kept.
    bool resumeKeptWork();
    // The analysis or game left to set-up from this start position, taken off
    // the shelf; and the word that it is back.
    std::optional<StudioKeptWork> takeKeptWork(bool analysis, const QString& setupFen);
    void noticeWorkBack(bool analysis);

    // ---- set-up actions ----
    // Reads a FEN leniently; true when a position was placed. A refused
    // text leaves the board as it was.
    bool applyFenText(const QString& text);
    void resetBoard();
    void loadDefaultPosition();
    void flipBoard();
    void toggleSideToMove();
    void selectPalettePiece(std::optional<BoardPiece> piece);
    void onBoardEdited();
    bool pasteFenFromPanel(const QString& text) { return applyFenText(text); }

    // ---- leaving set-up ----
    // The position check of Play and Analyze: the cleaned error, or none
    // (the set-up FEN is then remembered).
    std::optional<QString> validateSetupFen();
    void onPlayPressed();
    void enterAnalysisMode();
    // The back action: out of play or analysis mode, else leave the page.
    void goBack();
    // The system back: save, then the back action.
    void onPopInvoked();
    // For the play and analysis parts.
    void setPlayMode(bool on);
    void restoreSetupFen();
    void clearBoardMarks();
    void setRedToMoveFlag(bool red);

    // ---- analysis mode ----
    // Loads the checked set-up FEN, starts the main line and analyses.
    void startAnalysis(const QString& fen);
    // A move the board just made by the rules.
    void onAnalysisMove(BoardSquare from, BoardSquare to);
    void selectMoveRow(int row);
    void selectVariation(const QString& id);
    void deleteVariation(const QString& id);
    void renameVariation(const QString& id, const QString& name);
    // The move list's rows of the shown line.
    QList<MoveHistoryEntry> variationHistory() { return variations_.history(); }
    // Milliseconds for new branch ids (tests fix it).
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    // ---- recognition ----
    void recognizeFromCamera() { recognizeBoard(StudioImageSource::camera); }
    void recognizeFromGallery() { recognizeBoard(StudioImageSource::gallery); }
    void recognizeBoard(StudioImageSource source);
    bool loadRecognizedFen(const QString& fen);
    void showReferencePhoto(const QByteArray& bytes);
    void closeReference();
    StudioBoardRecognizer* recognizer() const { return recognizer_.get(); }

signals:
    void changed();
    // A message for the page's notice popup.
    void noticeRequested(const QString& message);
    // Leave the page (the router pops it, or goes to "/").
    void leaveRequested();
    void referenceChanged();
    void recognitionFinished(bool placed);
    // A new branch wants its name: the page opens the name dialog.
    void branchNameRequested(const QString& id, const QString& name);

private:
    void clearBoard();
    bool placePiecesFromBoardField(const QString& field);
    void notice(const QString& message);
    void failRecognition(const QString& message);
    void showLinePosition(const std::optional<StudioVariations::Shown>& shown);
    bool resumeAnalysis(StudioVariations variations);

    ProviderContainer& container_;
    QString initialFen_;
    QString initialMode_;
    BoardState board_;
    XiangqiCreateStorage storage_;
    ModeHooks hooks_;
    QPointer<QWidget> host_;
    std::unique_ptr<StudioBoardRecognizer> recognizer_;
    StudioVariations variations_;
    std::unique_ptr<StudioAnalysis> analysis_;
    std::unique_ptr<StudioPlay> play_;
    std::function<qint64()> clock_;

    bool redToMove_ = true;
    bool flipped_ = false;
    bool playMode_ = false;
    bool analysisMode_ = false;
    bool recognising_ = false;
    bool showReference_ = false;
    QByteArray referenceBytes_;
    std::optional<BoardPiece> selected_;
    std::optional<QString> savedSetupFen_;
    int recognitionRun_ = 0;
};

}  // namespace pelvaro
