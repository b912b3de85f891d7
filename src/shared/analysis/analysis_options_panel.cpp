/*
 * Shows a card for choosing how many best moves to analyse and for starting the analysis, with
 * free functions that turn the chosen value into texts. The panel does not store a choice itself:
 * slider moves and clicks go to the callbacks in params_, and setParams() brings back the values
 * that refresh() pushes into the child widgets. The slider runs from 1 to 11, where 11 stands for
 * all moves. During an analysis the slider and the button are disabled and the button shows a
 * turning ring.
 */
#include "shared/analysis/analysis_options_panel.h"

#include "core/app_localizations.h"
#include "core/text_translator.h"
#include "core/visual_style.h"
#include "shared/move_list/move_list_controls.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

namespace {

// Halves round away from zero: 2.5 becomes 3, and 10.5 becomes 11, which already means all moves.
int nearest(double value) { return int(std::lround(value)); }

// The Analyze button: icon and text, or a turning ring while busy.
class AnalyzeButton : public QAbstractButton {
public:
    explicit AnalyzeButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("analyzeButton"));
        setCursor(Qt::PointingHandCursor);
        // At 24 degrees every 40 ms the ring makes a full turn in 15 ticks, or 600 ms.
        spin_.setInterval(40);
        connect(&spin_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 24) % 360;
            update();
        });
    }
    // The timer runs only while busy, so an idle button does not keep repainting. updateGeometry()
    // is needed because the size hint depends on the text and on iconOnly.
    void setState(bool busy, bool iconOnly, const QString& text) {
        busy_ = busy;
        iconOnly_ = iconOnly;
        setText(text);
        setEnabled(!busy);
        busy ? spin_.start() : spin_.stop();
        updateGeometry();
        update();
    }
    bool busy() const { return busy_; }
    QSize sizeHint() const override {
        if (iconOnly_) return {40, 34};
        const QFontMetrics m(AppFonts::textFont(13, QFont::Bold));
        return {qMax(40, 18 + 6 + m.horizontalAdvance(text()) + 24), 34};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // A filled main action: the app's primary, not the move list's accent.
        const AppColors colors = AppColors::of(this);
        const QColor accent = appPrimaryColor(colors);
        const QColor ink = appOnPrimaryColor(colors);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(busy_ ? withOpacity(accent, 0.45) : isDown() ? accent.darker(115) : accent);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        if (busy_) {
            const qreal d = 16;
            const QRectF ring(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
            p.setPen(QPen(withOpacity(ink, 0.3), 2.2));
            p.drawEllipse(ring);
            p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise when positive, so
            // the negated start moves the 100 degree arc clockwise.
            p.drawArc(ring, -angle_ * 16, 100 * 16);
            return;
        }
        p.setPen(ink);
        p.setFont(AppFonts::iconFont(18));
        if (iconOnly_) {
            p.drawText(rect(), Qt::AlignCenter, iconGlyph(MaterialIcon::analyticsRounded));
            return;
        }
        const QFont f = AppFonts::textFont(13, QFont::Bold);
        const qreal textW = QFontMetricsF(f).horizontalAdvance(text());
        // Centres icon, gap and text as one block: at width 98 with a text 50 wide, the icon
        // starts at (98 - 74) / 2 = 12 and the text at 36.
        const qreal x = (width() - (18 + 6 + textW)) / 2;
        p.drawText(QRectF(x, 0, 18, height()), Qt::AlignCenter, iconGlyph(MaterialIcon::analyticsRounded));
        p.setFont(f);
        p.drawText(QRectF(x + 24, 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    bool busy_ = false;
    bool iconOnly_ = false;
    int angle_ = 0;
    QTimer spin_;
};

}  // namespace

QString analysisCountLabel(double value) {
    const int n = nearest(value);
    return n == 11 ? QStringLiteral("\u221E") : QString::number(n);
}

QString analysisTitle(double value, bool vietnamese) {
    // Rounds as the count label does, so that both agree: 2.6 gives 3 in each.
    const int n = nearest(value);
    if (n == 11) return translatedText(/*% "Analyze all moves" */ QT_TRID_NOOP("shared_analyze_all_moves"), vietnamese);
    if (n == 1) return translatedText(/*% "Analyze best move" */ QT_TRID_NOOP("shared_analyze_best_move"), vietnamese);
    //% "Analyze %1 best moves"
    return translatedText(QT_TRID_NOOP("shared_analyze_best_moves"), vietnamese).arg(n);
}

QString analysisButtonText(bool vietnamese) { return translatedText(/*% "Analyze" */ QT_TRID_NOOP("game_over_analyze"), vietnamese); }

// Brings a value from outside into the slider's range: 0 becomes 1 and 14.2 becomes 11.
int analysisSliderValue(double value) { return std::clamp(nearest(value), 1, 11); }

// Lays the text out at the given width and returns at most the given number of lines, the last one
// cut if text is left over. Empty text, or a width or line count of zero or less, gives an empty
// list.
QStringList elidedLines(const QString& text, const QFont& font, int width, int lines) {
    QStringList out;
    if (text.isEmpty() || width <= 0 || lines <= 0) return out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int lastStart = 0, end = 0;
    while (out.size() < lines) {
        QTextLine line = layout.createLine();
        // An invalid line means that the whole text has been placed, so fewer lines than allowed
        // may come back.
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        out << text.mid(lastStart, line.textLength()).trimmed();
    }
    layout.endLayout();
    if (end < text.size() && !out.isEmpty()) {
        // The last line takes the rest of the text, cut with an ellipsis.
        const QFontMetrics m(font);
        QString last = m.elidedText(text.mid(lastStart).trimmed(), Qt::ElideRight, width);
        // elidedText() returns its input unchanged when it fits by the font metrics, even if the
        // layout broke it; the ellipsis is then added by hand and the width checked again.
        if (!last.endsWith(QChar(0x2026))) last = m.elidedText(last + QChar(0x2026), Qt::ElideRight, width);
        out.last() = last;
    }
    return out;
}

AnalysisOptionsPanel::AnalysisOptionsPanel(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("analysisOptionsPanel"));
    setAttribute(Qt::WA_TranslucentBackground);
    // A card of its title and its controls: given a taller room it kept them apart with an empty middle.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    icon_ = new QLabel(iconGlyph(MaterialIcon::analyticsRounded), this);
    icon_->setFont(AppFonts::iconFont(20));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("analysisTitle"));
    title_->setFont(AppFonts::textFont(14, QFont::Bold));
    title_->setMinimumWidth(40);
    // The layout ignores the width the text asks for, so a long title cannot widen the panel; the
    // minimum of 40 still holds.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(icon_, 0, Qt::AlignTop);
    header->addWidget(title_, 1);
    column->addLayout(header);
    // Height to spare stays under the title's row: spread over the row, it
    // centred the title a line below its icon.
    column->setAlignment(header, Qt::AlignTop);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("analysisSlider"));
    slider_->setRange(1, 11);
    slider_->setPageStep(1);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        // Only reports the move. The count beside the slider follows once setParams() brings the
        // new value; until then params_ holds the old one.
        if (!params_.isAnalyzing && params_.onChanged) params_.onChanged(double(v));
    });
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("analysisCount"));
    count_->setAlignment(Qt::AlignCenter);
    count_->setMinimumWidth(22);
    count_->setFont(AppFonts::textFont(15, QFont::Bold));
    auto* button = new AnalyzeButton(this);
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (!params_.isAnalyzing && params_.onAnalyze) params_.onAnalyze();
    });
    // Held under its base type, as AnalyzeButton is local to this source file. The static casts
    // back to it rely on no other kind of button being stored here.
    button_ = button;
    controls->addWidget(slider_, 1);
    controls->addWidget(count_);
    controls->addWidget(button_);
    column->addLayout(controls);
    // Comes last because refresh() touches the child widgets made above.
    followLookAndLanguage(this, [this] { refresh(); });
}

bool AnalysisOptionsPanel::vietnamese() const {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese();
}

void AnalysisOptionsPanel::setParams(Params params) {
    params_ = std::move(params);
    refresh();
}

void AnalysisOptionsPanel::refresh() {
    const AppVisualStyle style = moveListStyleOf(this);
    const QColor accent = moveListAccent(style);
    const QColor text = styleTextColor(style);
    setTextColour(icon_, accent);
    setTextColour(title_, text);
    setTextColour(count_, moveListAccentText(style));
    // The app's slider in the move list's accent: a faint track, the knob solid (faded while it analyses).
    useSheetControlColors(slider_, accent, accent, QColor(Qt::transparent));
    {
        // Without the blocker setValue() would emit valueChanged and send the owner's own value
        // back through onChanged.
        const QSignalBlocker block(slider_);
        slider_->setValue(analysisSliderValue(params_.value));
    }
    slider_->setEnabled(!params_.isAnalyzing);
    slider_->setToolTip(analysisCountLabel(params_.value));
    count_->setText(analysisCountLabel(params_.value));
    const QString title = analysisTitle(params_.value, vietnamese());
    if (params_.compact) {
        title_->setWordWrap(true);
        // QLabel does not elide wrapped text, so at most two lines are broken here to the label's
        // present width and joined with newlines.
        title_->setText(elidedLines(title, title_->font(), qMax(40, title_->width()), 2).join(u'\n'));
    } else {
        title_->setWordWrap(false);
        title_->setText(title);
    }
    static_cast<AnalyzeButton*>(button_)->setState(params_.isAnalyzing, params_.compact,
                                                   params_.compact ? QString() : analysisButtonText(vietnamese()));
    update();
}

void AnalysisOptionsPanel::resizeEvent(QResizeEvent*) {
    // Only the compact title has line breaks computed from the width, so only it must be worked
    // out again.
    if (params_.compact) refresh();
}

QString AnalysisOptionsPanel::titleText() const { return title_->text(); }
QString AnalysisOptionsPanel::countText() const { return count_->text(); }
QString AnalysisOptionsPanel::buttonText() const {
    // The button keeps its text behind the ring, so the busy case is answered here.
    return params_.isAnalyzing ? QString() : button_->text();
}
bool AnalysisOptionsPanel::showsRing() const { return static_cast<AnalyzeButton*>(button_)->busy(); }

QSize AnalysisOptionsPanel::sizeHint() const { return params_.compact ? QSize(200, 104) : QSize(340, 96); }

void AnalysisOptionsPanel::paintEvent(QPaintEvent*) {
    const AppVisualStyle style = moveListStyleOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(moveListAccent(style), 0.35), 1.2));
    p.setBrush(styleCardColor(0.92, style));
    // The inset of 0.6 is half the 1.2 pen width, which keeps the outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 12, 12);
}

}  // namespace pelvaro

#include "moc_analysis_options_panel.cpp"
