/*
 * Builds two modal dialogs, one that creates a group and one that searches for groups and joins
 * them. Each creates its widgets once, sets texts and colours in a followLook() callback, and
 * shows its state through a single function, render() or renderResults(). User actions and
 * repository replies change the state fields first and then call that function. Replies check a
 * weak_ptr to alive_ before they touch the dialog, since it may have been closed meanwhile. After
 * a successful create or join the shared groups list is reloaded before success is announced.
 */
#include "social/groups/group_dialogs.h"

#include "core/app_localizations.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/whole_rows_scroll_area.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/box_painter.h"
#include "shell/popups/modal_layer.h"
#include "shell/control_style.h"
#include "shell/theme.h"
#include "social/groups/group_chat_state.h"
#include "social/groups/group_ui_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// The header's ink over its accent gradient: white or dark, whichever reads better over both ends.
QColor inkOver(const QColor& from, const QColor& to, const QColor& dark) {
    // Each ink is judged by its worse end of the gradient. If white has contrasts 3 and 7 and the
    // dark ink 6 and 2.5, the minimums are 3 and 2.5, so white wins; a tie goes to white too.
    const qreal white = qMin(contrastRatio(Qt::white, from), contrastRatio(Qt::white, to));
    const qreal black = qMin(contrastRatio(dark, from), contrastRatio(dark, to));
    return white >= black ? QColor(Qt::white) : dark;
}

// The search dialog's header: the accent running from light to deep, its top
// corners rounded into the sheet's.
class AccentHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        const qreal radius = 18;
        const QPainterPath path = topRounded(r, radius);
        QLinearGradient ramp(r.topLeft(), r.topRight());
        // Both colours are read on every paint, so after a theme change an update() of the header
        // is enough to redraw it correctly.
        ramp.setColorAt(0, groupToken(this, ThemeToken::socialAccentLight));
        ramp.setColorAt(1, groupToken(this, ThemeToken::socialAccentDeep));
        p.fillPath(path, ramp);
    }
};

// Cuts a text to `max` user-perceived characters.
QString cutGraphemes(const QString& text, int max) {
    // Text within the limit comes back unchanged, which lets callers compare the result with their
    // input to see whether anything was cut.
    if (graphemeCount(text) <= max) return text;
    const QString cut = ellipsizeGraphemes(text, max);
    // Takes off the mark that ellipsizeGraphemes() puts at the end, so this depends on that mark
    // being three QChars long. If it changes there, this number has to change with it.
    return cut.left(cut.size() - 3);
}

QLabel* label(const QString& text, QWidget* parent, const char* name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

// ---- CreateGroupDialog

std::function<QString()> CreateGroupDialog::nameRule(const QString& typed) {
    // Spaces around the name do not count: a name of three spaces is refused as empty, and
    // submit() sends the same trimmed form.
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return [] { return /*% "Group name cannot be empty" */ qtTrId("social_group_name_cannot_empty"); };
    if (name.size() > 100)
        return [] {
            return /*% "Group name can be at most 100 characters" */ qtTrId("social_group_name_can_at_most");
        };
    // A null function means that the name keeps the rules; callers test the result as a condition.
    return nullptr;
}

// Lays the form out from top to bottom. Captions that need translation start empty and get their
// text in the followLook() callback, so a new caption has to be set there as well.
CreateGroupDialog::CreateGroupDialog(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("CreateGroupDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 18);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    auto* icon = label(kitIconGlyph(0xe7f0), this, "createIcon");
    icon->setFont(kitIconFont(22));
    auto* title = label(QString(), this, "createTitle");
    auto* close = new QPushButton(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("createClose"));
    close->setFlat(true);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto* nameLabel = label(QString(), this, "nameLabel");
    column->addWidget(nameLabel);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("groupNameField"));
    column->addWidget(name_);
    nameCounter_ = label(QString(), this, "nameCounter");
    nameCounter_->setAlignment(Qt::AlignRight);
    column->addWidget(nameCounter_);
    auto* descriptionLabel = label(QString(), this, "descriptionLabel");
    column->addWidget(descriptionLabel);
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("groupDescriptionField"));
    // Room for three lines of text plus 22 pixels: with a line spacing of 16 that makes 70. The
    // metrics are those of the dialog's font, not the field's.
    description_->setFixedHeight(3 * fontMetrics().lineSpacing() + 22);
    column->addWidget(description_);
    descriptionCounter_ = label(QString(), this, "descriptionCounter");
    descriptionCounter_->setAlignment(Qt::AlignRight);
    column->addWidget(descriptionCounter_);
    errorLabel_ = label(QString(), this, "createError");
    errorLabel_->setWordWrap(true);
    column->addWidget(errorLabel_);
    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("createCancel"));
    create_ = new QPushButton(this);
    setAccentRampButton(create_, 10, QMargins(16, 9, 16, 9));
    create_->setObjectName(QStringLiteral("createSubmit"));
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(create_, 1);
    column->addLayout(buttons);

    // The field counts characters as the user sees them.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString cut = cutGraphemes(t, 100);
        // setText() emits textChanged again, so this handler runs nested. A paste of 130
        // characters is cut to 100, the nested run finds nothing left to cut, and the recursion
        // ends there.
        if (cut != t) name_->setText(cut);
        // A rule message speaks of the name as it is now: gone once the name keeps the rule.
        if (ruleText_) {
            // Reads the field and not t, which may still be the uncut text. The rule can also
            // change from one message to another here. An error from the server has no ruleText_,
            // so typing leaves it in place until the next submit.
            ruleText_ = nameRule(name_->text());
            if (!ruleText_) error_.reset();
        }
        render();
    });
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = description_->toPlainText();
        const QString cut = cutGraphemes(t, 500);
        // Sets off this handler once more, as with the name; the nested run gets text already
        // within 500 and stops.
        if (cut != t) description_->setPlainText(cut);
        render();
    });
    auto closeDialog = [this] {
        // enclosingModal() can give null when the dialog is not inside a modal layer, and closing
        // then does nothing.
        if (auto* layer = enclosingModal(this)) layer->close();
    };
    connect(close, &QPushButton::clicked, this, closeDialog);
    connect(cancel_, &QPushButton::clicked, this, [this, closeDialog] {
        // Cancel is held back while a create request runs. The × button has no such check, so the
        // dialog can still go away before the reply comes, which is why submit() guards its
        // callbacks.
        if (!loading_) closeDialog();
    });
    connect(create_, &QPushButton::clicked, this, [this] { submit(); });
    followLook(this, [this, title, icon, close, nameLabel, descriptionLabel] {
        title->setText(/*% "Create new group" */ qtTrId("social_create_new_group"));
        nameLabel->setText(/*% "Group name *" */ qtTrId("social_group_name"));
        name_->setPlaceholderText(/*% "Enter group name..." */ qtTrId("social_enter_group_name"));
        descriptionLabel->setText(/*% "Description (optional)" */ qtTrId("social_description_optional"));
        description_->setPlaceholderText(/*% "Group description..." */ qtTrId("social_group_description"));
        cancel_->setText(/*% "Cancel" */ qtTrId("social_cancel"));
        // Counters, the error and the submit caption depend on state as well as on language, so
        // they are refreshed through render() instead of being set here.
        render();
        // Gives every label the common look first; the title, icon, counters and error label get
        // their own afterwards. Moving this loop below those lines would overwrite them.
        for (QLabel* l : findChildren<QLabel*>()) {
            setInk(l, ThemeToken::socialInk);
            setGroupFont(l, 13);
        }
        setSocialField(name_, SocialField::form);
        setSocialField(description_, SocialField::form);
        setGroupFont(title, 18, QFont::Bold);
        setInk(icon, ThemeToken::socialAccent);
        setGlyphButton(close, ThemeToken::socialMutedInk);
        setGroupFont(close, 22);
        for (QPushButton* b : {create_, cancel_}) setGroupFont(b, 0, QFont::DemiBold);
        setInk(cancel_, ThemeToken::socialInk);
        setSurface(cancel_, {ThemeToken::socialInk, ThemeToken::socialBorder, std::nullopt, 10, 0, -1, QMargins(16, 9, 16, 9)});
        for (QLabel* counter : {nameCounter_, descriptionCounter_}) {
            setInk(counter, ThemeToken::socialMutedInk);
            setGroupFont(counter, 11);
        }
        setInk(errorLabel_, ThemeToken::socialDangerInk);
    });
    // Fills the counters, hides the empty error label and sets the buttons, so the form matches
    // its state from the start.
    render();
}

// The dialog is a child of the panel and lives no longer than it does, so callers should not keep
// the returned pointer past the closing of the modal.
CreateGroupDialog* CreateGroupDialog::open(ProviderContainer& container, QWidget* host) {
    auto* panel = new ModalPanel(0.9, 0.8, 480);
    auto* dialog = new CreateGroupDialog(container, panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(dialog);
    openGroupModal(host, panel, false, QStringLiteral("create_group"));
    return dialog;
}

// Goes through the field's textChanged handler, so a name set from code is cut and counted just
// like a typed one.
void CreateGroupDialog::setName(const QString& text) { name_->setText(text); }
QString CreateGroupDialog::name() const { return name_->text(); }
QString CreateGroupDialog::nameCounterText() const { return nameCounter_->text(); }

void CreateGroupDialog::render() {
    // While a rule is broken its message is made anew on each render and replaces any other error.
    // With no rule set, error_ is shown as it stands.
    if (ruleText_) error_ = ruleText_();
    // Counts characters as the user sees them, so an emoji made of several code points adds one to
    // the counter.
    nameCounter_->setText(QStringLiteral("%1/100").arg(graphemeCount(name_->text())));
    descriptionCounter_->setText(QStringLiteral("%1/500").arg(graphemeCount(description_->toPlainText())));
    errorLabel_->setVisible(error_.has_value());
    errorLabel_->setText(error_.value_or(QString()));
    cancel_->setEnabled(!loading_);
    create_->setEnabled(!loading_);
    create_->setText(loading_ ? QStringLiteral("…") : /*% "Create group" */ qtTrId("social_create_group"));
}

QString CreateGroupDialog::failureText(const GroupError& error) { return groupFailureText(error); }

void CreateGroupDialog::submit() {
    // Stops a second request while the first is running. loading_ also stays true through the list
    // reload that follows a success, so the same group is not created twice.
    if (loading_) return;
    const QString name = name_->text().trimmed();
    // The assignment is intended: it stores the rule for render() and tests it in one step. With a
    // broken rule nothing is sent and the message appears.
    if ((ruleText_ = nameRule(name_->text()))) return render();
    loading_ = true;
    ruleText_ = nullptr;
    error_.reset();
    render();
    // A description that is blank after trimming is passed on as no description at all, not as an
    // empty string.
    const QString description = description_->toPlainText().trimmed();
    std::weak_ptr<bool> alive = alive_;
    // The callbacks need the container even when the dialog is gone, so they take this pointer
    // instead of going through container_. The container has to outlive the request.
    ProviderContainer* c = &container_;
    c->read(groupRepositoryProvider)
        ->createGroup(name, description.isEmpty() ? std::nullopt : std::optional<QString>(description),
                      [this, alive, c, name](GroupReply<GroupSummary> reply) {
                          if (!reply.ok()) {
                              if (alive.expired()) return;
                              loading_ = false;
                              // With ruleText_ null, render() leaves the server's error alone
                              // instead of replacing it with a rule message.
                              ruleText_ = nullptr;
                              error_ = failureText(reply.error);
                              return render();
                          }
                          // Runs without checking alive: the group exists by now, so the shared
                          // list is reloaded even if the dialog was closed. Only the steps inside
                          // the callback need the dialog.
                          c->notifier(groupsListProvider).refresh([this, alive, c, name] {
                              // The callback also runs when the reload failed or was overtaken by
                              // a newer one, so the dialog closes in those cases too. Closing
                              // comes last, because nothing after it may rely on the dialog.
                              if (alive.expired()) return;
                              emit created(name);
                              showGroupSnack(*c, /*% "Group \"%1\" created!" */ qtTrId("social_group_1_created").arg(name),
                                             SnackColour::green, 2000);
                              if (auto* layer = enclosingModal(this)) layer->close(true);
                          });
                      });
}

// ---- FindGroupsDialog

FindGroupsDialog::FindGroupsDialog(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("FindGroupsDialog"));
    auto* column = new QVBoxLayout(this);
    // No side margins, so the coloured header reaches the edges of the sheet; the search row and
    // the results bring their own 16 pixels.
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(10);
    auto* header = new AccentHeader(this);
    header->setObjectName(QStringLiteral("findHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 14, 12, 14);
    auto* icon = label(kitIconGlyph(0xe8b6), header, "findIcon");
    icon->setFont(kitIconFont(22));
    auto* title = label(QString(), header, "findTitle");
    auto* close = new QPushButton(QStringLiteral("×"), header);
    close->setObjectName(QStringLiteral("findClose"));
    headerRow->addWidget(icon);
    headerRow->addWidget(title, 1);
    headerRow->addWidget(close);
    column->addWidget(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("findField"));
    searchButton_ = new QPushButton(kitIconGlyph(0xe8b6), this);
    setAccentRampButton(searchButton_, 21, QMargins());
    searchButton_->setObjectName(QStringLiteral("findSearch"));
    searchButton_->setFont(kitIconFont(20));
    searchButton_->setFixedSize(42, 42);
    searchRow->addWidget(field_, 1);
    searchRow->addWidget(searchButton_);
    column->addLayout(searchRow);

    area_ = new QStackedWidget(this);
    message_ = label(QString(), area_, "findMessage");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    auto* scroll = new WholeRowsScrollArea(area_);
    scroll->setObjectName(QStringLiteral("findResults"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    useThinScrollBars(scroll);
    list_ = new QWidget;
    // The list and the viewport below paint no background of their own, so the sheet shows through
    // between the rows.
    list_->setAttribute(Qt::WA_TranslucentBackground);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(16, 4, 16, 4);
    listColumn_->setSpacing(8);
    scroll->setRows(list_);
    scroll->viewport()->setAutoFillBackground(false);
    // renderResults() picks the pages by number: 0 is the message and 1 the results. The order of
    // these two calls has to stay as it is.
    area_->addWidget(message_);
    area_->addWidget(scroll);
    column->addWidget(area_, 1);

    // Enter starts a search even while the button is disabled by a running one, so several
    // requests can overlap; search() sorts their replies out by generation.
    connect(field_, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(searchButton_, &QPushButton::clicked, this, [this] { search(); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (auto* layer = enclosingModal(this)) layer->close();
    });
    followLook(this, [this, header, title, icon, close] {
        title->setText(/*% "Find a group to join" */ qtTrId("social_find_group_join"));
        field_->setPlaceholderText(/*% "Enter group name or ID..." */ qtTrId("social_enter_group_name_or_id"));
        setSocialField(field_, SocialField::form);
        header->update();
        // setInk() takes a token and not a colour, so the choice made by inkOver() is turned back
        // into one: onScheme where white won, otherwise the dark ink.
        const bool whiteInk = inkOver(groupToken(this, ThemeToken::socialAccentLight),
                                      groupToken(this, ThemeToken::socialAccentDeep),
                                      groupToken(this, ThemeToken::socialOnAccentRamp)) == QColor(Qt::white);
        const ThemeToken ink = whiteInk ? ThemeToken::onScheme : ThemeToken::socialOnAccentRamp;
        setInk(title, ink);
        setGroupFont(title, 17, QFont::Bold);
        setInk(icon, ink);
        setSurface(icon, {ThemeToken::onScheme, ThemeToken::onScheme, std::nullopt, 8, 0.18, 0, QMargins(4, 4, 4, 4)});
        setGlyphButton(close, ink);
        setGroupFont(close, 22);
        // The rows take their look from the theme when they are built, so a change of look
        // rebuilds them.
        renderResults();
    });
}

FindGroupsDialog* FindGroupsDialog::open(ProviderContainer& container, QWidget* host) {
    auto* panel = new ModalPanel(0.92, 0.6, 560);
    // As tall as the rows found, with room for the empty and searching states.
    panel->setGrowsWithRows(320);
    auto* dialog = new FindGroupsDialog(container, panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(dialog);
    openGroupModal(host, panel, false, QStringLiteral("find_groups"));
    return dialog;
}

// Only fills the field; the search itself starts with search().
void FindGroupsDialog::setQuery(const QString& text) { field_->setText(text); }

void FindGroupsDialog::search() {
    const QString query = field_->text().trimmed();
    // A blank query leaves the results, the error or the hint on screen as they are.
    if (query.isEmpty()) return;
    searching_ = true;
    // results_ is kept while the search runs. It is not visible then, because areaState() puts the
    // spinner first, and a successful reply replaces it.
    error_.reset();
    hasSearched_ = true;
    renderResults();
    // Only the newest search's reply counts: an older one answering late changes nothing.
    const quint64 generation = ++searchGeneration_;
    std::weak_ptr<bool> alive = alive_;
    container_.read(groupRepositoryProvider)->searchGroups(query, [this, alive, generation](GroupReply<QList<GroupSummary>> reply) {
        // alive has to come first, since searchGeneration_ is a member of a dialog that may be
        // gone. An outdated reply also leaves searching_ true, so the spinner stays until the
        // newest reply is in.
        if (alive.expired() || generation != searchGeneration_) return;
        searching_ = false;
        if (reply.ok())
            results_ = *reply.value;
        else
            error_ = /*% "Search error: " */ qtTrId("social_search_error") + groupFailureText(reply.error);
        renderResults();
    });
}

// An id stays in joining_ while its request runs, which shows a busy ring in its row and refuses a
// second join. It leaves the set on failure, on a pending answer, or after the list reload that
// follows a successful join.
void FindGroupsDialog::join(const QString& groupId) {
    if (joining_.contains(groupId)) return;
    // The name is looked up before the request, because a new search may have replaced results_ by
    // the time the messages need it.
    QString name;
    for (const auto& g : results_)
        if (g.id == groupId) name = g.name;
    joining_.insert(groupId);
    renderResults();
    std::weak_ptr<bool> alive = alive_;
    ProviderContainer* c = &container_;
    c->read(groupRepositoryProvider)->joinGroup(groupId, [this, alive, c, groupId, name](GroupReply<QString> reply) {
        if (alive.expired()) return;
        if (!reply.ok()) {
            joining_.remove(groupId);
            showGroupSnack(*c, /*% "Could not join: " */ qtTrId("social_could_not_join") + groupFailureText(reply.error), SnackColour::red, 4000);
            return renderResults();
        }
        // The group wants approval first, so its row stays with a disabled Pending button. A new
        // search does not clear pending_, so the group is still marked if it is found again. Any
        // other value counts as joined.
        if (*reply.value == QLatin1String("pending")) {
            pending_.insert(groupId);
            joining_.remove(groupId);
            showGroupSnack(*c,
                           /*% "Request to join \"%1\" sent. Please wait for an admin to approve!" */ qtTrId("social_request_join_1_sent_please")
                               .arg(name),
                           SnackColour::blue, 3000);
            return renderResults();
        }
        c->notifier(groupsListProvider).refresh([this, alive, c, groupId, name] {
            if (alive.expired()) return;
            // Removes the joined group from whatever results are held now. If a new search has
            // replaced them and the group is not among them, nothing is erased.
            results_.erase(std::remove_if(results_.begin(), results_.end(), [&](const GroupSummary& g) { return g.id == groupId; }),
                           results_.end());
            joining_.remove(groupId);
            showGroupSnack(*c, /*% "Joined \"%1\"!" */ qtTrId("social_joined_1").arg(name), SnackColour::green, 2000);
            renderResults();
        });
    });
}

QString FindGroupsDialog::areaState() const {
    // The order of these checks is the order of priority. A second search over an old list gives
    // "spinner", and if it fails "error", although results_ still holds the old rows.
    if (searching_) return QStringLiteral("spinner");
    if (error_) return QStringLiteral("error");
    if (!hasSearched_) return QStringLiteral("hint");
    if (results_.isEmpty()) return QStringLiteral("empty");
    return QStringLiteral("list");
}

QString FindGroupsDialog::buttonLabel(const QString& groupId) const {
    // Empty because the row shows a busy ring instead of a caption. An id that is in none of the
    // sets or results ends up empty as well.
    if (joining_.contains(groupId)) return QString();
    if (pending_.contains(groupId)) return /*% "Pending" */ qtTrId("social_pending");
    for (const auto& g : results_)
        if (g.id == groupId) return g.requireApproval ? /*% "Ask to join" */ qtTrId("social_ask_join")
                                                 : /*% "Join" */ qtTrId("social_join");
    return QString();
}

void FindGroupsDialog::renderResults() {
    const GroupLook l = GroupLook::of(this);
    searchButton_->setEnabled(!searching_);
    const QString state = areaState();
    if (state != QLatin1String("list")) {
        area_->setCurrentIndex(0);
        QString text;
        ThemeToken colour = ThemeToken::socialMutedInk;
        if (state == QLatin1String("spinner")) {
            colour = ThemeToken::socialAccent;
        } else if (state == QLatin1String("error")) {
            text = *error_;
            colour = ThemeToken::socialBrightRed;
        } else if (state == QLatin1String("hint")) {
            text = QStringLiteral("<div style='font-size:44px'>%1</div>%2")
                       .arg(QStringLiteral("🔎"), /*% "Enter a group name or ID to search" */ qtTrId("social_enter_group_name_or_id_2"));
        } else {
            text = QStringLiteral("<div style='font-size:44px'>%1</div>%2")
                       .arg(QStringLiteral("🗂"), /*% "No groups found" */ qtTrId("social_no_groups_found"));
        }
        // The text is empty for the spinner, where the ring takes its place. showBusyIn() gets
        // called for every message state, so the ring also goes away when an error or a hint
        // follows.
        message_->setText(text);
        setInk(message_, colour);
        setGroupFont(message_, 14);
        showBusyIn(message_, state == QLatin1String("spinner"), l.accent);
        return;
    }
    area_->setCurrentIndex(1);
    // takeAt() hands over the layout item, so it is deleted here; the stretch at the end is an
    // item without a widget. The rows go through deleteLater() because a click on a row's button
    // runs join(), which comes back here while that same button is still sending its signal.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const auto& g : results_) listColumn_->addWidget(resultRow(g));
    // Takes up the spare height, so a few rows stay together at the top.
    listColumn_->addStretch(1);
}

// Builds one row from the group and from joining_ and pending_ as they are now. A row is not
// updated later; renderResults() replaces it when the state changes.
QWidget* FindGroupsDialog::resultRow(const GroupSummary& group) {
    const GroupLook l = GroupLook::of(this);
    auto* row = new QWidget(list_);
    row->setObjectName(QStringLiteral("findRow"));
    row->setProperty("groupId", group.id);
    setSurface(row, {ThemeToken::socialAccent, ThemeToken::socialBorder, std::nullopt, 12, l.dark ? 0.25 : 0.14, -1});
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 8, 10, 8);
    h->addWidget(new GroupAvatar(group, 42, row));
    auto* texts = new QVBoxLayout;
    auto* name = label(group.name, row, "findRowName");
    setInk(name, ThemeToken::socialInk);
    setGroupFont(name, 14, QFont::DemiBold);
    // Rich text for the sign; the description is the group's own words, so it is escaped.
    QString line = membersSignHtml() + memberCountText(group.memberCount).toHtmlEscaped();
    if (group.description && !group.description->isEmpty()) line += QStringLiteral(" · ") + group.description->toHtmlEscaped();
    auto* info = label(line, row, "findRowInfo");
    info->setTextFormat(Qt::RichText);
    setInk(info, ThemeToken::socialMutedInk);
    setGroupFont(info, 12);
    // Limits the line's width, so a long description does not stretch the row.
    info->setMaximumWidth(360);
    texts->addWidget(name);
    texts->addWidget(info);
    h->addLayout(texts, 1);
    auto* button = new QPushButton(row);
    button->setObjectName(QStringLiteral("findRowButton"));
    const QString caption = buttonLabel(group.id);
    // Checked in the same order as in buttonLabel(), so caption and look agree. Only the last
    // branch connects the click, so a busy or pending row cannot start a join.
    if (joining_.contains(group.id)) {
        button->setEnabled(false);
        showBusyIn(button, true, l.accent, 16);
    } else if (pending_.contains(group.id)) {
        button->setText(caption);
        button->setEnabled(false);
        setInk(button, ThemeToken::textSecondary);
        setSurface(button, {ThemeToken::cardBackground, ThemeToken::outline, std::nullopt, 10, -1, -1, QMargins(12, 7, 12, 7)});
    } else {
        button->setText(caption);
        setAccentRampButton(button, 10, QMargins(16, 9, 16, 9));
        setGroupFont(button, 0, QFont::DemiBold);
        // The id is copied for the lambda, because group refers to an entry of results_ that may
        // be gone by the time of the click.
        const QString id = group.id;
        connect(button, &QPushButton::clicked, this, [this, id] { join(id); });
    }
    h->addWidget(button);
    return row;
}

}  // namespace pelvaro

#include "moc_group_dialogs.cpp"
