// The sheet that adds a game to a record book.

#include "library/records/records_parts.h"

#include "shell/popups/content_height.h"

namespace pelvaro {

using namespace records_parts;

// ---- add-game sheet

AddGameSheet::AddGameSheet(ProviderContainer& container, qint64 bookId, QWidget* parent)
    : QFrame(parent), container_(container), bookId_(bookId) {
    setObjectName(QStringLiteral("addGameSheet"));
    // The frame stays for the sheet's whole life. build() only empties and refills it, so the
    // outer layout is set up just this once.
    frame_ = new SheetFrame(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame_);
    // Built again, on the tab it shows, for every theme and language.
    followLookAndLanguage(this, container_, [this] { build(); });
}

void AddGameSheet::build() {
    // Read before the frame is cleared, since the stack that knows the current tab is a child of
    // the frame and is replaced below. The first build has no stack yet and starts on tab 0.
    const int shown = pages_ ? pages_->currentIndex() : 0;
    clearWidget(frame_);
    // These point at the previous build's buttons, so the list must be empty before the new ones
    // are added, or selectTab() would check an old button.
    tabs_.clear();
    QWidget* frame = frame_;
    auto* col = new QVBoxLayout(frame);
    col->setContentsMargins(16, 10, 16, 12);
    col->addWidget(handleBar(frame), 0, Qt::AlignHCenter);
    auto* heading = new QLabel(/*% "Add game" */ qtTrId("library_add_game"), frame);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    applySheetTitleTextStyle(heading, 20, visualStyle(container_), darkTheme(container_));
    col->addWidget(heading);
    auto* tabRow = new QHBoxLayout;
    // The order here must match the order in which pages are added to the stack below: one index
    // picks both the tab and its page (0 history, 1 system records, 2 studio).
    const QStringList labels{/*% "History" */ qtTrId("common_history"),
                             /*% "System Records" */ qtTrId("library_system_records"), QStringLiteral("Studio")};
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new QPushButton(labels[i], frame);
        tab->setObjectName(QStringLiteral("addGameTab"));
        tab->setFlat(true);
        tab->setCheckable(true);
        // Buttons with the same parent uncheck one another, so selectTab() only has to check the
        // new one.
        tab->setAutoExclusive(true);
        QFont bold = tab->font();
        bold.setBold(true);
        tab->setFont(bold);
        tab->setProperty("recordsKind", QStringLiteral("tab"));
        connect(tab, &QPushButton::clicked, this, [this, i] { selectTab(i); });
        tabs_ << tab;
        tabRow->addWidget(tab, 1);
    }
    col->addLayout(tabRow);
    pages_ = new QStackedWidget(frame);
    // Every build makes this list anew and asks for the games again, so a change of theme or
    // language also refreshes the history.
    pages_->addWidget(historyList());
    pages_->addWidget(sampleList(CustomBookSourceType::xiangqiBook));
    // Made without a parent: the stack takes it over when it is added as the third page.
    auto* studio = new QWidget;
    auto* scol = new QVBoxLayout(studio);
    scol->addStretch();
    auto* icon = new QLabel(iconGlyph(MaterialIcon::editRounded), studio);
    icon->setObjectName(QStringLiteral("studioIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFont(AppFonts::iconFont(56));
    setInk(icon, ThemeToken::recordsTitle);
    auto* text = new QLabel(/*% "Create a blank game to record your own moves and analyze them." */ qtTrId("library_create_blank_game_record_own"),
                           studio);
    text->setObjectName(QStringLiteral("studioText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(kitTextFont(14, QFont::Medium));
    setInk(text, ThemeToken::recordsText);
    auto* make = new QPushButton(QStringLiteral("＋  ") + (/*% "Create new game" */ qtTrId("library_create_new_game")), studio);
    make->setObjectName(QStringLiteral("createBlankGame"));
    ornateButton(make);
    connect(make, &QPushButton::clicked, this, [this] { createBlankGame(); });
    scol->addWidget(icon);
    scol->addWidget(text);
    scol->addWidget(make, 0, Qt::AlignHCenter);
    scol->addStretch();
    pages_->addWidget(studio);
    col->addWidget(pages_, 1);
    setRecordsLook(this, container_.read(themeControllerProvider)->colors());
    // Needed after every build, because the new buttons start unchecked and the new stack starts
    // on its first page. The clamp covers a stack without pages, whose current index is -1.
    selectTab(std::max(shown, 0));
}

AddGameSheet* AddGameSheet::open(ProviderContainer& container, QWidget* host, qint64 bookId) {
    auto* sheet = new AddGameSheet(container, bookId);
    openModal(host, sheet, true, QStringLiteral("add_game"));
    return sheet;
}

// As high as the tab in view holds, up to 70% of the window (what is taller
// scrolls): held at the tallest tab's height, an empty history stood alone in
// two thirds of the window.
QSize AddGameSheet::sizeHint() const {
    // A sheet without a parent is its own window, so there is nothing to measure against and the
    // frame's plain hint is used.
    const QWidget* win = window() != this ? window() : parentWidget();
    if (!win || !layout()) return QFrame::sizeHint();
    // The records sheet pads its tabs and buttons: measured before that, the sheet came out short.
    ensurePolished();
    // As wide as the window, with the height capped: in a window 1000 high the sheet gets at most
    // 700.
    return {win->width(), fittedHeight(this, win->width(), int(win->height() * 0.7), StackPages::current)};
}

// Runs for clicks and at the end of build(). Checking a button from code does not emit clicked, so
// this does not call itself again.
void AddGameSheet::selectTab(int index) {
    pages_->setCurrentIndex(index);
    if (index >= 0 && index < tabs_.size()) tabs_[index]->setChecked(true);
    // sizeHint() follows the page in view, so sizes the layout has cached for the previous page
    // must be dropped.
    if (layout()) layout()->invalidate();
}

namespace {

// Hands back three things: the scroll area as the result, the widget that parents the tiles in
// list, and the layout that places them in col. The scroll area owns the other two.
QScrollArea* tileScroll(QWidget** list, QVBoxLayout** col) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("recordsKind", QStringLiteral("list"));
    *list = new QWidget;
    *col = new QVBoxLayout(*list);
    (*col)->setSpacing(12);
    // The list already has its layout here; QScrollArea needs that order for the contents to show.
    scroll->setWidget(*list);
    return scroll;
}

}  // namespace

// Builds one row for either list and leaves placing it to the caller, which knows the position.
QWidget* AddGameSheet::gameTile(QWidget* list, const QString& titleText, const QString& subtitleText,
                                std::function<void()> onAdd) {
    auto* tile = new QFrame(list);
    tile->setObjectName(QStringLiteral("sampleGameTile"));
    tile->setProperty("recordsKind", QStringLiteral("tile"));
    auto* row = new QHBoxLayout(tile);
    // The icon font's glyph in ink: the text font would leave it to the colour emoji face.
    auto* icon = new QLabel(iconGlyph(MaterialIcon::sportsEsportsRounded), tile);
    icon->setObjectName(QStringLiteral("sampleIcon"));
    icon->setFont(AppFonts::iconFont(26));
    setInk(icon, ThemeToken::recordsTitle);
    auto* texts = new QVBoxLayout;
    auto* title = new OneLineLabel(titleText, tile);
    title->setObjectName(QStringLiteral("sampleTitle"));
    inkText(title, ThemeToken::recordsText, 16, QFont::Bold);
    auto* sub = new OneLineLabel(subtitleText, tile);
    sub->setObjectName(QStringLiteral("sampleSubtitle"));
    inkText(sub, ThemeToken::recordsLabel, 13);
    texts->addWidget(title);
    texts->addWidget(sub);
    auto* add = new QPushButton(/*% "Add" */ qtTrId("library_add"), tile);
    add->setObjectName(QStringLiteral("sampleAdd"));
    ornateButton(add);
    // The sheet is the connection's context, so the click handler goes away with the sheet or with
    // the button, whichever is first.
    connect(add, &QPushButton::clicked, this, std::move(onAdd));
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(add);
    return tile;
}

QWidget* AddGameSheet::sampleList(CustomBookSourceType type) {
    QWidget* list = nullptr;
    QVBoxLayout* col = nullptr;
    QScrollArea* scroll = tileScroll(&list, &col);
    for (int i = 0; i < 10; ++i) {
        // Ids count from 0 and the titles shown count from 1: "game_id_0" is listed as sample game
        // 1.
        const QString id = QStringLiteral("game_id_") + QString::number(i);
        col->addWidget(gameTile(list, /*% "Sample game " */ qtTrId("library_sample_game") + QString::number(i + 1),
                                /*% "Advanced record" */ qtTrId("library_advanced_record"),
                                [this, type, id] { addSampleGame(type, id); }));
    }
    // Takes up the spare height, so the tiles keep to the top instead of spreading out.
    col->addStretch();
    return scroll;
}

// The player's own finished games: each is filed by its id and keeps its
// title, and opens with its moves from the game's record.
QWidget* AddGameSheet::historyList() {
    QWidget* list = nullptr;
    QVBoxLayout* col = nullptr;
    QScrollArea* scroll = tileScroll(&list, &col);
    // Shown until the reply comes, then turned into the error or the empty message, or hidden once
    // there are games to list.
    auto* status = new QLabel(QStringLiteral("…"), list);
    status->setObjectName(QStringLiteral("historyStatus"));
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    status->setFont(kitTextFont(14, QFont::Medium));
    setInk(status, ThemeToken::recordsLabel);
    // A sheet fitted to an empty history keeps some air around its one line.
    status->setMinimumHeight(96);
    // Alone, the status stands in the middle of the list; the games come in above it.
    col->addStretch();
    col->addWidget(status);
    col->addStretch();
    QPointer<AddGameSheet> self(this);
    // Guarded apart from the sheet: a rebuild can replace this list while the request is under
    // way. The status label and the layout belong to the list, so they may be used only while it
    // exists.
    QPointer<QWidget> into(list);
    container_.read(customBookRepositoryProvider)->listHistoryGames(20, [self, into, status, col](RecordsOutcome<QList<RecordableGame>> games) {
        if (!self || !into) return;
        if (!games.ok()) {
            status->setText(errorText(games.error));
            return;
        }
        if (games.value->isEmpty()) {
            status->setText(/*% "No games played yet" */ qtTrId("library_no_games_played_yet"));
            return;
        }
        status->hide();
        // The rows change what the sheet holds: the layer fits it again.
        if (self->layout()) self->layout()->invalidate();
        // Counts up from 0, so the games keep the order of the reply and stay above the first
        // stretch: after three games that stretch has moved from place 0 to place 3.
        int at = 0;
        for (const RecordableGame& g : *games.value) {
            // This text is also filed as the entry's title, so an added game keeps the wording of
            // the language in force when the list was filled.
            const QString title = g.opponent.isEmpty()
                                      ? /*% "Game" */ qtTrId("library_game")
                                      : /*% "Game vs " */ qtTrId("library_game_vs") + g.opponent;
            // The day is given by the player's local clock; a game without a start time gets an
            // empty second line.
            const QString played = g.startedAt ? /*% "Played on " */ qtTrId("library_played") +
                                                     g.startedAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                                               : QString();
            // Copied for the click handler, which runs long after the reply's list is gone.
            const QString id = g.gameId;
            col->insertWidget(at++, self->gameTile(into, title, played, [self, id, title] {
                if (self) self->addHistoryGame(id, title);
            }));
        }
    });
    return scroll;
}

void AddGameSheet::addHistoryGame(const QString& gameId, const QString& title) {
    addEntry(CustomBookSourceType::gameHistory, gameId, title);
}

void AddGameSheet::addSampleGame(CustomBookSourceType type, const QString& sourceGameId) {
    addEntry(type, sourceGameId, /*% "Custom game" */ qtTrId("library_custom_game"));
}

// Files one entry in this sheet's book, for history and sample games alike. Success closes the
// sheet, while an error leaves it open for another try.
void AddGameSheet::addEntry(CustomBookSourceType type, const QString& sourceGameId, const QString& title) {
    QPointer<AddGameSheet> self(this);
    // Taken now, while the sheet is in its window: the message is shown on the window because the
    // sheet itself closes on success.
    QPointer<QWidget> host(window());
    container_.read(customBookEntriesProvider(bookId_))
        ->addEntry(type, sourceGameId, title, std::nullopt, std::nullopt, [self, host](RecordsOutcome<CustomBookEntry> outcome) {
                       if (!self) return;
                       ModalLayer* layer = enclosingLayer(self);
                       // The reply can come after the player has dismissed the sheet; then it
                       // neither shows a message nor closes the layer a second time.
                       if (!layer || layer->isClosing()) return;
                       if (outcome.ok()) {
                           snack(host, /*% "Added to record successfully!" */ qtTrId("library_added_record_successfully"),
                                 ThemeToken::recordsAdded);
                           layer->close();
                       } else {
                           snack(host, errorText(outcome.error), ThemeToken::recordsAlert);
                       }
                   });
}

// Works in two steps: the game is stored first, then an entry naming its id is added to the book.
// If the second step fails, the stored game is deleted again.
void AddGameSheet::createBlankGame() {
    const RecordTime now = RecordTime::nowLocal();
    CustomGame game;
    game.id = QStringLiteral("draft-") + QString::number(now.microsSinceEpoch());
    game.title = /*% "Custom game" */ qtTrId("library_custom_game");
    game.createdAt = game.updatedAt = now;
    // Both are fetched up front and captured, so the later steps need nothing from the sheet and
    // still run if it has been closed meanwhile.
    auto repo = container_.read(customBookRepositoryProvider);
    auto entries = container_.read(customBookEntriesProvider(bookId_));
    QPointer<AddGameSheet> self(this);
    QPointer<QWidget> host(window());
    // Only reports, and only while the sheet is open. Undoing a stored game is left to the caller,
    // since that must happen either way.
    auto fail = [self, host](const QString& error) {
        if (!self || !enclosingLayer(self) || enclosingLayer(self)->isClosing()) return;
        snack(host, /*% "Could not create the game: " */ qtTrId("library_could_not_create_game") + errorText(error), ThemeToken::recordsSnack);
    };
    repo->createGame(game, [repo, entries, self, host, fail](RecordsOutcome<CustomGame> created) {
        if (!created.ok()) {
            fail(created.error);
            return;
        }
        // Copied out of the reply for the inner callback. From here on the id in the reply counts,
        // not the draft id sent.
        const CustomGame stored = *created.value;
        // Called without checking the sheet: the game is already stored and needs its entry even
        // if the player has left.
        entries->addEntry(CustomBookSourceType::studio, stored.id, stored.title, std::nullopt, std::nullopt,
                          [repo, stored, self, host, fail](RecordsOutcome<CustomBookEntry> added) {
                              // Comes before the check of the sheet, so that a failed entry is
                              // cleaned up even when nobody is there to see the message.
                              if (!added.ok()) {
                                  // Only a refused entry leaves the game pointing nowhere.
                                  repo->deleteGame(stored.id, {});
                                  fail(added.error);
                                  return;
                              }
                              if (!self) return;
                              ModalLayer* layer = enclosingLayer(self);
                              if (!layer || layer->isClosing()) return;
                              snack(host, /*% "New game created." */ qtTrId("library_new_game_created"), ThemeToken::recordsSnack);
                              layer->close();
                          });
    });
}

}  // namespace pelvaro
