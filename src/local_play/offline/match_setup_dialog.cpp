/*
 * Holds two setup forms: one asks for the game type, time and increment of a match, the other for
 * who plays each side and how long the AI thinks. Both rebuild their whole content when the look
 * or language changes, so the user's choices have to outlive the widgets, in members or by reading
 * the old fields first. The forms only emit signals for their buttons; the show functions place
 * them on a modal layer and close it. The match setup answers through a future, the play settings
 * through a callback.
 */
#include "local_play/offline/match_setup_dialog.h"

#include "core/app_localizations.h"
#include "local_play/offline/dialog_future.h"
#include "local_play/offline/local_dialog_style.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace pelvaro {

namespace {

// The validator keeps out everything but digits, while the input hint merely suggests a keyboard.
// An empty field is still accepted, so matchSetupResultFrom has to cope with one.
QLineEdit* numberField(const QString& text, const LocalDialogPalette&, const QString& name) {
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    field->setFixedSize(72, 38);
    field->setFont(kitTextFont(17, QFont::Bold));
    field->setProperty("woodField", true);
    setInk(field, LocalDialogRole::ink);
    return field;
}

// The field's box: the dialog's field fill inside its edge.
QWidget* fieldBox(QLineEdit* field) {
    auto* box = new QWidget;
    setSurface(box, {LocalDialogRole::field, LocalDialogRole::border, std::nullopt, 10});
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    // Adding the field to the layout also makes it a child of the box, so the two go together when
    // the form is rebuilt.
    lay->addWidget(field);
    return box;
}

// The caller creates the close button, since it keeps the pointer and connects the click; here it
// is only placed.
QHBoxLayout* header(const QString& title, const QString& subtitle, const LocalDialogPalette&, uint icon,
                    QPushButton* close) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* badge = new QLabel(kitIconGlyph(icon));
    badge->setFont(kitIconFont(24));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(44, 44);
    setInk(badge, LocalDialogRole::onAccent);
    setSurface(badge, {LocalDialogRole::accent, LocalDialogRole::accent, std::nullopt, 22, -1, 0});
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(localDialogLabel(title, LocalDialogRole::ink, 20, QFont::Bold));
    // An empty subtitle gets no label, which would otherwise take up a line of its own.
    if (!subtitle.isEmpty()) texts->addWidget(localDialogLabel(subtitle, LocalDialogRole::mutedInk, 13));
    // The texts take the spare width and so push the close button to the far edge.
    row->addLayout(texts, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    return row;
}

QLabel* sectionTitle(const QString& text, const LocalDialogPalette&) {
    QLabel* label = localDialogLabel(text, LocalDialogRole::mutedInk, 12, QFont::Bold);
    // font() hands out the label's font by reference, so a copy is changed and set again.
    QFont f = label->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    label->setFont(f);
    return label;
}

}  // namespace

// Turns the two field texts into milliseconds: "5" and "3" give 300000 and 3000. A text that is no
// number, such as an empty one, falls back to 10 minutes or 0 seconds. A typed 0 for the minutes
// is not replaced; it sets the second value of the result, so "no time" and "nothing entered"
// differ.
MatchSetupResult matchSetupResultFrom(bool isHidden, const QString& minutesText, const QString& secondsText) {
    bool okMinutes = false;
    bool okSeconds = false;
    qint64 minutes = minutesText.trimmed().toLongLong(&okMinutes);
    qint64 seconds = secondsText.trimmed().toLongLong(&okSeconds);
    if (!okMinutes || minutes < 0) minutes = 10;
    if (!okSeconds || seconds < 0) seconds = 0;
    return {isHidden, minutes == 0, minutes * 60 * 1000, seconds * 1000};
}

MatchSetupDialog::MatchSetupDialog(qint64 startTimeMs, qint64 incrementMs, bool isHidden, bool showGameType,
                                   QWidget* parent)
    : QWidget(parent), hidden_(isHidden), showGameType_(showGameType) {
    setObjectName(QStringLiteral("matchSetupDialog"));
    // The fields hold whole units, so the division drops the rest: 90000 ms appears as 1 minute.
    const QString minutes = QString::number(startTimeMs / 60000);
    const QString seconds = QString::number(incrementMs / 1000);
    // On the first run there are no fields yet and the starting values are used. Later runs read
    // the old fields, so a change of theme or language keeps what the user typed.
    followLookAndLanguage(this, [this, minutes, seconds] {
        build(minutes_ ? minutes_->text() : minutes, seconds_ ? seconds_->text() : seconds);
    });
}

void MatchSetupDialog::build(const QString& minutesText, const QString& secondsText) {
    // The old content has to go first, as a widget takes only one layout. The texts passed in were
    // copied out of the old fields before this call.
    clearWidget(this);
    // The cards are created only when the game type is offered, and refreshCards takes null to
    // mean that there are none.
    standard_ = hiddenCard_ = nullptr;
    const bool showGameType = showGameType_;
    const LocalDialogPalette palette = localDialogPalette(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 22);
    column->setSpacing(12);
    close_ = localCloseButton(palette, QStringLiteral("matchSetupClose"));
    connect(close_, &QPushButton::clicked, this, &MatchSetupDialog::closeRequested);
    column->addLayout(header(/*% "Match Setup" */ qtTrId("local_play_match_setup"),
                             /*% "Configure time for the match" */ qtTrId("local_play_configure_time_match"),
                             palette, 0xe8b8, close_));
    if (showGameType) {
        column->addSpacing(4);
        column->addWidget(sectionTitle(/*% "SELECT GAME TYPE" */ qtTrId("local_play_select_game_type"),
                                       palette));
        auto* cards = new QHBoxLayout;
        cards->setSpacing(10);
        standard_ = new QPushButton(/*% "Xiangqi" */ qtTrId("common_xiangqi"));
        standard_->setObjectName(QStringLiteral("matchSetupStandard"));
        hiddenCard_ = new QPushButton(hiddenVariantName());
        hiddenCard_->setObjectName(QStringLiteral("matchSetupHidden"));
        for (QPushButton* card : {standard_, hiddenCard_}) {
            card->setCursor(Qt::PointingHandCursor);
            card->setMinimumHeight(56);
            // Equal stretch gives both cards the same width, whatever the length of their names.
            cards->addWidget(card, 1);
        }
        connect(standard_, &QPushButton::clicked, this, [this] { selectHidden(false); });
        connect(hiddenCard_, &QPushButton::clicked, this, [this] { selectHidden(true); });
        column->addLayout(cards);
    }
    column->addSpacing(4);
    column->addWidget(sectionTitle(/*% "TIME SETTINGS" */ qtTrId("local_play_time_settings"),
                                   palette));
    // Adds one line of label, field and unit to the column. It captures local variables by
    // reference, so it must not be kept beyond this call.
    const auto timeRow = [&](const QString& label, QLineEdit* field, const QString& unit) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(localDialogLabel(label, LocalDialogRole::ink, 15, QFont::DemiBold), 1);
        row->addWidget(fieldBox(field));
        QLabel* unitLabel = localDialogLabel(unit, LocalDialogRole::mutedInk, 14);
        // A common minimum width keeps the two fields in line although their units differ in
        // length.
        unitLabel->setMinimumWidth(64);
        row->addWidget(unitLabel);
        column->addLayout(row);
    };
    minutes_ = numberField(minutesText, palette, QStringLiteral("matchSetupMinutes"));
    seconds_ = numberField(secondsText, palette, QStringLiteral("matchSetupSeconds"));
    timeRow(/*% "Time" */ qtTrId("local_play_time"), minutes_,
            /*% "minutes" */ qtTrId("local_play_minutes"));
    timeRow(/*% "Increment" */ qtTrId("local_play_increment"), seconds_,
            /*% "seconds" */ qtTrId("local_play_seconds"));
    column->addSpacing(6);
    start_ = localFilledButton(/*% "Start Match" */ qtTrId("local_play_start_match"), palette,
                               QStringLiteral("matchSetupStart"));
    // The result is read at the moment of the click, so it includes the last edit and the last
    // card chosen.
    connect(start_, &QPushButton::clicked, this, [this] { emit started(result()); });
    column->addWidget(start_);
    // Runs once the cards exist, because their fonts and colours are set there and not where they
    // are created.
    refreshCards();
}

void MatchSetupDialog::selectHidden(bool hidden) {
    hidden_ = hidden;
    refreshCards();
}

MatchSetupResult MatchSetupDialog::result() const {
    return matchSetupResultFrom(hidden_, minutes_->text(), seconds_->text());
}

void MatchSetupDialog::refreshCards() {
    // Both cards are created together, so testing one is enough.
    if (!standard_) return;
    for (QPushButton* card : {standard_, hiddenCard_}) {
        // True for exactly one card. With hidden_ false, the standard card compares false with
        // false and is selected, while the other compares true with false and is not.
        const bool selected = (card == hiddenCard_) == hidden_;
        card->setProperty("selected", selected);  // a choice: its weight shows which
        card->setFont(kitTextFont(15, selected ? QFont::Bold : QFont::Medium));
        setInk(card, selected ? LocalDialogRole::onAccent : LocalDialogRole::ink);
        setSurface(card, selected ? SurfaceRoles{LocalDialogRole::accent, LocalDialogRole::accent, std::nullopt, 12}
                                  : SurfaceRoles{LocalDialogRole::field, LocalDialogRole::border, LocalDialogRole::accent, 12});
    }
}

QSize MatchSetupDialog::sizeHint() const {
    const int width = 420;
    return {width, qMax(layout()->heightForWidth(width), layout()->sizeHint().height())};
}

void MatchSetupDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalDialogCard(p, rect(), localDialogPalette(this));
}

QFuture<std::optional<MatchSetupResult>> showLocalGameSetupDialog(QWidget* context, qint64 startTimeMs,
                                                                  qint64 incrementMs, bool isHidden,
                                                                  bool showGameType) {
    // Stays empty unless the start button fills it, so closing the dialog in another way yields no
    // setup.
    auto slot = std::make_shared<std::optional<MatchSetupResult>>();
    // Without a widget to show it over, the answer is ready at once and empty, just as if the
    // dialog had been closed.
    if (!context) return readyFuture(std::optional<MatchSetupResult>());
    auto* dialog = new MatchSetupDialog(startTimeMs, incrementMs, isHidden, showGameType);
    ModalLayer::Options options;
    options.label = QStringLiteral("match_setup");
    options.dismissible = true;
    auto* layer = new ModalLayer(context, dialog, options);
    QObject::connect(dialog, &MatchSetupDialog::started, layer, [layer, slot](const MatchSetupResult& result) {
        *slot = result;
        // The result is stored before the close, so it is in place when the closing completes the
        // future.
        layer->close(1);
    });
    QObject::connect(dialog, &MatchSetupDialog::closeRequested, layer, [layer] { layer->close(); });
    // Attached before the layer opens, so the closing cannot be missed.
    auto future = futureOnClose(layer, slot);
    layer->open();
    return future;
}

PlaySettingsDialog::PlaySettingsDialog(StartAction onStart, QWidget* parent)
    : QWidget(parent), onStart_(std::move(onStart)) {
    setObjectName(QStringLiteral("playSettingsDialog"));
    // The choices live in redAi_, blackAi_ and seconds_, so a rebuild needs no values from the old
    // widgets.
    followLookAndLanguage(this, [this] { build(); });
}

void PlaySettingsDialog::build() {
    clearWidget(this);
    const LocalDialogPalette palette = localDialogPalette(this);
    useSheetControlColors(this, palette.ink, palette.accent, palette.onAccent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 22);
    column->setSpacing(12);
    close_ = localCloseButton(palette, QStringLiteral("playSettingsClose"));
    connect(close_, &QPushButton::clicked, this, &PlaySettingsDialog::closeRequested);
    column->addLayout(
        header(/*% "Play Settings" */ qtTrId("local_play_play_settings"), {}, palette, 0xe30f, close_));
    // Side 0 is Red and 1 is Black; in the inner loop 0 is human and 1 is AI. refresh and
    // sideButton use the same indexes into buttons_.
    for (int side = 0; side < 2; ++side) {
        const bool red = side == 0;
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* label = localDialogLabel(red ? /*% "Red Side" */ qtTrId("local_play_red_side")
                                             : /*% "Black Side" */ qtTrId("local_play_black_side"),
                                         red ? ThemeToken::redSideInk : LocalDialogRole::ink,
                                         15, QFont::Bold);
        row->addWidget(label, 1);
        for (int ai = 0; ai < 2; ++ai) {
            auto* b = new QPushButton(ai ? /*% "AI" */ qtTrId("local_play_ai")
                                         : /*% "Human" */ qtTrId("local_play_human"));
            // Gives names such as playSettings_red_ai and playSettings_black_human.
            b->setObjectName(QStringLiteral("playSettings_%1_%2").arg(red ? "red" : "black", ai ? "ai" : "human"));
            b->setCursor(Qt::PointingHandCursor);
            b->setMinimumSize(86, 36);
            // The loop variables are captured by value, as they have moved on by the time of the
            // click.
            connect(b, &QPushButton::clicked, this, [this, red, ai] { red ? setRedIsAi(ai) : setBlackIsAi(ai); });
            buttons_[side][ai] = b;
            row->addWidget(b);
        }
        column->addLayout(row);
    }
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(localDialogLabel(/*% "Thinking time (AI)" */ qtTrId("local_play_thinking_time_ai"),
                                        LocalDialogRole::ink, 15, QFont::DemiBold),
                       1);
    // Created empty; refresh at the end of build writes the time into it.
    timeLabel_ = localDialogLabel({}, LocalDialogRole::accent, 15, QFont::Bold);
    timeRow->addWidget(timeLabel_);
    column->addLayout(timeRow);
    // Continuous from 1.0 to 10.0 s: hundredths of a second on the slider.
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setObjectName(QStringLiteral("playSettingsSlider"));
    slider_->setRange(100, 1000);
    slider_->setValue(int(std::lround(seconds_ * 100)));
    // Connected only after the range and value are set. A new slider stands at 0, so setRange
    // moves it to 100 and signals the change; an earlier connection would then reset seconds_ to
    // 1.0 before setValue had read it.
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        seconds_ = v / 100.0;
        refresh();
    });
    column->addWidget(slider_);
    start_ = localFilledButton(/*% "Start" */ qtTrId("local_play_start"), palette,
                               QStringLiteral("playSettingsStart"));
    // The button asks through a signal instead of calling start itself, so that the owner can
    // close the layer before the callback runs.
    connect(start_, &QPushButton::clicked, this, &PlaySettingsDialog::startRequested);
    column->addWidget(start_);
    // Comes last, because refresh touches all four side buttons and the time label.
    refresh();
}

void PlaySettingsDialog::setRedIsAi(bool ai) {
    redAi_ = ai;
    refresh();
}

void PlaySettingsDialog::setBlackIsAi(bool ai) {
    blackAi_ = ai;
    refresh();
}

void PlaySettingsDialog::setThinkSeconds(double seconds) {
    // Values outside the slider's span are pulled to its ends: 0.5 becomes 1.0 and 12 becomes
    // 10.0.
    seconds_ = qBound(1.0, seconds, 10.0);
    // With its signal let through, the slider would write its rounded value back: 2.3456 sets it
    // to 235, and seconds_ would become 2.35. The blocker keeps the exact value, and refresh is
    // called here instead.
    const QSignalBlocker block(slider_);
    slider_->setValue(int(std::lround(seconds_ * 100)));
    refresh();
}

// Shown to a tenth while seconds_ keeps more: 2.38 reads "2.4s".
QString PlaySettingsDialog::thinkTimeText() const { return QString::number(seconds_, 'f', 1) + QLatin1Char('s'); }

QPushButton* PlaySettingsDialog::sideButton(bool red, bool ai) const { return buttons_[red ? 0 : 1][ai ? 1 : 0]; }

// Hands over the choices as they stand now and closes nothing; an empty callback is passed over.
void PlaySettingsDialog::start() {
    if (onStart_) onStart_(redAi_, blackAi_, seconds_);
}

void PlaySettingsDialog::refresh() {
    for (int side = 0; side < 2; ++side) {
        const bool chosenAi = side == 0 ? redAi_ : blackAi_;
        for (int ai = 0; ai < 2; ++ai) {
            // Exactly one button of each side matches its flag, so the pair always shows a single
            // choice.
            const bool selected = bool(ai) == chosenAi;
            QPushButton* b = buttons_[side][ai];
            b->setProperty("selected", selected);  // a choice: its weight shows which
            b->setFont(kitTextFont(14, selected ? QFont::Bold : QFont::Normal));
            setInk(b, selected ? LocalDialogRole::onAccent : LocalDialogRole::mutedInk);
            setSurface(b, selected ? SurfaceRoles{LocalDialogRole::accent, LocalDialogRole::accent, std::nullopt, 10}
                                   : SurfaceRoles{LocalDialogRole::accent, LocalDialogRole::border, LocalDialogRole::accent, 10, 0});
        }
    }
    timeLabel_->setText(thinkTimeText());
}

QSize PlaySettingsDialog::sizeHint() const {
    const int width = 400;
    // As in the match setup, the ordinary height steps in when heightForWidth gives -1.
    return {width, qMax(layout()->heightForWidth(width), layout()->sizeHint().height())};
}

void PlaySettingsDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintLocalDialogCard(p, rect(), localDialogPalette(this));
}

void showPlaySettingsDialog(QWidget* context, PlaySettingsDialog::StartAction onStart) {
    // Without a widget to show it over, nothing opens and the callback is never called.
    if (!context) return;
    auto* dialog = new PlaySettingsDialog(std::move(onStart));
    ModalLayer::Options options;
    options.label = QStringLiteral("play_settings");
    auto* layer = new ModalLayer(context, dialog, options);
    QObject::connect(dialog, &PlaySettingsDialog::startRequested, layer, [layer, dialog] {
        // The close is requested first, so a callback that opens something else does not find this
        // layer still waiting for an answer.
        layer->close(1);
        dialog->start();
    });
    QObject::connect(dialog, &PlaySettingsDialog::closeRequested, layer, [layer] { layer->close(); });
    layer->open();
}

}  // namespace pelvaro

#include "moc_match_setup_dialog.cpp"
