#include "account/login_screen.h"

#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/forgot_password_screen.h"
#include "account/guest_login_screen.h"
#include "account/register_screen.h"
#include "account/sign_in_forms.h"
#include "account/silent_sign_in.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/localization.h"
#include "core/scaling.h"
#include "core/text_translator.h"
#include "services/network_providers.h"
#include "shared/widgets/fade_cover.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QDir>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QtMath>
#include <QFocusEvent>

namespace pelvaro {

namespace {

// The login screen keeps its wood look in every theme.
QColor fixedTone(ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); }

// A text link: no box, underlined while it has the keyboard's focus (or always).
class LinkButton : public QPushButton {
public:
    LinkButton(QWidget* parent, bool underlined) : QPushButton(parent), underlined_(underlined) {}

protected:
    void focusInEvent(QFocusEvent* e) override {
        underline(true);
        QPushButton::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        underline(underlined_);
        QPushButton::focusOutEvent(e);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange && font().underline() != (underlined_ || hasFocus())) underline(underlined_ || hasFocus());
        QPushButton::changeEvent(e);
    }

private:
    void underline(bool on) {
        QFont f = font();
        if (f.underline() == on) return;
        f.setUnderline(on);
        setFont(f);
    }
    bool underlined_;
};

QPushButton* linkButton(QWidget* parent, const QString& name, ThemeToken ink, bool underlined = false) {
    auto* b = new LinkButton(parent, underlined);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    setInk(b, ink);
    setSurface(b, {ink, ink, std::nullopt, 0, 0, 0, QMargins(4, 2, 4, 2)});
    return b;
}

// The column: paints the sign-in panel behind it, so its glow is not cut by the panel's own bounds.
class PanelColumn : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* panel = nullptr;
    BoxDecoration decoration;

protected:
    void paintEvent(QPaintEvent*) override {
        // A form that takes the panel's place has it step out, box and all.
        if (!panel || panel->isHidden()) return;
        QPainter p(this);
        p.drawImage(QPointF(glowArea().topLeft()), glow());
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (panel && !panel->isHidden()) (void)glow();
    }

private:
    // The panel and all its glow reaches (a pixel or two past the blur's
    // three sigmas), whole pixels from the panel so it lands as painted.
    QRect glowArea() const {
        const int reach = qCeil(boxDecorationOverhang(decoration)) + 2;
        return panel->geometry().adjusted(-reach, -reach, reach, reach);
    }
    // The glow's blur and the parchment cost milliseconds a paint, and the
    // form's fade repaints the column every frame: kept, made as it is shown.
    QImage glow() {
        const QRect area = glowArea();
        const qreal ratio = devicePixelRatioOf(this);
        QStringList key{QStringLiteral("signInPanel"), QString::number(area.width()), QString::number(area.height()),
                        QString::number(ratio), QString::number(decoration.radius),
                        QString::number(decoration.borderWidth), decoration.borderColor.name(QColor::HexArgb),
                        decoration.fill ? decoration.fill->name(QColor::HexArgb) : QString()};
        for (const QGradientStop& stop : decoration.gradient)
            key << QString::number(stop.first) + u'@' + stop.second.name(QColor::HexArgb);
        for (const BoxShadowSpec& s : decoration.shadows)
            key << QStringLiteral("%1/%2,%3/%4/%5")
                       .arg(s.color.name(QColor::HexArgb))
                       .arg(s.offset.x())
                       .arg(s.offset.y())
                       .arg(s.blur)
                       .arg(s.spread);
        return glow_.take(key.join(u'|'), [&] {
            QImage picture((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter into(&picture);
            into.translate(-area.topLeft());
            paintBoxDecoration(into, QRectF(panel->geometry()), decoration);
            return picture;
        });
    }

    PreparedArt glow_;
};

// The path on a line of its own: wrapped inside the sentence it breaks at a slash.
QString noServerText(bool vi, const QString& file) {
    const QString key = QString::fromLatin1(DeploymentSettings::kServerKey);
    const QString section = QStringLiteral("[%1]").arg(QLatin1String(DeploymentSettings::kServerSection));
    //% "No game server is configured, so signing in and online play are not available; playing as a guest stays on this computer. Write the server's address as %1 in the %2 section of the file below, then start the app again:\n%3"
    return translatedText(QT_TRID_NOOP("account_no_server_notice"), vi).arg(key, section, file);
}

QWidget* fixedGap(QWidget* parent) {
    auto* gap = new QWidget(parent);
    gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    return gap;
}

// The backdrop at a size: the background scaled to cover, centred, and
// veiled. The maker captures values only, so it may run on the work pool.
struct BackdropJob {
    QString key;
    PreparedArt::Maker make;
};

BackdropJob backdropJob(const QImage& background, QSizeF logical, qreal dpr) {
    const QSize pixels(qCeil(logical.width() * dpr), qCeil(logical.height() * dpr));
    const QColor ground = fixedTone(ThemeToken::woodGround);
    const QColor veil = withOpacity(fixedTone(ThemeToken::inkOnLight), 0.3);
    const QString key = QStringLiteral("loginBackdrop|%1|%2x%3|%4x%5@%6|%7|%8")
                            .arg(background.isNull() ? QStringLiteral("plain") : QStringLiteral("mainBG"))
                            .arg(logical.width())
                            .arg(logical.height())
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(dpr)
                            .arg(ground.name(QColor::HexArgb), veil.name(QColor::HexArgb));
    return {key, [=] {
                // Opaque, as the pixmap it replaces was.
                QImage b(pixels, QImage::Format_RGB32);
                b.setDevicePixelRatio(dpr);
                QPainter into(&b);
                into.setRenderHint(QPainter::SmoothPixmapTransform);
                const QRectF whole(QPointF(0, 0), logical);
                if (!background.isNull()) {
                    const QSizeF img = background.size();
                    const qreal k = std::max(logical.width() / img.width(), logical.height() / img.height());
                    const QSizeF shown(logical.width() / k, logical.height() / k);
                    const QRectF source(
                        QPointF((img.width() - shown.width()) / 2, (img.height() - shown.height()) / 2), shown);
                    into.drawImage(whole, background, source);
                } else {
                    into.fillRect(whole, ground);
                }
                into.fillRect(whole, veil);
                return b;
            }};
}

}  // namespace

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("loginScreen"));
    background_ = decodedImage(QStringLiteral("images/Patterns/mainBG.webp"), QSize(1920, 0));
    // Built without a parent, as the router builds it, the page will take the
    // window's size: its backdrop is made on the work pool meanwhile.
    if (!parent) {
        const QSizeF window = container_.read(screenScaleProvider).windowSize();
        if (!window.isEmpty()) {
            BackdropJob job = backdropJob(background_, window, devicePixelRatioF());
            backdropArt_.prepare(job.key, std::move(job.make));
        }
    }

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget();
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* column = new PanelColumn(holder);
    // Opaque: the wood's grain through the parchment greyed it.
    column->decoration = themedPanelDecoration(1.0, 24, 0.25, std::nullopt, 1.5);
    column_ = column;
    centre->addWidget(column_);
    scroll_->setWidget(holder);
    useThinScrollBars(scroll_);

    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setSpacing(0);
    columnLayout_->addStretch(1);
    addGap(16, 40);
    logo_ = new QLabel(column_);
    logo_->setObjectName(QStringLiteral("loginLogo"));
    logo_->setAlignment(Qt::AlignCenter);
    columnLayout_->addWidget(logo_);
    addGap(16, 28);

    buildForm();
    column->panel = panel_;
    columnLayout_->addWidget(panel_);

    addGap(20, 28);
    buildOtherWays();
    columnLayout_->addStretch(1);

    buildLanguageChip();

    connect(chip_, &QPushButton::clicked, this, &LoginScreen::toggleLanguage);
    connect(login_, &BusyButton::activated, this, &LoginScreen::submit);
    connect(email_, &AuthField::submitted, this, &LoginScreen::submit);
    connect(password_, &AuthField::submitted, this, &LoginScreen::submit);
    connect(forgot_, &QPushButton::clicked, this, &LoginScreen::openForgotPassword);
    connect(register_, &QPushButton::clicked, this, &LoginScreen::openRegister);
    connect(guest_, &QPushButton::clicked, this, &LoginScreen::openGuest);
    setTabOrder(email_->edit(), password_->edit());
    setTabOrder(password_->edit(), login_);

    // A first start with no language chosen opens in Vietnamese; once the
    // player has one, or after a sign-out (an app that follows an English
    // system), the app's language is the one shown.
    if (container_.read(localeProvider)->locale() || container_.read(currentUserProvider).someoneSignedIn)
        if (const AppLocalizations* table = container_.read(appLocalizationsProvider)) isVietnamese_ = table->isVietnamese();
    retranslate();
    // A language chosen elsewhere while it shows is followed.
    container_.listen(appLocalizationsProvider, this, [this](const AppLocalizations* const& table) {
        if (!table || table->isVietnamese() == isVietnamese_) return;
        isVietnamese_ = table->isVietnamese();
        retranslate();
        if (!email_->error().isEmpty() || !password_->error().isEmpty()) validate();
    });

    // A notice left for this page (a session that expired), shown once in the app's language.
    if (const std::optional<QString> notice = container_.read(loginNoticeProvider)) {
        container_.set(loginNoticeProvider, std::optional<QString>());
        const AppLocalizations* table = container_.read(appLocalizationsProvider);
        noticeKey_ = *notice;
        setError(table ? table->text(*notice) : appText(*notice));
    }

    // The form fades in over 800 ms, ease-out, over the screen's own backdrop.
    const int fadeMs = int(800 * popupTimingOf(this).animationScale);
    if (fadeMs > 0) {
        auto* cover = new FadeCover(column_, [this](QPainter& p) {
            if (const QImage& shown = backdrop(); !shown.isNull()) p.drawImage(-column_->mapTo(this, QPoint(0, 0)), shown);
        });
        QVariantAnimation* fade = cover->animation();
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        fade->setEasingCurve(curve);
        fade->setDuration(fadeMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// A gap of the column whose height follows the window (compact or normal).
void LoginScreen::addGap(int compact, int normal) {
    QWidget* g = fixedGap(column_);
    gaps_.append({g, compact, normal});
    columnLayout_->addWidget(g);
}

// The panel: title, e-mail, password, the forgotten-password link, the error and the button.
void LoginScreen::buildForm() {
    panel_ = new QWidget(column_);
    panel_->setObjectName(QStringLiteral("loginPanel"));
    auto* inner = new QVBoxLayout(panel_);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->setSpacing(0);
    title_ = new QLabel(panel_);
    title_->setObjectName(QStringLiteral("loginTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(kitTextFont(24, QFont::Bold));
    setInk(title_, ThemeToken::loginPanelInk);
    inner->addWidget(title_);
    inner->addSpacing(20);
    // Without a server nothing on this page can reach one: the player is told
    // which file and key name it, instead of an error from the network.
    if (!container_.read(deploymentSettingsProvider)->serverConfigured()) {
        settingsFile_ = QDir::toNativeSeparators(DeploymentSettings::settingsFilePath());
        serverNotice_ = new ErrorBox(true, panel_);
        serverNotice_->setObjectName(QStringLiteral("serverNotice"));
        if (auto* text = serverNotice_->findChild<QLabel*>(QStringLiteral("errorText")))
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        inner->addWidget(serverNotice_);
        inner->addSpacing(14);
    }
    email_ = new AuthField(0xe0be, QStringLiteral("Email"), FieldLook::login, false, panel_);
    email_->setObjectName(QStringLiteral("emailField"));
    inner->addWidget(email_);
    inner->addSpacing(14);
    password_ = new AuthField(0xe897, QString(), FieldLook::login, true, panel_);
    password_->setObjectName(QStringLiteral("passwordField"));
    inner->addWidget(password_);
    inner->addSpacing(8);
    forgot_ = linkButton(panel_, QStringLiteral("forgotLink"), ThemeToken::loginPanelLink);
    forgot_->setFont(kitTextFont(13, QFont::DemiBold));
    inner->addWidget(forgot_, 0, Qt::AlignRight);
    inner->addSpacing(8);
    errorBox_ = new ErrorBox(true, panel_);
    inner->addWidget(errorBox_);
    errorGap_ = fixedGap(panel_);
    errorGap_->setFixedHeight(12);
    errorGap_->hide();
    inner->addWidget(errorGap_);
    login_ = new BusyButton(QString(), 52, panel_);
    login_->setObjectName(QStringLiteral("loginButton"));
    inner->addWidget(login_);
}

// Under the panel: the divider, playing as a guest, and registering.
void LoginScreen::buildOtherWays() {
    auto* dividerRow = new QWidget(column_);
    auto* dividerLayout = new QHBoxLayout(dividerRow);
    dividerLayout->setContentsMargins(0, 0, 0, 0);
    dividerLayout->setSpacing(12);
    auto line = [dividerRow] {
        auto* l = new QWidget(dividerRow);
        l->setFixedHeight(1);
        QPalette gold = l->palette();
        QColor rule = fixedTone(ThemeToken::gold);
        rule.setAlphaF(0.6f);
        gold.setColor(QPalette::Window, rule);
        l->setPalette(gold);
        l->setAutoFillBackground(true);
        l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return l;
    };
    dividerLayout->addWidget(line(), 1);
    divider_ = new QLabel(dividerRow);
    divider_->setFont(kitTextFont(13));
    setInk(divider_, ThemeToken::woodInk);
    dividerLayout->addWidget(divider_);
    dividerLayout->addWidget(line(), 1);
    columnLayout_->addWidget(dividerRow);
    addGap(16, 24);
    // No other sign-in service is offered, so playing as a guest is what the
    // divider leads to (an empty row under it read as something missing).
    guest_ = linkButton(column_, QStringLiteral("guestLink"), ThemeToken::woodInk, true);
    guest_->setFont(kitTextFont(13));
    columnLayout_->addWidget(guest_, 0, Qt::AlignHCenter);
    addGap(24, 36);

    auto* registerRow = new QWidget(column_);
    auto* registerLayout = new QHBoxLayout(registerRow);
    registerLayout->setContentsMargins(0, 0, 0, 0);
    registerLayout->setSpacing(0);
    registerLayout->addStretch(1);
    prompt_ = new QLabel(registerRow);
    prompt_->setFont(kitTextFont(14));
    setInk(prompt_, ThemeToken::woodInk);
    registerLayout->addWidget(prompt_);
    register_ = linkButton(registerRow, QStringLiteral("registerLink"), ThemeToken::woodGoldInk);
    register_->setFont(kitTextFont(14, QFont::Bold));
    registerLayout->addWidget(register_);
    registerLayout->addStretch(1);
    columnLayout_->addWidget(registerRow);
    addGap(16, 32);
}

void LoginScreen::buildLanguageChip() {
    chip_ = new QPushButton(this);
    chip_->setObjectName(QStringLiteral("languageChip"));
    chip_->setCursor(Qt::PointingHandCursor);
    setSurface(chip_, {ThemeToken::inkOnLight, ThemeToken::gold, ThemeToken::woodInk, 10, 0.55});
    auto* chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(10, 5, 12, 5);
    chipRow->setSpacing(6);
    auto* chipIcon = new QLabel(kitIconGlyph(0xe894), chip_);
    chipIcon->setFont(kitIconFont(18));
    setInk(chipIcon, ThemeToken::gold);
    chipIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipRow->addWidget(chipIcon);
    chipText_ = new QLabel(chip_);
    chipText_->setObjectName(QStringLiteral("languageChipText"));
    chipText_->setFont(kitTextFont(13, QFont::Bold));
    setInk(chipText_, ThemeToken::woodInk);
    chipText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipRow->addWidget(chipText_);
}

void LoginScreen::retranslate() {
    const bool vi = isVietnamese_;
    chipText_->setText(vi ? QStringLiteral("VI") : QStringLiteral("EN"));
    title_->setText(translatedText(/*% "Sign In" */ QT_TRID_NOOP("account_sign"), vi));
    password_->setLabel(translatedText(/*% "Password" */ QT_TRID_NOOP("app_password"), vi));
    forgot_->setText(translatedText(/*% "Forgot Password?" */ QT_TRID_NOOP("account_forgot_password_2"), vi));
    login_->setText(translatedText(/*% "Login" */ QT_TRID_NOOP("account_login"), vi));
    divider_->setText(translatedText(/*% "Or continue with" */ QT_TRID_NOOP("account_or_continue_with"), vi));
    prompt_->setText(translatedText(/*% "Don't have an account? " */ QT_TRID_NOOP("account_dont_have_account"), vi));
    register_->setText(translatedText(/*% "Register Now" */ QT_TRID_NOOP("account_register_now"), vi));
    guest_->setText(translatedText(/*% "Play as Guest" */ QT_TRID_NOOP("account_play_as_guest_2"), vi));
    if (serverNotice_) serverNotice_->setMessage(noServerText(vi, settingsFile_));
    if (noticeKey_) {
        const QString key = *noticeKey_;
        setError((vi ? AppLocalizations::vietnamese() : AppLocalizations::english()).text(key));
        noticeKey_ = key;
    }
    chip_->setFixedSize(chip_->layout()->sizeHint());
    relayout();
}

QString LoginScreen::languageChipText() const { return chipText_->text(); }

void LoginScreen::toggleLanguage() {
    isVietnamese_ = !isVietnamese_;
    retranslate();
    container_.read(localeProvider)->setLocale(isVietnamese_ ? QStringLiteral("vi") : QStringLiteral("en"));
}

bool LoginScreen::validate() {
    const bool vi = isVietnamese_;
    const QString empty = translatedText(/*% "Please fill in this field" */ QT_TRID_NOOP("account_please_fill_field"), vi);
    bool ok = true;
    const QString email = email_->text();
    if (email.isEmpty()) {
        email_->setError(empty);
        ok = false;
    } else if (!isValidSignInEmail(email)) {
        email_->setError(translatedText(/*% "Invalid email" */ QT_TRID_NOOP("account_invalid_email"), vi));
        ok = false;
    } else {
        email_->setError({});
    }
    if (password_->text().isEmpty()) {
        password_->setError(empty);
        ok = false;
    } else {
        password_->setError({});
    }
    return ok;
}

void LoginScreen::setError(std::optional<QString> message) {
    noticeKey_.reset();
    errorMessage_ = std::move(message);
    errorBox_->setMessage(errorMessage_.value_or(QString()));
    errorGap_->setVisible(errorMessage_.has_value());
}

void LoginScreen::submit() {
    if (isLoading_) return;
    if (!validate()) return;
    if (serverNotice_) {
        setError(translatedText(/*% "No game server is configured." */ QT_TRID_NOOP("account_no_game_server_configured"), isVietnamese_));
        return;
    }
    isLoading_ = true;
    setError(std::nullopt);
    login_->setBusy(true);
    QPointer<LoginScreen> self(this);
    const auto fail = [self](const QString& text) {
        if (!self) return;
        self->isLoading_ = false;
        self->login_->setBusy(false);
        self->setError(text);
    };
    ProviderContainer* container = &container_;
    try {
        container_.read(authRepositoryProvider)
            ->login(email_->text().trimmed(), password_->text(), std::nullopt,
                    [self, fail, container](Result<LoginResult> result) {
                        if (!self) {
                            // Left while signing in: still signed in, but nothing navigates.
                            if (result.isOk()) {
                                storeLoginExtras(*container, result.value());
                                container->notifier(currentUserProvider)
                                    .setUser(CurrentUser::fromSession(result.value().session));
                                confirmOnlineSignIn(*container);
                            }
                            return;
                        }
                        if (!result.isOk()) {
                            fail(failureText(self->container_, result.failure()));
                            return;
                        }
                        self->onLoginSuccess(result.value());
                    });
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void LoginScreen::onLoginSuccess(const LoginResult& result) {
    storeLoginExtras(container_, result);
    container_.notifier(currentUserProvider).setUser(CurrentUser::fromSession(result.session));
    // isLoading stays set: the page is replaced.
    goHomeAfterSignIn(container_, this);
}

// The forms speak the login screen's own language, not the app's.
void LoginScreen::openDialog(AuthDialog* dialog) {
    dialog->setVietnamese(isVietnamese_);
    dialog->openOver(this, panel_);
    // A form stands in the card's place and may run past it: the rows under the card (the
    // divider, the guest link, registering) go while it is open, as the card does, rather
    // than peek out half covered; the page keeps their room.
    for (QWidget* row : {divider_->parentWidget(), static_cast<QWidget*>(guest_), register_->parentWidget()}) {
        QSizePolicy kept = row->sizePolicy();
        kept.setRetainSizeWhenHidden(true);
        row->setSizePolicy(kept);
        row->hide();
        connect(dialog->layer(), &ModalLayer::closed, row, [row] { row->show(); });
    }
}
void LoginScreen::openForgotPassword() { openDialog(new ForgotPasswordScreen(container_)); }
void LoginScreen::openRegister() {
    auto* dialog = new RegisterScreen(container_);
    openDialog(dialog);
}
void LoginScreen::openGuest() { openDialog(new GuestLoginScreen(container_)); }

void LoginScreen::relayout() {
    const bool small = compact();
    // At most 500 wide, centred, with the side margins at least.
    const int margin = std::max(width() > 600 ? 48 : 28, (width() - 500) / 2);
    columnLayout_->setContentsMargins(margin, 0, margin, 0);
    for (const Gap& g : gaps_) g.spacer->setFixedHeight(small ? g.compact : g.normal);
    const int logoHeight = std::min(240, int(height() * (small ? 0.20 : 0.28)));
    const QImage logo = decodedImage(QStringLiteral("images/Icons/logo.webp"), QSize(0, logoHeight * 2));
    if (!logo.isNull()) {
        QPixmap pix = QPixmap::fromImage(logo.scaledToHeight(int(logoHeight * devicePixelRatioF()), Qt::SmoothTransformation));
        pix.setDevicePixelRatio(devicePixelRatioF());
        logo_->setPixmap(pix);
        logo_->setFont(QFont());
    } else {
        logo_->setFont(kitIconFont(logoHeight * 0.6));
        logo_->setText(kitIconGlyph(0xe3f4));
        setInk(logo_, ThemeToken::woodInk, 0.35);
    }
    logo_->setFixedHeight(logoHeight);
    chip_->move(width() - chip_->width() - 16, 12);
    chip_->raise();
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
    scroll_->setGeometry(rect());
    relayout();
    QWidget::resizeEvent(event);
}

const QImage& LoginScreen::backdrop() {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    if (backdrop_.size() != pixels || backdrop_.devicePixelRatio() != dpr) {
        const BackdropJob job = backdropJob(background_, size(), dpr);
        backdrop_ = backdropArt_.take(job.key, job.make);
    }
    return backdrop_;
}

void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, backdrop());
}

}  // namespace pelvaro

#include "moc_login_screen.cpp"
