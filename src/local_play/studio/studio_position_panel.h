#pragma once

// Under the Studio's board: the FEN of the position (monospace, scrolling
// sideways), copy and paste, and the two ways out of set-up, Play and
// Analyze. The panel owns the one paste dialog (pre-filled from the clipboard,
// a refused text keeps it open); the toolbar's FEN button opens it too.

#include "core/theme_tokens.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace pelvaro {

class ModalLayer;

// A floating bar at the bottom of `host`'s window for `durationMs`.
QWidget* showStudioSnack(QWidget* host, const QString& text, ThemeToken fill, int durationMs);
// The same for a text id (QT_TRID_NOOP), following the language while it shows.
QWidget* showStudioSnack(QWidget* host, const char* textId, ThemeToken fill, int durationMs);

class PasteFenDialog : public QWidget {
    Q_OBJECT
public:
    // Answers whether the text was placed; the panel's dialog stays open on false.
    using Loader = std::function<bool(const QString&)>;

    // Opens over `host`'s window and returns the dialog (owned by its layer).
    static PasteFenDialog* open(QWidget* host, const QString& initialText, Loader load);
    // The clipboard text when it looks like a FEN ("/" and over 10 characters), else empty.
    static QString clipboardPrefill(const QString& clipboard);

    QPlainTextEdit* field() const { return field_; }
    QPushButton* loadButton() const { return load_; }
    QPushButton* cancelButton() const { return cancel_; }
    ModalLayer* layer() const { return layer_; }
    void submit();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit PasteFenDialog(Loader load);

    Loader loader_;
    QPlainTextEdit* field_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QWidget* title_ = nullptr;
    QPointer<ModalLayer> layer_;
};

class StudioPositionPanel : public QWidget {
    Q_OBJECT
public:
    struct Params {
        bool hidden = false;
        bool busy = false;
        QString fen;
        std::function<void()> onPlay;
        std::function<void()> onAnalyze;
        std::function<bool(const QString&)> onLoadFen;
    };
    explicit StudioPositionPanel(Params params, QWidget* parent = nullptr);
    void setParams(Params params);
    const Params& params() const { return params_; }

    void copyFen();
    // Reads the clipboard, then opens the dialog; none while the panel is not shown.
    PasteFenDialog* openPasteDialog();

    QLabel* fenLabel() const { return fenLabel_; }
    QScrollArea* fenScroll() const { return fenScroll_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* analyzeButton() const { return analyze_; }
    QPushButton* copyButton() const { return copy_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    Params params_;
    QWidget* body_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QScrollArea* fenScroll_ = nullptr;
    QLabel* fenLabel_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* analyze_ = nullptr;
};

}  // namespace pelvaro
