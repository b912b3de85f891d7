/*
 * Shows the quick settings as a bottom sheet in a modal layer, together with the language picker
 * that opens over it. The sheet creates its rows once and keeps them by name in entries_;
 * rebuild() then rereads the providers and sets texts and colours, while arrange() places the rows
 * of gridEntries_ in one or two columns by width. A tap plays the click sound and then either
 * changes a provider, whose change signal leads back to rebuild(), or closes the sheet and
 * continues on the window behind it. Both show functions return a future that completes when their
 * layer closes.
 */
#include "app/settings/quick_settings_sheet.h"

#include "app/settings/account_actions.h"
#include "board/board_chooser.h"
#include "board/board_style_settings.h"
#include "board/piece_sets.h"
#include "core/app_localizations.h"
#include "core/text_translator.h"
#include "shell/keep_translated.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/sound_settings.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "services/app_version.h"
#include "services/network_providers.h"
#include "shared/media/sound_service.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "shell/theme_mode.h"
#include "telemetry/feedback/support_feedback_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// paletteFor() fills these by position, and all are QColor: a changed order here would still
// compile and silently swap colours.
struct SheetPalette {
    QColor fill, border, headerTop, headerBottom, icon, title, subtitle;
};

QColor alpha(QColor c, qreal a) {
    // Replaces the colour's own opacity instead of multiplying it, so styled() with its default of
    // 1 gives an opaque colour whatever the token held.
    c.setAlphaF(a);
    return c;
}

// A role of a visual style (the same in both brightnesses).
QColor styled(AppVisualStyle style, ThemeToken t, qreal opacity = 1) {
    return alpha(themeToken(Brightness::light, style, t), opacity);
}

// The style roles are alike in both themes: the sheet takes the family that suits the theme in force.
SheetPalette paletteFor(AppVisualStyle style, bool dark) {
    using T = ThemeToken;
    // The family drawn may differ from the one chosen, as the theme has a say. Royal leaves the
    // switch and is built below, which also serves as the fallback for a value without a case.
    switch (sheetStyleIn(style, dark)) {
    case AppVisualStyle::jade: {
        const auto s = AppVisualStyle::jade;
        return {styled(s, T::styleCard), styled(s, T::stylePanel, 0.5), styled(s, T::stylePanel, 0.9),
                styled(s, T::stylePanel), styled(s, T::styleText), styled(s, T::styleTitle), styled(s, T::stylePanel)};
    }
    case AppVisualStyle::classic: {
        const auto s = AppVisualStyle::classic;
        return {styled(s, T::styleCard), styled(s, T::stylePanel, 0.5), styled(s, T::styleAccent, 0.9),
                styled(s, T::styleAccent), styled(s, T::stylePanel), styled(s, T::styleTitle), styled(s, T::styleAccent)};
    }
    case AppVisualStyle::royal: break;
    }
    const auto s = AppVisualStyle::royal;
    return {styled(s, T::styleSurface, 0.95), styled(s, T::stylePanel, 0.3), styled(s, T::quickSheetHeaderTop),
            styled(s, T::styleSurface), styled(s, T::stylePanel), styled(s, T::styleText), styled(s, T::styleAccent, 0.7)};
}

bool darkTheme(ProviderContainer& c) { return c.read(themeControllerProvider)->brightness() == Brightness::dark; }

QColor destructiveRed(ProviderContainer& c) {
    // Takes the role from the brightness in force, unlike styled(), which reads the light table.
    return themeToken(darkTheme(c) ? Brightness::dark : Brightness::light, kAppVisualStyle, ThemeToken::error);
}

// A faint barrier (black at 5 %) for the chooser opened over the sheet, which already dims the page.
QColor faintBarrier() { return styled(kAppVisualStyle, ThemeToken::shadow, 13 / 255.0); }

// A language as a whole row to tap, lit under the pointer and when chosen.
class LanguageChoice : public QRadioButton {
public:
    // Hover tracking makes Qt repaint on enter and leave; without it the underMouse() test in
    // paintEvent() would show a stale state.
    explicit LanguageChoice(QWidget* parent) : QRadioButton(parent) { setAttribute(Qt::WA_Hover); }
    QColor hoverFill, checkedFill;
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        // With a 16 px indicator and a text of 60 by 20 px this gives 12 + 16 + 12 + 60 + 12 = 112
        // wide and 20 + 2 * 10 = 40 high. paintEvent() uses the same paddings, so the two must
        // change together.
        return {kPad + box() + kGap + m.horizontalAdvance(text()) + kPad, qMax(box(), m.height()) + 2 * kPadV};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A radio button normally reacts only on its indicator and text; this makes the padding and
    // the empty rest of the row count too.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Chosen wins over hovered, and a row that is neither gets an invalid colour, which skips
        // the fill.
        const QColor fill = isChecked() ? checkedFill : underMouse() ? hoverFill : QColor();
        if (fill.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        QStyleOptionButton option;
        initStyleOption(&option);
        // The style draws just the ring, moved to the padded place; the text is drawn by hand next
        // to it.
        option.rect = QRect(kPad, (height() - box()) / 2, box(), box());
        style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &p, this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(kPad + box() + kGap, 0, -kPad, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static constexpr int kPad = 12, kPadV = 10, kGap = 12;
    int box() const { return style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this); }
};

class Divider : public QWidget {
public:
    // At a small scale the cast could give 0 and make the line vanish, hence at least 1 px.
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(qMax(1, int(sr(1)))); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), styled(kAppVisualStyle, ThemeToken::gold, 0.2));
    }
};

class CloseButton : public QWidget {
public:
    std::function<void()> onClick;
    explicit CloseButton(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("quickSettingsClose"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(int(sr(64)), int(sr(64)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(styled(kAppVisualStyle, ThemeToken::onScheme));
        p.setFont(AppFonts::iconFont(sr(48)));
        p.drawText(rect(), Qt::AlignCenter, iconGlyph(MaterialIcon::closeRounded));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release outside the button does nothing, so a press can still be called off by
        // dragging away.
        if (rect().contains(e->position().toPoint()) && onClick) onClick();
    }
};

// Keeps the sheet no wider than its limit, at the bottom centre.
class SheetFrame : public QWidget {
public:
    explicit SheetFrame(QWidget* sheet) : sheet_(sheet) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the sheet a child of this frame, which then destroys it; sheet_ is only
        // a way to ask for its height.
        layout->addWidget(sheet);
    }
    QSize sizeHint() const override {
        // The size is worked out from the parent at each call; 800 and 720 stand in while there is
        // none. In a window of 1280 by 720 the frame is 800 wide and at most 648 high.
        const int window = parentWidget() ? parentWidget()->width() : 800;
        const int w = quickSettingsSheetMaxWidth(window);
        const int parentH = parentWidget() ? parentWidget()->height() : 720;
        return QSize(w, qMin(sheet_->sizeHint().height(), int(parentH * 0.9)));
    }

private:
    QWidget* sheet_;
};

// The board and piece chooser as a transparent bottom sheet.
void showBoardChooserSheet(QWidget* host) {
    ModalLayer::Options options;
    options.barrier = faintBarrier();
    options.transition = ModalLayer::Transition::sheet;
    options.placement = ModalLayer::Placement::bottom;
    options.dragToDismiss = true;
    options.label = QStringLiteral("board_chooser");
    auto* picker = new BoardAndPiecesPicker();
    const AppLocalizations* t = AppLocalizations::current();
    // The picker takes a language code; with no table loaded it gets English.
    picker->setLanguage(t && t->isVietnamese() ? QStringLiteral("vi") : QStringLiteral("en"));
    (new ModalLayer(host, picker, options))->open();
}

}  // namespace

// The 800 px limit takes over from a window width of 889: 888 still gives 799, and a 400 px window
// gives 360.
int quickSettingsSheetMaxWidth(int windowWidth) { return qMin(int(0.9 * windowWidth), 800); }

QString quickSettingsVersionLine(const QString& version, bool vietnamese) {
    // An empty version gives an empty line, on which rebuild() hides the label. Otherwise the part
    // from the first plus on is cut: "1.4.2+87" shows as 1.4.2.
    if (version.isEmpty()) return {};
    const qsizetype plus = version.indexOf(QLatin1Char('+'));
    return (translatedText(/*% "Version" */ QT_TRID_NOOP("app_version"), vietnamese)) + QStringLiteral(": ") +
           (plus < 0 ? version : version.left(plus));
}

ExternalLinkOpener systemLinkOpener() {
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool openExternalLink(ProviderContainer& container, const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    // A relative path such as "/rules" parses well but has no host, so it stops here; other
    // schemes, ftp for one, stop at the next test. False means that nothing was opened.
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    const auto opener = container.read(externalLinkOpenerProvider);
    // Both the provided pointer and the function it points to may be empty; the chain stops before
    // calling either.
    return opener && *opener && (*opener)(parsed);
}

// --- SheetEntry ---

SheetEntry::SheetEntry(uint icon, QWidget* parent) : QWidget(parent), icon_(icon) {
    setCursor(Qt::PointingHandCursor);
    // Needed for the repaint on enter and leave that shows or clears the tint under the pointer.
    setAttribute(Qt::WA_Hover);
}

void SheetEntry::setTexts(const QString& title, const QString& subtitle) {
    title_ = title;
    subtitle_ = subtitle;
    // The height depends on whether there is a subtitle and on the present scale, so the texts
    // must be set again after a scale change even if they are the same.
    setFixedHeight(sizeHint().height());
    update();
}

void SheetEntry::setColors(QColor icon, QColor title, QColor subtitle) {
    iconColor_ = icon;
    titleColor_ = title;
    subtitleColor_ = subtitle;
    update();
}

void SheetEntry::setIcon(uint icon) {
    icon_ = icon;
    update();
}

QSize SheetEntry::sizeHint() const {
    return QSize(int(sw(400)), int(subtitle_.isEmpty() ? sr(96) : sr(120)));
}

void SheetEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The tint comes from the title colour, so it suits light and dark palettes without a colour
    // of its own.
    if (underMouse()) p.fillRect(rect(), alpha(titleColor_, 0.06));
    const qreal pad = sr(16);
    const qreal iconBox = sr(48);
    p.setPen(iconColor_);
    p.setFont(AppFonts::iconFont(iconBox));
    p.drawText(QRectF(pad, 0, iconBox, height()), Qt::AlignCenter, kitIconGlyph(icon_));
    // At scale 1 the texts start at 16 + 48 + 32 = 96 and end 16 before the right edge.
    const qreal left = pad + iconBox + sr(32);
    const QRectF textBox(left, 0, width() - left - pad, height());
    const QFont titleFont = AppFonts::textFont(sr(34), QFont::DemiBold);
    const QFont subFont = AppFonts::textFont(sr(28));
    if (subtitle_.isEmpty()) {
        p.setFont(titleFont);
        p.setPen(titleColor_);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, title_);
        return;
    }
    const qreal th = QFontMetricsF(titleFont).height(), shh = QFontMetricsF(subFont).height();
    // Centres the two lines as one block: in a row 120 high with lines of 40 and 34 the title
    // starts at 23 and the subtitle at 63.
    const qreal top = (height() - th - shh) / 2;
    p.setFont(titleFont);
    p.setPen(titleColor_);
    p.drawText(QRectF(left, top, textBox.width(), th), Qt::AlignVCenter | Qt::AlignLeft, title_);
    p.setFont(subFont);
    p.setPen(subtitleColor_);
    p.drawText(QRectF(left, top + th, textBox.width(), shh), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(subFont).elidedText(subtitle_, Qt::ElideRight, textBox.width()));
}

void SheetEntry::mouseReleaseEvent(QMouseEvent* e) {
    // Only a left-button release inside the row counts as a click; dragging off the row cancels
    // it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

// --- QuickSettingsSheet ---

QuickSettingsSheet::QuickSettingsSheet(ProviderContainer& container, bool showBackToHome,
                                       std::function<void()> onBackToHome, QWidget* parent)
    : QWidget(parent), container_(container), showBackToHome_(showBackToHome), onBackToHome_(std::move(onBackToHome)) {
    setObjectName(QStringLiteral("QuickSettingsSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    // The 2 px keep the header and the list off the border that paintEvent() draws around them;
    // the foot needs none.
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(0);

    header_ = new QWidget(this);
    header_->setFixedHeight(int(sr(104)));
    // The title and the close control share the band's middle; the handle keeps
    // to the band's top, so it does not push the title below the middle.
    auto* headerRow = new QGridLayout(header_);
    headerRow->setSpacing(0);
    auto* handle = new QWidget(header_);
    title_ = new QLabel(header_);
    title_->setObjectName(QStringLiteral("quickSettingsTitle"));
    title_->setFont(AppFonts::textFont(sr(36), QFont::Bold));
    setInk(title_, ThemeToken::onScheme);
    title_->setAlignment(Qt::AlignCenter);
    auto* close = new CloseButton(header_);
    close->onClick = [this] {
        click();
        closeSheet();
    };
    close_ = close;
    // An empty cell as wide as the close button balances it on the other side, so the middle
    // column, and with it the title, is centred on the whole header.
    auto* spacer = new QWidget(header_);
    // The band's parts at the window's scale, which changes with the window.
    const auto sizeHeader = [this, headerRow, handle, close, spacer] {
        header_->setFixedHeight(int(sr(104)));
        title_->setFont(AppFonts::textFont(sr(36), QFont::Bold));
        const int handleRoom = int(sr(12));
        headerRow->setContentsMargins(int(sr(24)), handleRoom, int(sr(24)), handleRoom);
        handle->setFixedSize(int(sr(80)), qMax(2, int(sr(8))));
        setSurface(handle, {ThemeToken::onScheme, ThemeToken::onScheme, std::nullopt, qreal(int(sr(4))), 77 / 255.0, 0});
        close->setFixedSize(int(sr(64)), int(sr(64)));
        spacer->setFixedWidth(close->width());
    };
    sizeHeader();
    headerRow->addWidget(spacer, 0, 0);
    // Handle and title share one cell, told apart only by their alignment.
    headerRow->addWidget(handle, 0, 1, Qt::AlignHCenter | Qt::AlignTop);
    headerRow->addWidget(title_, 0, 1, Qt::AlignCenter);
    headerRow->addWidget(close, 0, 2, Qt::AlignVCenter);
    headerRow->setColumnStretch(1, 1);
    outer->addWidget(header_);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(scroll);
    // Viewport and body stay unfilled so that the background painted by the sheet shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(int(sr(24)), int(sr(8)), int(sr(24)), int(sr(8)));
    column->setSpacing(0);

    // This row exists only on request, so later code has to check for null when it looks it up.
    if (showBackToHome_) {
        addEntry(column, QStringLiteral("backToHome"), MaterialIcon::homeRounded);
        firstDivider_ = new Divider(body);
        column->addWidget(firstDivider_);
    }
    // The settings themselves, one column, or two side by side in a wide sheet (below).
    grid_ = new QGridLayout;
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(int(sr(24)));
    grid_->setVerticalSpacing(0);
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
    column->addLayout(grid_);
    // The order here is the order on screen, read row by row when there are two columns. The keys
    // are the names by which the connections below and rebuild() find the rows, so a new one needs
    // its texts there as well.
    const std::pair<const char*, uint> settings[] = {
        {"language", 0xE894}, {"theme", 0xE3AB},   {"sound", 0xE050}, {"boardAndPieces", 0xE3EC},
        {"support", 0xE887},  {"privacy", 0xE32A}, {"rules", uint(MaterialIcon::menuBookRounded)},
        {"deleteAccount", 0xE872}};
    for (const auto& [key, icon] : settings) {
        SheetEntry* e = addEntry(column, QString::fromLatin1(key), icon);
        // addEntry() has put the row in the column; it leaves that layout but stays a child of the
        // body, and arrange() places it in the grid.
        column->removeWidget(e);
        gridEntries_ << e;
    }
    column->addWidget(new Divider(body));
    version_ = new QLabel(body);
    version_->setObjectName(QStringLiteral("quickSettingsVersion"));
    version_->setAlignment(Qt::AlignCenter);
    version_->setContentsMargins(int(sr(16)), int(sr(8)), int(sr(16)), int(sr(8)));
    version_->setFont(AppFonts::textFont(sr(24), QFont::Medium));
    column->addWidget(version_);
    column->addSpacing(int(sr(16)));
    addEntry(column, QStringLiteral("logout"), 0xE9BA);
    // Takes up the spare height, so the fixed rows stay together at the top when the sheet is
    // taller than they need.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // value() returns null for an unknown name, so a key misspelt here would leave its row without
    // an action.
    connect(entries_.value("language"), &SheetEntry::clicked, this, &QuickSettingsSheet::onLanguage);
    connect(entries_.value("theme"), &SheetEntry::clicked, this, &QuickSettingsSheet::onTheme);
    connect(entries_.value("sound"), &SheetEntry::clicked, this, &QuickSettingsSheet::onSound);
    connect(entries_.value("boardAndPieces"), &SheetEntry::clicked, this, &QuickSettingsSheet::onBoardAndPieces);
    connect(entries_.value("support"), &SheetEntry::clicked, this, &QuickSettingsSheet::onSupport);
    connect(entries_.value("privacy"), &SheetEntry::clicked, this, [this] { onLink(QStringLiteral("/privacy")); });
    connect(entries_.value("rules"), &SheetEntry::clicked, this, [this] { onLink(QStringLiteral("/rules")); });
    connect(entries_.value("deleteAccount"), &SheetEntry::clicked, this, [this] {
        click();
        confirmAndDeleteAccount(this);
    });
    connect(entries_.value("logout"), &SheetEntry::clicked, this, [this] {
        click();
        confirmAndLogout(this);
    });
    if (auto* back = entries_.value("backToHome"))
        connect(back, &SheetEntry::clicked, this, &QuickSettingsSheet::onBackToHome);
    // Its sizes follow the window's scale, which changes with the window: the
    // smaller of the two factors, as its texts do, so icons and rows keep their
    // proportion to the texts in a tall window.
    container_.listen(screenScaleProvider, this, [this, sizeHeader](const ScreenScale&) {
        // The order matters: rebuild() sets the texts again, which gives the rows their heights at
        // the new scale, and arrange() then checks the columns.
        sizeHeader();
        rebuild();
        arrange();
    });
    arrange();

    // Rebuilt whenever anything it shows changes.
    connect(container_.read(localeProvider).get(), &LocaleNotifier::changed, this, &QuickSettingsSheet::rebuild);
    connect(container_.read(themeModeProvider).get(), &ThemeModeNotifier::changed, this, &QuickSettingsSheet::rebuild);
    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this,
            &QuickSettingsSheet::rebuild);
    connect(container_.read(boardStyleSettingsProvider).get(), &BoardStyleSettingsNotifier::changed, this,
            &QuickSettingsSheet::rebuild);
    // The listeners ignore the value they are handed, since rebuild() reads everything afresh.
    container_.listen(soundEnabledProvider, this, [this](const bool&) { rebuild(); });
    container_.listen(visualStyleProvider, this, [this](const AppVisualStyle&) { rebuild(); });
    container_.listen(appLocalizationsProvider, this, [this](const AppLocalizations* const&) { rebuild(); });
    container_.listen(appVersionProvider, this, [this](const AsyncValue<PackageInfo>&) { rebuild(); });
    // Until this first call the rows have neither texts nor colours. It must follow the creation
    // of all rows, because rebuild() uses most of them without a null check.
    rebuild();
}

SheetEntry* QuickSettingsSheet::addEntry(QVBoxLayout* column, const QString& name, uint icon) {
    // The column was built on the scrolled body, so the body becomes the row's parent even for
    // rows that later move to the grid.
    auto* e = new SheetEntry(icon, column->parentWidget());
    e->setObjectName(QStringLiteral("quickSettings_") + name);
    e->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // rows keep their height; the column scrolls
    entries_.insert(name, e);
    column->addWidget(e);
    return e;
}

// Null for an unknown name, and for "backToHome" when the sheet was made without it.
SheetEntry* QuickSettingsSheet::entry(const QString& name) const { return entries_.value(name); }

QString QuickSettingsSheet::languageName() const {
    const auto locale = container_.read(localeProvider)->locale();
    // Keeps just the language part: "vi_VN" gives "vi", "en-US" gives "en", and an unset locale
    // gives an empty code that is resolved below.
    QString code = locale.value_or(QString()).section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    if (code == QLatin1String("vn")) code = QStringLiteral("vi");  // the deprecated code
    // Following the system, the row names the language the app speaks, the one the picker ticks.
    if (code != QLatin1String("vi") && code != QLatin1String("en")) {
        const AppLocalizations* table = AppLocalizations::current();
        code = table && table->isVietnamese() ? QStringLiteral("vi") : QStringLiteral("en");
    }
    if (code == QLatin1String("vi")) return /*% "Vietnamese" */ qtTrId("settings_language_vietnamese");
    return /*% "English" */ qtTrId("settings_language_english");
}

void QuickSettingsSheet::rebuild() {
    // Can be called at any time and repeatedly: it changes existing widgets and never creates or
    // removes rows.
    const SheetPalette pal = paletteFor(container_.read(visualStyleProvider), darkTheme(container_));
    const bool vi = AppLocalizations::current() && AppLocalizations::current()->isVietnamese();
    title_->setText(/*% "Quick Settings" */ qtTrId("app_quick_settings"));
    if (container_.read(visualStyleProvider) == AppVisualStyle::royal) {
        // Looks for the shadow set by an earlier call, so repeated rebuilds adjust one effect
        // instead of replacing it each time.
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(title_->graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(title_);
            title_->setGraphicsEffect(shadow);
        }
        shadow->setColor(alpha(Qt::black, 0.87));
        shadow->setOffset(0, 2);
        shadow->setBlurRadius(2);
    } else {
        // The label owns its effect, so passing null also deletes the shadow; none stays behind
        // when the style changes.
        title_->setGraphicsEffect(nullptr);
    }
    // The common colours go to all rows first; Back to Home and Delete Account overwrite theirs
    // further down, so this must stay ahead of them.
    for (SheetEntry* e : std::as_const(entries_)) e->setColors(pal.icon, pal.title, pal.subtitle);

    if (auto* back = entries_.value("backToHome")) {
        back->setTexts(/*% "Back to Home" */ qtTrId("game_over_back_to_home"), {});
        back->setColors(styled(kAppVisualStyle, ThemeToken::gold), palette().color(QPalette::WindowText), pal.subtitle);
    }
    entries_.value("language")->setTexts(/*% "Language" */ qtTrId("settings_language"), languageName());
    const ThemeMode mode = container_.read(themeModeProvider)->mode();
    entries_.value("theme")->setTexts(/*% "Theme" */ qtTrId("settings_theme"), mode == ThemeMode::light  ? /*% "Light" */ qtTrId("settings_theme_light")
                                                                  : mode == ThemeMode::dark ? /*% "Dark" */ qtTrId("settings_theme_dark")
                                                                                            : /*% "System" */ qtTrId("settings_language_system"));
    const bool soundOn = container_.read(soundEnabledProvider);
    entries_.value("sound")->setIcon(soundOn ? 0xE050 : 0xE04F);
    entries_.value("sound")->setTexts(/*% "Sound" */ qtTrId("app_sound"), soundOn ? /*% "On" */ qtTrId("app_on") : /*% "Off" */ qtTrId("app_off"));
    const BoardStyleSettings style = container_.read(boardStyleSettingsProvider)->state();
    // The skins and piece sets choose their display name by language code instead of going through
    // the translation table.
    const QString lang = vi ? QStringLiteral("vi") : QStringLiteral("en");
    entries_.value("boardAndPieces")
        ->setTexts(/*% "Board & Pieces" */ qtTrId("app_board_pieces"), XiangqiBoardSkinV3::byId(style.boardSkinId).displayName(lang) +
                                                             QStringLiteral(" / ") +
                                                             XiangqiPieceSetV3::byId(style.pieceSetId).displayName(lang));
    entries_.value("support")->setTexts(/*% "Support & Feedback" */ qtTrId("telemetry_support_feedback"),
                                       /*% "Report an issue or contact us" */ qtTrId("app_report_issue_or_contact_us"));
    entries_.value("privacy")->setTexts(/*% "Privacy Policy" */ qtTrId("app_privacy_policy"), {});
    entries_.value("rules")->setTexts(/*% "Rules & Guide" */ qtTrId("app_rules_guide"), {});
    // The dark theme's deep red is a fill colour; as ink on the dark wood it is lifted until it reads.
    const QColor red = darkTheme(container_) ? legibleOn(destructiveRed(container_), styled(AppVisualStyle::royal, ThemeToken::styleSurface), 4.5)
                                             : destructiveRed(container_);
    entries_.value("deleteAccount")->setTexts(/*% "Delete Account" */ qtTrId("app_delete_account"), {});
    // The icon is drawn a little fainter than its title, both in the same red.
    entries_.value("deleteAccount")->setColors(alpha(red, 0.8), red, red);
    entries_.value("logout")->setTexts(/*% "Logout" */ qtTrId("app_settings_logout"), {});

    const AsyncValue<PackageInfo> info = container_.read(appVersionProvider);
    // Null as long as the version has not been loaded, which leaves the text empty and the label
    // hidden; the provider's listener calls again once there is a value.
    const PackageInfo* package = info.valueOrNull();
    version_->setText(package ? quickSettingsVersionLine(package->version, vi) : QString());
    version_->setVisible(!version_->text().isEmpty());
    QPalette vp = version_->palette();
    vp.setColor(QPalette::WindowText, pal.subtitle);
    version_->setPalette(vp);
    update();
}

void QuickSettingsSheet::arrange() {
    // Side by side where the sheet is wide enough for two: the whole list,
    // Logout too, then shows without scrolling in a window 720 px high as in
    // a tall one.
    const bool two = width() >= 640;
    // The grid is empty on the first call, so the count forces the first placement even if the
    // column mode already matches. After that, only crossing the limit moves rows, which keeps
    // resizing cheap and the layout update below from repeating itself.
    if (two == twoColumns_ && grid_->count() == gridEntries_.size()) return;
    twoColumns_ = two;
    // Takes the rows out of the layout only; the widgets themselves live on and are added again
    // below.
    for (SheetEntry* e : gridEntries_) grid_->removeWidget(e);
    // With two columns, row 5 of the list goes to grid row 2, column 1. With one it goes to grid
    // row 5, column 0, and spans both columns, as their equal stretch would otherwise halve it.
    for (int i = 0; i < gridEntries_.size(); ++i)
        grid_->addWidget(gridEntries_[i], two ? i / 2 : i, two ? i % 2 : 0, 1, two ? 1 : 2);
    // The height asked for depends on the number of columns, so the surrounding layout has to ask
    // again.
    updateGeometry();
}

void QuickSettingsSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void QuickSettingsSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    arrange();
}

QSize QuickSettingsSheet::sizeHint() const {
    // Besides the header, the two scaled terms cover the list's upper and lower margins together
    // (8 + 8 at scale 1) and the gap above Logout (16).
    int h = header_->height() + int(sr(16)) + int(sr(16)) + 8;
    for (const SheetEntry* e : entries_)
        if (!gridEntries_.contains(e)) h += e->sizeHint().height();
    // A pair is as high as its taller row. At scale 1 the eight settings take 5 * 120 + 3 * 96 =
    // 888 in one column, and 3 * 120 + 96 = 456 in two, where Privacy stands beside the taller
    // Support row.
    for (int i = 0; i < gridEntries_.size(); i += twoColumns_ ? 2 : 1) {
        int row = gridEntries_[i]->sizeHint().height();
        if (twoColumns_ && i + 1 < gridEntries_.size()) row = std::max(row, gridEntries_[i + 1]->sizeHint().height());
        h += row;
    }
    h += version_->sizeHint().height() + 4;
    // The frame around the sheet uses only the height of this hint and works out the width itself.
    return QSize(800, h);
}

void QuickSettingsSheet::paintEvent(QPaintEvent*) {
    const SheetPalette pal = paletteFor(container_.read(visualStyleProvider), darkTheme(container_));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = sr(28);
    // Half the 1.5 px border lies outside the path, so the inset of 0.75 keeps it whole.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, pal.fill);
    p.setPen(QPen(pal.border, 1.5));
    p.drawPath(path);
    const QRectF head(2, 2, width() - 4, header_->height());
    QPainterPath headPath;
    // Rounds only the upper corners: the shape runs one radius below the header and is then cut
    // off at its edge. At scale 1 a header of 104 gets a shape of 131, whose lower curves begin
    // just where the cut is.
    headPath.addRoundedRect(head.adjusted(0, 0, 0, sr(27)), sr(27), sr(27));
    QPainterPath clip;
    clip.addRect(head);
    QLinearGradient g(head.topLeft(), head.bottomLeft());
    g.setColorAt(0, pal.headerTop);
    g.setColorAt(1, pal.headerBottom);
    p.fillPath(headPath.intersected(clip), g);
}

bool QuickSettingsSheet::isStillShown() const {
    // The layer is not the direct parent, as the frame lies between, so the search climbs. A sheet
    // still sliding out is visible, yet counts as no longer shown.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (const auto* l = qobject_cast<const ModalLayer*>(w)) return !l->isClosing();
    return isVisible();  // shown without a layer (embedded)
}

void QuickSettingsSheet::closeSheet() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* l = qobject_cast<ModalLayer*>(w)) {
            // A second call during the closing animation has no effect, and without a layer around
            // the sheet the loop ends with nothing done.
            if (!l->isClosing()) l->close();
            return;
        }
}

void QuickSettingsSheet::click() { container_.read(soundServiceProvider)->playClick(); }

void QuickSettingsSheet::onBackToHome() {
    click();
    // The callback and the container's address are copied before closing, so the lines after
    // closeSheet() no longer use the sheet's members. The container is not owned by the sheet and
    // remains valid.
    auto back = onBackToHome_;
    ProviderContainer* c = &container_;
    closeSheet();
    if (back) back();
    else c->read(routerProvider)->go(QStringLiteral("/"));
}

void QuickSettingsSheet::onLanguage() {
    click();
    // The sheet stays open beneath the picker and renames its rows when the locale changes.
    showLanguagePicker(container_, this);
}

// Each tap changes what the player sees: from the system's look to its opposite,
// from light to dark, and from dark back to the system's.
void QuickSettingsSheet::onTheme() {
    click();
    auto modes = container_.read(themeModeProvider);
    const bool darkNow = container_.read(themeControllerProvider)->brightness() == Brightness::dark;
    // If the system looks dark, taps lead to light, dark and back to system. If it looks light,
    // they alternate between dark and system, since an explicit light would change nothing on
    // screen.
    switch (modes->mode()) {
    case ThemeMode::system: modes->setThemeMode(darkNow ? ThemeMode::light : ThemeMode::dark); break;
    case ThemeMode::light: modes->setThemeMode(ThemeMode::dark); break;
    case ThemeMode::dark: modes->setThemeMode(ThemeMode::system); break;
    }
}

void QuickSettingsSheet::onSound() {
    click();
    // The row is not touched here: the listener on this provider calls rebuild(), which changes
    // its icon and text.
    container_.notifier(soundEnabledProvider).toggle();
}

void QuickSettingsSheet::onBoardAndPieces() {
    click();
    // The window is fetched while the sheet is still part of it, because the chooser opens there
    // after the sheet has been closed.
    QWidget* host = window();
    closeSheet();
    // Waits for the next turn of the event loop, so that this click is finished first. With the
    // window as context the call is dropped if the window goes away, and the sheet itself is not
    // captured.
    QTimer::singleShot(0, host, [host] { showBoardChooserSheet(host); });
}

void QuickSettingsSheet::onSupport() {
    click();
    QWidget* host = window();
    closeSheet();
    // The pointer is taken so that the delayed call reaches the container without going through
    // the sheet.
    ProviderContainer* c = &container_;
    QTimer::singleShot(0, host, [host, c] { showSupportFeedbackDialog(*c, host); });
}

void QuickSettingsSheet::onLink(const QString& path) {
    click();
    QString host = container_.read(deploymentSettingsProvider)->webHostUrl.trimmed();
    // Without a configured host there is nothing to open, and the tap ends with its sound.
    if (host.isEmpty()) return;
    // A bare host name gets https in front; an address that already names a scheme keeps it.
    // Trailing slashes are dropped because the path brings its own.
    if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    openExternalLink(container_, host + path);
}

QFuture<PopupResult> showQuickSettingsSheet(ProviderContainer& container, QWidget* anchor, bool showBackToHome,
                                            std::function<void()> onBackToHome) {
    auto promise = std::make_shared<QPromise<PopupResult>>();
    promise->start();
    QFuture<PopupResult> future = promise->future();
    if (!anchor) {
        // With nothing to attach to, the caller gets a future that is already finished, so waiting
        // on it never hangs; the callback is not used.
        promise->addResult(PopupResult::dismissed);
        promise->finish();
        return future;
    }
    ModalLayer::Options options;
    // The modal sheets' one scrim: at 5 % the page read as part of the sheet.
    options.barrier = modalBarrier();
    options.durationMs = 250;
    options.reverseDurationMs = 200;
    options.transition = ModalLayer::Transition::sheet;
    options.placement = ModalLayer::Placement::bottom;
    options.dragToDismiss = true;
    options.label = QStringLiteral("quick_settings");
    // Created without a parent: the frame's layout adopts the sheet in the next statement.
    auto* sheet = new QuickSettingsSheet(container, showBackToHome, std::move(onBackToHome));
    auto* layer = new ModalLayer(anchor, new SheetFrame(sheet), options);
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant& r) {
        // The layer carries the result as a number; a close without one, as by dragging the sheet
        // down, reads as dismissed. The result has to be added before finish(), after which the
        // promise takes no more.
        promise->addResult(r.isValid() ? PopupResult(r.toInt()) : PopupResult::dismissed);
        promise->finish();
    });
    layer->open();
    return future;
}

// --- LanguagePickerDialog ---

LanguagePickerDialog::LanguagePickerDialog(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("LanguagePickerDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(8);
    title_ = new QLabel(this);
    title_->setFont(AppFonts::textFont(22, QFont::DemiBold));
    column->addWidget(title_);
    english_ = new LanguageChoice(this);
    vietnamese_ = new LanguageChoice(this);
    english_->setObjectName(QStringLiteral("languageEnglish"));
    vietnamese_->setObjectName(QStringLiteral("languageVietnamese"));
    setMinimumWidth(320);
    rule_ = new QFrame(this);
    rule_->setFixedHeight(1);
    column->addWidget(rule_);
    for (QRadioButton* b : {english_, vietnamese_}) {
        // With this off, Qt no longer keeps the two apart; the tick function below and choose() do
        // it by hand.
        b->setAutoExclusive(false);  // following the system selects neither
        b->setFont(AppFonts::textFont(18));
        b->setCursor(Qt::PointingHandCursor);
        column->addWidget(b);
    }
    // Following the system, the language the app speaks is the one ticked; a switch made
    // elsewhere while the dialog shows moves the tick too.
    const auto tick = [this] {
        // The first two letters are enough here: "en_US" gives "en", and an unset locale gives an
        // empty string that is replaced by the app's language.
        QString current = container_.read(localeProvider)->locale().value_or(QString()).left(2).toLower();
        if (current != QLatin1String("en") && current != QLatin1String("vi")) {
            const AppLocalizations* table = AppLocalizations::current();
            current = table && table->isVietnamese() ? QStringLiteral("vi") : QStringLiteral("en");
        }
        // setChecked() does not emit clicked, so moving the tick from here never runs choose() or
        // closes the dialog.
        english_->setChecked(current == QLatin1String("en"));
        vietnamese_->setChecked(current == QLatin1String("vi"));
    };
    followLookAndLanguage(this, container_, [this, tick] {
        restyle();
        tick();
    });
    connect(container_.read(localeProvider).get(), &LocaleNotifier::changed, this, tick);
    connect(english_, &QRadioButton::clicked, this, [this] { choose(QStringLiteral("en")); });
    connect(vietnamese_, &QRadioButton::clicked, this, [this] { choose(QStringLiteral("vi")); });
}

QSize LanguagePickerDialog::sizeHint() const {
    // As tall as its title and rows: a fixed height gave the title the spare, far below the card's edge.
    const QSize content = layout()->sizeHint();
    // At least 420 px wide; a longer translation may widen the dialog further.
    return QSize(qMax(420, content.width()), content.height());
}

QString LanguagePickerDialog::selected() const {
    if (english_->isChecked()) return QStringLiteral("en");
    if (vietnamese_->isChecked()) return QStringLiteral("vi");
    // Empty when neither is ticked, which a caller must not take for a language code.
    return {};
}

void LanguagePickerDialog::choose(const QString& code) {
    // As the buttons do not exclude each other, clicking the ticked one unticks it; setting both
    // from the code restores it and clears the other.
    english_->setChecked(code == QLatin1String("en"));
    vietnamese_->setChecked(code == QLatin1String("vi"));
    // The locale is set before the signal goes out, because chosen closes the layer and its
    // listeners should already find the new language.
    container_.read(localeProvider)->setLocale(code);
    emit chosen(code);
}

QColor LanguagePickerDialog::fill() const {
    // The sheets' own ground, as the Quick Settings sheet under it.
    return themeToken(container_.read(themeControllerProvider)->colors().brightness(), kAppVisualStyle,
                      ThemeToken::sheetFill);
}

void LanguagePickerDialog::restyle() {
    // Its own fill by theme; the sheet it is opened from gives the accent.
    const SheetPalette pal = paletteFor(container_.read(visualStyleProvider), darkTheme(container_));
    const QColor fill = this->fill();
    const bool dark = container_.read(themeControllerProvider)->colors().isDark();
    const Brightness brightness = dark ? Brightness::dark : Brightness::light;
    const QColor title = themeToken(brightness, kAppVisualStyle, ThemeToken::sheetInk);
    // The opacity is dropped first, so that legibility is judged on the solid colour; the accent
    // is then adjusted against the dialog's own fill, not the sheet's.
    const QColor accent = legibleOn(QColor(pal.icon.rgb()), fill, 4.5);
    title_->setText(/*% "Language" */ qtTrId("settings_language"));
    setInk(title_, ThemeToken::sheetTitle);
    english_->setText(/*% "English" */ qtTrId("settings_language_english"));
    vietnamese_->setText(/*% "Vietnamese" */ qtTrId("settings_language_vietnamese"));
    QPalette line = rule_->palette();
    // The rule is a plain frame 1 px high, so filling its background with this role is what draws
    // the line.
    line.setColor(QPalette::Window, pal.border);
    rule_->setPalette(line);
    rule_->setAutoFillBackground(true);
    for (QRadioButton* b : {english_, vietnamese_}) {
        // Each option is a whole row to tap, lit under the pointer and when chosen;
        // the app's radio ring takes the sheet's accent from the palette.
        QPalette ring = b->palette();
        ring.setColor(QPalette::Highlight, accent);
        ring.setColor(QPalette::WindowText, title);
        b->setPalette(ring);
        // The cast holds because the constructor creates both buttons as LanguageChoice; a plain
        // radio button in this list would break it.
        auto* choice = static_cast<LanguageChoice*>(b);
        choice->hoverFill = alpha(title, 0.08);
        choice->checkedFill = alpha(accent, 0.16);
        // The two fills are ordinary fields that Qt does not watch, so the repaint has to be asked
        // for.
        b->update();
    }
    update();
}

void LanguagePickerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    const SheetPalette pal = paletteFor(container_.read(visualStyleProvider), darkTheme(container_));
    // The ground comes from the theme while the outline takes the icon colour of the chosen style,
    // which ties the dialog to the sheet below it.
    p.fillPath(path, fill());
    p.setPen(QPen(pal.icon, 1.2));
    p.drawPath(path);
}

QFuture<PopupResult> showLanguagePicker(ProviderContainer& container, QWidget* context) {
    auto promise = std::make_shared<QPromise<PopupResult>>();
    promise->start();
    QFuture<PopupResult> future = promise->future();
    ModalLayer::Options options;
    options.label = QStringLiteral("language_picker");
    auto* dialog = new LanguagePickerDialog(container);
    auto* layer = new ModalLayer(context, dialog, options);
    // A choice closes the layer with yes, and that number travels through closed into the future.
    // Closing without a choice carries no value and ends as dismissed, leaving the locale as it
    // was.
    QObject::connect(dialog, &LanguagePickerDialog::chosen, layer, [layer] { layer->close(int(PopupResult::yes)); });
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant& r) {
        promise->addResult(r.isValid() ? PopupResult(r.toInt()) : PopupResult::dismissed);
        promise->finish();
    });
    layer->open();
    return future;
}

}  // namespace pelvaro

#include "moc_quick_settings_sheet.cpp"
