/*
 * Deletes an account after signing in again with the typed password; both requests go through the
 * same repository, the second only if the first succeeds. showDeleteAccountDialog() puts the
 * dialog in a modal layer and hands back a future: the dialog's finished signal closes the layer,
 * and the layer's closed signal completes the future. submit() runs the requests, with loading_
 * locking both buttons until a failure unlocks them for another try. Texts and colours are set in
 * restyle(), which runs again on a change of language or theme, so whatever is on screen at that
 * moment must be restorable there.
 */
#include "app/settings/delete_account_dialog.h"

#include "shell/popups/sheet_look.h"

#include "account/custom_auth_repo.h"
#include "account/sign_in_forms.h"
#include "core/app_localizations.h"
#include "shell/keep_translated.h"
#include "core/theme_controller.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// A white arc turning over the Delete button while the request runs.
class ButtonSpinner : public QWidget {
public:
    explicit ButtonSpinner(QWidget* parent) : QWidget(parent) {
        // The spinner lies on top of the button, so it lets the mouse through to it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* timer = new QTimer(this);
        timer->setInterval(30);
        connect(timer, &QTimer::timeout, this, [this] {
            // 12 degrees every 30 ms make a full turn in 30 ticks, 0.9 s; the modulo keeps the
            // angle from growing.
            angle_ = (angle_ + 12) % 360;
            update();
        });
        timer->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 4 px leave room for the pen, half of whose width falls outside the arc's rectangle:
        // in a 24 px box the arc is 20 px wide and starts at 2.
        const qreal s = qMin(width(), height()) - 4;
        const QRectF arc((width() - s) / 2, (height() - s) / 2, s, s);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise, so the negated start turns the
        // arc clockwise; 270 degrees leave a quarter open.
        p.drawArc(arc, -angle_ * 16, 270 * 16);
    }

private:
    int angle_ = 0;
};

}  // namespace

DeleteAccountDialog::DeleteAccountDialog(ProviderContainer& container, QString email, QWidget* parent)
    : QWidget(parent), container_(container), email_(std::move(email)) {
    setObjectName(QStringLiteral("DeleteAccountDialog"));
    setFixedWidth(520);  // within the 800 the dialog may take
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    title_ = new QLabel(this);
    title_->setFont(AppFonts::textFont(22, QFont::Bold));
    column->addWidget(title_);
    // The loop variable is a reference to the pointer, so the new labels land in lines_ itself.
    for (QLabel*& l : lines_) {
        l = new QLabel(this);
        l->setWordWrap(true);
        column->addWidget(l);
    }
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("deleteAccountError"));
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_);
    // The theme's own field: the login screen's is made for its parchment card in every theme.
    password_ = new AuthField(0xe897, QString(), FieldLook::themed, true, this);
    password_->setMinimumHeight(qMax(56, password_->sizeHint().height()));
    column->addWidget(password_);
    fieldError_ = new QLabel(this);
    fieldError_->hide();
    column->addWidget(fieldError_);
    auto* row = new QHBoxLayout();
    cancel_ = new QPushButton(this);
    delete_ = new QPushButton(this);
    for (auto* b : {cancel_, delete_}) b->setCursor(Qt::PointingHandCursor);
    column->addSpacing(16);  // the field draws its focus ring below its box
    cancel_->setMinimumHeight(40);
    delete_->setMinimumHeight(40);
    row->addWidget(cancel_, 1);
    row->addWidget(delete_, 1);
    column->addLayout(row);
    // The dialog only reports the answer; closing is left to the layer listening to finished.
    connect(cancel_, &QPushButton::clicked, this, [this] { emit finished(false); });
    connect(delete_, &QPushButton::clicked, this, &DeleteAccountDialog::submit);
    keepTranslated(this, [this] { restyle(); });
    if (auto* theme = container_.read(themeControllerProvider).get())
        connect(theme, &ThemeController::changed, this, &DeleteAccountDialog::restyle);
}

void DeleteAccountDialog::restyle() {
    // The red of the title and the errors is light enough to read on the dark card.
    title_->setText(/*% "Confirm Account Deletion" */ qtTrId("app_confirm_account_deletion"));
    setInk(title_, ThemeToken::errorInk);
    lines_[0]->setText(/*% "This action cannot be undone. Are you sure you want to delete your account?" */ qtTrId("app_action_cannot_undone_are_sure"));
    lines_[1]->setText(/*% "You must re-authenticate before deleting your account for security reasons." */ qtTrId("app_must_re_authenticate_before_deleting"));
    for (QLabel* l : lines_) setInk(l, ThemeToken::sheetInk);
    setInk(error_, ThemeToken::errorSurfaceInk);
    setSurface(error_, {ThemeToken::errorSurface, ThemeToken::errorSurface, std::nullopt, 8, -1, 0, QMargins(8, 8, 8, 8)});
    if (errorText_) error_->setText(errorText_());
    setInk(fieldError_, ThemeToken::errorInk);
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
    // the dialog as a whole is not yet shown.
    if (!fieldError_->isHidden()) fieldError_->setText(/*% "Required" */ qtTrId("app_required"));
    password_->setLabel(/*% "Password" */ qtTrId("app_password"));
    // While loading, the button is blank under the spinner, and a language change must not put the
    // word back; setLoading(false) does that.
    if (!loading_) delete_->setText(/*% "Delete" */ qtTrId("common_delete"));
    cancel_->setText(/*% "Cancel" */ qtTrId("common_cancel"));
    for (QPushButton* b : {delete_, cancel_}) {
        QFont f = b->font();
        f.setWeight(QFont::DemiBold);
        b->setFont(f);
    }
    setInk(delete_, ThemeToken::onScheme);
    setInk(cancel_, ThemeToken::sheetInk);
    setSurface(cancel_, {ThemeToken::sheetEdge, ThemeToken::sheetEdge, ThemeToken::sheetMutedInk, 8, 0, -1, QMargins(16, 8, 16, 8)});
    styleDeleteButton();
    update();
}

// The destructive red, softened while the deletion runs.
void DeleteAccountDialog::styleDeleteButton() {
    // The fill follows the enabled state, so setLoading() has to switch the buttons before it
    // calls this.
    const ThemeToken fill = delete_->isEnabled() ? ThemeToken::accentRed : ThemeToken::errorSoft;
    setSurface(delete_, {fill, fill, ThemeToken::errorDeep, 8, -1, 0, QMargins(16, 8, 16, 8)});
}

void DeleteAccountDialog::setLoading(bool loading) {
    loading_ = loading;
    cancel_->setEnabled(!loading);
    delete_->setEnabled(!loading);
    styleDeleteButton();
    delete_->setText(loading ? QString() : /*% "Delete" */ qtTrId("common_delete"));
    if (loading && !spinner_) {
        spinner_ = new ButtonSpinner(delete_);
        // Centres a 24 px square by the button's present size: a button 200 by 40 gives the offset
        // 88, 8.
        spinner_->setGeometry(QRect(0, 0, 24, 24).translated((delete_->width() - 24) / 2, (delete_->height() - 24) / 2));
        spinner_->show();
    } else if (!loading && spinner_) {
        // Clearing the pointer at once lets the next attempt create a new spinner while the old
        // one waits for the event loop to delete it.
        spinner_->deleteLater();
        spinner_ = nullptr;
    }
}

void DeleteAccountDialog::showError(std::function<QString()> message) {
    // A null function clears the error: the text becomes empty, and an empty text hides the label.
    errorText_ = std::move(message);
    error_->setText(errorText_ ? errorText_() : QString());
    error_->setVisible(!error_->text().isEmpty());
}

void DeleteAccountDialog::submit() {
    // submit() is public, so the disabled button alone does not keep a second request from
    // starting.
    if (loading_) return;
    if (password_->text().isEmpty()) {
        fieldError_->setText(/*% "Required" */ qtTrId("app_required"));
        fieldError_->show();
        return;
    }
    fieldError_->hide();
    setLoading(true);
    showError(nullptr);
    // The dialog may be destroyed before an answer comes. Both callbacks check this pointer first;
    // if the dialog is gone after the sign-in, the deletion is not requested at all.
    QPointer<DeleteAccountDialog> self(this);
    auto repo = container_.read(authRepositoryProvider);
    // Asks for the language each time the message is worded rather than when the request fails, so
    // restyle() can reword an error already shown. Without a table it falls back to "en".
    const auto language = [] {
        const AppLocalizations* t = AppLocalizations::current();
        return std::optional<QString>(t ? t->languageCode() : QStringLiteral("en"));
    };
    repo->login(email_, password_->text(), std::nullopt, [self, repo, language](Result<LoginResult> signedIn) {
        if (!self) return;
        if (!signedIn.isOk()) {
            self->setLoading(false);
            self->showError([failure = signedIn.failure(), language] { return failure.localizedMessage(language()); });
            return;
        }
        repo->deleteAccount([self, language](Result<Unit> deleted) {
            if (!self) return;
            if (!deleted.isOk()) {
                self->setLoading(false);
                self->showError([failure = deleted.failure(), language] { return failure.localizedMessage(language()); });
                return;
            }
            // Loading is left on after success, so neither button can be pressed again while the
            // layer closes.
            emit self->finished(true);
        });
    });
}

void DeleteAccountDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the 1 px outline on pixel centres, which keeps it sharp and inside
    // the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    // The app's sheets: parchment in the light theme, dark wood in the dark one.
    const bool dark = container_.read(themeControllerProvider)->brightness() == Brightness::dark;
    const SheetLook look = sheetLook(dark);
    p.fillPath(path, sheetBodyGradient(look, QRectF(rect())));
    p.setPen(QPen(look.edge, 1));
    p.drawPath(path);
}

QFuture<bool> showDeleteAccountDialog(ProviderContainer& container, QWidget* context, const QString& email) {
    // QPromise can only be moved, while the slot below needs a copyable capture; the shared
    // pointer also keeps the promise alive until the layer closes.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    ModalLayer::Options options;
    options.dismissible = false;
    options.label = QStringLiteral("delete_account");
    auto* dialog = new DeleteAccountDialog(container, email);
    auto* layer = new ModalLayer(context, dialog, options);
    QObject::connect(dialog, &DeleteAccountDialog::finished, layer, [layer](bool deleted) { layer->close(deleted); });
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant& r) {
        // A layer closed without a value counts as cancel, so the caller sees true only after
        // finished(true).
        promise->addResult(r.isValid() && r.toBool());
        promise->finish();
    });
    layer->open();
    return future;
}

}  // namespace pelvaro

#include "moc_delete_account_dialog.cpp"
