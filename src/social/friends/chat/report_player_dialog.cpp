/*
 * Builds the form with which one player reports another, and posts it to the server. The combo
 * box's choice goes through select() into selected_; a click on submit hands it, the details text
 * and the ids in args_ to ReportApiService, which answers through a callback with an error text,
 * empty on success. submitting_ keeps a second report from starting while one is under way, and
 * success emits closeRequested(), which closes the surrounding modal layer. Texts and colours are
 * set apart from the layout, in retranslate() and restyle(), so both can be renewed while the form
 * is open.
 */
#include "social/friends/chat/report_player_dialog.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "services/failure_text.h"
#include "services/network_providers.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"
#include "shell/control_style.h"
#include "shell/theme.h"
#include "social/friends/social_json.h"
#include "social/groups/group_ui_support.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {
// Longest details text the form keeps, in QString units. The translated label names the same limit
// in words, so a change here needs a change there too.
constexpr int kMaxDetails = 500;

// The submit button: the app's primary, paler while a report is on its way.
void lookSubmit(QPushButton* submit) {
    // The look depends on the button's enabled state, so callers change that state first and call
    // this after. The primary look is set in both cases and then covered by the 0.55 surface when
    // the button is disabled.
    const bool on = submit->isEnabled();
    setPrimaryLook(submit, 12, QMargins(16, 8, 16, 8));
    if (!on) setSurface(submit, {ThemeToken::woodAccent, ThemeToken::woodAccent, std::nullopt, 12, 0.55, 0, QMargins(16, 8, 16, 8)});
}
}  // namespace

// The order here is the order of the combo box entries, and the constructor, select() and
// retranslate() turn a type into an index and back by it. A new type has to be added here and in
// the three switches below, or it can't be chosen or has no text.
const QList<ReportType>& reportTypes() {
    static const QList<ReportType> all{ReportType::cheatGame, ReportType::spam, ReportType::badWord, ReportType::harassment,
                                       ReportType::other};
    return all;
}

// These strings go to the server as report_type and stay the same in each language, unlike the
// labels. The return after the switch gives an empty string for a value outside the enum.
QString reportTypeWireValue(ReportType t) {
    switch (t) {
    case ReportType::cheatGame: return QStringLiteral("cheat_game");
    case ReportType::spam: return QStringLiteral("spam");
    case ReportType::badWord: return QStringLiteral("bad_word");
    case ReportType::harassment: return QStringLiteral("harassment");
    case ReportType::other: return QStringLiteral("other");
    }
    return {};
}

// The text is looked up on each call, so calling again after a language change gives the new
// wording; retranslate() relies on that.
QString reportTypeLabel(ReportType t) {
    switch (t) {
    case ReportType::cheatGame: return /*% "Cheating" */ qtTrId("social_cheating");
    case ReportType::spam: return /*% "Spam" */ qtTrId("social_spam");
    case ReportType::badWord: return /*% "Inappropriate Language" */ qtTrId("social_inappropriate_language");
    case ReportType::harassment: return /*% "Harassment" */ qtTrId("social_harassment");
    case ReportType::other: return /*% "Other" */ qtTrId("social_other");
    }
    return {};
}

// The sentence shown under the combo box for the chosen type. It is swapped by select() and looked
// up again by retranslate().
QString reportTypeDescription(ReportType t) {
    switch (t) {
    case ReportType::cheatGame:
        return /*% "Using 3rd-party software or receiving outside assistance." */ qtTrId("social_using_3rd_party_software_or");
    case ReportType::spam:
        return /*% "Sending too many messages causing a nuisance." */ qtTrId("social_sending_too_many_messages_causing");
    case ReportType::badWord:
        return /*% "Using profanity or insulting other players." */ qtTrId("social_using_profanity_or_insulting_other");
    case ReportType::harassment:
        return /*% "Harassing, threatening, or unhealthy behavior." */ qtTrId("social_harassing_threatening_or_unhealthy_behavior");
    case ReportType::other: return /*% "Please provide more details below." */ qtTrId("social_please_provide_more_details_below");
    }
    return {};
}

void ReportApiService::submitReport(const QString& reportedUserId, ReportType type, const QString& details,
                                    const std::optional<QString>& gameId, const std::optional<QString>& roomId,
                                    std::function<void(QString)> done) {
    Json body{{"reported_user_id", reportedUserId.toStdString()}, {"report_type", reportTypeWireValue(type).toStdString()}};
    // Details made of blanks alone count as none: "  spam  " is sent as "spam", while "   " leaves
    // the reason field out of the body altogether. The ids below are likewise left out when
    // missing or empty, rather than sent as empty strings.
    const QString reason = details.trimmed();
    if (!reason.isEmpty()) body["reason"] = reason.toStdString();
    if (gameId && !gameId->isEmpty()) body["game_id"] = gameId->toStdString();
    if (roomId && !roomId->isEmpty()) body["room_id"] = roomId->toStdString();
    // The callback captures done and not this, so the service object may be gone by the time the
    // answer arrives. dialog code makes use of that by creating the service as a local variable.
    client_->post(QStringLiteral("/api/reports"), body, [done](const ApiOutcome& o) {
        if (!o.ok()) return done(clientFailureText(o.error()));
        const int status = o.response().status;
        // An outcome can be ok and still carry a status that means failure. Just 200 and 201 count
        // as success here; a 204, for example, is reported as an error with its number in the
        // text. done must get a non-empty text on failure, since the caller reads an empty one as
        // success.
        if (status == 200 || status == 201) return done(QString());
        done(QStringLiteral("Failed to submit report. Status code: %1").arg(status));
    });
}

// Lays out the title row, the reported player, the scrolling form and the submit button. The
// title, the role, both form labels and the submit button get no text here; retranslate() fills
// them in.
ReportPlayerDialog::ReportPlayerDialog(ProviderContainer& container, ReportPlayerArgs args, QWidget* parent)
    : QWidget(parent), container_(container), args_(std::move(args)) {
    setObjectName(QStringLiteral("ReportPlayerDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 20);
    column->setSpacing(14);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(this);
    title_ = title;
    title->setObjectName(QStringLiteral("reportTitle"));
    title->setFont(kitTextFont(20, QFont::Bold));
    titleRow->addWidget(title, 1);
    close_ = new QPushButton(kitIconGlyph(0xe5cd), this);
    close_->setObjectName(QStringLiteral("reportClose"));
    close_->setFont(kitIconFont(22));
    close_->setFixedSize(36, 36);
    close_->setCursor(Qt::PointingHandCursor);
    connect(close_, &QPushButton::clicked, this, [this] { emit closeRequested(); });
    titleRow->addWidget(close_);
    column->addLayout(titleRow);

    auto* who = new QWidget(this);
    who->setObjectName(QStringLiteral("reportPlayer"));
    who->setAttribute(Qt::WA_StyledBackground);
    auto* whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(12, 10, 12, 10);
    UserAvatar::Options o;
    // An empty address is treated like a missing one, so the avatar isn't given an empty string to
    // load.
    if (args_.reportedAvatar && !args_.reportedAvatar->isEmpty()) o.avatarUrl = args_.reportedAvatar;
    o.userId = args_.reportedUserId;
    o.displayName = args_.reportedUsername.isEmpty() ? QStringLiteral("?") : args_.reportedUsername;
    o.size = 48;
    whoRow->addWidget(new UserAvatar(o, nullptr, who));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(args_.reportedUsername, who);
    name->setObjectName(QStringLiteral("reportName"));
    name->setFont(kitTextFont(16, QFont::Bold));
    auto* role = new QLabel(who);
    role_ = role;
    role->setObjectName(QStringLiteral("reportRole"));
    names->addWidget(name);
    names->addWidget(role);
    whoRow->addLayout(names, 1);
    column->addWidget(who);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport and the form inside it paint no background of their own, so the panel's surface
    // shows through the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("reportForm"));
    form->setAttribute(Qt::WA_TranslucentBackground);
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    auto* catLabel = new QLabel(form);
    categoryLabel_ = catLabel;
    catLabel->setObjectName(QStringLiteral("reportLabel"));
    catLabel->setFont(kitTextFont(14, QFont::DemiBold));
    fields->addWidget(catLabel);
    category_ = new QComboBox(form);
    category_->setObjectName(QStringLiteral("reportCategory"));
    category_->setMinimumHeight(40);
    for (ReportType t : reportTypes()) category_->addItem(reportTypeLabel(t), int(t));
    // The first item added becomes current by itself, so the index is moved to the default type:
    // spam is second in reportTypes(), which gives index 1. This comes before the connect below
    // because select() writes to description_, which doesn't exist yet at this point.
    category_->setCurrentIndex(int(reportTypes().indexOf(selected_)));
    connect(category_, &QComboBox::currentIndexChanged, this,
            [this](int i) { if (i >= 0) select(reportTypes().at(i)); });
    // Drawn by the app's control style, its chevron included, in the colours restyle() gives it.
    category_->setProperty(ControlStyle::kCornerRadiusProperty, 10);
    fields->addWidget(category_);
    description_ = new QLabel(reportTypeDescription(selected_), form);
    description_->setObjectName(QStringLiteral("reportDescription"));
    description_->setWordWrap(true);
    QFont italic = description_->font();
    italic.setItalic(true);
    description_->setFont(italic);
    fields->addWidget(description_);
    fields->addSpacing(6);
    auto* detLabel = new QLabel(form);
    detailsLabel_ = detLabel;
    detLabel->setObjectName(QStringLiteral("reportLabel"));
    detLabel->setWordWrap(true);
    detLabel->setFont(kitTextFont(14, QFont::DemiBold));
    fields->addWidget(detLabel);
    details_ = new QPlainTextEdit(form);
    details_->setObjectName(QStringLiteral("reportDetails"));
    setSocialField(details_, SocialField::box);
    // Room for four lines of text plus 24 pixels for the frame and padding: with a line spacing of
    // 16 the field is 88 high. Longer text scrolls inside the field.
    details_->setFixedHeight(details_->fontMetrics().lineSpacing() * 4 + 24);
    connect(details_, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no length limit of its own, so the text is cut after each change.
        // Pasting until it holds 520 units keeps the first 500. The blocker stops setPlainText()
        // from running this handler again, and the cursor is moved to the end because
        // setPlainText() puts it back at the start.
        const QString t = details_->toPlainText();
        if (t.size() <= kMaxDetails) return;
        QSignalBlocker block(details_);
        details_->setPlainText(t.left(kMaxDetails));
        details_->moveCursor(QTextCursor::End);
    });
    useThinScrollBars(details_);
    fields->addWidget(details_);
    fields->addStretch(1);
    scroll->setWidget(form);
    useThinScrollBars(scroll);
    column->addWidget(scroll, 1);

    submit_ = new QPushButton(this);
    submit_->setObjectName(QStringLiteral("reportSubmit"));
    submit_->setMinimumHeight(46);
    submit_->setCursor(Qt::PointingHandCursor);
    submit_->setFont(kitTextFont(16, QFont::Bold));
    connect(submit_, &QPushButton::clicked, this, [this] { submitReport(); });
    column->addWidget(submit_);
    followLook(this, [this] { restyle(); });
}

// Texts and colours are renewed each time the dialog is shown, so it appears in the current
// language and theme even if these changed after it was built.
void ReportPlayerDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restyle();
}

// Can be called by the combo box or from code. Setting the index emits currentIndexChanged, which
// enters this method once more; by then the index matches, so the second call changes nothing
// further and the recursion ends.
void ReportPlayerDialog::select(ReportType type) {
    selected_ = type;
    description_->setText(reportTypeDescription(type));
    const int index = int(reportTypes().indexOf(type));
    if (category_->currentIndex() != index) category_->setCurrentIndex(index);
}

void ReportPlayerDialog::retranslate() {
    title_->setText(/*% "Report Violation" */ qtTrId("social_report_violation"));
    role_->setText(/*% "Opponent" */ qtTrId("social_opponent"));
    categoryLabel_->setText(/*% "Category" */ qtTrId("social_category") + QStringLiteral(":"));
    const QString detailsLabel =
        /*% "Additional details (optional, max 500 characters)" */ qtTrId("social_additional_details_optional_max_500");
    detailsLabel_->setText(detailsLabel + QStringLiteral(":"));
    details_->setPlaceholderText(detailsLabel + QStringLiteral("..."));
    // Changes the item texts in place instead of refilling the box, so the current index and
    // selected_ stay as they are and no selection signal is sent.
    const QList<ReportType> types = reportTypes();
    for (int i = 0; i < types.size() && i < category_->count(); ++i) category_->setItemText(i, reportTypeLabel(types[i]));
    description_->setText(reportTypeDescription(selected_));
    // While a report is under way the button shows the waiting mark, which a change of language or
    // theme must not overwrite. The answer's callback puts the label back.
    if (!submitting_) submit_->setText(/*% "Submit Report" */ qtTrId("common_submit_report"));
}

void ReportPlayerDialog::restyle() {
    retranslate();
    // Goes through the labels by type, so those without a member pointer, such as the player's
    // name, get their ink too. A new label gets the normal ink unless it is added to the muted
    // ones here.
    for (QLabel* l : findChildren<QLabel*>()) {
        const bool muted = l == role_ || l == description_;
        setInk(l, muted ? ThemeToken::socialMutedInk : ThemeToken::socialInk);
    }
    if (auto* who = findChild<QWidget*>(QStringLiteral("reportPlayer")))
        setSurface(who, {ThemeToken::socialCard, ThemeToken::socialBorder, std::nullopt, 14});
    // Starts from the box's present palette, so roles not set below keep their colours.
    QPalette field = category_->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        field.setColor(role, groupToken(this, ThemeToken::socialInk));
    field.setColor(QPalette::Base, groupToken(this, ThemeToken::socialField));
    field.setColor(QPalette::Mid, groupToken(this, ThemeToken::socialBorder));
    field.setColor(QPalette::Highlight, groupToken(this, ThemeToken::socialAccent));
    category_->setPalette(field);
    setSurface(close_, {ThemeToken::socialInk, ThemeToken::socialInk, std::nullopt, 18, 0, 0});
    setInk(close_, ThemeToken::socialInk);
    lookSubmit(submit_);
}

void ReportPlayerDialog::submitReport() {
    if (submitting_) return;
    // A cheating report must name the game it is about. Without a game id nothing is sent, and the
    // check comes before submitting_ is set, so the form stays usable and another category can be
    // chosen.
    if (selected_ == ReportType::cheatGame && (!args_.gameId || args_.gameId->isEmpty())) {
        showGroupSnack(container_, /*% "Unexpected error" */ qtTrId("failure_unexpected"), SnackColour::red, 4000);
        return;
    }
    submitting_ = true;
    submit_->setEnabled(false);
    lookSubmit(submit_);
    submit_->setText(QStringLiteral("◌"));
    ReportApiService api(container_.read(apiClientProvider));
    // The answer may come after the dialog is closed. alive_ is held by the dialog alone, so the
    // weak pointer expires with it, and the callback tests it before touching any member.
    std::weak_ptr<bool> alive = alive_;
    ProviderContainer* c = &container_;
    api.submitReport(args_.reportedUserId, selected_, details_->toPlainText(), args_.gameId, args_.roomId,
                     [this, alive, c](QString error) {
                         if (alive.expired()) return;
                         submitting_ = false;
                         submit_->setEnabled(true);
                         lookSubmit(submit_);
                         submit_->setText(/*% "Submit Report" */ qtTrId("common_submit_report"));
                         if (error.isEmpty()) {
                             showGroupSnack(*c, /*% "Report submitted successfully! Thank you." */ qtTrId("social_report_submitted_successfully_thank"),
                                            SnackColour::green, 3000);
                             // Emitted last, because the receiver closes the layer that holds this
                             // dialog. The snack goes through the container and not the dialog, so
                             // it isn't tied to the form.
                             emit closeRequested();
                         } else {
                             showGroupSnack(*c, /*% "Failed to report: " */ qtTrId("social_failed_report") + failureTextFor(error), SnackColour::red, 4000);
                         }
                     });
}

// Puts the dialog into a modal panel over host. The layer is the context of the connection, so the
// connection ends with the layer. The returned dialog belongs to the panel, so callers must not
// delete it or keep the pointer past closing.
ReportPlayerDialog* showReportPlayerDialog(ProviderContainer& container, QWidget* host, const ReportPlayerArgs& args) {
    auto* panel = new ModalPanel(0.9, 0.85, 600);
    auto* dialog = new ReportPlayerDialog(container, args, panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(dialog);
    ModalLayer* layer = openGroupModal(host, panel, false, QStringLiteral("report_player"));
    QObject::connect(dialog, &ReportPlayerDialog::closeRequested, layer, [layer] { layer->close(); });
    return dialog;
}

// Fills in the launcher function, so code that knows just the provider can open the dialog. The
// lambda keeps a plain pointer to the container, which must outlive it; a null context opens
// nothing.
void installReportPlayerDialog(ProviderContainer& container) {
    ProviderContainer* c = &container;
    container.read(reportPlayerDialogProvider)->open = [c](QWidget* context, const ReportPlayerArgs& args) {
        if (context) showReportPlayerDialog(*c, context, args);
    };
}

}  // namespace pelvaro

#include "moc_report_player_dialog.cpp"
