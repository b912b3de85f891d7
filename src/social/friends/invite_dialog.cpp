// Inviting a friend to a game and waiting for the answer.

#include "social/friends/friends_parts.h"

#include "shell/theme_icons.h"

namespace pelvaro {

using namespace friends_parts;

// ---- Invitations ------------------------------------------------------------------

WaitingContent::WaitingContent(const QString& name, qint64 deadlineMs, std::function<qint64()> nowMs, QWidget* parent)
    : QWidget(parent), deadlineMs_(deadlineMs), nowMs_(std::move(nowMs)) {
    setObjectName("waitingContent");
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The slide-up sheet is wood or parchment with the theme: its gold and ink.
    row->addWidget(new ProgressRing(20, themeTokenOf(this, ThemeToken::sheetAccentInk), this));
    auto* line = new QLabel(this);
    line->setObjectName("waitingLine");
    line->setWordWrap(true);
    setInk(line, ThemeToken::sheetBrightInk);
    setGroupFont(line, 16, QFont::DemiBold);
    row->addWidget(line, 1);
    countdown_ = new QLabel(this);
    countdown_->setObjectName("waitingCountdown");
    setInk(countdown_, ThemeToken::sheetBrightInk);
    setSurface(countdown_, {ThemeToken::sheetBrightInk, ThemeToken::sheetBrightInk, std::nullopt, 8, 0.1, 0, QMargins(8, 4, 8, 4)});
    setGroupFont(countdown_, 0, QFont::Bold);
    row->addWidget(countdown_);
    column->addLayout(row);
    column->addSpacing(12);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("waitingCancel");
    cancel_->setMinimumHeight(40);
    setAccentButton(cancel_, 10, QMargins());
    setGroupFont(cancel_, 0, QFont::DemiBold);
    column->addWidget(cancel_);
    // The line and the button have no text until this callback fills them. The climb through the
    // parents stops at the first DragToCloseSheet; while the widget has no such ancestor, as
    // during construction in showWaitingContent, only its own texts are set.
    followLook(this, [this, line, name] {
        line->setText(/*% "Waiting for " */ qtTrId("social_waiting") + name + (/*% " to accept..." */ qtTrId("social_accept_2")));
        cancel_->setText(/*% "✕  Cancel invitation" */ qtTrId("social_cancel_invitation"));
        // The sheet around it says whom it waits for in the language in force too.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* sheet = qobject_cast<DragToCloseSheet*>(w)) {
                sheet->header()->setTitle(/*% "Waiting for " */ qtTrId("social_waiting") + name + "...");
                break;
            }
    });
    // The timer is a child of this widget, so ticking ends when the content is destroyed.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &WaitingContent::tick);
    timer_->start();
    // Fills the countdown at once; the timer's first timeout is a second away.
    tick();
}

// The time left is worked out from the clock on each tick instead of being counted down, so late
// or skipped timeouts add no error. With a deadline 300000 ms ahead, a tick after 12 s shows
// 288000 ms; past the deadline the difference is negative and is held at 0.
void WaitingContent::tick() { countdown_->setText(formatCountdown(std::max<qint64>(0, deadlineMs_ - nowMs_()))); }

InviteSession::InviteSession(ProviderContainer& container, QString user, QString name, QObject* parent)
    : QObject(parent), userId(std::move(user)), displayName(std::move(name)), container_(container) {
    // The default is the wall clock. A replacement has to be set before showWaitingContent, which
    // computes the deadline from it and hands a copy to the panel; both must use the same clock.
    nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// Sends the choice as it stands at this moment. The reply either leads to showWaitingContent with
// the new invite's id or ends in a logged failure, with a snack if the dialog is still up.
void InviteSession::send() {
    if (sending) return;  // one send at a time: two would each open a waiting panel
    sending = true;
    // The reply can come after the session is gone; the guarded pointer is then null and the reply
    // is dropped.
    QPointer<InviteSession> self(this);
    auto api = container_.read(inviteApiServiceProvider);
    api->sendInvite(userId, choice.gameType(), choice.timeMode(), choice.baseTimeMs(), choice.bonusTimeMs(),
                    [self](SocialReply<Json> r) {
                        if (!self) return;
                        // Cleared ahead of every branch, so a failed reply or one without an id
                        // leaves the session able to send again.
                        self->sending = false;
                        QString failure = r.error;
                        if (r.ok()) {
                            const Json& m = *r.value;
                            const auto it = m.find("invite_id");
                            if (it == m.end() || it->is_null()) return;  // no id: nothing more happens
                            // A reply that succeeded but carries an id of the wrong type is turned
                            // into a failure here, and falls through to the log and the snack
                            // below.
                            if (!it->is_string()) failure = "Exception: \"invite_id\" is not a text";
                            else return self->showWaitingContent(QString::fromStdString(it->get<std::string>()));
                        }
                        consolePrint("[InviteDialog] send failed: " + failure);
                        // With the dialog closed the failure is only logged: the guarded pointer
                        // is null, or the panel no longer sits in a modal layer.
                        if (self->dialog && enclosingModal(self->dialog))
                            showSocialSnack(self->container_, /*% "Failed to send invitation: " */ qtTrId("social_failed_send_invitation") + failureTextFor(failure),
                                            groupToken(self->container_, ThemeToken::noticeRed), 4000);
                    });
}

// Swaps the invite dialog for the waiting panel. The steps are ordered: remember the id, take the
// window, close the dialog, then open the panel on that window after a short delay.
void InviteSession::showWaitingContent(const QString& inviteId) {
    consolePrint("Showing waiting panel for invite: " + inviteId);
    // Set before the panel exists, because onInviteEvent and cancelInvite both go by this id.
    pendingInviteId = inviteId;
    // The window has to be taken before the dialog is closed, since afterwards the dialog may no
    // longer lead to it.
    QWidget* host = dialog ? dialog->window() : nullptr;
    if (dialog)
        if (ModalLayer* layer = enclosingModal(dialog)) layer->close();
    // If the dialog was closed before the reply came, the host registered by installFriends is
    // used. Without either there is no panel, though the id stays pending and events for it are
    // still matched.
    if (!host) {
        auto slot = container_.read(socialNoticeHostProvider);
        host = slot ? slot() : nullptr;
    }
    QPointer<QWidget> hostGuard(host);
    QPointer<InviteSession> self(this);
    // The deadline is fixed now, so the panel comes up a moment short of five minutes.
    const qint64 deadline = nowMs() + lifetimeMs;
    // Both the session and the host can be destroyed during the delay, hence the two guards. At
    // the default lifetime the panel starts with about 299900 ms left.
    QTimer::singleShot(100, this, [self, hostGuard, inviteId, deadline] {
        if (!self || !hostGuard) return;
        self->panelOpen = true;
        auto* content = new WaitingContent(self->displayName, deadline, self->nowMs);
        // A guarded pointer, so closeWaiting, cancelInvite and onInviteEvent can test whether the
        // panel still exists.
        self->waiting = content;
        connect(content->cancelButton(), &QPushButton::clicked, self, [self] {
            if (self) self->cancelInvite();
        });
        // The tracking entry is shared through the container: it names the invite being waited for
        // and gives code outside this session a way to close its panel.
        auto& tracking = *self->container_.read(inviteTrackingProvider);
        tracking.trackedWaitingInviteId = inviteId;
        tracking.closeWaiting = [self] {
            if (self) self->closeWaiting();
        };
        auto future = self->container_.read(popupControllerProvider)
                          ->showSlideUpPopup(hostGuard, /*% "Waiting for " */ qtTrId("social_waiting") + self->displayName + "...", content, false);
        auto* watcher = new QFutureWatcher<PopupResult>(self);
        // Resets the state when the popup's future finishes, so the clean-up does not depend on
        // which path closed the sheet.
        connect(watcher, &QFutureWatcher<PopupResult>::finished, self, [self, watcher, inviteId] {
            watcher->deleteLater();
            self->panelOpen = false;
            auto& tr = *self->container_.read(inviteTrackingProvider);
            // The entry is cleared only while it still names this invite. If invite A's popup
            // finishes after invite B has registered, the ids differ and B keeps its id and its
            // close callback.
            if (tr.trackedWaitingInviteId == inviteId) {
                tr.trackedWaitingInviteId.reset();
                tr.closeWaiting = nullptr;
            }
        });
        // Set after the connection, so a future that has already finished still reaches the
        // handler.
        watcher->setFuture(future);
    });
}

// Can be called with no panel: the guarded pointer is null and only the flag is reset. The pending
// id is left alone, since onInviteEvent closes the panel first and needs no new id for its
// message.
void InviteSession::closeWaiting() {
    if (waiting)
        if (ModalLayer* layer = enclosingModal(waiting)) layer->close();
    panelOpen = false;
}

// Asks the server to withdraw the pending invite. Without one it does nothing.
void InviteSession::cancelInvite() {
    if (!pendingInviteId) return;
    consolePrint("User cancelled invite manually");
    // Disabled while the request is under way, so a second click cannot send another cancel. A
    // failed reply enables it again; a successful one closes the panel.
    if (auto* content = qobject_cast<WaitingContent*>(waiting.data())) content->cancelButton()->setEnabled(false);
    const QString id = *pendingInviteId;
    consolePrint("[InviteCancel] Calling cancelInvite for " + id);
    QPointer<InviteSession> self(this);
    container_.read(inviteApiServiceProvider)->cancelInvite(id, [self](SocialReply<Done> r) {
        if (!self) return;
        // Only a cancel the server took closes the panel: otherwise the friend can still accept.
        if (r.ok()) {
            consolePrint("[InviteCancel] Success");
            self->closeWaiting();
            showSocialSnack(self->container_, /*% "Invitation cancelled" */ qtTrId("social_invitation_cancelled"), groupToken(self->container_, ThemeToken::noticeGreen), 4000);
        } else {
            consolePrint("[InviteCancel] Failed: " + r.error);
            // The panel may have been closed while the request ran; the cast of a null pointer
            // gives null and the button is skipped.
            if (auto* content = qobject_cast<WaitingContent*>(self->waiting.data())) content->cancelButton()->setEnabled(true);
            showSocialSnack(self->container_,
                            /*% "Could not cancel the invitation: " */ qtTrId("social_could_not_cancel_invitation") + failureTextFor(r.error),
                            groupToken(self->container_, ThemeToken::noticeRed), 4000);
        }
    });
}

// Receives the events passed on by the handler set in showInviteDialog. An event for the pending
// invite closes the waiting panel at once, and its message follows after resultDelayMs.
void InviteSession::onInviteEvent(const QString& inviteId, const QString& event, const Json& metadata) {
    consolePrint("Global invite event received: " + event + " for invite " + inviteId);
    // An empty optional differs from every string, so until an invite has been sent each event is
    // ignored here.
    if (inviteId != pendingInviteId) {
        consolePrint("Ignoring event for different invite: " + inviteId + " (current: " + pendingInviteId.value_or("null") + ")");
        return;
    }
    if (panelOpen) closeWaiting();
    QPointer<InviteSession> self(this);
    // The key is tested before it is indexed, because indexing a const object needs the key to be
    // there. The result is kept as a bool, so the delayed callback does not need the metadata.
    const bool hasRoom = metadata.contains("room_id") && metadata["room_id"].is_string();
    // Waits 300 ms by default, giving the panel time to go before the snack appears. Passing the
    // session as context cancels the callback if the session is destroyed first.
    QTimer::singleShot(resultDelayMs, this, [self, event, hasRoom] {
        if (!self) return;
        // Chosen when the timer fires, not before it, since the panel may have been deleted during
        // the delay. It only serves to pick the theme's colour.
        const QWidget* shown = self->waiting ? self->waiting.data() : self->dialog.data();
        // An acceptance is announced only with a text room_id. One without it, like an event of
        // another name, closes the panel and shows no message.
        if (event == "game_invite_accepted" && hasRoom)
            showSocialSnack(self->container_,
                            //% "%1 has accepted the invitation! The match will start in 5 seconds..."
                            qtTrId("social_invite_accepted_starts").arg(self->displayName),
                            groupToken(shown, ThemeToken::success), 3000);
        else if (event == "game_invite_declined")
            showSocialSnack(self->container_,
                            //% "%1 has declined the invitation"
                            qtTrId("social_invite_declined_by").arg(self->displayName),
                            groupToken(shown, ThemeToken::error), 2000);
    });
}

namespace {

// The invite dialog's widgets; showInviteDialog gives them their looks and behaviour.
struct InviteDialogParts {
    // The pointers in this struct do not own anything: the widgets belong to the panel or to the
    // sliders' box, so the struct can be copied into callbacks freely but is valid only while the
    // panel lives.
    QLabel* heading = nullptr;
    QPushButton* close = nullptr;
    QPushButton* tabX = nullptr;
    QPushButton* tabU = nullptr;
    QLabel* timeHeading = nullptr;
    // In the order of the presets: button i stands for presets[i], and the callbacks rely on that.
    QList<QPushButton*> chipButtons;
    QCheckBox* custom = nullptr;
    // Holds both sliders and their labels, so one setVisible shows or hides the custom time as a
    // whole.
    QWidget* sliders = nullptr;
    QLabel* baseLabel = nullptr;
    QSlider* base = nullptr;
    QLabel* bonusLabel = nullptr;
    QSlider* bonus = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* invite = nullptr;
};

// Heading, game type tabs, time presets, the custom time's sliders and the buttons.
InviteDialogParts layOutInviteDialog(QWidget* panel, const QList<InvitePreset>& presets) {
    // Only structure is built here. Most texts stay empty until restyle in showInviteDialog sets
    // them, which lets a change of language reuse the same widgets.
    InviteDialogParts w;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 16, 20, 16);
    auto* head = new QHBoxLayout;
    w.heading = label(QString(), panel, true);
    setGroupFont(w.heading, 18, QFont::Bold);
    head->addWidget(w.heading, 1);
    w.close = new QPushButton("✕", panel);
    setGlyphButton(w.close, ThemeToken::socialInk, QMargins(8, 4, 8, 4));
    setGroupFont(w.close, 18);
    w.close->setCursor(Qt::PointingHandCursor);
    head->addWidget(w.close);
    column->addLayout(head);

    auto* tabs = new QHBoxLayout;
    w.tabX = new QPushButton(panel);
    w.tabX->setObjectName("inviteTabXiangqi");
    w.tabU = new QPushButton(panel);
    w.tabU->setObjectName("inviteTabHidden");
    w.tabX->setMinimumHeight(34);
    w.tabU->setMinimumHeight(34);
    tabs->addWidget(w.tabX);
    tabs->addWidget(w.tabU);
    column->addLayout(tabs);
    // The stopwatch from the icon font, in the heading's ink: the colour emoji face draws it near-white.
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    auto* timeIcon = new QLabel(kitIconGlyph(MaterialIcon::timerRounded), panel);
    timeIcon->setObjectName("inviteTimeIcon");
    timeIcon->setFont(kitIconFont(16));
    setInk(timeIcon, ThemeToken::socialInk);
    timeRow->addWidget(timeIcon);
    w.timeHeading = label(QString(), panel, true);
    timeRow->addWidget(w.timeHeading, 1);
    column->addLayout(timeRow);
    auto* chips = new QGridLayout;
    chips->setSpacing(12);
    for (int i = 0; i < presets.size(); ++i) {
        auto* b = new QPushButton(presets[i].label, panel);
        b->setObjectName("invitePreset_" + presets[i].key);
        b->setMinimumHeight(34);
        // Three chips to a row: index 4 lands in row 1, column 1.
        chips->addWidget(b, i / 3, i % 3);
        w.chipButtons << b;
    }
    column->addLayout(chips);
    w.custom = new QCheckBox(panel);
    w.custom->setObjectName("inviteCustom");
    setInk(w.custom, ThemeToken::socialInk);
    column->addWidget(w.custom);
    // The dialog grows when the custom time opens, rather than keeping an empty band for it.
    w.sliders = new QWidget(panel);
    auto* sl = new QVBoxLayout(w.sliders);
    w.baseLabel = label(QString(), w.sliders);
    w.base = new QSlider(Qt::Horizontal, w.sliders);
    w.base->setObjectName("inviteBaseSlider");
    // In minutes, while the bonus slider below counts seconds; refresh converts each to
    // milliseconds for its label.
    w.base->setRange(1, 180);
    // No signal is connected yet, so this value moves the slider without reaching
    // choice.customBaseMinutes. A new starting value has to be matched in InviteChoice, or the
    // label and the time sent would differ until the slider moves.
    w.base->setValue(10);
    w.bonusLabel = label(QString(), w.sliders);
    w.bonus = new QSlider(Qt::Horizontal, w.sliders);
    w.bonus->setObjectName("inviteBonusSlider");
    w.bonus->setRange(0, 30);
    // Room for the round handle.
    w.base->setMinimumHeight(24);
    w.bonus->setMinimumHeight(24);
    sl->addWidget(w.baseLabel);
    sl->addWidget(w.base);
    sl->addWidget(w.bonusLabel);
    sl->addWidget(w.bonus);
    column->addWidget(w.sliders);
    auto* buttons = new QHBoxLayout;
    // The secondary beside the filled one is outlined: the field's fill is a well on the dark panel.
    w.cancel = outlinedPill(QString(), "inviteCancel", panel);
    w.invite = accentPill(QString(), "inviteSend", panel);
    buttons->addWidget(w.cancel);
    buttons->addWidget(w.invite);
    column->addSpacing(12);
    // Takes up spare height, keeping the buttons at the bottom edge.
    column->addStretch(1);
    column->addLayout(buttons);
    return w;
}

}  // namespace

std::shared_ptr<InviteSession> showInviteDialog(ProviderContainer& container, QWidget* host, const QString& userId,
                                                const QString& displayName) {
    // No QObject parent is passed: the shared pointers are the owners, and a parent would delete
    // the session a second time.
    auto session = std::make_shared<InviteSession>(container, userId, displayName);
    auto* panel = new ModalPanel(0.9, 0.85, 520);
    panel->setObjectName("inviteDialog");
    session->dialog = panel;
    // Fixed for the life of the dialog. The keys compared and stored below come from this list,
    // while restyle fetches a fresh one for the labels alone.
    const auto presets = invitePresets();
    const InviteDialogParts w = layOutInviteDialog(panel, presets);

    auto chip = [](QPushButton* b, bool on) {
        setInk(b, on ? ThemeToken::socialOnAccent : ThemeToken::socialInk);
        setSurface(b, {on ? ThemeToken::socialAccent : ThemeToken::socialCard, ThemeToken::socialBorder, std::nullopt, 14,
                       -1, 1, QMargins(14, 6, 14, 6)});
        b->setProperty("selected", on);  // a choice: its weight shows which
        setGroupFont(b, 0, on ? QFont::Bold : QFont::Normal);
    };

    // A plain pointer for the widgets' callbacks, which do not keep the session alive. The handler
    // set below and the returned pointer do that, and the session must outlast the panel.
    InviteSession* s = session.get();
    // Draws the widgets from the session's choice and never changes the choice, so each callback
    // first updates the choice and then calls this.
    auto refresh = [=] {
        chip(w.tabX, !s->choice.hidden);
        chip(w.tabU, s->choice.hidden);
        for (int i = 0; i < w.chipButtons.size(); ++i)
            chip(w.chipButtons[i], !s->choice.custom && s->choice.presetKey == presets[i].key);
        w.sliders->setVisible(s->choice.custom);
        // The slider value 10 becomes 600000 ms, and the maximum of 180 becomes 10800000 ms.
        w.baseLabel->setText(/*% "Base Time" */ qtTrId("social_base_time") + ": " + durationText(w.base->value() * 60'000ll));
        w.bonusLabel->setText(/*% "Bonus Time" */ qtTrId("social_bonus_time") + ": " + durationText(w.bonus->value() * 1000ll));
        w.invite->setEnabled(!s->sending);
    };
    auto restyle = [=] {
        // The panel was created without a parent, so until it is placed in the window the look is
        // taken from the host.
        const GroupLook lk = GroupLook::of(panel->parentWidget() ? static_cast<QWidget*>(panel) : host);
        // Sliders and the check box in the dialog's accent, on tracks of its ink.
        useSheetControlColors(panel, lk.text, lk.accent);
        w.heading->setText(/*% "Invite to Play" */ qtTrId("social_invite_play_2"));
        w.tabX->setText(/*% "Xiangqi" */ qtTrId("common_xiangqi"));
        w.tabU->setText(hiddenVariantName());
        w.timeHeading->setText(/*% "Select Time" */ qtTrId("social_select_time"));
        const auto shown = invitePresets();
        // Bounded by both lists, so a fresh list of another length cannot be read past its end.
        for (int i = 0; i < w.chipButtons.size() && i < shown.size(); ++i) w.chipButtons[i]->setText(shown[i].label);
        w.custom->setText(/*% "Customize Time" */ qtTrId("social_customize_time"));
        w.cancel->setText(/*% "Cancel" */ qtTrId("common_cancel"));
        w.invite->setText(/*% "Invite to Play" */ qtTrId("social_invite_play_2"));
        // Needed last because the time labels contain translated words too, and the chips take
        // their colours again.
        refresh();
    };
    QObject::connect(w.tabX, &QPushButton::clicked, panel, [=] { s->choice.hidden = false; refresh(); });
    QObject::connect(w.tabU, &QPushButton::clicked, panel, [=] { s->choice.hidden = true; refresh(); });
    for (int i = 0; i < w.chipButtons.size(); ++i)
        QObject::connect(w.chipButtons[i], &QPushButton::clicked, panel, [=] {
            s->choice.presetKey = presets[i].key;
            // Must come before setChecked. Unticking the box fires toggled(false); with custom
            // already false that handler returns at its first line. In the other order it would go
            // on to reset the presetKey just stored, and no chip would be marked.
            s->choice.custom = false;
            w.custom->setChecked(false);
            refresh();
        });
    QObject::connect(w.custom, &QCheckBox::toggled, panel, [=](bool on) {
        // Lets through only a change the choice does not know yet, which is a click on the box
        // itself.
        if (on == s->choice.custom) return;
        s->choice.custom = on;
        // Cleared in both directions: ticking the box unmarks the chip, and unticking it leaves no
        // chip marked until one is picked.
        s->choice.presetKey.reset();
        refresh();
    });
    QObject::connect(w.base, &QSlider::valueChanged, panel, [=](int v) { s->choice.customBaseMinutes = v; refresh(); });
    QObject::connect(w.bonus, &QSlider::valueChanged, panel, [=](int v) { s->choice.customBonusSeconds = v; refresh(); });
    auto closeDialog = [panel] {
        if (ModalLayer* layer = enclosingModal(panel)) layer->close();
    };
    QObject::connect(w.close, &QPushButton::clicked, panel, closeDialog);
    QObject::connect(w.cancel, &QPushButton::clicked, panel, closeDialog);
    QObject::connect(w.invite, &QPushButton::clicked, panel, [=] {
        // send sets its flag before it returns, so the refresh right after it already disables the
        // button.
        s->send();
        refresh();
    });
    // The session waits for the answers after the dialog has gone.
    auto service = container.read(inviteNotificationServiceProvider);
    // The handler holds its own shared pointer, which keeps the session alive after the panel and
    // its callbacks are gone.
    service->setHandler([session](const QString& id, const QString& event, const Json& meta) {
        session->onInviteEvent(id, event, meta);
    });
    // The home's hidden-piece tab opens on the hidden-piece rules.
    s->choice.hidden = container.read(homeControllerProvider).selectedGameTab == 2;
    // Comes after the tab has been chosen, so restyle, which ends in refresh, marks the right one:
    // with selectedGameTab at 2 that is tabU, with another value tabX.
    followLook(panel, restyle);
    // The sending flag is a plain field without a signal, so a reply cannot tell the button about
    // it. Checking ten times a second enables the button again soon after a failed send; as a
    // child of the panel the timer ends with it.
    auto* poll = new QTimer(panel);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, panel, [=] { w.invite->setEnabled(!s->sending); });
    poll->start();
    // Opened last, when the callbacks and the handler are in place and the first look has been
    // arranged.
    openGroupModal(host, panel, false, "invite");
    return session;
}

}  // namespace pelvaro
