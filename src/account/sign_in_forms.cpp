/*
 * Implements the input rules, form widgets, dialog frame and closing step that the sign-in screens
 * share. The widgets take state through setters and report user action through signals; painted
 * parts read their colours at each paint, while label inks are set again on a palette change.
 * AuthDialog wraps a scrolling body: a derived class fills its column and calls followLanguage(),
 * openOver() puts it into a ModalLayer, and an event filter then adapts it to layout requests and
 * window resizes. goHomeAfterSignIn() ends the flow by closing the dialog, confirming an online
 * sign-in and routing on.
 */
#include "account/sign_in_forms.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "services/app_config_service.h"
#include "services/app_version.h"
#include "services/network_providers.h"
#include "services/session_state.h"
#include "services/ws_providers.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/router.h"
#include "shell/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pelvaro {

namespace {

// The sign-in pages' gold and cream are the same in every theme.
QColor fixedTone(ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); }
// Computed once at static initialisation, so a theme switch does not change it.
const QColor kGold = fixedTone(ThemeToken::gold);

QColor errorTone(const QWidget* w) { return themeTokenOf(w, ThemeToken::errorInk); }

// The round gold badge over a dialog's title, its glyph in the label's ink.
class GoldDisc : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset is half of the 1.5 pen, which keeps the whole stroke inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::sheetAccentInk));
        g.setColorAt(1, themeToken(Brightness::light, kAppVisualStyle, ThemeToken::sheetHandle));
        p.setBrush(g);
        p.setPen(QPen(withOpacity(fixedTone(ThemeToken::gold), 0.9), 1.5));
        p.drawEllipse(r);
        // The painter has to end here, because the base paints the glyph with its own painter and
        // a widget takes one active painter at a time.
        p.end();
        QLabel::paintEvent(event);
    }
};

// Sets a kind property, repolishing only when it changes.
void setKind(QWidget* w, const char* name, const QString& value) {
    // Style sheet rules that select on a dynamic property are not evaluated again when the
    // property changes; unpolish and polish force that. The early return spares the work when
    // restyle() passes the same value on each palette change.
    if (w->property(name).toString() == value) return;
    w->setProperty(name, value);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

template <class T>
T* ancestorOf(QWidget* widget) {
    // The search starts at the widget itself, so a dialog passed as its own context is found. A
    // null widget gives null.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* hit = qobject_cast<T*>(w)) return hit;
    return nullptr;
}

}  // namespace

const QRegularExpression& signInEmailPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$)"));
    return pattern;
}

bool isValidSignInEmail(const QString& text) { return signInEmailPattern().match(text).hasMatch(); }

bool isValidRecoveryEmail(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\S+@\S+\.\S+$)"));
    return pattern.match(text).hasMatch();
}

QString maskEmailAddress(const QString& email) {
    const QString trimmed = email.trimmed();
    const QStringList parts = trimmed.split(u'@');
    // Outer spaces are gone even when nothing is masked.
    if (parts.size() != 2) return trimmed;
    const QString& local = parts[0];
    // A local part of one or two characters shows just its first, so a two-letter name is not
    // given away whole. An empty one gives "***@x.com", because left(1) of an empty string is
    // empty.
    return local.left(local.size() > 2 ? 2 : 1) + QStringLiteral("***@") + parts[1];
}

QString withoutFirstException(const QString& text) {
    QString out = text;
    // The match may lie anywhere: "Login failed: Exception: no route" becomes "Login failed: no
    // route". 11 is the length of the searched text, and the two must change together; later
    // occurrences stay.
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    if (at >= 0) out.remove(at, 11);
    return out;
}

bool speaksVietnamese(ProviderContainer& container) {
    const AppLocalizations* table = container.read(appLocalizationsProvider);
    // A missing table counts as not Vietnamese.
    return table && table->isVietnamese();
}

QString failureText(ProviderContainer& container, const Failure& failure) {
    const AppLocalizations* table = container.read(appLocalizationsProvider);
    // Without a table no language code is passed, which leaves the choice of language to the
    // failure.
    return failure.localizedMessage(table ? std::optional<QString>(table->languageCode()) : std::nullopt);
}

void showErrorSnack(ProviderContainer& container, const QString& text) {
    NoticeList::add(&container, AppNotice::create(NoticeLevel::error, text, QStringLiteral("notice_error")));
}

void confirmOnlineSignIn(ProviderContainer& container) {
    // The auto-connector opens the socket only for a confirmed sign-in, and
    // a server that was down at start is only known live after a check.
    container.read(wsAutoConnectorProvider);
    // The read above drops its result and is there for its effect: the connector is asked for
    // before the flag it depends on turns true.
    container.set(loginConfirmedProvider, true);
    container.read(serverTimeSyncProvider)->checkHealth({}, true);
}

void goHomeAfterSignIn(ProviderContainer& container, QWidget* context, bool online) {
    // The early returns stop the whole step, not just the closing: for a screen that is gone or
    // leaving, the sign-in is neither confirmed nor routed here. Inside an AuthDialog the state of
    // its layer decides, elsewhere plain visibility.
    if (!context) return;
    if (auto* dialog = ancestorOf<AuthDialog>(context)) {
        if (!dialog->isOpen()) return;
        // Neither the dialog nor the context is touched after this call, so the rest does not
        // depend on them outliving the close.
        dialog->closeDialog();
    } else if (!context->isVisible()) {
        return;
    }
    if (online) confirmOnlineSignIn(container);
    const bool supported = AppVersionCheck::isSupported(*container.read(appConfigServiceProvider));
    container.read(routerProvider)->go(supported ? QStringLiteral("/") : QStringLiteral("/force-update"));
}

// ---------------------------------------------------------------- AuthField

AuthField::AuthField(uint icon, const QString& label, FieldLook look, bool secret, QWidget* parent)
    : QWidget(parent), look_(look), secret_(secret) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(label);
    edit_->setFont(kitTextFont(15));
    edit_->setMinimumHeight(look == FieldLook::login ? 54 : 50);
    // The icon and the eye are children of the line edit and lie in no layout. These margins keep
    // the text from running under them, and the right one is reserved for secret fields alone.
    edit_->setTextMargins(30, 0, secret ? 34 : 0, 0);
    // Resizes of the line edit are the cue to place the icon and the eye by hand in eventFilter().
    edit_->installEventFilter(this);
    column->addWidget(edit_);
    iconLabel_ = new QLabel(kitIconGlyph(icon), edit_);
    iconLabel_->setFont(kitIconFont(20));
    // A click on the icon goes through to the line edit and focuses it.
    iconLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (secret) {
        edit_->setEchoMode(QLineEdit::Password);
        eye_ = new QToolButton(edit_);
        eye_->setObjectName(QStringLiteral("eyeButton"));
        // Pressing the eye leaves the keyboard focus and the cursor in the text.
        eye_->setFocusPolicy(Qt::NoFocus);
        eye_->setCursor(Qt::PointingHandCursor);
        eye_->setFont(kitIconFont(20));
        eye_->setAutoRaise(true);
        connect(eye_, &QToolButton::clicked, this, [this] { setObscured(!obscured_); });
    }
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("fieldError"));
    error_->setWordWrap(true);
    error_->setFont(kitTextFont(12));
    error_->hide();
    column->addWidget(error_);
    connect(edit_, &QLineEdit::returnPressed, this, &AuthField::submitted);
    // Runs after the eye exists, since it also gives the eye its first glyph.
    setObscured(true);
    restyle();
}

QString AuthField::text() const { return edit_->text(); }
void AuthField::setText(const QString& text) { edit_->setText(text); }
void AuthField::setLabel(const QString& label) { edit_->setPlaceholderText(label); }
// isHidden() reports an explicit hide, whereas isVisible() would also be false while the
// surrounding dialog is not shown. An error set before opening can therefore be read back.
QString AuthField::error() const { return error_->isHidden() ? QString() : error_->text(); }

void AuthField::setError(const QString& message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

void AuthField::setObscured(bool obscured) {
    obscured_ = obscured;
    // A plain field only records the flag, so obscured() starts out true there although its text
    // is readable.
    if (!secret_) return;
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    eye_->setText(kitIconGlyph(obscured ? 0xe8f5 : 0xe8f4));
}

bool AuthField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::Resize) {
        const int h = edit_->height();
        // In a 54 high field the icon sits at y 16 and the eye at y 10, both centred. At a width
        // of 300 the eye spans 256 to 290 and leaves 10 free at the right edge.
        iconLabel_->setGeometry(16, (h - 22) / 2, 22, 22);
        if (eye_) eye_->setGeometry(edit_->width() - 44, (h - 34) / 2, 34, 34);
    }
    // The event is passed on, so the line edit still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void AuthField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // restyle() sets a style sheet; only the palette change of a theme switch calls for it.
        if (event->type() == QEvent::PaletteChange) restyle();
    }
    QWidget::changeEvent(event);
}

void AuthField::restyle() {
    const AppColors colors = AppColors::of(this);
    const bool login = look_ == FieldLook::login;
    setKind(edit_, "authField", login ? QStringLiteral("login") : QStringLiteral("form"));
    // Starts from the current palette so that only the placeholder colour changes. It is set on
    // the line edit, not on this widget, so this call does not bring changeEvent() back here.
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::PlaceholderText,
                 login ? withOpacity(themeTokenOf(this, ThemeToken::inkOnLight), 0.5) : colors.textHint());
    edit_->setPalette(pal);
    setInk(iconLabel_, login ? ThemeToken::loginPanelLink : ThemeToken::gold, login ? 0.9 : 0.95);
    if (eye_) {
        setInk(eye_, login ? ThemeToken::loginPanelLink : ThemeToken::gold, login ? 0.9 : 0.95);
        eye_->setAutoRaise(true);
    }
    setInk(error_, login ? ThemeToken::errorDeep : ThemeToken::errorInk);
    error_->setContentsMargins(12, 0, 0, 0);
}

// ---------------------------------------------------------------- BusyButton

BusyButton::BusyButton(const QString& label, int height, QWidget* parent) : QAbstractButton(parent), height_(height) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spin_ = new QTimer(this);
    spin_->setInterval(16);
    connect(spin_, &QTimer::timeout, this, [this] {
        // 12 degrees every 16 ms makes 30 steps, or about 480 ms, for one turn at the nominal
        // interval.
        angle_ = (angle_ + 12) % 360;
        update();
    });
    // clicked() still fires while busy, so handlers should connect to activated(), which is held
    // back.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!busy_) emit activated();
    });
}

void BusyButton::setBusy(bool busy) {
    // A repeated call neither restarts the timer nor repaints. The angle is kept between runs, so
    // the arc resumes where it stopped.
    if (busy_ == busy) return;
    busy_ = busy;
    if (busy)
        spin_->start();
    else
        spin_->stop();
    update();
}

// The height is binding through the Fixed policy; the width is a mere starting value, since the
// button expands.
QSize BusyButton::sizeHint() const { return QSize(240, height_); }

void BusyButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const AppColors colors = AppColors::of(this);
    const QColor ink = appOnPrimaryColor(colors);
    BoxDecoration d = primaryPillDecoration(colors, box.height());
    d.shadows.clear();  // the panel around already glows
    paintBoxDecoration(p, box, d);
    if (hasFocus() || underMouse()) {
        p.setPen(QPen(withOpacity(ink, hasFocus() ? 0.7 : 0.35), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), box.height() / 2 - 2, box.height() / 2 - 2);
    }
    if (busy_) {
        const qreal s = 22;
        const QRectF arc(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
        p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, counter-clockwise for positive values. The
        // negated start makes the arc turn clockwise, and a span of 270 degrees leaves a quarter
        // open so that the motion shows.
        p.drawArc(arc, -angle_ * 16, 270 * 16);
        return;
    }
    p.setPen(ink);
    p.setFont(kitTextFont(16, QFont::Bold));
    p.drawText(box, Qt::AlignCenter, text());
}

// ---------------------------------------------------------------- ErrorBox

ErrorBox::ErrorBox(bool centred, QWidget* parent) : QWidget(parent), centred_(centred) {
    setObjectName(QStringLiteral("errorBox"));
    // Never taller than its lines: a form's spare height is not the message's.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    icon_ = new QLabel(kitIconGlyph(0xe001), this);
    icon_->setFont(kitIconFont(18));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("errorText"));
    text_->setWordWrap(true);
    text_->setFont(kitTextFont(13, QFont::Medium));
    text_->setAlignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
    if (centred) {
        // The icon stays a hidden child outside the row, so the text alone is centred.
        icon_->hide();
        row->addWidget(text_, 1);
    } else {
        // The mark stands on the middle of the first line: both start at the
        // top, the shorter one lowered by half the difference of their lines.
        icon_->setAlignment(Qt::AlignCenter);
        const int line = QFontMetrics(text_->font()).height();
        const int mark = QFontMetrics(icon_->font()).height();
        // With a text line of 16 and a mark of 22, the mark keeps 22 and the text gets a top
        // margin of 3. With the line taller than the mark the margin is 0, and the mark is centred
        // in a label as high as the line.
        icon_->setFixedHeight(std::max(line, mark));
        text_->setContentsMargins(0, std::max(0, mark - line) / 2, 0, 0);
        row->addWidget(icon_, 0, Qt::AlignTop);
        row->addWidget(text_, 1);
    }
    hide();
}

void ErrorBox::setMessage(const QString& message) {
    text_->setText(message);
    // The constructor sets no inks, so they are set here before the box appears; theme switches
    // afterwards come through changeEvent().
    restyle();
    setVisible(!message.isEmpty());
}

void ErrorBox::restyle() {
    for (QLabel* l : {text_, icon_}) setInk(l, centred_ ? ThemeToken::errorDeep : ThemeToken::errorInk);
}

void ErrorBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

// As in AuthField, an explicit hide means no message, whether or not the parent is on screen.
QString ErrorBox::message() const { return isHidden() ? QString() : text_->text(); }

void ErrorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The centred box keeps the light theme's red in every theme, while the other takes its tone
    // from the theme in force.
    const QColor tone = centred_ ? fixedTone(ThemeToken::accentRed) : errorTone(this);
    p.setBrush(withOpacity(tone, centred_ ? 0.14 : 0.12));
    p.setPen(QPen(withOpacity(tone, 0.45), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---------------------------------------------------------------- CountryRow

CountryRow::CountryRow(const QString& placeholder, QWidget* parent) : QAbstractButton(parent), placeholder_(placeholder) {
    setObjectName(QStringLiteral("countryRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A locked row still emits clicked(), so listeners need tapped().
        if (!locked_) emit tapped();
    });
}

// Passing nullopt brings the placeholder back. No signal is emitted, so the caller has to react to
// the change itself.
void CountryRow::setCountry(std::optional<SimpleCountry> country) {
    country_ = std::move(country);
    update();
}

void CountryRow::setPlaceholder(const QString& placeholder) {
    placeholder_ = placeholder;
    update();
}

QSize CountryRow::sizeHint() const { return QSize(240, 50); }

void CountryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors colors = AppColors::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const QColor fill = themeTokenOf(this, ThemeToken::signInField);
    p.setBrush(fill);
    p.setPen(QPen(hasFocus() ? kGold : withOpacity(kGold, colors.isDark() ? 0.35 : 0.55), 1.5));
    p.drawRoundedRect(box, 12, 12);
    const QRect lead(18, (height() - 18) / 2, 26, 18);
    // Stays false without a country, without an asset path for its code, or when the image fails
    // to decode. A glyph then fills the same place, a different one for a chosen country than for
    // none.
    bool drewFlag = false;
    if (country_) {
        if (const auto path = flagAssetPath(country_->code)) {
            // Decoded at 52 by 36, twice the drawn size, which leaves detail for high-density
            // screens.
            const QImage flag = decodedImage(*path, lead.size() * 2);
            if (!flag.isNull()) {
                QPainterPath clip;
                clip.addRoundedRect(lead, 3, 3);
                // The saved state takes the rounded clip off again; otherwise it would cut away
                // the name and the arrow drawn later.
                p.save();
                p.setClipPath(clip);
                p.drawImage(lead, flag);
                p.restore();
                drewFlag = true;
            }
        }
    }
    if (!drewFlag) {
        p.setFont(kitIconFont(20));
        p.setPen(withOpacity(kGold, 0.95));
        p.drawText(QRect(lead.left(), 0, lead.width(), height()), Qt::AlignCenter, kitIconGlyph(country_ ? 0xe153 : 0xe80b));
    }
    // QRect::right() is left plus width minus one, here 43. The text starts at 57, and in a row
    // 300 wide it gets 197, ending just before the arrow's box at 256.
    const QRect textBox(lead.right() + 14, 0, width() - lead.right() - 60, height());
    p.setFont(kitTextFont(15));
    p.setPen(country_ ? colors.textPrimary() : colors.textHint());
    QString shown = placeholder_;
    if (country_) {
        ProviderContainer* c = containerOf(this);
        // The widget tree's container comes first, then the default one; with neither, the
        // country's stored name is shown. The name is worked out at each paint from the app's
        // current table, so a repaint is enough after a language switch.
        if (!c) c = defaultContainer();
        const bool vi = AppLocalizations::current() && AppLocalizations::current()->isVietnamese();
        shown = c ? shownCountryName(*c, *country_, vi) : country_->name;
    }
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(shown, Qt::ElideRight, textBox.width()));
    p.setFont(kitIconFont(22));
    p.setPen(withOpacity(kGold, 0.9));
    p.drawText(QRect(width() - 44, 0, 32, height()), Qt::AlignCenter, kitIconGlyph(0xe5cf));
}

// ---------------------------------------------------------------- AuthDialog

AuthDialog::AuthDialog(ProviderContainer& container, int maxWidth, qreal maxHeightShare, int maxHeight, QWidget* parent)
    : QWidget(parent), container_(container), maxWidth_(maxWidth), maxHeightShare_(maxHeightShare),
      maxHeight_(maxHeight), table_(container.read(appLocalizationsProvider)), vi_(speaksVietnamese(container)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    body_ = new QWidget();
    body_->setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(24, 22, 24, 24);
    column_->setSpacing(12);
    // The scroll area takes ownership of the parentless body here, and Qt requires the body's
    // layout to be set before this call.
    scroll_->setWidget(body_);
    body_->installEventFilter(this);
    useThinScrollBars(scroll_);
    outer->addWidget(scroll_);
}

bool AuthDialog::compact() const {
    // Before the layer takes it in, the window is the opener's.
    const QWidget* w = window() != this ? window() : opener_ ? opener_->window() : nullptr;
    // An unknown window counts as not compact. A height of 799 is compact, 800 is not.
    return w && w != this && w->height() < 800;
}

// The header is built before the dialog knows its window: it takes the
// window's sizes when it opens.
// In a short window the form stands under the login screen's logo, whole:
// the logo is its emblem there, so its own disc steps out.
void AuthDialog::applyCompact() {
    const bool small = compact();
    // Remembered so that eventFilter() applies the sizes only when a resize crosses the limit.
    appliedCompact_ = small;
    column_->setSpacing(small ? 8 : 12);
    column_->setContentsMargins(24, small ? 16 : 22, 24, small ? 18 : 24);
    // A dialog without a header still gets the column's margins and spacing above.
    if (!header_) return;
    header_->setContentsMargins(0, 0, 0, small ? 2 : 6);
    header_->setSpacing(small ? 4 : 8);
    disc_->setVisible(!small);
    disc_->setFixedSize(60, 60);
    disc_->setFont(kitIconFont(30));
    title_->setFont(kitTextFont(small ? 19 : 22, QFont::Bold));
}

QSize AuthDialog::sizeHint() const {
    const QWidget* w = window();
    const QSize area = w && w != this ? w->size() : QSize(1280, 720);
    // Keeps 16 free on each side in a narrow window: a maximum of 440 in a window 400 wide gives
    // 368, and the content is then measured at 354. The 4 taken off below are the outer layout's
    // margins of 2 and 2.
    const int width = std::min(maxWidth_, area.width() - 32);
    // The body's height at the width it gets inside the frame and the scroll area.
    const int inner = width - 4 - 10;
    const int forWidth = body_->layout()->hasHeightForWidth() ? body_->layout()->totalHeightForWidth(inner) : -1;
    // Wrapped labels make the height depend on the width, so the larger of that height and the
    // plain hint is used.
    const int wanted = std::max(forWidth, body_->layout()->totalSizeHint().height());
    // A wanted height of 500 asks for 508. In a window 720 high with a share of 0.9 the limit is
    // 648, and content beyond it scrolls. A maxHeight_ of 0 sets no further limit.
    int height = std::min<int>(wanted + 8, int(area.height() * maxHeightShare_));
    if (maxHeight_ > 0) height = std::min(height, maxHeight_);
    return QSize(width, height);
}

ModalLayer* AuthDialog::openOver(QWidget* context, QWidget* card) {
    // Must be set before applyCompact(), because compact() measures the opener's window as long as
    // the dialog is still its own window.
    opener_ = context;
    // Lets eventFilter() see this window's resizes while the dialog is up.
    if (context) context->window()->installEventFilter(this);
    applyCompact();
    ModalLayer::Options options;
    options.label = QStringLiteral("auth_dialog");
    options.over = card;
    options.replacesOver = card != nullptr;
    options.shadows = {{withOpacity(Qt::black, 0.45), QPointF(0, 10), 36, 0}};
    // Matches the corner radius in paintEvent(), so the shadow follows the card's outline; change
    // both together.
    options.shadowRadius = 20;
    auto* layer = new ModalLayer(context, this, options);
    layer->open();
    return layer;
}

bool AuthDialog::eventFilter(QObject* watched, QEvent* event) {
    // A window that grew or shrank past the compact height while it is open.
    if (opener_ && watched == opener_->window() && event->type() == QEvent::Resize && compact() != appliedCompact_)
        applyCompact();
    if (watched == body_ && event->type() == QEvent::LayoutRequest) {
        // This filter runs before the body has handled the request, so the refit waits for the
        // next turn of the event loop. The dialog may have closed or gone by then, hence the
        // guarded pointer and the isOpen() test, which also ensures that layer() is not null.
        QPointer<AuthDialog> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->isOpen()) self->layer()->setContentOffset(0);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void AuthDialog::setVietnamese(bool vi) {
    // An unchanged flag skips the retranslation, so a derived class cannot rely on this call to
    // set its first texts.
    if (vi_ == vi) return;
    vi_ = vi;
    retranslate();
}

void AuthDialog::followLanguage() {
    followLookAndLanguage(this, container_, [this] {
        // Only a switch of the table changes the language: a theme switch keeps the opener's.
        const AppLocalizations* table = container_.read(appLocalizationsProvider);
        // The table's address is only compared, never followed. If the opener chose Vietnamese
        // while the app's table is English, a theme switch leaves the address alone and the dialog
        // stays Vietnamese; a new table overrides that choice.
        if (table != table_) {
            table_ = table;
            if (table) vi_ = table->isVietnamese();
        }
        if (title_) setInk(title_, ThemeToken::signInTitle);
        if (subtitle_) setInk(subtitle_, ThemeToken::textSecondary);
        // Runs after theme switches too, so overrides must be repeatable and free of side effects
        // on what the user has typed.
        retranslate();
    });
}

void AuthDialog::setHeaderTitle(const QString& title) {
    if (title_) title_->setText(title);
}

// Null unless the direct parent is a ModalLayer, as before opening. isOpen() is then false and
// closeDialog() does nothing.
ModalLayer* AuthDialog::layer() const { return qobject_cast<ModalLayer*>(parentWidget()); }

bool AuthDialog::isOpen() const {
    const ModalLayer* l = layer();
    // A layer that is already closing counts as not open, even while the dialog still exists.
    return l && !l->isClosing();
}

void AuthDialog::closeDialog() {
    if (ModalLayer* l = layer()) l->close();
}

// The header is returned without being added to the column, so the caller has to place it. Its
// parts are remembered for applyCompact(), setHeaderTitle() and followLanguage(); a second call
// would point these at the new header and leave the first without updates.
QWidget* AuthDialog::makeHeader(uint icon, const QString& title, const QString& subtitle, QLabel** subtitleOut) {
    auto* header = new QWidget(body_);
    auto* column = new QVBoxLayout(header);
    header_ = column;
    auto* disc = new GoldDisc(kitIconGlyph(icon), header);
    disc_ = disc;
    disc->setAlignment(Qt::AlignCenter);
    setInk(disc, ThemeToken::inkOnDark);
    column->addWidget(disc, 0, Qt::AlignHCenter);
    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    setInk(titleLabel, ThemeToken::signInTitle);
    column->addWidget(titleLabel);
    title_ = titleLabel;
    auto* sub = new QLabel(subtitle, header);
    sub->setObjectName(QStringLiteral("dialogSubtitle"));
    sub->setAlignment(Qt::AlignCenter);
    sub->setWordWrap(true);
    sub->setFont(kitTextFont(13));
    setInk(sub, ThemeToken::textSecondary);
    column->addWidget(sub);
    subtitle_ = sub;
    if (subtitleOut) *subtitleOut = sub;
    // Needs the header, disc and title pointers set above. openOver() repeats it once the opener
    // is known.
    applyCompact();
    return header;
}

void AuthDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // As the window background is translucent, the area outside this rounded box stays clear.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, themeTokenOf(this, ThemeToken::signInPanelTop));
    fill.setColorAt(1, themeTokenOf(this, ThemeToken::signInPanelFoot));
    p.setBrush(fill);
    p.setPen(QPen(withOpacity(kGold, 0.85), 1.5));
    p.drawRoundedRect(box, 20, 20);
}

}  // namespace pelvaro

#include "moc_sign_in_forms.cpp"
