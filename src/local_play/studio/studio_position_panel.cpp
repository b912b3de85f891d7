/*
 * Builds the band beneath the Studio's board, the dialog that takes a pasted FEN, and the short
 * notices both of them raise. State enters the panel as one Params value; refresh carries it into
 * the widgets, and clicks leave through the callbacks held in that same value. A pasted text
 * travels from the dialog's field through its loader to the panel's onLoadFen, and the bool that
 * comes back decides whether the dialog closes or stays open with a notice. Notices are plain
 * labels on the top-level window, each with its own placer, so they do not depend on the layout of
 * the panel or the dialog.
 */
#include "local_play/studio/studio_position_panel.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/theme_controller.h"
#include "local_play/local_look.h"
#include "rules/position.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// Code points for kitIconGlyph; a label or button showing one must also be given kitIconFont.
constexpr uint kIconGrid = 0xE3EC;
constexpr uint kIconCopy = 0xE14D;
constexpr uint kIconPaste = 0xE14F;
constexpr uint kIconPlay = 0xE037;
constexpr uint kIconAnalytics = 0xE24B;



// The button is made without a parent: the caller has to add it to a layout that sits on a widget,
// which then owns it.
QPushButton* iconButton(uint glyph, const QString& name, const QString& tip) {
    auto* b = new QPushButton(kitIconGlyph(glyph));
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFont(kitIconFont(20));
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    setInk(b, ThemeToken::sheetInk);
    setBareSurface(b, 18, ThemeToken::gold);
    return b;
}

// A wide button on a gradient between two roles, its faint cream edge full while hovered.
class ActionButton : public QPushButton {
public:
    // WA_Hover has Qt repaint the button when the pointer enters or leaves, which the edge needs
    // because paintEvent reads underMouse.
    ActionButton(ThemeToken from, ThemeToken to) : from_(from), to_(to) { setAttribute(Qt::WA_Hover); }

protected:
    // The base class is not called, so nothing of the style's own button is drawn. Icon and text
    // are child labels, which paint themselves over this gradient.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-pixel pen on whole pixels, so the edge is neither
        // blurred nor cut off at the widget's border.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, themeTokenOf(this, from_));
        g.setColorAt(1, themeTokenOf(this, to_));
        p.setBrush(g);
        // The edge is drawn at about 35% opacity (90 of 255) at rest and fully opaque under the
        // pointer.
        p.setPen(QPen(fixedToken(ThemeToken::darkWoodInk, underMouse() ? 1 : 90 / 255.0), 1));
        p.drawRoundedRect(r, 12, 12);
    }

private:
    ThemeToken from_, to_;
};

// The button's own text stays empty, so the accessible name has to carry it. The text label is
// named after the button, as "studioPlay" gives "studioPlayLabel"; the panel finds it by that name
// when the language changes, so the two must keep matching.
QPushButton* actionButton(uint glyph, const QString& text, const QString& name, ThemeToken from, ThemeToken to,
                          ThemeToken ink) {
    auto* b = new ActionButton(from, to);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(46);
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(kitIconGlyph(glyph), b);
    icon->setFont(kitIconFont(22));
    auto* label = new QLabel(text, b);
    label->setObjectName(name + QStringLiteral("Label"));
    label->setFont(AppFonts::textFont(16, QFont::Bold));
    for (QLabel* l : {icon, label}) {
        // Mouse events pass through the icon and the text to the button, so its whole face is one
        // click target.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        setInk(l, ink);
    }
    row->addStretch(1);
    row->addWidget(icon);
    row->addWidget(label);
    row->addStretch(1);
    return b;
}

// Keeps a snack at the foot of its window, centred, as the window changes size.
class SnackPlacer : public QObject {
public:
    // The placer is a child of the snack and the snack a child of the window, so both plain
    // pointers hold for the placer's lifetime. Qt drops the event filter when the placer is
    // destroyed.
    SnackPlacer(QLabel* snack, QWidget* window) : QObject(snack), snack_(snack), window_(window) {
        window->installEventFilter(this);
        place();
    }
    void place() {
        // At most 520 wide, otherwise 16 pixels clear on each side: a window of 400 gives 368 at x
        // 16, a window of 1000 gives 520 at x 240.
        const int w = qMin(window_->width() - 32, 520);
        // The width has to be fixed first, because the height of a word-wrapped label follows from
        // its width, and the rectangle below needs that height.
        snack_->setFixedWidth(w);
        snack_->adjustSize();
        QRect at((window_->width() - w) / 2, window_->height() - snack_->height() - 24, w, snack_->height());
        // A notice about an open dialog's input sits under that dialog; else
        // it keeps above the page's own buttons at the window's foot (Play,
        // Analyze), which it would hide.
        for (const ModalLayer* layer : window_->findChildren<ModalLayer*>())
            if (layer->isVisible() && layer->content() && layer->content()->isVisible()) {
                // Layer content and snack have different parents, so the box is taken in window
                // coordinates. The first visible layer found settles the matter, as both outcomes
                // leave the loop.
                const QRect box(layer->content()->mapTo(window_, QPoint(0, 0)), layer->content()->size());
                // The snack goes 16 below the dialog if 8 pixels stay free at the foot. In a
                // window 800 high with a snack of 40, a dialog bottom of 700 gives 756 against 792
                // and fits; a bottom of 740 gives 796 and does not.
                if (box.bottom() + 16 + at.height() <= window_->height() - 8) {
                    at.moveTop(box.bottom() + 16);
                    snack_->move(at.topLeft());
                    return;
                }
                break;  // no room under it: the page's buttons are kept clear as below
            }
        // Moving clear of one button can land the snack on another, so the passes repeat until one
        // moves nothing. This ends because each move lifts the snack by at least 12 pixels and
        // none may take it past the top.
        for (bool moved = true; moved;) {
            moved = false;
            for (const QAbstractButton* b : window_->findChildren<QAbstractButton*>()) {
                const QRect box(b->mapTo(window_, QPoint(0, 0)), b->size());
                // A button without room above it is passed over, so a move never takes the snack
                // beyond the window's top edge. With a button top at 740 and a snack of 40, the
                // new bottom is 728.
                if (b->isVisible() && box.intersects(at) && box.top() - 12 - at.height() >= 0) {
                    at.moveBottom(box.top() - 12);
                    moved = true;
                }
            }
        }
        snack_->move(at.topLeft());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize) {
            place();
            // An open dialog takes its place in the new size only after this
            // event: the snack follows it once it has.
            QTimer::singleShot(0, this, [this] { place(); });
        }
        // False lets the window go on to handle the event itself; the filter only watches.
        return false;
    }

private:
    QLabel* snack_;
    QWidget* window_;
};

}  // namespace

// Builds the snack through the string overload, whose result is either null or a QLabel, which is
// what makes the cast valid. The translation callback keeps the bare textId pointer, so pass a
// string literal or something else that outlives the snack.
QWidget* showStudioSnack(QWidget* host, const char* textId, ThemeToken fill, int durationMs) {
    auto* snack = static_cast<QLabel*>(showStudioSnack(host, qtTrId(textId), fill, durationMs));
    if (!snack) return nullptr;
    keepTranslated(snack, [snack, textId] {
        snack->setText(qtTrId(textId));
        if (auto* placer = snack->findChild<SnackPlacer*>()) placer->place();
    });
    return snack;
}

// The label belongs to the window of `host`, not to `host`, so it outlasts a dialog that closes
// meanwhile. It deletes itself after durationMs: a caller keeping the result longer needs a
// QPointer. Without a host there is no notice and the result is null.
QWidget* showStudioSnack(QWidget* host, const QString& text, ThemeToken fill, int durationMs) {
    QWidget* window = host ? host->window() : nullptr;
    if (!window) return nullptr;
    auto* snack = new QLabel(text, window);
    snack->setObjectName(QStringLiteral("studioSnack"));
    snack->setFont(AppFonts::textFont(14, QFont::DemiBold));
    snack->setAlignment(Qt::AlignCenter);
    snack->setWordWrap(true);
    setInk(snack, ThemeToken::onScheme);
    setSurface(snack, {fill, fill, std::nullopt, 10, -1, 0, QMargins(18, 12, 18, 12)});
    // The placer measures the snack as it is constructed, so font, word wrap and surface margins
    // have to be set before this.
    new SnackPlacer(snack, window);
    // A child added to a window already on screen stays hidden until shown, and raise puts it
    // above its siblings, an open dialog's layer included.
    snack->show();
    snack->raise();
    // With the snack as context the timer is dropped if the window destroys the snack first.
    QTimer::singleShot(durationMs, snack, &QObject::deleteLater);
    return snack;
}

// ---- paste dialog ----

QString PasteFenDialog::clipboardPrefill(const QString& clipboard) {
    // A rough filter that knows nothing of the rules: "rnbakabnr/9" has 11 characters and passes,
    // "rnbakabnr/" has 10 and does not. Other long texts with a slash pass too; the loader is what
    // judges the text on submit.
    if (clipboard.contains(QLatin1Char('/')) && clipboard.size() > 10) return clipboard;
    return QString();
}

// Only stores the loader. The field, the buttons and the layer are still null here and are filled
// in by open, which is why the constructor is private.
PasteFenDialog::PasteFenDialog(Loader load) : loader_(std::move(load)) {
    setObjectName(QStringLiteral("pasteFenDialog"));
    setAttribute(Qt::WA_StyledBackground);
}

PasteFenDialog* PasteFenDialog::open(QWidget* host, const QString& initialText, Loader load) {
    auto* d = new PasteFenDialog(std::move(load));
    // Between 280 and 600 wide, leaving 32 pixels of the window where it can: a window of 400
    // gives 368, a window of 300 gives 280 rather than 268.
    const int width = qMin(600, qMax(280, (host && host->window() ? host->window()->width() : 600) - 32));
    d->setFixedWidth(width);
    auto* col = new QVBoxLayout(d);
    // No margin at the top or sides, so the title band reaches the card's edges; the inner layout
    // puts the 18 pixels back for the rest.
    col->setContentsMargins(0, 0, 0, 18);
    col->setSpacing(12);

    auto* title = new QWidget(d);
    title->setObjectName(QStringLiteral("pasteFenTitle"));
    title->setAttribute(Qt::WA_StyledBackground);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(18, 12, 18, 12);
    auto* icon = new QLabel(kitIconGlyph(kIconPaste), title);
    icon->setFont(kitIconFont(22));
    auto* titleText = new QLabel(/*% "Paste FEN" */ qtTrId("local_play_paste_fen"), title);
    titleText->setObjectName(QStringLiteral("pasteFenTitleText"));
    titleText->setFont(AppFonts::textFont(18, QFont::Bold));
    titleRow->addWidget(icon);
    titleRow->addWidget(titleText, 1);
    col->addWidget(title);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(18, 0, 18, 0);
    inner->setSpacing(12);
    auto* hint = new QLabel(/*% "Enter FEN code to load quickly:" */ qtTrId("local_play_enter_fen_code_load_quickly"), d);
    hint->setWordWrap(true);
    hint->setFont(AppFonts::textFont(14));
    hint->setObjectName(QStringLiteral("pasteFenHint"));
    inner->addWidget(hint);
    d->field_ = new QPlainTextEdit(d);
    d->field_->setProperty("woodField", true);
    d->field_->setObjectName(QStringLiteral("pasteFenField"));
    d->field_->setFont(AppFonts::monoFont(14, QFont::Medium));
    // The start position's first three rows hint at the form: "rnbakabnr/9/1c5c1/...".
    d->field_->setPlaceholderText(QString::fromLatin1(kStandardStartFen).section(QLatin1Char('/'), 0, 2) +
                                  QStringLiteral("/..."));
    d->field_->setPlainText(initialText);
    const int lines = 4;
    const int lineHeight = QFontMetrics(d->field_->font()).lineSpacing();
    // Room for four lines of the field's font plus 20 pixels; a longer text scrolls inside the
    // field.
    d->field_->setFixedHeight(lineHeight * lines + 20);
    // The field draws only its text, on its own box.
    d->field_->viewport()->setAutoFillBackground(false);
    useThinScrollBars(d->field_);
    setInk(d->field_, ThemeToken::sheetInk);
    auto* fieldBox = new QWidget(d);
    setSurface(fieldBox, {ThemeToken::woodField, ThemeToken::woodDialogEdge, std::nullopt, 10, -1, 1});
    auto* fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(6, 4, 6, 4);
    fieldRow->addWidget(d->field_);
    inner->addWidget(fieldBox);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    d->cancel_ = new QPushButton(/*% "Cancel" */ qtTrId("common_cancel"), d);
    d->cancel_->setObjectName(QStringLiteral("pasteFenCancel"));
    d->load_ = new QPushButton(/*% "Load Board" */ qtTrId("local_play_load_board"), d);
    d->load_->setObjectName(QStringLiteral("pasteFenLoad"));
    for (QPushButton* b : {d->cancel_, d->load_}) {
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(AppFonts::textFont(15, QFont::Bold));
    }
    // The local dialogs' wood card, its header band painted by the dialog; the load button in the visual style's header colour.
    d->title_ = title;
    setInk(icon, ThemeToken::sheetEdge);
    setInk(titleText, ThemeToken::sheetInk);
    setInk(hint, ThemeToken::woodMutedInk);
    setInk(d->cancel_, ThemeToken::sheetInk);
    setSurface(d->cancel_, {ThemeToken::sheetInk, ThemeToken::woodDialogEdge, ThemeToken::sheetEdge, 12, 0, 1});
    setPrimaryLook(d->load_, 12);
    // Sets the four texts again from their ids, so an open dialog follows a change of language. A
    // text added to the dialog needs a line here as well.
    followLookAndLanguage(d, [d, titleText, hint] {
        hint->setText(/*% "Enter FEN code to load quickly:" */ qtTrId("local_play_enter_fen_code_load_quickly"));
        titleText->setText(/*% "Paste FEN" */ qtTrId("local_play_paste_fen"));
        d->cancel_->setText(/*% "Cancel" */ qtTrId("common_cancel"));
        d->load_->setText(/*% "Load Board" */ qtTrId("local_play_load_board"));
    });
    row->addWidget(d->cancel_, 1);
    row->addWidget(d->load_, 2);
    inner->addLayout(row);
    col->addLayout(inner);

    ModalLayer::Options options;
    options.barrier = fixedToken(ThemeToken::shadow, 0.5);
    options.durationMs = 300;
    options.transition = ModalLayer::Transition::fade;
    options.dismissible = true;
    options.label = QStringLiteral("Dismiss");
    auto* layer = new ModalLayer(host, d, options);
    // Held in a QPointer, so it turns null once the layer is deleted, and submit can test for
    // that.
    d->layer_ = layer;
    connect(d->cancel_, &QPushButton::clicked, layer, [layer] { layer->close(); });
    connect(d->load_, &QPushButton::clicked, d, &PasteFenDialog::submit);
    layer->open();
    // Focus is given after the layer has opened, so that typing goes to the field.
    d->field_->setFocus();
    return d;
}

// Painted from back to front: the card, the title band clipped to the card, then the outline,
// which comes last so that neither fill covers it.
void PasteFenDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppColors::of(this).isDark();
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath card;
    card.addRoundedRect(r, 18, 18);
    p.fillPath(card, localToken(this, dark ? ThemeToken::sheetFillEnd : ThemeToken::sheetFill));
    if (title_) {
        // QRect's bottom is the last row inside, hence the 1 added. A title 50 high at y 0 has
        // bottom 49, so the band runs from 1, the card's top, to 50.
        const QRectF band(r.left(), r.top(), r.width(), title_->geometry().bottom() + 1 - r.top());
        p.save();
        // The clip trims the band's square upper corners to the card's round ones. It is undone by
        // restore, or it would also cut away the outer half of the outline.
        p.setClipPath(card);
        p.fillRect(band, localToken(this, dark ? ThemeToken::sheetFill : ThemeToken::headerCardFoot));
        p.setPen(QPen(fixedToken(ThemeToken::woodDialogEdge, 1), 1));
        p.drawLine(band.bottomLeft(), band.bottomRight());
        p.restore();
    }
    // The pen is 2 wide and the card is inset by 1, so the outline just fits inside the widget.
    p.setPen(QPen(fixedToken(ThemeToken::woodDialogEdge, 1), 2));
    p.drawPath(card);
}

// The layer centres the dialog by its hint: the fixed width, the layout's height.
QSize PasteFenDialog::sizeHint() const { return {maximumWidth(), layout() ? layout()->sizeHint().height() : 240}; }

void PasteFenDialog::submit() {
    // While the layer fades out its button can still be clicked; this keeps a second click from
    // loading the text again.
    if (!layer_ || layer_->isClosing()) return;
    const QString text = field_->toPlainText().trimmed();
    // An empty or blank field is left alone, without a notice, and the loader is not called.
    if (text.isEmpty()) return;
    // The loader runs the page's code, which might close or delete this dialog. The guard is
    // therefore tested first afterwards, before any member is read.
    QPointer<PasteFenDialog> guard(this);
    // A dialog without a loader treats every text as refused.
    const bool placed = loader_ ? loader_(text) : false;
    if (!guard || !layer_ || layer_->isClosing()) return;
    if (placed) {
        layer_->close();
        return;
    }
    // The dialog keeps the refused text so it can be corrected. Passing the id rather than a
    // translated string picks the overload that follows the language.
    showStudioSnack(this, /*% "Invalid Xiangqi FEN" */ QT_TRID_NOOP("local_play_invalid_xiangqi_fen"),
                    ThemeToken::accentRed, 4000);
}

// ---- panel ----

StudioPositionPanel::StudioPositionPanel(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("studioPositionPanel"));
    // All the child widgets live in this inner body, so hiding the panel's content is a single
    // call and the panel itself stays in its parent's layout.
    body_ = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body_);
    auto* col = new QVBoxLayout(body_);
    col->setContentsMargins(16, 12, 16, 14);
    col->setSpacing(0);

    progress_ = new QProgressBar(body_);
    progress_->setObjectName(QStringLiteral("recognitionProgress"));
    // Equal ends of the range make Qt show a moving busy bar rather than a share of work done.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    col->addWidget(progress_);
    // This spacing must remain the second item of the column, since refresh fetches it by index 1
    // to resize it.
    col->addSpacing(12);

    auto* fenFrame = new QWidget(body_);
    fenFrame->setObjectName(QStringLiteral("fenFrame"));
    fenFrame->setAttribute(Qt::WA_StyledBackground);
    setSurface(fenFrame, {ThemeToken::sheetBrightInk, ThemeToken::gold, std::nullopt, 10, 14 / 255.0, 110 / 255.0});
    fenFrame->setFixedHeight(46);
    auto* fenRow = new QHBoxLayout(fenFrame);
    fenRow->setContentsMargins(10, 0, 4, 0);
    fenRow->setSpacing(6);
    auto* icon = new QLabel(kitIconGlyph(kIconGrid), fenFrame);
    icon->setFont(kitIconFont(20));
    setInk(icon, ThemeToken::gold);
    fenRow->addWidget(icon);
    fenScroll_ = new QScrollArea(fenFrame);
    fenScroll_->setObjectName(QStringLiteral("fenScroll"));
    fenScroll_->setFrameShape(QFrame::NoFrame);
    fenScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fenScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label fills the frame when the FEN is short, but is not squeezed below its text when it
    // is long, so the rest can be scrolled to.
    fenScroll_->setWidgetResizable(true);
    fenScroll_->viewport()->setAutoFillBackground(false);
    // Made without a parent; setWidget below hands it to the scroll area.
    fenLabel_ = new QLabel;
    fenLabel_->setObjectName(QStringLiteral("fenText"));
    fenLabel_->setFont(AppFonts::monoFont(14, QFont::Medium));
    setInk(fenLabel_, ThemeToken::sheetInk);
    fenLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fenLabel_->setCursor(Qt::IBeamCursor);
    fenScroll_->setWidget(fenLabel_);
    fenRow->addWidget(fenScroll_, 1);
    copy_ = iconButton(kIconCopy, QStringLiteral("copyFen"), /*% "Copy" */ qtTrId("local_play_copy"));
    paste_ = iconButton(kIconPaste, QStringLiteral("pasteFen"), /*% "Paste FEN" */ qtTrId("local_play_paste_fen"));
    fenRow->addWidget(copy_);
    fenRow->addWidget(paste_);
    col->addWidget(fenFrame);
    col->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(24);
    // Both are main actions: the app's primary.
    play_ = actionButton(kIconPlay, /*% "Play" */ qtTrId("local_play_play"), QStringLiteral("studioPlay"),
                         ThemeToken::woodAccent, ThemeToken::woodAccent, ThemeToken::woodOnAccent);
    analyze_ = actionButton(kIconAnalytics, /*% "Analyze" */ qtTrId("local_play_analyze"),
                            QStringLiteral("studioAnalyze"), ThemeToken::woodAccent, ThemeToken::woodAccent,
                            ThemeToken::woodOnAccent);
    buttons->addWidget(play_, 1);
    buttons->addWidget(analyze_, 1);
    col->addLayout(buttons);

    connect(copy_, &QPushButton::clicked, this, &StudioPositionPanel::copyFen);
    connect(paste_, &QPushButton::clicked, this, [this] { openPasteDialog(); });
    // The callback is looked up at the click, not when connecting, so one replaced through
    // setParams takes effect without a new connection. An unset one makes the click do nothing.
    connect(play_, &QPushButton::clicked, this, [this] {
        if (params_.onPlay) params_.onPlay();
    });
    connect(analyze_, &QPushButton::clicked, this, [this] {
        if (params_.onAnalyze) params_.onAnalyze();
    });
    followLookAndLanguage(this, [this] {
        // The visible text is in the child label, not in the button, so both the accessible name
        // and that label have to be updated.
        const auto setLabel = [](QPushButton* b, const QString& text) {
            b->setAccessibleName(text);
            if (auto* label = b->findChild<QLabel*>(b->objectName() + QStringLiteral("Label"))) label->setText(text);
        };
        setLabel(play_, /*% "Play" */ qtTrId("local_play_play"));
        setLabel(analyze_, /*% "Analyze" */ qtTrId("local_play_analyze"));
        copy_->setToolTip(/*% "Copy" */ qtTrId("local_play_copy"));
        paste_->setToolTip(/*% "Paste FEN" */ qtTrId("local_play_paste_fen"));
        // The progress bar's palette holds plain colours rather than theme tokens, so a change of
        // look has to work them out again.
        refresh();
    });
}

// Replaces the whole set. A field the caller leaves out falls back to its default, an empty FEN or
// a missing callback, so pass the full state each time.
void StudioPositionPanel::setParams(Params params) {
    params_ = std::move(params);
    refresh();
}

void StudioPositionPanel::refresh() {
    // Only the body is hidden. The panel can still count as visible to Qt, so paintEvent, sizeHint
    // and openPasteDialog test params_.hidden themselves.
    body_->setVisible(!params_.hidden);
    setSizePolicy(QSizePolicy::Preferred, params_.hidden ? QSizePolicy::Ignored : QSizePolicy::Fixed);
    progress_->setVisible(params_.busy);
    // The panel's ink running over a faint groove of it.
    QPalette bar = progress_->palette();
    QColor groove = localToken(this, ThemeToken::sheetInk);
    groove.setAlphaF(0.15f);
    // All three groups get the same colours, or the bar would change when the window loses focus
    // or the panel is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        bar.setColor(group, QPalette::Base, groove);
        bar.setColor(group, QPalette::Window, groove);
        bar.setColor(group, QPalette::Highlight, localToken(this, ThemeToken::sheetInk));
    }
    progress_->setPalette(bar);
    fenLabel_->setText(params_.fen);
    fenLabel_->adjustSize();
    // The spacing after the progress bar goes with it.
    auto* col = static_cast<QVBoxLayout*>(body_->layout());
    // The gap is 12 while busy and 0 otherwise. A spacer does not vanish with the widget beside
    // it, and changeSize has no effect until the layout is invalidated.
    if (QSpacerItem* gap = col->itemAt(1)->spacerItem()) {
        gap->changeSize(0, params_.busy ? 12 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        col->invalidate();
    }
    // Has the parent's layout ask for sizeHint again, since hidden or busy may have changed the
    // height.
    updateGeometry();
    update();
}

QSize StudioPositionPanel::sizeHint() const {
    if (params_.hidden) return {0, 0};
    return QWidget::sizeHint();
}

void StudioPositionPanel::copyFen() {
    // Takes the full FEN from the parameters, whatever part of the label is selected.
    QApplication::clipboard()->setText(params_.fen);
    showStudioSnack(this,
                    /*% "FEN copied to clipboard" */ qtTrId("local_play_fen_copied_clipboard"),
                    ThemeToken::schemeTertiary, 2000);
}

PasteFenDialog* StudioPositionPanel::openPasteDialog() {
    const QString clip = QApplication::clipboard()->text();
    // isVisible covers a panel or page that is not on screen, the flag a panel whose body alone is
    // hidden. Callers have to expect null.
    if (!isVisible() || params_.hidden) return nullptr;
    // The loader keeps a plain pointer to the panel, so the panel must outlive the dialog. It
    // reads params_ on submit, so the onLoadFen then in place is the one called.
    return PasteFenDialog::open(this, PasteFenDialog::clipboardPrefill(clip),
                                [this](const QString& text) { return params_.onLoadFen ? params_.onLoadFen(text) : false; });
}

void StudioPositionPanel::paintEvent(QPaintEvent*) {
    if (params_.hidden) return;
    QPainter p(this);
    // The band is a sheet of the page: parchment in the light theme, the darkest wood in the dark.
    QColor band = localToken(this, ThemeToken::sheetPanel);
    // About 96% opaque, so a trace of what lies behind the band shows through.
    band.setAlphaF(245 / 255.f);
    p.fillRect(rect(), band);
    // The 1-pixel line along the top is drawn after the band, which would otherwise cover it.
    p.fillRect(QRect(0, 0, width(), 1), fixedToken(ThemeToken::gold));
}

}  // namespace pelvaro

#include "moc_studio_position_panel.cpp"
