/*
 * Builds three card dialogs that ask a player's opinion and shows each in a modal layer whose
 * closing completes a QFuture. The helpers at the top give cards, labels and buttons one look from
 * theme roles. The dialogs do not close themselves: they emit a signal, the show functions at the
 * end turn it into a layer close, and that close fills the future. The rating and suggestion cards
 * hold two pages, the form at index 0 and the thanks at index 1, and a submitted flag lets them
 * move on only once.
 */
#include "shell/review/review_dialogs.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "shell/keep_translated.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/control_style.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

using Role = ThemeToken;

// The rounded card every review dialog sits on: the sheets' wood or
// parchment of the brightness shown, following it.
void styleCard(QFrame* card, int maxWidth) {
    // Keeps a name that is already set, so the constructors name themselves before they call this.
    card->setObjectName(card->objectName().isEmpty() ? QStringLiteral("reviewCard") : card->objectName());
    card->setMaximumWidth(maxWidth);
    card->setMinimumWidth(maxWidth);
    setSurface(card, {Role::sheetFill, Role::sheetEdge, std::nullopt, 20});
}

// Callers pass an empty text when keptText() or a later setText() supplies the words.
QLabel* label(const QString& text, int pointSize, bool bold = false, bool muted = false) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    l->setFont(f);
    setInk(l, muted ? Role::sheetMutedInk : Role::sheetInk);
    return l;
}

QLabel* kingBox(int side) {
    auto* king = new QLabel(QStringLiteral("♔"));
    king->setObjectName(QStringLiteral("reviewKing"));
    king->setAlignment(Qt::AlignCenter);
    king->setFixedSize(side, side);
    QFont f = king->font();
    // The glyph scales with the box: a side of 44 gives 19.8 pt, a side of 56 gives 25.2 pt. The
    // quarter of the side below is a whole-number division, 11 and 14 for these two.
    f.setPointSizeF(side * 0.45);
    king->setFont(f);
    setSurface(king, {Role::sheetAccentInk, Role::sheetAccentInk, std::nullopt, qreal(side / 4), 0.18, 0});
    setInk(king, Role::sheetAccentInk);
    return king;
}

// The dialogs' kinds of button: the app's primary (a faint tint in the muted
// ink while it cannot be pressed), the outlined
// second choice and the bare way out.
enum class ButtonKind { filled, outlined, flat };

// Changes state and look together, so it can be called again on the same button whenever its
// condition changes, as refreshStars() does.
void setFilledEnabled(QPushButton* b, bool enabled) {
    b->setEnabled(enabled);
    const QMargins padding(18, 8, 18, 8);
    if (enabled) {
        setPrimaryLook(b, 10, padding);
    } else {
        setSurface(b, {Role::sheetMutedInk, Role::sheetEdge, std::nullopt, 10, 0.12, 0.6, padding});
        // An invalid QVariant removes the dynamic property, so a gradient end set for the enabled
        // look cannot stay under the flat tint.
        b->setProperty(ControlStyle::kSurfaceGradientEndProperty, QVariant());
        setInk(b, Role::sheetMutedInk);
    }
}

QPushButton* button(const QString& text, ButtonKind kind, const QString& name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    // Every kind in one weight: the buttons of a row read as one set.
    QFont weighted = b->font();
    weighted.setWeight(QFont::DemiBold);
    b->setFont(weighted);
    switch (kind) {
    case ButtonKind::filled:
        setFilledEnabled(b, true);
        break;
    case ButtonKind::outlined:
        setSurface(b, {Role::sheetFill, Role::sheetEdge, std::nullopt, 10, 0, -1, QMargins(18, 8, 18, 8)});
        setInk(b, Role::sheetInk);
        break;
    case ButtonKind::flat:
        setSurface(b, {Role::sheetFill, Role::sheetEdge, std::nullopt, 0, 0, 0, QMargins(12, 6, 12, 6)});
        setInk(b, Role::sheetMutedInk);
        break;
    }
    return b;
}

// A layer over the context's window whose content sits centred.
ModalLayer* openLayer(QWidget* context, QWidget* content, double opacity, bool barrierCloses, const QString& label) {
    // The layer is built on the context's window, so a small widget inside a page can serve as
    // context, but it must not be null. Escape closes the layer whatever barrierCloses says.
    ModalLayer::Options options;
    options.barrier = modalBarrier(opacity);
    options.dismissible = barrierCloses;
    options.escapeCloses = true;
    options.label = label;
    auto* layer = new ModalLayer(context->window(), content, options);
    layer->open();
    return layer;
}

}  // namespace

// Holds no state and leaves the closing to others: a click only emits answered(), and
// showReviewSurveyDialog() closes the layer in response.
ReviewSurveyDialog::ReviewSurveyDialog(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ReviewSurveyDialog"));
    styleCard(this, 360);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 22, 22, 18);
    col->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(kingBox(44));
    QLabel* question = keptText(label(QString(), 14, true), /*% "Are you enjoying Pelvaro?" */ QT_TRID_NOOP("shell_are_enjoying_pelvaro"));
    // Room for two lines: beside the king box the row would keep the height of one.
    question->setMinimumHeight(question->fontMetrics().lineSpacing() * 2 + 4);
    header->addWidget(question, 1);
    col->addLayout(header);
    col->addWidget(keptText(label(QString(), 11, false, true), /*% "Each review you leave is a move that helps us perfect the chess hall." */ QT_TRID_NOOP("shell_each_review_leave_move_that")));
    const struct {
        const char* text;
        ButtonKind kind;
        QString name;
        ReviewSurveyResult result;
    } buttons[] = {
        {/*% "♟ Stay with the app" */ QT_TRID_NOOP("shell_stay_with_app"), ButtonKind::filled,
         QStringLiteral("surveyPositive"), ReviewSurveyResult::positive},
        {/*% "Not quite satisfied" */ QT_TRID_NOOP("shell_not_quite_satisfied"), ButtonKind::outlined,
         QStringLiteral("surveyNegative"), ReviewSurveyResult::negative},
        {/*% "Later" */ QT_TRID_NOOP("shell_later"), ButtonKind::flat, QStringLiteral("surveyLater"),
         ReviewSurveyResult::deferred},
    };
    for (const auto& b : buttons) {
        QPushButton* w = keptText(button(QString(), b.kind, b.name), b.text);
        // Copied out because b refers to a local array that is gone once the constructor returns,
        // while the click comes later.
        const ReviewSurveyResult result = b.result;
        connect(w, &QPushButton::clicked, this, [this, result] { emit answered(result); });
        col->addWidget(w);
    }
}

// The badge sits above the stack, so it stays in view on both pages. The rate page must be added
// before the thanks page, since submit() selects the latter by index 1.
ReviewRatingDialog::ReviewRatingDialog(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ReviewRatingDialog"));
    styleCard(this, 320);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 18);
    // The store's in-app review has no desktop form: the dialog is the app's own, and says whose review it is.
    auto* badge = keptText(label(QString(), 9, true, true), /*% "Review on Google Play" */ QT_TRID_NOOP("shell_review_google_play"));
    badge->setObjectName(QStringLiteral("ratingBadge"));
    badge->setAlignment(Qt::AlignCenter);
    outer->addWidget(badge);
    views_ = new QStackedWidget();
    outer->addWidget(views_);

    auto* rate = new QWidget();
    auto* col = new QVBoxLayout(rate);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(10);
    col->addWidget(kingBox(56), 0, Qt::AlignHCenter);
    auto* name = label(QString(), 15, true);
    // The title comes from appTitle() and not from a text id, so it needs its own callback instead
    // of keptText().
    keepTranslated(name, [name] { name->setText(appTitle()); });
    name->setAlignment(Qt::AlignCenter);
    col->addWidget(name);
    auto* sub = keptText(label(QString(), 11, false, true), /*% "Rate your experience" */ QT_TRID_NOOP("shell_rate_experience"));
    sub->setAlignment(Qt::AlignCenter);
    col->addWidget(sub);
    auto* stars = new QHBoxLayout();
    stars->addStretch();
    for (int i = 0; i < 5; ++i) {
        auto* star = new QPushButton();
        // Object names count from 0 and ratings from 1: clicking star2 calls setRating(3).
        star->setObjectName(QStringLiteral("star%1").arg(i));
        star->setCursor(Qt::PointingHandCursor);
        star->setFixedSize(40, 40);
        QFont starFont = star->font();
        starFont.setPixelSize(26);
        star->setFont(starFont);
        setSurface(star, {Role::reviewStar, Role::reviewStar, std::nullopt, 0, 0, 0});
        setInk(star, Role::reviewStar);
        connect(star, &QPushButton::clicked, this, [this, i] { setRating(i + 1); });
        stars_.append(star);
        stars->addWidget(star);
    }
    stars->addStretch();
    col->addLayout(stars);
    auto* row = new QHBoxLayout();
    QPushButton* cancel = keptText(button(QString(), ButtonKind::outlined, QStringLiteral("ratingCancel")), /*% "Cancel" */ QT_TRID_NOOP("common_cancel"));
    submit_ = keptText(button(QString(), ButtonKind::filled, QStringLiteral("ratingSubmit")), /*% "Submit" */ QT_TRID_NOOP("shell_submit"));
    connect(cancel, &QPushButton::clicked, this, &ReviewRatingDialog::closeRequested);
    connect(submit_, &QPushButton::clicked, this, &ReviewRatingDialog::submit);
    row->addWidget(cancel);
    row->addWidget(submit_);
    col->addLayout(row);
    views_->addWidget(rate);

    auto* thanks = new QWidget();
    auto* tcol = new QVBoxLayout(thanks);
    tcol->setContentsMargins(0, 8, 0, 0);
    tcol->setSpacing(10);
    tcol->addStretch();
    // The icon font's check in ink: the text font leaves "✔" to the colour emoji face.
    auto* check = label(iconGlyph(MaterialIcon::checkCircle), 30);
    check->setFont(AppFonts::iconFont(44));
    check->setAlignment(Qt::AlignCenter);
    setInk(check, Role::sheetAccentInk);
    tcol->addWidget(check);
    auto* title = keptText(label(QString(), 14, true), /*% "Thanks for your rating!" */ QT_TRID_NOOP("shell_thanks_rating"));
    title->setAlignment(Qt::AlignCenter);
    tcol->addWidget(title);
    thanksLine_ = label(QString(), 11, false, true);
    thanksLine_->setObjectName(QStringLiteral("ratingThanksLine"));
    thanksLine_->setAlignment(Qt::AlignCenter);
    tcol->addWidget(thanksLine_);
    QPushButton* close = keptText(button(QString(), ButtonKind::filled, QStringLiteral("ratingClose")), /*% "Close" */ QT_TRID_NOOP("common_close"));
    connect(close, &QPushButton::clicked, this, &ReviewRatingDialog::closeRequested);
    tcol->addStretch();
    tcol->addWidget(close);
    views_->addWidget(thanks);
    // Needs the stars and submit_, so it runs after both are built. With the rating still 0 it
    // draws five hollow stars and disables Submit.
    refreshStars();
    // The thanks line contains the rating, so a text id alone cannot keep it translated and it is
    // put together again here. Before submission there is no rating to report and it stays empty.
    keepTranslated(this, [this] {
        if (submitted_) showThanksLine();
    });
}

// Limits the value to 0 to 5, so 7 becomes 5 and -2 becomes 0. The stars send only 1 to 5; a 0
// from code brings back the unrated look.
void ReviewRatingDialog::setRating(int rating) {
    rating_ = qBound(0, rating, 5);
    refreshStars();
}

// Redraws the whole row from rating_, so lowering a rating works like raising it. A rating of 3
// fills indexes 0 to 2 and leaves 3 and 4 hollow.
void ReviewRatingDialog::refreshStars() {
    for (int i = 0; i < stars_.size(); ++i) stars_[i]->setText(i < rating_ ? QStringLiteral("★") : QStringLiteral("☆"));
    setFilledEnabled(submit_, rating_ > 0);
}

// Checks the rating itself because it can be called directly, not only through the button that is
// disabled at 0. The line is filled before the page switches, so the thanks page does not appear
// without it.
void ReviewRatingDialog::submit() {
    if (rating_ == 0 || submitted_) return;
    submitted_ = true;
    showThanksLine();
    views_->setCurrentIndex(1);
}

void ReviewRatingDialog::showThanksLine() {
    thanksLine_->setText(QString::number(rating_) + QStringLiteral(" ★ — ") +
                         (/*% "stars — rating recorded" */ qtTrId("shell_stars_rating_recorded")));
}

// Built like the rating dialog: the form is added first and the thanks page second, because send()
// switches to index 1.
ReviewSuggestionDialog::ReviewSuggestionDialog(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ReviewSuggestionDialog"));
    styleCard(this, 360);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(22, 20, 22, 18);
    views_ = new QStackedWidget();
    outer->addWidget(views_);

    auto* form = new QWidget();
    auto* col = new QVBoxLayout(form);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(keptText(label(QString(), 14, true), /*% "Suggest to Pelvaro" */ QT_TRID_NOOP("shell_suggest_pelvaro")));
    col->addWidget(keptText(label(QString(), 11, false, true), /*% "What can we improve to give you a better experience?" */ QT_TRID_NOOP("shell_what_can_we_improve_give")));
    editor_ = new QPlainTextEdit();
    editor_->setObjectName(QStringLiteral("suggestionText"));
    keepPlaceholder(editor_, /*% "Share your thoughts..." */ QT_TRID_NOOP("shell_share_thoughts"));
    // The field's box is its holder's surface; the text keeps its old place inside it.
    auto* field = new QFrame();
    field->setObjectName(QStringLiteral("suggestionField"));
    // The app's fields keep 4 px above and 6 px beside their text; the holder adds the rest of the old 7.
    setSurface(field, {Role::sheetField, Role::sheetEdge, std::nullopt, 10, -1, -1, QMargins(1, 3, 1, 3)});
    editor_->setProperty("woodField", true);
    editor_->setFrameShape(QFrame::NoFrame);
    // Four text lines plus 20 px for the whole box; the 6 taken off match the holder's 3 px above
    // and 3 px below. A line spacing of 16 gives 64 + 20 - 6 = 78.
    editor_->setFixedHeight(editor_->fontMetrics().lineSpacing() * 4 + 20 - 6);
    auto* fieldBox = new QVBoxLayout(field);
    fieldBox->setContentsMargins(0, 0, 0, 0);
    fieldBox->addWidget(editor_);
    // The limit holds for typing and pasting alike.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // Runs when the change is already in the editor, so a text that is too long is cut back
        // rather than refused. The length counts UTF-16 units, so many emoji take two of the 500.
        const QString text = editor_->toPlainText();
        if (text.size() <= kMaxLength) return;
        QTextCursor cursor = editor_->textCursor();
        // setPlainText() puts the cursor at the start, so its place is saved first and limited to
        // the shortened text. Pasting 10 characters after 498 leaves it at 508, which becomes 500;
        // pasting them at the start leaves it at 10, and the tail is what gets cut.
        const int position = qMin(cursor.position(), kMaxLength);
        // Signals are off while the text is replaced, so this handler is not entered from within
        // itself.
        editor_->blockSignals(true);
        editor_->setPlainText(text.left(kMaxLength));
        editor_->blockSignals(false);
        cursor = editor_->textCursor();
        cursor.setPosition(position);
        editor_->setTextCursor(cursor);
    });
    col->addWidget(field);
    auto* row = new QHBoxLayout();
    QPushButton* later = keptText(button(QString(), ButtonKind::outlined, QStringLiteral("suggestionLater")), /*% "Later" */ QT_TRID_NOOP("shell_later"));
    QPushButton* send = keptText(button(QString(), ButtonKind::filled, QStringLiteral("suggestionSend")), /*% "Send feedback" */ QT_TRID_NOOP("shell_send_feedback"));
    connect(later, &QPushButton::clicked, this, &ReviewSuggestionDialog::closeRequested);
    connect(send, &QPushButton::clicked, this, &ReviewSuggestionDialog::send);
    row->addWidget(later, 1);
    row->addWidget(send, 2);
    col->addLayout(row);
    views_->addWidget(form);

    auto* thanks = new QWidget();
    auto* tcol = new QVBoxLayout(thanks);
    tcol->setContentsMargins(0, 0, 0, 0);
    tcol->setSpacing(10);
    tcol->addStretch();
    auto* title = keptText(label(QString(), 14, true), /*% "Thank you!" */ QT_TRID_NOOP("shell_thank"));
    title->setAlignment(Qt::AlignCenter);
    tcol->addWidget(title);
    auto* body = keptText(label(QString(), 11, false, true), /*% "Your feedback is precious motivation for us to keep improving Pelvaro." */ QT_TRID_NOOP("shell_feedback_precious_motivation_us_keep"));
    body->setAlignment(Qt::AlignCenter);
    tcol->addWidget(body);
    QPushButton* close = keptText(button(QString(), ButtonKind::filled, QStringLiteral("suggestionClose")), /*% "Close" */ QT_TRID_NOOP("common_close"));
    connect(close, &QPushButton::clicked, this, &ReviewSuggestionDialog::closeRequested);
    tcol->addStretch();
    tcol->addWidget(close);
    views_->addWidget(thanks);
}

// The send button stays enabled, so an empty or blank text is turned away here and the form simply
// remains. Once a text is accepted, further calls do nothing.
void ReviewSuggestionDialog::send() {
    if (submitted_ || editor_->toPlainText().trimmed().isEmpty()) return;
    submitted_ = true;
    views_->setCurrentIndex(1);
}

QFuture<std::optional<ReviewSurveyResult>> showReviewSurveyDialog(QWidget* context) {
    // Shared because a QPromise can only be moved, and the closed handler needs it after this
    // function has returned.
    auto promise = std::make_shared<QPromise<std::optional<ReviewSurveyResult>>>();
    promise->start();
    auto* dialog = new ReviewSurveyDialog(context);
    dialog->setParent(nullptr);
    ModalLayer* layer = openLayer(context, dialog, kReviewBarrierOpacity, false, QStringLiteral("review_survey"));
    // The answer travels through the layer as an int in a QVariant and becomes the enum again in
    // the closed handler. A close without a value gives an invalid QVariant, which is reported as
    // nullopt.
    QObject::connect(dialog, &ReviewSurveyDialog::answered, layer,
                     [layer](ReviewSurveyResult result) { layer->close(QVariant::fromValue(int(result))); });
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant& result) {
        promise->addResult(result.isValid() ? std::optional(ReviewSurveyResult(result.toInt())) : std::nullopt);
        promise->finish();
    });
    return promise->future();
}

namespace {

// Dialog needs a constructor that takes a parent and a closeRequested() signal. Cancelling the
// form and closing the thanks page both end in that signal, so the result does not tell whether
// something was submitted.
template <class Dialog>
QFuture<QVariant> showClosable(QWidget* context, double opacity, bool barrierCloses, const QString& label) {
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    auto* dialog = new Dialog(context);
    dialog->setParent(nullptr);
    ModalLayer* layer = openLayer(context, dialog, opacity, barrierCloses, label);
    QObject::connect(dialog, &Dialog::closeRequested, layer, [layer] { layer->close(); });
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant& result) {
        promise->addResult(result);
        promise->finish();
    });
    return promise->future();
}

}  // namespace

// A click on the barrier closes this dialog, unlike the survey and the suggestion form.
QFuture<QVariant> showReviewRatingDialog(QWidget* context) {
    return showClosable<ReviewRatingDialog>(context, kRatingBarrierOpacity, true, QStringLiteral("review_rating"));
}

// A click beside the card is ignored, so it cannot throw away a half-written text; Escape and
// Later still close the form.
QFuture<QVariant> showReviewSuggestionDialog(QWidget* context) {
    return showClosable<ReviewSuggestionDialog>(context, kReviewBarrierOpacity, false,
                                                QStringLiteral("review_suggestion"));
}

}  // namespace pelvaro

#include "moc_review_dialogs.cpp"
