/*
 * Lays out and paints the controls for engine play, and passes user input on through callbacks.
 * EngineSidesPanel builds one of two layouts in its constructor, then copies Params into the
 * widgets on each refresh; the page is expected to answer a callback with setParams. While a
 * refresh runs, refreshing_ stops the widgets' own change signals from coming back as user
 * choices. In the per-side arrays index 0 is Red and 1 is Black. PlayControlsPanel works the same
 * way with four buttons, whose order ties together texts, object names, actions and accessors.
 */
#include "local_play/play_from_position/play_position_panels.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "local_play/studio/studio_mode_panels.h"
#include "local_play/local_look.h"
#include "shared/widgets/faded_controls.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

namespace {

QColor inkOf(const QWidget* w) { return sheetLook(w).ink; }

// The engine bar is the dark wood in the dark theme and the page's parchment
// foot in the light one, as the Studio's other bands.
bool darkBar(const QWidget* w) { return AppColors::of(w).isDark(); }
// Gives the token rather than a colour, because setInk takes a token; barInk resolves the same
// token for direct painting.
ThemeToken barInkRole(const QWidget* w) { return darkBar(w) ? ThemeToken::darkWoodInk : ThemeToken::sheetInk; }
QColor barInk(const QWidget* w) { return localToken(w, barInkRole(w)); }

void paintCard(QWidget* w, const QRectF& r) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppColors::of(w).isDark();
    p.setBrush(fixedToken(dark ? ThemeToken::darkWoodPanel : ThemeToken::inkOnDark, 235 / 255.0));
    p.setPen(QPen(fixedToken(ThemeToken::sheetEdge, 140 / 255.0), 1.2));
    // The inset of 0.6 is half the 1.2 pen, which keeps the whole stroke inside the widget.
    p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 14, 14);
}

// The side's mark: a red or black dot in a small gold circle.
class SideMark : public QWidget {
public:
    SideMark(bool red, QWidget* parent) : QWidget(parent), red_(red) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fixedToken(ThemeToken::gold, 90 / 255.0));
        p.drawEllipse(rect());
        p.setBrush(fixedToken(red_ ? ThemeToken::danger : ThemeToken::shadow));
        p.setPen(QPen(fixedToken(ThemeToken::gold), 1.5));
        // Seven pixels off each edge of the 28 px disc leave a 14 px dot in the middle. The pen is
        // set only now, so the disc behind has no outline.
        p.drawEllipse(QRectF(rect()).adjusted(7, 7, -7, -7));
    }

private:
    bool red_;
};

// A switch: a pill with a round knob, gold when on, and its caption.
class EngineSwitch : public QAbstractButton {
public:
    EngineSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::textFont(13, QFont::DemiBold));
    }
    // Must agree with paintEvent: 40 for the pill with its margin, 8 of gap, the caption, and 4 to
    // spare. A 50 px caption asks for 102, and the text area then runs from 47 to 102.
    QSize sizeHint() const override { return {40 + 8 + fontMetrics().horizontalAdvance(text()) + 4, 28}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill(1, (height() - 20) / 2.0, 38, 20);
        p.setPen(Qt::NoPen);
        QColor track = inkOf(this);
        track.setAlphaF(0.3f);
        p.setBrush(isChecked() ? fixedToken(ThemeToken::gold) : track);
        p.drawRoundedRect(pill, 10, 10);
        // The 16 px knob keeps 2 px from the pill's end in both states: the pill spans 1 to 39, so
        // the knob starts at 3 when off and at 21 when on.
        const double x = isChecked() ? pill.right() - 18 : pill.left() + 2;
        p.setBrush(fixedToken(ThemeToken::switchKnob));
        p.drawEllipse(QRectF(x, pill.top() + 2, 16, 16));
        p.setPen(inkOf(this));
        p.setFont(font());
        p.drawText(QRectF(pill.right() + 8, 0, width() - pill.right() - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// The bar's side mark: the side's general in its colour.
class GeneralImage : public QWidget {
public:
    GeneralImage(bool red, QWidget* parent = nullptr) : QWidget(parent), red_(red) { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QSvgRenderer svg(assetPath(red_ ? QStringLiteral("assets/images/yuji/K.svg")
                                        : QStringLiteral("assets/images/yuji/kb.svg")));
        // Rendered at double size, 60 by 60, and scaled down when drawn, which keeps edges smooth
        // and leaves detail for dense screens.
        QImage image(size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is drawn below.
            QPainter ip(&image);
            svg.render(&ip);
            // SourceIn keeps the drawing's alpha and replaces its colours, so one fill tints the
            // whole figure. The colour is looked up at each paint, and Black's follows the theme.
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(image.rect(), red_ ? fixedToken(ThemeToken::errorMark) : barInk(this));
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), image);
    }

private:
    bool red_;
};

}  // namespace

// Halves round away from zero: 2.5 gives "3s" and 2.4 gives "2s".
QString EngineSidesPanel::timeText(double seconds) { return QString::number(std::lround(seconds)) + QLatin1Char('s'); }

// The look is fixed for the panel's life: the parts belonging to the other look stay null, so
// their accessors return null. refresh() has to come after the build because it dereferences the
// widgets.
EngineSidesPanel::EngineSidesPanel(Params params, Look look, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), look_(look) {
    if (look_ == Look::rows) buildRows();
    else buildBar();
    refresh();
}

// Both looks report their sliders here. Values set by a refresh are dropped, otherwise showing the
// page's time would send it back rounded to a slider step.
void EngineSidesPanel::timeChosen(bool red, double seconds) {
    if (refreshing_) return;
    const auto& cb = red ? params_.onRedTime : params_.onBlackTime;
    if (cb) cb(seconds);
}

void EngineSidesPanel::buildRows() {
    setObjectName(QStringLiteral("engineSidesPanel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    for (int i = 0; i < 2; ++i) {
        const bool red = i == 0;
        auto* row = new QWidget(this);
        row->setObjectName(red ? QStringLiteral("engineRowRed") : QStringLiteral("engineRowBlack"));
        row->setAttribute(Qt::WA_StyledBackground);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 6, 10, 6);
        h->setSpacing(10);
        h->addWidget(new SideMark(red, row));
        switches_[i] = new EngineSwitch(QString(), row);
        // The caption comes from the text id, which is why the switch is created with an empty
        // string.
        keepText(switches_[i], /*% "Engine" */ QT_TRID_NOOP("local_play_engine"));
        switches_[i]->setObjectName(red ? QStringLiteral("engineSwitchRed") : QStringLiteral("engineSwitchBlack"));
        h->addWidget(switches_[i]);
        sliders_[i] = new QSlider(Qt::Horizontal, row);
        sliders_[i]->setRange(1, 30);
        sliders_[i]->setSingleStep(1);
        // Qt's default page step of 10 would cross a third of this range with one click on the
        // groove.
        sliders_[i]->setPageStep(1);
        sliders_[i]->setMinimumWidth(80);

        h->addWidget(sliders_[i], 1);
        values_[i] = new QLabel(row);
        values_[i]->setFont(AppFonts::textFont(12));
        values_[i]->hide();  // the badge carries the same text
        badges_[i] = new QLabel(row);
        badges_[i]->setObjectName(red ? QStringLiteral("engineBadgeRed") : QStringLiteral("engineBadgeBlack"));
        badges_[i]->setAlignment(Qt::AlignCenter);
        badges_[i]->setMinimumWidth(40);
        badges_[i]->setFont(AppFonts::textFont(12, QFont::Bold));
        setInk(badges_[i], ThemeToken::goldPillInk);
        setSurface(badges_[i], {ThemeToken::goldPill, ThemeToken::goldPill, std::nullopt, 9, -1, 0, QMargins(8, 2, 8, 2)});
        h->addWidget(badges_[i]);
        rows_[i] = row;
        col->addWidget(row);
        // toggled also fires when refresh() calls setChecked, hence the guard. The side is
        // captured by value since the loop's variable is gone by then.
        connect(switches_[i], &QAbstractButton::toggled, this, [this, red](bool on) {
            if (!refreshing_) switched(red, on);
        });
        connect(sliders_[i], &QSlider::valueChanged, this, [this, red](int v) { timeChosen(red, double(v)); });
    }
    // The rows take the sheets' body of the theme shown; their sliders are the control style's, in gold.
    for (int i = 0; i < 2; ++i) {
        setSurface(rows_[i], {ThemeToken::sheetFill, ThemeToken::sheetEdge, std::nullopt, 12});
        setInk(values_[i], ThemeToken::sheetInk);
    }
    // The colours depend on the current look, so they are computed inside the callback instead of
    // once here.
    followLookAndLanguage(this, [this] { useSheetControlColors(this, inkOf(this), fixedToken(ThemeToken::gold)); });
}

// Widgets are created without a parent; adding them to the layout installed on this panel gives
// them one.
void EngineSidesPanel::buildBar() {
    setObjectName(QStringLiteral("playSideSettingsPanel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    for (int side = 0; side < 2; ++side) {
        const bool red = side == 0;
        if (side == 1) row->addSpacing(48);
        row->addWidget(new GeneralImage(red));
        for (int ai = 0; ai < 2; ++ai) {
            auto* b = new QPushButton;
            b->setObjectName(QStringLiteral("playSide_%1_%2").arg(red ? "red" : "black", ai ? "ai" : "human"));
            b->setCursor(Qt::PointingHandCursor);
            b->setMinimumSize(56, 30);
            // clicked does not fire on changes made in code, so no guard is needed. Pressing the
            // button already chosen still reports its value again.
            connect(b, &QPushButton::clicked, this, [this, red, ai] { switched(red, ai == 1); });
            toggles_[side][ai] = b;
            row->addWidget(b);
        }
        auto* slider = new FadeSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("playSideSlider_%1").arg(red ? "red" : "black"));
        slider->setRange(1, 20);  // 0.5 s steps
        slider->setMinimumWidth(80);
        // The slider counts half seconds: position 5 means 2.5 s, and the ends 1 and 20 mean 0.5 s
        // and 10 s.
        connect(slider, &QSlider::valueChanged, this, [this, red](int v) { timeChosen(red, v * 0.5); });
        sliders_[side] = slider;
        row->addWidget(slider, 1);
        auto* time = new QLabel;
        time->setObjectName(QStringLiteral("playSideTime_%1").arg(red ? "red" : "black"));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(14);
        time->setFont(mono);
        time->setMinimumWidth(40);
        time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        values_[side] = time;
        row->addWidget(time);
    }
    followLookAndLanguage(this, [this] { refresh(); });
}

// Both opacities follow params_, so a click changes them only once the page passes new values to
// setParams.
double EngineSidesPanel::sliderOpacity(bool red) const { return (red ? params_.aiRed : params_.aiBlack) ? 1.0 : 0.3; }
double EngineSidesPanel::timeOpacity(bool red) const { return (red ? params_.aiRed : params_.aiBlack) ? 1.0 : 0.5; }

// Callbacks are replaced along with the values. The connections look them up in params_ when a
// signal arrives, so nothing is reconnected, and a callback left empty simply goes quiet.
void EngineSidesPanel::setParams(Params params) {
    params_ = std::move(params);
    refresh();
}

// Reports the choice, then checks whether both sides are now human. With Red on and Black off,
// turning Red off reaches onNoEngineSide; with Black on it does not. params_ is not changed here,
// so the check is right only if the page returns each change through setParams.
void EngineSidesPanel::switched(bool red, bool on) {
    // Read before the callback, which may call setParams and replace params_.
    const bool otherOn = red ? params_.aiBlack : params_.aiRed;
    const auto& cb = red ? params_.onRedSwitch : params_.onBlackSwitch;
    if (cb) cb(on);
    if (!on && !otherOn) {
        // After the frame in which the switch changed.
        QPointer<EngineSidesPanel> self(this);
        // Copied, so that the delayed call does not depend on params_ staying the same until it
        // runs.
        auto none = params_.onNoEngineSide;
        QTimer::singleShot(0, this, [self, none] {
            if (self && none) none();
        });
    }
}

// Writes params_ into the widgets. refreshing_ must cover all of it, since setChecked and setValue
// emit signals as soon as a value differs.
void EngineSidesPanel::refresh() {
    if (look_ == Look::bar) return refreshBar();
    refreshing_ = true;
    const bool on[2] = {params_.aiRed, params_.aiBlack};
    const double t[2] = {params_.redTime, params_.blackTime};
    for (int i = 0; i < 2; ++i) {
        switches_[i]->setChecked(on[i]);
        // The slider is clamped but the label and badge are not: a time of 45 s puts the slider at
        // 30 while the badge reads "45s".
        sliders_[i]->setValue(sliderValue(t[i]));
        values_[i]->setText(timeText(t[i]));
        badges_[i]->setText(timeText(t[i]));
    }
    refreshing_ = false;
}

void EngineSidesPanel::refreshBar() {
    refreshing_ = true;
    // The sliders: gold on a faint track of the bar's ink.
    useSheetControlColors(this, barInk(this));
    const ThemeToken ink = barInkRole(this);
    for (int side = 0; side < 2; ++side) {
        const bool red = side == 0;
        const bool isAi = red ? params_.aiRed : params_.aiBlack;
        const double seconds = red ? params_.redTime : params_.blackTime;
        for (int ai = 0; ai < 2; ++ai) {
            QPushButton* b = toggles_[side][ai];
            // Texts are set on each refresh because buildBar registers refresh() for language
            // changes as well.
            b->setText(ai ? /*% "AI" */ qtTrId("local_play_ai")
                          : /*% "Human" */ qtTrId("local_play_human"));
            // The buttons are not checkable; the chosen one is told apart by its font and surface
            // alone. Both branches set ink and surface in full because a button can move either
            // way between refreshes.
            const bool chosen = bool(ai) == isAi;
            b->setFont(kitTextFont(13, chosen ? QFont::Bold : QFont::Normal));
            if (chosen) {
                setPrimaryLook(b, 8, QMargins(8, 4, 8, 4));
            } else {
                setInk(b, ink, 0.6);
                setSurface(b, {ThemeToken::gold, ThemeToken::gold, std::nullopt, 8, 0, 0, QMargins(8, 4, 8, 4)});
            }
        }
        // The bar's sliders are its own (buildBar).
        auto* slider = static_cast<FadeSlider*>(sliders_[side]);
        // Rounds to the nearest half second: 2.3 s becomes position 5, while the label below still
        // says "2.3s". The guard keeps that rounding from reaching the page.
        slider->setValue(qBound(1, int(std::lround(seconds * 2)), 20));
        // A human side keeps its time but the slider takes no input.
        slider->setAttribute(Qt::WA_TransparentForMouseEvents, !isAi);
        // Ignoring the mouse does not stop the keyboard, so a human side's slider gives up focus
        // too.
        slider->setFocusPolicy(isAi ? Qt::StrongFocus : Qt::NoFocus);
        slider->setOpacity(sliderOpacity(red));
        values_[side]->setText(QString::number(seconds, 'f', 1) + QLatin1Char('s'));
        // A human side's time is quieter: faded on the wood, the muted ink on parchment (faded, it no longer reads).
        const bool quiet = timeOpacity(red) < 1;
        if (darkBar(this) || !quiet) setInk(values_[side], ink, timeOpacity(red));
        else setInk(values_[side], ThemeToken::sheetMutedInk);
    }
    // Every path has to reach this line; with the flag left set, later slider moves would be
    // ignored.
    refreshing_ = false;
}

void EngineSidesPanel::paintEvent(QPaintEvent*) {
    // In the rows look each row has its own surface, so the panel itself paints nothing.
    if (look_ != Look::bar) return;
    QPainter p(this);
    p.fillRect(rect(), localToken(this, darkBar(this) ? ThemeToken::darkWoodPanel : ThemeToken::pageGroundFoot));
    p.setPen(QPen(fixedToken(ThemeToken::gold, 160 / 255.0), 1));
    // The half pixel centres the 1 px pen on the top row of pixels, so the line is not spread over
    // two.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

PlayControlsPanel::PlayControlsPanel(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("playControlsPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);
    // Static, so the callback registered at the end of the constructor can use the table without
    // capturing it, long after the constructor has returned.
    static const char* const texts[4] = {/*% "Undo" */ QT_TRID_NOOP("local_play_undo"),
                                         /*% "Hint" */ QT_TRID_NOOP("local_play_hint"),
                                         /*% "Restart" */ QT_TRID_NOOP("local_play_restart"),
                                         /*% "Switch" */ QT_TRID_NOOP("local_play_switch")};
    const QString names[4] = {QStringLiteral("controlUndo"), QStringLiteral("controlHint"), QStringLiteral("controlRestart"),
                              QStringLiteral("controlSwitch")};
    // The buttons are first created under the page's widget when there is one, and moved into this
    // panel right after.
    QWidget* styleHost = parent ? parent : this;
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = studioActionButton(qtTrId(texts[i]), names[i], i == 1, styleHost);
        buttons_[i]->setParent(this);
        // Fills row by row: Undo and Hint on top, Restart and Switch below.
        grid->addWidget(buttons_[i], i / 2, i % 2);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] {
            if (params_.playClick) params_.playClick();
            // The table is built at click time from params_, so callbacks given later to setParams
            // take effect. Its order must match the texts above, and an empty action leaves just
            // the click sound.
            const std::function<void()>* actions[4] = {&params_.onUndo, &params_.onHint, &params_.onRestart, &params_.onSwitch};
            if (*actions[i]) (*actions[i])();
        });
    }
    // Comes after the loop because setParams uses all four buttons. The argument is a copy, so
    // moving it back into params_ loses nothing.
    setParams(params_);
    followLookAndLanguage(this, [this] {
        const bool dark = AppColors::of(this).isDark();
        for (int i = 0; i < 4; ++i) {
            buttons_[i]->setText(qtTrId(texts[i]));
            styleStudioActionButton(buttons_[i], dark);
        }
    });
}

void PlayControlsPanel::setParams(Params params) {
    params_ = std::move(params);
    buttons_[0]->setEnabled(!params_.busy);
    // Hint is the one button also blocked during the engine's turn; the others wait only for busy
    // to clear.
    buttons_[1]->setEnabled(!params_.busy && !params_.enginesTurn);
    buttons_[2]->setEnabled(!params_.busy);
    buttons_[3]->setEnabled(!params_.busy);
    for (QPushButton* b : buttons_) styleStudioActionButton(b, AppColors::of(this).isDark());
}

void PlayControlsPanel::paintEvent(QPaintEvent*) { paintCard(this, rect()); }

}  // namespace pelvaro

#include "moc_play_position_panels.cpp"
