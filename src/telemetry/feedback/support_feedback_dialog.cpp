/*
 * Builds and runs the support dialog, a bug report form and a page of contact links side by side
 * in one stack. The constructor creates both pages first and colours them afterwards through
 * restyle(), which runs again on each theme change and also repaints the tabs and rebuilds the
 * image strip. A report flows from the form fields through submitBugReport() into a
 * BugReportService, whose answer comes back through a guarded pointer because the dialog may be
 * gone by then. Link taps pass through safeContactUrl() before the desktop opens them. The
 * resolved style in style_ is shared by most of the colouring code, so it has to be refreshed
 * before anything is recoloured.
 */
#include "telemetry/feedback/support_feedback_dialog.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "shell/keep_translated.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"
#include "services/app_config_service.h"
#include "services/app_version.h"
#include "services/network_providers.h"
#include "shared/media/image_file_picker.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/underline_tab.h"
#include "shared/widgets/widget_support.h"
#include "shell/control_style.h"
#include "shell/popups/content_height.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "core/work_pool.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <optional>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace pelvaro {

namespace {

void say(const QString& line) { consolePrint(line); }

// The submit pill: a diagonal gradient in its frame, bold text.
class PillButton : public QPushButton {
public:
    // Changes paint values only; the size hint does not depend on them, so a repaint is enough and
    // no new layout is asked for.
    void setLook(const QColor& top, const QColor& bottom, const QColor& edge, qreal edgeWidth, const QColor& ink) {
        top_ = top;
        bottom_ = bottom;
        edge_ = edge;
        edgeWidth_ = edgeWidth;
        ink_ = ink;
        update();
    }

protected:
    // Draws the whole button itself without calling the base class, so a look set through a style
    // sheet does not reach the frame or fill. The text is empty while a report is sent, which
    // leaves the middle free for the spinner.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the rect shrinks by half the edge on each side; an edge
        // of 1.5 insets it by 0.75 and the stroke ends at the widget's border instead of being
        // cut.
        const QRectF r = QRectF(rect()).adjusted(edgeWidth_ / 2, edgeWidth_ / 2, -edgeWidth_ / 2, -edgeWidth_ / 2);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, top_);
        g.setColorAt(1, bottom_);
        p.setPen(QPen(edge_, edgeWidth_));
        p.setBrush(g);
        // Half the height gives full round ends, capped at 24. At 48 pixels with an edge of 1.5
        // the rect is 46.5 high and the radius 23.25.
        const qreal radius = std::min<qreal>(24, r.height() / 2);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(ink_);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor top_, bottom_, edge_, ink_ = fixedRole(ThemeToken::onScheme);
    qreal edgeWidth_ = 1;
};

// The darkest the dialog gets behind a text: a link row's panel over the card.
QColor supportGround(AppVisualStyle style) {
    // Mixes the panel over the card by the panel's alpha, taking the card as opaque. With a panel
    // alpha of 0.25, a red of 1.0 over a red of 0.2 gives 0.25 + 0.15 = 0.4. The result is opaque,
    // so it can serve as the ground for a contrast check.
    const QColor card = styleCardColor(1.0, style), panel = stylePanelColor(0.22, style);
    const qreal a = panel.alphaF();
    return QColor::fromRgbF(float(panel.redF() * a + card.redF() * (1 - a)), float(panel.greenF() * a + card.greenF() * (1 - a)),
                            float(panel.blueF() * a + card.blueF() * (1 - a)));
}
// `top` laid over the opaque `ground`.
QColor over(const QColor& top, const QColor& ground) {
    // The ground's own alpha is not read and the result is always opaque, so a translucent ground
    // would lose its transparency here.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)), float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}
// The quiet texts and the accent glyphs, kept readable on that ground.
QColor supportMutedInk(AppVisualStyle style) { return legibleOn(styleSecondaryTextColor(style), supportGround(style), 4.0); }
// The ink is measured against the disc and not against the row, since the disc is already tinted
// with the accent and leaves less contrast.
QColor supportAccentInk(AppVisualStyle style) {
    // On its disc: a fifth of the accent over the row.
    const QColor ground = supportGround(style), accent = styleAccentColor(style);
    // The fifth matches the 0.2 that LinkRow hands to its disc's surface; change both together or
    // the ink is fitted to a ground that is not on screen.
    const QColor disc = QColor::fromRgbF(float(accent.redF() * 0.2 + ground.redF() * 0.8), float(accent.greenF() * 0.2 + ground.greenF() * 0.8),
                                         float(accent.blueF() * 0.2 + ground.blueF() * 0.8));
    return legibleOn(accent, disc, 4.0);
}

// Returned without a parent; the layout it is added to takes it over. Callers pass an empty text
// where keptText() or a later step fills it.
QLabel* caption(const QString& text, bool bold = true) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// A thumbnail cropped to cover its tile, decoded off the UI thread.
class ImageTile : public QLabel {
public:
    // The tile has its final size at once and stays without a picture until the decode ends, so
    // the strip does not shift when thumbnails arrive.
    ImageTile(const QString& path, int side, QWidget* parent = nullptr) : QLabel(parent) {
        setFixedSize(side, side);
        setAlignment(Qt::AlignCenter);
        setObjectName(QStringLiteral("imageTile"));
        setProperty("artwork", true);  // the player's own picture, shown as taken
        setSurface(this, {ThemeToken::shadow, ThemeToken::shadow, std::nullopt, 10, 0.2, 0});
        // The watcher is a child of the tile. If the strip is rebuilt during a decode, the watcher
        // goes with the tile and the handler never runs on a dead one; the job itself still
        // finishes on its own copies.
        auto* watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, side] {
            watcher->deleteLater();
            const QImage image = watcher->result();
            // A file that is missing or cannot be decoded yields a null image; the tile then shows
            // a question mark and keeps its remove button.
            if (image.isNull()) {
                setText(QStringLiteral("?"));
                return;
            }
            // Scales until the shorter side fills the tile and centres the rest outside it. A
            // 224x168 image becomes 112x84 for a side of 84 and is drawn at x = (84 - 112) / 2 =
            // -14, losing 14 pixels left and right.
            const QImage cover = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            QPixmap out(side, side);
            out.fill(Qt::transparent);
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(0, 0, side, side), 10, 10);
            p.setClipPath(clip);
            p.drawImage(QPoint((side - cover.width()) / 2, (side - cover.height()) / 2), cover);
            // The painter must let go of the pixmap before it is handed to the label.
            p.end();
            setPixmap(out);
        });
        // Set after the connection above, so a quick decode cannot finish unheard. The job
        // captures values only and returns a QImage, because it runs on a worker thread and
        // pixmaps belong to the UI thread.
        watcher->setFuture(QtConcurrent::run(&workPool(), [path, side] {
            QImageReader reader(path);
            // The file's bytes decide the format, so a PNG saved with a .jpg name still shows.
            reader.setDecideFormatFromContent(true);
            // Applies the orientation stored in a photo after the scaled read. The target box is
            // square, so swapping the sides still covers the tile: 224x168 turned to 168x224 is
            // enough for 84x84.
            reader.setAutoTransform(true);
            // Some formats cannot tell their size before decoding; the scaled read is then skipped
            // and the handler scales the full image. With a known size the read aims at twice the
            // tile, which leaves detail for the smooth scaling: 400x300 is read as 224x168 for a
            // side of 84.
            const QSize full = reader.size();
            // JPEG decodes straight at a small size; others are scaled after.
            if (full.isValid() && !full.isEmpty())
                reader.setScaledSize(full.scaled(side * 2, side * 2, Qt::KeepAspectRatioByExpanding));
            return reader.read();
        }));
    }
};

// The circling dots of the submit button while a report is sent.
class Spinner : public QWidget {
public:
    // Lets restyle() recolour the marks to match the button's ink, even in the middle of a turn.
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    // Half of the 22 pixel side is 11; the marks end 9 from the centre and the round cap adds 1.2,
    // so the ring fits without being clipped.
    explicit Spinner(QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {
        setFixedSize(22, 22);
        setObjectName(QStringLiteral("submitSpinner"));
        // Twelve steps of 80 ms make one turn in 960 ms.
        timer_.setInterval(80);
        connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
    }
    // The timer runs only while the widget is shown, so a hidden spinner causes no repaints. The
    // step is kept and the next show goes on from there.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < 12; ++i) {
            QColor c = color_;
            // The opacity falls off behind the leading mark. At step 3, mark 2 gets 11/11 and is
            // fully opaque, mark 1 gets 10/11, and mark 3 gets 0 and stays at 0.15. Adding 12
            // keeps the left side of the remainder from going negative.
            c.setAlphaF(0.15 + 0.85 * ((i + 12 - step_) % 12) / 11.0);
            p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -5), QPointF(0, -9));
            // The rotation adds up across the loop; twelve turns of 30 degrees close the circle.
            p.rotate(30);
        }
    }

private:
    QColor color_;
    QTimer timer_;
    int step_ = 0;
};

// A whole-row button: icon disc, two lines, trailing arrow.
class LinkRow : public QFrame {
public:
    // `firstId` given: the first line is a text of the app, in the language in force.
    LinkRow(const QString& icon, const QString& first, const QString& second, AppVisualStyle style,
            std::function<void()> tap, const char* firstId = nullptr)
        : tap_(std::move(tap)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground, true);
        setObjectName(QStringLiteral("linkRow"));
        setSurface(this, {ThemeToken::stylePanel, ThemeToken::styleBorder, std::nullopt, 14, 0.22, 0.7});
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto* disc = new QLabel(icon);
        disc->setFixedSize(38, 38);
        disc->setAlignment(Qt::AlignCenter);
        // A corner radius of 19 on a 38 pixel square makes the disc round.
        setSurface(disc, {ThemeToken::styleAccentGround, ThemeToken::styleAccentGround, std::nullopt, 19, 0.2, 0});
        disc->setObjectName(QStringLiteral("linkDisc"));
        setTextColour(disc, supportAccentInk(style));
        disc->setProperty("ownInk", true);
        // An icon font glyph (the private use area) in its own face; a letter mark in the text face.
        const bool glyph = !icon.isEmpty() && icon.at(0).unicode() >= 0xE000 && icon.at(0).unicode() <= 0xF8FF;
        // The fanpage row's "f" is 0x66, far below the icon range, so it is set in the text face
        // at 18; an empty icon also falls to the text face.
        disc->setFont(glyph ? AppFonts::iconFont(22) : AppFonts::textFont(18));
        row->addWidget(disc);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* a = new QLabel(first);
        // The text behind the id takes over from `first`, so rows that pass an id may leave
        // `first` empty.
        if (firstId) keepText(a, firstId);
        // Read by the dialog's constructor, which turns this mark into "supportMuted" before the
        // first restyle().
        a->setProperty("muted", true);
        auto* b = caption(second);
        // Callers find the second line by this name to give it a text that follows the language.
        b->setObjectName(QStringLiteral("linkValue"));
        texts->addWidget(a);
        texts->addWidget(b);
        row->addLayout(texts, 1);
        auto* arrow = new QLabel(QStringLiteral("↗"));
        arrow->setFont(AppFonts::textFont(16));
        row->addWidget(arrow);
    }

protected:
    // Acts on release, and only for the left button inside the row, so dragging off the row before
    // letting go cancels the tap. A row without an action does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
    }

private:
    std::function<void()> tap_;
};

QString appVersionText(ProviderContainer& c) {
    const auto info = c.read(appVersionProvider);
    PackageInfo package = info.hasValue() ? info.value() : PackageInfo::current();
    if (package.version.isEmpty()) package.version = QStringLiteral("1.0.0");
    return package.buildNumber.isEmpty() ? package.version : package.version + QLatin1Char('+') + package.buildNumber;
}

// A drop-down drawn in colours its dialog hands it at paint time: a palette set
// on the widget is replaced when the window's sheet polishes it again, which
// left the dark dialog's drop-down in the app's slate field.
class FieldComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // The palette is kept beside the widget's own, where polishing cannot reach it. Passing no
    // value returns the box to its own colours.
    void setLook(std::optional<QPalette> look) {
        look_ = std::move(look);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Roles set in the handed palette win, and those it leaves unset come from the widget's
        // option. The option's state flags are untouched, so the style still draws the focused or
        // open box as such.
        if (look_) option.palette = look_->resolve(option.palette);
        // The label is drawn with the painter's pen, so the pen has to come from the merged
        // palette and not from the widget's.
        painter.setPen(option.palette.color(QPalette::Text));
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    std::optional<QPalette> look_;
};

}  // namespace

// Lets through web links with a host and mailto links with one plain address; anything else
// returns an empty QUrl, which the caller tells by isValid(). Surrounding blanks are dropped
// first.
QUrl safeContactUrl(const QString& link) {
    const QString text = link.trimmed();
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        const QString address = text.mid(7);
        // Exactly one @ with text on both sides, and none of the characters that begin a query,
        // fragment, path or port. An address followed by "?subject=x" fails at the question mark,
        // so a link cannot prefill a mail's headers or body.
        static const QRegularExpression plain(QStringLiteral("^[^\\s@?#&/:]+@[^\\s@?#&/:]+$"));
        if (!plain.match(address).hasMatch()) return {};
        // Built anew from the scheme and the checked address instead of parsing the text again, so
        // only these two parts get in; "MAILTO:" comes out as "mailto:".
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(address);
        return url;
    }
    // Strict mode turns down malformed text where the tolerant one would repair it. A bare host
    // name without a scheme parses as a relative link and is refused by the scheme check.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

// lookStyle() reads container_ while style_ is being initialised, so container_ has to be declared
// ahead of style_ in the class.
SupportFeedbackDialog::SupportFeedbackDialog(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), style_(lookStyle()) {
    setObjectName(QStringLiteral("SupportFeedbackDialog"));
    // The panel drawn in paintEvent() has rounded corners; without this the widget's square
    // corners would be filled behind them.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 18, 22, 18);
    col->setSpacing(12);

    auto* header = new QHBoxLayout();
    auto* heads = new QVBoxLayout();
    heads->setSpacing(2);
    auto* title = keptText(caption(QString()), /*% "Support & Feedback" */ QT_TRID_NOOP("telemetry_support_feedback"));
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.35);
    title->setFont(tf);
    heads->addWidget(title);
    auto* sub = keptText(new QLabel, /*% "We're always listening" */ QT_TRID_NOOP("telemetry_were_always_listening"));
    sub->setProperty("muted", true);
    heads->addWidget(sub);
    header->addLayout(heads, 1);
    auto* close = new QToolButton();
    close->setObjectName(QStringLiteral("supportClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    setTextColour(close, styleTextColor(style_));
    close->setFont(AppFonts::textFont(18));
    connect(close, &QToolButton::clicked, this, &SupportFeedbackDialog::closeRequested);
    header->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(header);

    auto* tabRow = new QHBoxLayout();
    tabRow->setSpacing(0);
    const char* const names[2] = {/*% "Report Bug" */ QT_TRID_NOOP("telemetry_report_bug"),
                                  /*% "Contact" */ QT_TRID_NOOP("telemetry_contact")};
    for (int i = 0; i < 2; ++i) {
        tabs_[i] = keptText(new UnderlineTab, names[i]);
        tabs_[i]->setObjectName(i == 0 ? QStringLiteral("tabReport") : QStringLiteral("tabContact"));
        tabs_[i]->setCheckable(true);
        tabs_[i]->setCursor(Qt::PointingHandCursor);
        // Clicking the tab in view would uncheck it, as the tabs are checkable buttons; showTab()
        // sets the state of both again, so one stays checked.
        connect(tabs_[i], &QPushButton::clicked, this, [this, i] { showTab(i); });
        tabRow->addWidget(tabs_[i], 1);
    }
    col->addLayout(tabRow);

    pages_ = new QStackedWidget();
    // The braces run left to right, so the report page gets index 0 and the contact page index 1,
    // the same indexes tabs_ uses. Swapping them would cross tabs and pages.
    for (QWidget* page : {buildReportTab(), buildContactTab()}) {
        auto* scroll = new QScrollArea();
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(page);
        useThinScrollBars(scroll);
        pages_->addWidget(scroll);
    }
    col->addWidget(pages_, 1);
    showTab(0);
    // The quiet texts are marked for restyle(), not by the sheet's "muted" kind.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (!l->property("muted").toBool()) continue;
        // An invalid QVariant removes a dynamic property. This has to come before restyle(), which
        // looks for "supportMuted" to choose the quieter ink.
        l->setProperty("muted", QVariant());
        l->setProperty("supportMuted", true);
    }
    restyle();
    // Connected last because restyle() uses the tabs, fields, button and strip without checking
    // most of them. With the dialog as receiver the connection ends when it is destroyed.
    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this, &SupportFeedbackDialog::restyle);
}

// The dark theme overrides the chosen visual style here; in the light theme the chosen one counts.
// restyle() stores the answer in style_ for the other methods.
AppVisualStyle SupportFeedbackDialog::lookStyle() const {
    // The royal style is the visual styles' dark one, as Quick Settings shows in the dark theme.
    if (container_.read(themeControllerProvider)->brightness() == Brightness::dark) return AppVisualStyle::royal;
    return container_.read(visualStyleProvider);
}

// Safe to repeat: each pass sets colours afresh from the current theme and keeps the entered text,
// the chosen tab and the image list.
void SupportFeedbackDialog::restyle() {
    style_ = lookStyle();
    if (auto* close = findChild<QToolButton*>(QStringLiteral("supportClose"))) setTextColour(close, styleTextColor(style_));
    // Texts in the style's ink; the quiet ones kept readable on the rows.
    for (QLabel* l : findChildren<QLabel*>()) {
        // Labels with an ink token of their own keep it, and an image tile's text colour is left
        // alone.
        if (l->property(ControlStyle::kInkTokenProperty).isValid() || l->objectName() == QLatin1String("imageTile")) continue;
        if (l->objectName() == QLatin1String("linkDisc")) setTextColour(l, supportAccentInk(style_));
        else if (!l->property("ownInk").toBool())
            setTextColour(l, l->property("supportMuted").toBool() ? supportMutedInk(style_) : styleTextColor(style_));
    }
    // The app's control style draws the fields; a sheet border would bring Qt's grey arrow button.
    // They are the sheets' fields of the theme shown, as on every sheet: the light dialog's cream
    // took the toolkit's cool white where its own tint was translucent.
    const bool dark = container_.read(themeControllerProvider)->brightness() == Brightness::dark;
    const SheetLook sheet = sheetLook(dark);
    for (QWidget* field : std::initializer_list<QWidget*>{categoryBox_, title_, description_}) {
        if (!field) continue;
        // Starts from the field's present palette, so roles not named below keep their colours.
        QPalette fieldColours = field->palette();
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            fieldColours.setColor(role, sheet.fieldInk);
        fieldColours.setColor(QPalette::PlaceholderText, sheet.placeholder);
        // The field's tint may be translucent; laid over the opaque card it gives a solid base, so
        // nothing of the toolkit's own ground shows through.
        fieldColours.setColor(QPalette::Base, over(sheet.field, styleCardColor(1.0, style_)));
        fieldColours.setColor(QPalette::Mid, sheet.fieldBorder);
        field->setPalette(fieldColours);
        // The drop-down gets the same palette a second time through setLook(), which survives a
        // new polish, and skips the sheet marking meant for the two text fields.
        if (field == categoryBox_) {
            static_cast<FieldComboBox*>(categoryBox_)->setLook(fieldColours);
            continue;
        }
        // The text fields are drawn by the application sheet's field kind.
        if (!field->property("sheetField").toBool()) {
            // Qt does not match property selectors again when a property changes, so the field is
            // polished anew by hand. The mark stays set, which keeps this to the first pass.
            field->setProperty("sheetField", true);
            field->style()->unpolish(field);
            field->style()->polish(field);
        }
    }
    // The cast relies on buildReportTab() creating submit_ as a PillButton, and the same goes for
    // Spinner below. Neither class has Q_OBJECT, so qobject_cast is not available for them.
    auto* pillButton = static_cast<PillButton*>(submit_);
    if (dark) {
        // The dark card's primary is the gold of every dark dialog: the royal look the card takes would
        // bring royal's ornate frame too, an orange-to-red of its own.
        const QColor gold = themeTokenOf(this, ThemeToken::themedSheetPrimary);
        const QColor ink = themeTokenOf(this, ThemeToken::themedSheetOnPrimary);
        // Both ends take the same gold, which turns the button's gradient into a flat fill.
        pillButton->setLook(gold, gold, themeTokenOf(this, ThemeToken::themedSheetPrimaryEdge), 1.5, ink);
        static_cast<Spinner*>(spinner_)->setColor(ink);
    } else {
        const BoxDecoration pill = ornateFrameDecoration(style_, 48);
        // Only the first and last stops are used, since the button paints two colours; a
        // decoration without a gradient falls back to the flat accent.
        QColor top = pill.gradient.isEmpty() ? styleAccentColor(style_) : pill.gradient.first().second;
        QColor bottom = pill.gradient.isEmpty() ? styleAccentColor(style_) : pill.gradient.last().second;
        // A decoration without a border colour borrows the style's border, and the width is kept
        // at 1 or more so the pill always has an edge.
        pillButton->setLook(top, bottom, pill.borderColor.isValid() ? pill.borderColor : styleBorderColor(style_),
                            qMax<qreal>(1, pill.borderWidth), fixedRole(ThemeToken::onScheme));
        static_cast<Spinner*>(spinner_)->setColor(fixedRole(ThemeToken::onScheme));
    }
    // Sets the same tab again to repaint both tabs in the new style. The strip is rebuilt next
    // because its add button takes its ink from style_ when it is made.
    showTab(currentTab());
    rebuildStrip();
    update();
}

// Creates the form's widgets and the submit button that restyle() and submitBugReport() later use,
// so it has to run before either. The page has no parent until the constructor's scroll area takes
// it.
QWidget* SupportFeedbackDialog::buildReportTab() {
    auto* page = new QWidget();
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(8);
    // Without any localization loaded the labels start in Vietnamese; the translation hook further
    // down uses the same rule.
    const bool vi = [] {
        const AppLocalizations* t = AppLocalizations::current();
        return !t || t->isVietnamese();
    }();
    col->addWidget(keptText(caption(QString()), /*% "Category *" */ QT_TRID_NOOP("telemetry_category")));
    categoryBox_ = new FieldComboBox();
    categoryBox_->setObjectName(QStringLiteral("bugCategory"));
    categoryBox_->setProperty(ControlStyle::kCornerRadiusProperty, 10);
    categoryBox_->setMinimumHeight(38);
    for (BugCategory c : {BugCategory::ui, BugCategory::gameplay, BugCategory::network, BugCategory::performance,
                          BugCategory::account, BugCategory::other})
        categoryBox_->addItem(bugCategoryLabel(c, vi), int(c));
    // The entry's data carries the category, so neither its position nor its label matters. The
    // connection follows the filling, so the first entry becoming current does not reach
    // category_, whose starting value has to match that entry, ui. An index of -1 keeps the last
    // category.
    connect(categoryBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) category_ = BugCategory(categoryBox_->itemData(index).toInt());
    });
    // Renames the entries in place instead of filling the box again, so the chosen entry and its
    // data survive a language change.
    keepTranslated(categoryBox_, [this] {
        const AppLocalizations* t = AppLocalizations::current();
        for (int i = 0; i < categoryBox_->count(); ++i)
            categoryBox_->setItemText(i, bugCategoryLabel(BugCategory(categoryBox_->itemData(i).toInt()), !t || t->isVietnamese()));
    });
    col->addWidget(categoryBox_);

    col->addWidget(keptText(caption(QString()), /*% "Bug Title *" */ QT_TRID_NOOP("telemetry_bug_title")));
    title_ = new QLineEdit();
    title_->setObjectName(QStringLiteral("bugTitle"));
    keepPlaceholder(title_, /*% "Enter a brief title..." */ QT_TRID_NOOP("telemetry_enter_brief_title"));
    col->addWidget(title_);

    col->addWidget(keptText(caption(QString()), /*% "Detailed Description *" */ QT_TRID_NOOP("telemetry_detailed_description")));
    description_ = new QPlainTextEdit();
    description_->setObjectName(QStringLiteral("bugDescription"));
    keepPlaceholder(description_, /*% "Detailed description of the bug..." */ QT_TRID_NOOP("telemetry_detailed_description_bug"));
    // Room for four lines plus 22 pixels; a line spacing of 16 gives 64 + 22 = 86. Longer text
    // scrolls inside the field.
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 4 + 22);
    // Tab moves on to the next field instead of typing a tab into the description.
    description_->setTabChangesFocus(true);
    col->addWidget(description_);

    col->addWidget(keptText(caption(QString()), /*% "Images (Max 3)" */ QT_TRID_NOOP("telemetry_images_max_3")));
    auto* stripHost = new QWidget();
    strip_ = new QHBoxLayout(stripHost);
    strip_->setContentsMargins(0, 0, 0, 0);
    strip_->setSpacing(10);
    col->addWidget(stripHost);
    auto* hint = keptText(new QLabel, /*% "Maximum 3 images" */ QT_TRID_NOOP("telemetry_maximum_3_images"));
    hint->setProperty("muted", true);
    QFont hf = hint->font();
    hf.setPixelSize(11);  // the smallest text the app draws
    hint->setFont(hf);
    col->addWidget(hint);

    submit_ = new PillButton;
    // An empty text with the spinner up means a report is on its way, and a language change must
    // not put the label over the spinner. isHidden() is asked because isVisible() would also be
    // false while the other tab is in view. The null test covers a call before the spinner is made
    // below.
    keepTranslated(submit_, [this] {
        if (!submit_->text().isEmpty() || !spinner_ || spinner_->isHidden())
            submit_->setText(/*% "Submit Report" */ qtTrId("common_submit_report"));
    });
    submit_->setObjectName(QStringLiteral("submitReport"));
    submit_->setCursor(Qt::PointingHandCursor);
    submit_->setMinimumHeight(48);
    QFont bold = submit_->font();
    bold.setWeight(QFont::Bold);
    submit_->setFont(bold);
    auto* inside = new QHBoxLayout(submit_);
    inside->setContentsMargins(0, 0, 0, 0);
    spinner_ = new Spinner(fixedRole(ThemeToken::onScheme));
    // Hidden explicitly, so that showing the dialog does not show it as well.
    spinner_->hide();
    inside->addWidget(spinner_, 0, Qt::AlignCenter);
    connect(submit_, &QPushButton::clicked, this, &SupportFeedbackDialog::submitBugReport);
    col->addSpacing(6);
    col->addWidget(submit_);
    col->addStretch();
    return page;
}

// The link is a function called at the tap, so the row opens what the configuration says at that
// moment and not what it said when the page was built. The returned holder carries the name, with
// the row inside it.
QWidget* SupportFeedbackDialog::linkRow(const QString& name, const QString& icon, const QString& first,
                                        const QString& second, std::function<QString()> link, const char* firstId) {
    // The row's action holds a guarded pointer, so a tap that arrives after the dialog is gone
    // does nothing.
    QPointer<SupportFeedbackDialog> self(this);
    auto* row = new LinkRow(icon, first, second, style_, [self, link] {
        if (self) self->openLink(link());
    }, firstId);
    // The tests and the keyboard reach each row by its own name; the frame keeps its style.
    auto* holder = new QWidget();
    holder->setObjectName(name);
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(row);
    return holder;
}

QWidget* SupportFeedbackDialog::buildContactTab() {
    auto* page = new QWidget();
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(10);
    col->addWidget(keptText(caption(QString()), /*% "Connect with us through official channels for fastest support:" */ QT_TRID_NOOP("telemetry_connect_with_us_through_official")));
    // The rows' link functions keep this pointer, so the container has to stay valid for as long
    // as a row can be tapped.
    ProviderContainer* c = &container_;
    const QString mail = c->read(appConfigServiceProvider)->supportMail();
    col->addWidget(linkRow(QStringLiteral("contactSupport"), iconGlyph(0xE158), QStringLiteral("Support Email"), mail,
                           [c] { return QStringLiteral("mailto:") + c->read(appConfigServiceProvider)->supportMail(); },
                           /*% "Support Email" */ QT_TRID_NOOP("telemetry_support_email")));
    col->addWidget(keptText(caption(QString()), /*% "Contact" */ QT_TRID_NOOP("telemetry_contact")));
    // The channels' second lines follow the language; the product's name inside them is appTitle's.
    auto named = [](QWidget* row, const char* id) {
        // The search goes through all levels, which it must, as linkRow() returns a holder around
        // the real row. Each holder has one label of this name.
        auto* value = row->findChild<QLabel*>(QStringLiteral("linkValue"));
        keepTranslated(value, [value, id] { value->setText(qtTrId(id).arg(appTitle())); });
        return row;
    };
    col->addWidget(named(linkRow(QStringLiteral("contactFanpage"), QStringLiteral("f"), QString(), QString(),
                                 [c] { return c->read(appConfigServiceProvider)->fanPageUrl(); },
                                 /*% "Facebook Fanpage" */ QT_TRID_NOOP("telemetry_facebook_fanpage")),
                         /*% "Brovanh - %1" */ QT_TRID_NOOP("telemetry_fanpage_name")));
    QWidget* group = linkRow(QStringLiteral("contactGroup"), iconGlyph(MaterialIcon::groupsRounded), QString(), QString(),
                             [c] { return c->read(appConfigServiceProvider)->communityGroupUrl(); },
                             /*% "Facebook Group" */ QT_TRID_NOOP("telemetry_facebook_group"));
    // This name has no placeholder to fill, so a plain kept text is enough here.
    keepText(group->findChild<QLabel*>(QStringLiteral("linkValue")),
             /*% "Brovanh Community" */ QT_TRID_NOOP("telemetry_community_group_name"));
    col->addWidget(group);
    col->addWidget(named(linkRow(QStringLiteral("contactTelegram"), iconGlyph(MaterialIcon::sendRounded), QString(), QString(),
                                 [c] { return c->read(appConfigServiceProvider)->telegramUrl(); },
                                 /*% "Telegram Group" */ QT_TRID_NOOP("telemetry_telegram_group")),
                         /*% "%1 Channel" */ QT_TRID_NOOP("telemetry_telegram_channel_name")));
    col->addStretch();
    return page;
}

// Can be called again with the index already shown; restyle() does so to refresh the colours.
// Expects 0 or 1.
void SupportFeedbackDialog::showTab(int index) {
    pages_->setCurrentIndex(index);
    for (int i = 0; i < 2; ++i) {
        tabs_[i]->setChecked(i == index);
        const bool on = i == index;
        QFont f = tabs_[i]->font();
        f.setWeight(on ? QFont::Bold : QFont::Medium);
        tabs_[i]->setFont(f);
        QColor ink = on ? styleTextColor(style_) : supportMutedInk(style_);
        QColor line = on ? styleAccentColor(style_) : styleBorderColor(style_);
        // The dark theme replaces both colours chosen above, the text ink as well as the
        // underline.
        if (container_.read(themeControllerProvider)->brightness() == Brightness::dark) {
            // On the wood the gold is what stands out: the chosen tab takes it, the other steps back.
            const SheetLook sheet = sheetLook(true);
            ink = on ? sheet.accentInk : withOpacity(sheet.mutedInk, 0.7);
            line = on ? sheet.accentInk : sheet.edge;
        }
        static_cast<UnderlineTab*>(tabs_[i])->setLook(ink, line, on ? 3 : 1, 8);
    }
    // sizeHint() depends on the page in view, so measurements cached for the other tab must be
    // dropped.
    if (layout()) layout()->invalidate();
}

int SupportFeedbackDialog::currentTab() const { return pages_->currentIndex(); }

// Goes through the box and not straight to category_, so the shown entry and the stored value
// change together. Choosing the entry already shown emits nothing.
void SupportFeedbackDialog::setCategory(BugCategory category) {
    categoryBox_->setCurrentIndex(categoryBox_->findData(int(category)));
}

// Leaves 32 pixels of the host window free, up to a width of 520: a window of 500 gives 468, one
// of 1280 gives 520. A dialog not yet placed in a window is its own window(); its own width would
// feed back into its hint, so the fixed value is used.
int SupportFeedbackDialog::panelWidth() const {
    const QWidget* w = window();
    return qMin(520, w && w != this ? w->width() - 32 : 520);
}

// The limit is nine tenths of the window, at most 760: a height of 720 allows 648, while 1000
// would allow 900 and gets 760. Without a host window 720 is assumed, and without a layout the
// result is 0.
int SupportFeedbackDialog::fitted(StackPages pages) const {
    const QWidget* w = window();
    const int h = w && w != this ? w->height() : 720;
    return layout() ? fittedHeight(this, panelWidth(), qMin(int(h * 0.9), 760), pages) : 0;
}

// As high as the tab in view; the layer keeps its top where the taller tab's stands.
QSize SupportFeedbackDialog::sizeHint() const { return {panelWidth(), fitted(StackPages::current)}; }

void SupportFeedbackDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The panel's shadows are the layer's, drawn outside: cut at this widget's rect they showed as dark square
    // corners behind the rounded ones.
    BoxDecoration deco = themedPanelDecoration(0.95, 20, 0.35, style_);
    deco.shadows.clear();
    paintBoxDecoration(p, QRectF(rect()).adjusted(1, 1, -1, -1), deco);
}

// Builds the whole strip again from images_ after each change, because every remove button is
// bound to an index that shifts when an earlier image goes.
void SupportFeedbackDialog::rebuildStrip() {
    while (QLayoutItem* item = strip_->takeAt(0)) {
        // Deleted later and not at once, since this can run inside the click of a remove or add
        // button that is part of the strip being cleared. The layout item is no widget and is
        // deleted directly.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const int side = 84;
    for (int i = 0; i < images_.size(); ++i) {
        auto* tile = new ImageTile(images_[i], side);
        auto* remove = new QToolButton(tile);
        remove->setObjectName(QStringLiteral("removeImage%1").arg(i));
        remove->setText(QStringLiteral("✕"));
        remove->setFixedSize(22, 22);
        // Puts the button 4 pixels from the top and right edges: 84 - 26 = 58, and 58 + 22 = 80.
        // As a child of the tile it is deleted with it.
        remove->move(side - 26, 4);
        setTextColour(remove, fixedRole(ThemeToken::onScheme));
        setSurface(remove, {ThemeToken::shadow, ThemeToken::shadow, std::nullopt, 11, 138 / 255.0, 0});
        remove->setFont(AppFonts::textFont(11));
        remove->setCursor(Qt::PointingHandCursor);
        connect(remove, &QToolButton::clicked, this, [this, i] { removeImage(i); });
        strip_->addWidget(tile);
    }
    // The add tile disappears once the limit is reached and comes back when an image is removed.
    if (images_.size() < kMaxImages) {
        auto* add = new QToolButton();
        add->setObjectName(QStringLiteral("addImage"));
        add->setText(QStringLiteral("＋"));
        add->setFixedSize(side, side);
        add->setCursor(Qt::PointingHandCursor);
        setTextColour(add, styleSecondaryTextColor(style_));
        setSurface(add, {ThemeToken::stylePanel, ThemeToken::styleBorder, std::nullopt, 10, 0.2, 0.7});
        add->setFont(AppFonts::textFont(28));
        connect(add, &QToolButton::clicked, this, &SupportFeedbackDialog::pickImage);
        strip_->addWidget(add);
    }
    strip_->addStretch();
}

// The limit is checked here as well as in pickImage(), because the picker answers later and the
// list may have filled meanwhile. The path is taken as it is: the same file picked twice makes two
// entries, and an unreadable one shows the question mark tile.
void SupportFeedbackDialog::addImage(const QString& path) {
    if (images_.size() >= kMaxImages) {
        snack(QStringLiteral("warning"), /*% "Maximum 3 images" */ qtTrId("telemetry_maximum_3_images"));
        return;
    }
    images_.append(path);
    rebuildStrip();
}

// An index outside the list is ignored. Removing 0 of three images moves 1 and 2 down to 0 and 1,
// and the rebuild binds the new buttons to these.
void SupportFeedbackDialog::removeImage(int index) {
    if (index < 0 || index >= images_.size()) return;
    images_.removeAt(index);
    rebuildStrip();
}

// Returns at once; the chosen file arrives through the watcher. The early check spares the user a
// file dialog whose answer would be turned down.
void SupportFeedbackDialog::pickImage() {
    if (images_.size() >= kMaxImages) {
        snack(QStringLiteral("warning"), /*% "Maximum 3 images" */ qtTrId("telemetry_maximum_3_images"));
        return;
    }
    auto picker = container_.read(imageFilePickerProvider);
    // Owned by the dialog, so a pick that ends after the dialog is destroyed is dropped.
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        // A cancelled future finishes without a result, and asking it for one would be an error.
        // An empty optional below likewise adds nothing.
        if (watcher->future().resultCount() == 0) return;
        if (const auto file = watcher->result()) addImage(*file);
    });
    watcher->setFuture(picker->pickImage(this));
}

// Returns false both for a refused link and when the desktop could not open it; only the refusal
// is logged.
bool SupportFeedbackDialog::openLink(const QString& link) {
    const QUrl url = safeContactUrl(link);
    if (!url.isValid()) {
        say(QStringLiteral("[SupportFeedbackDialog] Link refused: ") + link);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

// Only "warning" and "success" are told apart; any other kind becomes an error. The fill colour is
// looked up for the brightness at the time of the call.
void SupportFeedbackDialog::snack(const QString& kind, const QString& text) {
    const Brightness brightness = container_.read(themeControllerProvider)->brightness();
    NoticeLevel level = NoticeLevel::error;
    ThemeToken fill = ThemeToken::error;
    QString title = /*% "Error" */ qtTrId("common_error");
    if (kind == QLatin1String("warning")) {
        level = NoticeLevel::warning;
        fill = ThemeToken::warning;
        title = /*% "Warning" */ qtTrId("common_warning");
    } else if (kind == QLatin1String("success")) {
        level = NoticeLevel::success;
        fill = ThemeToken::success;
        title = /*% "Success" */ qtTrId("common_success");
    }
    AppNotice notice = AppNotice::create(level, text, title);
    notice.fill = themeToken(brightness, kAppVisualStyle, fill);
    NoticeList::add(&container_, notice);
}

// Keeps the flag, the button and the spinner in step. The label must be empty while the spinner
// shows, as both sit in the middle of the button and the translation hook reads the empty text as
// a running report.
void SupportFeedbackDialog::setSubmitting(bool on) {
    submitting_ = on;
    submit_->setEnabled(!on);
    submit_->setText(on ? QString() : /*% "Submit Report" */ qtTrId("common_submit_report"));
    spinner_->setVisible(on);
}

void SupportFeedbackDialog::submitBugReport() {
    say(QStringLiteral("🚀 [SupportFeedbackDialog] _submitBugReport called"));
    // Trimmed before the checks, so a title or description of blanks alone counts as empty.
    const QString title = title_->text().trimmed();
    const QString description = description_->toPlainText().trimmed();
    if (title.isEmpty()) {
        snack(QStringLiteral("warning"), /*% "Please enter bug title" */ qtTrId("telemetry_please_enter_bug_title"));
        return;
    }
    if (description.isEmpty()) {
        snack(QStringLiteral("warning"),
              /*% "Please describe the bug details" */ qtTrId("telemetry_please_describe_bug_details"));
        return;
    }
    // The disabled button already stops further clicks; this holds off calls that reach the method
    // another way, which would send the report twice.
    if (submitting_) {
        say(QStringLiteral("⚠️ [SupportFeedbackDialog] Already submitting, ignoring..."));
        return;
    }
    setSubmitting(true);
    // A copy, so removing an image from the strip during the sending does not change what is sent.
    const QStringList paths = images_;
    say(QStringLiteral("🌐 [SupportFeedbackDialog] Starting API submission..."));
    say(QStringLiteral("📊 [SupportFeedbackDialog] Submitting with %1 images").arg(paths.size()));
    // Made without a parent and not deleted here: parented to the dialog, the report would be cut
    // off when the dialog closes.
    auto* service = new BugReportService(container_.read(apiClientProvider).get(), appVersionText(container_),
                                         container_.read(bugReportTimingProvider));
    QPointer<SupportFeedbackDialog> self(this);
    // submit() expects no list where there are no images, so an empty one is turned into nullopt.
    service->submit(title, category_, description, paths.isEmpty() ? std::nullopt : std::optional(paths),
                    [self](const Result<BugReportResult>& result) {
                        if (!result.isOk()) {
                            // The outcome is logged before the dialog is looked for, so a report
                            // that ends after closing still leaves its line. On failure the fields
                            // and images stay, so the user can send again.
                            const Failure& f = result.failure();
                            say(QStringLiteral("❌ [SupportFeedbackDialog] Bug report submission failed: ") + f.message);
                            if (!self) return;
                            // A failure without words of its own gets the general message for its
                            // kind.
                            self->snack(QStringLiteral("error"),
                                        f.message.isEmpty() ? failureMessage(f.kind) : f.message);
                            self->setSubmitting(false);
                            return;
                        }
                        say(QStringLiteral("✅ [SupportFeedbackDialog] Bug report submitted successfully: ") +
                            result.value().id);
                        if (!self) return;
                        // Clears the form only after the server has accepted the report; the
                        // category returns to the first entry.
                        self->images_.clear();
                        self->rebuildStrip();
                        self->title_->clear();
                        self->description_->clear();
                        self->setCategory(BugCategory::ui);
                        self->snack(QStringLiteral("success"), result.value().message);
                        self->setSubmitting(false);
                        // Emitted last, so nothing here touches the dialog once closing has begun.
                        emit self->closeRequested();
                    });
}

// Puts the dialog into a modal layer over the host's window and returns it already open.
SupportFeedbackDialog* showSupportFeedbackDialog(ProviderContainer& container, QWidget* host) {
    auto* dialog = new SupportFeedbackDialog(container);
    ModalLayer::Options options;
    options.label = QStringLiteral("support_feedback");
    options.dismissible = false;
    options.escapeCloses = true;
    // Measured when the layer asks, since the answer depends on the size of the window at that
    // moment.
    options.tallest = [dialog] { return dialog->fitted(StackPages::tallest); };
    // The same arguments as in paintEvent(), which leaves the shadows out. If they differ, the
    // layer's shadow no longer follows the panel's corners.
    const BoxDecoration panel = themedPanelDecoration(0.95, 20, 0.35, dialog->lookStyle());
    options.shadows = panel.shadows;
    options.shadowRadius = panel.radius;
    auto* layer = new ModalLayer(host->window(), dialog, options);
    // The dialog only asks to be closed; the layer does it. With the layer as context the
    // connection ends with it, and it is made before opening so no request is lost.
    QObject::connect(dialog, &SupportFeedbackDialog::closeRequested, layer, [layer] { layer->close(); });
    layer->open();
    return dialog;
}

}  // namespace pelvaro

#include "moc_support_feedback_dialog.cpp"
