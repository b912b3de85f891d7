// The page of one record book and its games.

#include "library/records/records_parts.h"

namespace pelvaro {

using namespace records_parts;

namespace {

// A record's cover: its colour (the record's own) woven as the library's cloth, rimmed in gold.
class RecordCover : public QFrame {
public:
    using QFrame::QFrame;
    // update() only schedules a repaint, so several calls before control returns to the event loop
    // end in one paint with the last colour.
    void setCloth(const QColor& cloth) {
        cloth_ = cloth;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ramp is built from the current rectangle at each paint, so it follows a resize.
        // lighter(110) raises the brightness by a tenth, and darker(130) divides it by 1.3.
        QLinearGradient ramp(rect().topLeft(), rect().bottomRight());
        ramp.setColorAt(0, cloth_.lighter(110));
        ramp.setColorAt(1, cloth_.darker(130));
        p.setBrush(ramp);
        p.setPen(QPen(themeTokenOf(this, ThemeToken::recordsCoverRim), 1.5));
        // The pen straddles the outline, so the rectangle shrinks by half of its 1.5 pixels, 0.75,
        // on each side; otherwise the widget's edge would clip the outer half of the rim.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
    }

private:
    QColor cloth_;
};

}  // namespace

// ---- one record

CustomBookDetailPage::CustomBookDetailPage(ProviderContainer& container, qint64 bookId, QString title, QWidget* parent)
    : QWidget(parent),
      container_(container),
      bookId_(bookId),
      title_(std::move(title)),
      books_(container.read(customBookListProvider)),
      entries_(container.read(customBookEntriesProvider(bookId))) {
    setObjectName(QStringLiteral("libraryPage"));
    setProperty("recordsPage", QStringLiteral("detail"));
    // A plain QWidget subclass needs this attribute before a style sheet can paint its background.
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* header = new LibraryHeader([this] { container_.read(routerProvider)->pop(); }, [this] {
        if (auto open = container_.read(quickSettingsLauncherProvider).open) open(this);
    }, this);
    header->setTitle(title_);
    header->titleLabel()->setWordWrap(true);
    outer->addWidget(header);
    cover_ = new RecordCover(this);
    cover_->setObjectName(QStringLiteral("recordCover"));
    cover_->setMinimumHeight(96);
    auto* coverRow = new QHBoxLayout(cover_);
    auto* icon = new QLabel(kitIconGlyph(0xe865), cover_);
    icon->setFont(kitIconFont(40));
    setInk(icon, ThemeToken::recordsCoverInk);
    // The text id is handed over untranslated, unlike the qtTrId() texts in rebuild(), whose
    // labels are made anew on each call.
    auto* heading = keptText(new QLabel(cover_), /*% "Personal Game Records" */ QT_TRID_NOOP("library_personal_game_records"));
    heading->setFont(kitTextFont(18, QFont::Bold));
    setInk(heading, ThemeToken::onScheme);
    heading->setWordWrap(true);
    chip_ = new QLabel(cover_);
    chip_->setObjectName(QStringLiteral("entriesChip"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(heading);
    texts->addWidget(chip_, 0, Qt::AlignLeft);
    coverRow->addWidget(icon);
    coverRow->addLayout(texts, 1);
    auto* coverBox = new QHBoxLayout;
    coverBox->setContentsMargins(16, 4, 16, 8);
    coverBox->addWidget(cover_);
    outer->addLayout(coverBox);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("entriesGrid"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    gridHost_ = new QWidget;
    gridLayout_ = new QGridLayout(gridHost_);
    // The side margins add up to the 32 pixels that entryColumns() and fitEntryCards() subtract,
    // and the spacing below equals kEntryGap. Change them together, or the computed column count
    // and card heights no longer match the grid.
    gridLayout_->setContentsMargins(16, 0, 16, 16);
    gridLayout_->setSpacing(12);
    scroll_->setWidget(gridHost_);
    outer->addWidget(scroll_, 1);
    // Reaching the last 4 pixels asks for more entries: with a maximum of 1000, any new value from
    // 996 on does. Several scroll steps in that zone call loadMore() several times.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= scroll_->verticalScrollBar()->maximum() - 4) entries_->loadMore();
    });
    auto* add = wideButton(QString(), this, QStringLiteral("addGame"));
    keepText(add, /*% "＋  Add" */ QT_TRID_NOOP("library_add_2"));
    connect(add, &QPushButton::clicked, this, [this] { openAddSheet(); });
    outer->addWidget(add, 0, Qt::AlignHCenter);
    outer->addSpacing(14);
    // Both notifiers are connected before the watch() calls at the end, so a change announced from
    // within watch() already reaches the page.
    connect(entries_.get(), &CustomBookEntriesNotifier::changed, this, [this] { rebuild(); });
    connect(books_.get(), &CustomBookListNotifier::changed, this, [this] { rebuildCover(); });
    // The page look is set first, then both parts are redrawn, because cover, cards and their
    // texts take colours and translations at the moment they are built.
    followLookAndLanguage(this, container_, [this] {
        setPageLook(this, PageLook::library, container_.read(themeControllerProvider)->colors());
        rebuildCover();
        rebuild();
    });
    books_->watch();
    entries_->watch();
}

// A book that is not in the list, for instance before the list has loaded, gets the fallback
// colour. The property keeps the plain colour, while the painted cloth is what bookCloth() makes
// of it.
void CustomBookDetailPage::rebuildCover() {
    const auto book = books_->book(bookId_);
    const QColor c = book ? coverColorOr(book->coverColor, kCoverFallback) : kCoverFallback;
    const QColor cloth = bookCloth(c);
    cover_->setProperty("coverColor", c.name(QColor::HexArgb));
    static_cast<RecordCover*>(cover_)->setCloth(cloth);
}

// Redraws the chip and the whole grid from the notifier's state. Just one of four views results:
// an error, a loading ring, the empty state or the cards. The first three return early, as they
// have no cards to size.
void CustomBookDetailPage::rebuild() {
    const auto& state = entries_->state();
    // The total the server told; the entries held until it is known.
    const qint64 shown = state.list ? qMax<qint64>(entries_->total(), state.list->size()) : 0;
    // With 20 entries held and a total of 57 the chip counts 57; with the total still at 0 it
    // counts 20; with no list it counts 0.
    chip_->setText(gameCountText(shown));
    // takeAt() hands the layout item to the caller, and an item does not own its widget, so the
    // two are disposed of separately.
    while (auto* item = gridLayout_->takeAt(0)) {
        if (auto* w = item->widget()) retireWidget(w);
        delete item;
    }
    // An emptied QGridLayout keeps its row stretches. Five cards in two columns put the stretch on
    // row 4; when the list grows to eleven, row 4 holds cards and would swell if the old stretch
    // stayed.
    for (int r = 0; r < gridLayout_->rowCount(); ++r) gridLayout_->setRowStretch(r, 0);
    // Equal columns whatever the count, so a lone card keeps a card's width.
    columns_ = entryColumns();
    // The loop also covers columns left from a wider layout: going from four columns to three sets
    // column 3 back to 0, so it takes no share of the width.
    for (int c = 0; c < qMax(columns_, gridLayout_->columnCount()); ++c) gridLayout_->setColumnStretch(c, c < columns_ ? 1 : 0);
    const int cols = columns_;
    // An error replaces the grid only while no list is held; if a later load fails, the cards
    // already there stay.
    if (state.error && !state.list) {
        auto* e = new QLabel(errorText(*state.error), gridHost_);
        e->setObjectName(QStringLiteral("entriesError"));
        e->setAlignment(Qt::AlignCenter);
        e->setWordWrap(true);
        setInk(e, ThemeToken::recordsAlert);
        gridLayout_->addWidget(e, 0, 0, 1, cols);
        return;
    }
    // Neither a list nor an error counts as still loading.
    if (!state.list) {
        auto* l = new ProgressRing(36, appPrimaryColor(AppColors::of(this)), gridHost_);
        l->setObjectName(QStringLiteral("entriesLoading"));
        gridLayout_->addWidget(l, 0, 0, 1, cols, Qt::AlignCenter);
        return;
    }
    if (state.list->isEmpty()) {
        auto* empty = centredState(gridHost_, MaterialIcon::sportsEsportsRounded, /*% "No games yet" */ qtTrId("library_no_games_yet"), QString());
        empty->setObjectName(QStringLiteral("entriesEmpty"));
        auto* first = wideButton(QStringLiteral("＋  ") + (/*% "Add the first game" */ qtTrId("library_add_first_game")),
                                 empty, QStringLiteral("addFirstGame"));
        connect(first, &QPushButton::clicked, this, [this] { openAddSheet(); });
        // The button goes in before the last item of the layout. The cast relies on centredState()
        // laying its widget out with a QVBoxLayout.
        static_cast<QVBoxLayout*>(empty->layout())->insertWidget(empty->layout()->count() - 1, first, 0, Qt::AlignHCenter);
        gridLayout_->addWidget(empty, 0, 0, 1, cols);
        return;
    }
    const auto list = *state.list;
    for (int i = 0; i < list.size(); ++i) {
        const CustomBookEntry entry = list[i];
        // Each callback holds its own copy of the entry and a guarded pointer to the page, so it
        // depends neither on the notifier's list nor on the page still existing.
        QPointer<CustomBookDetailPage> self(this);
        auto* card = new EntryCard(
            entry, i + 1, [self, entry] { if (self) self->openEntry(entry); },
            [self, entry] { if (self) self->renameEntry(entry); }, [self, entry] { if (self) self->deleteEntry(entry); },
            gridHost_);
        // Cards fill row by row: with three columns, index 7 lands in row 2, column 1.
        gridLayout_->addWidget(card, i / cols, i % cols);
    }
    if (entries_->loadingMore()) {
        auto* more = new ProgressRing(28, appPrimaryColor(AppColors::of(this)), gridHost_);
        more->setObjectName(QStringLiteral("entriesLoadingMore"));
        // The division rounds up to the first row below the cards: seven cards in three columns
        // give (7 + 2) / 3 = 3, after rows 0 to 2. The stretch goes one row further, so the ring
        // keeps a row of its own.
        gridLayout_->addWidget(more, int(list.size() + cols - 1) / cols, 0, 1, cols, Qt::AlignCenter);
    }
    // The cards sit under the header; the room left over goes below them.
    gridLayout_->setRowStretch(int(list.size() + cols - 1) / cols + 1, 1);
    // The cards are new and have no fixed height yet, so they are sized here and not only on a
    // resize.
    fitEntryCards();
}

namespace {
// The collections' least card width: the two grids of game cards look alike.
constexpr int kEntryLeastWidth = 220;
// Must equal the spacing set on gridLayout_ in the constructor.
constexpr int kEntryGap = 12;
// Width divided by height, so a card 220 wide becomes 268 high.
constexpr qreal kEntryAspect = 0.82;
}  // namespace

// n cards need 220n + 12(n - 1) pixels, hence the gap added to both sides of the division. A
// viewport of 732 leaves 700, and 712 / 232 gives 3 columns. The minimum of two holds even where
// the cards then fall below their least width.
int CustomBookDetailPage::entryColumns() const {
    const int room = scroll_->viewport()->width() - 32;
    return qMax(2, (room + kEntryGap) / (kEntryLeastWidth + kEntryGap));
}

// Sets heights only; widths come from the column stretches. With a viewport of 732 and three
// columns, 676 / 3 gives 225, so the cards are 274 high. From a cell width of 320 on the height
// stays at 390. columns_ comes from entryColumns() and is at least 2 here, so the division holds.
void CustomBookDetailPage::fitEntryCards() {
    const int room = scroll_->viewport()->width() - 32 - kEntryGap * (columns_ - 1);
    const int cellW = qMax(150, room / columns_);
    for (auto* card : gridHost_->findChildren<QFrame*>(QStringLiteral("customBookEntryCard"), Qt::FindDirectChildrenOnly))
        card->setFixedHeight(int(qMin(cellW, 320) / kEntryAspect));
}

void CustomBookDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Cards are rebuilt only when the column count changes; otherwise new heights are enough and
    // the existing widgets stay.
    if (entryColumns() != columns_) rebuild();
    else fitEntryCards();
}

void CustomBookDetailPage::openAddSheet() { AddGameSheet::open(container_, this, bookId_); }

// The dialog answers through ModalLayer::closed: saving passes the trimmed text, cancelling passes
// no value. The request to the notifier starts only after that signal.
void CustomBookDetailPage::renameEntry(const CustomBookEntry& entry) {
    auto* panel = new FixedPanel;
    panel->setObjectName(QStringLiteral("renameEntryDialog"));
    panel->setProperty("recordsKind", QStringLiteral("dialog"));
    // Leaves 40 pixels of the window free within 280 to 420: a window of 360 gives 320, one of
    // 1000 gives 420.
    panel->setFixedWidth(qMin(420, qMax(280, window()->width() - 40)));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(22, 20, 22, 18);
    auto* heading = new QLabel(/*% "Rename game" */ qtTrId("library_rename_game"), panel);
    inkText(heading, ThemeToken::recordsText, 18, QFont::Bold);
    col->addWidget(heading);
    auto* field = new QLineEdit(entry.displayTitle, panel);
    field->setObjectName(QStringLiteral("renameField"));
    field->setPlaceholderText(/*% "Game name" */ qtTrId("library_game_name"));
    // The limit also cuts a longer title that is already in the field, so saving it unchanged
    // would store the shortened text.
    field->setMaxLength(120);
    field->setProperty("recordsKind", QStringLiteral("field"));
    setInk(field, ThemeToken::recordsText);
    col->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(/*% "Cancel" */ qtTrId("common_cancel"), panel);
    cancel->setObjectName(QStringLiteral("renameCancel"));
    quietButton(cancel);
    auto* ok = new QPushButton(/*% "Save" */ qtTrId("common_save"), panel);
    ok->setObjectName(QStringLiteral("renameSave"));
    ok->setFont(kitTextFont(15, QFont::Bold));
    ok->setProperty("recordsKind", QStringLiteral("primary"));
    row->addWidget(cancel);
    row->addWidget(ok);
    col->addLayout(row);
    setRecordsLook(panel, AppColors::of(this));
    panel->adjustSize();
    auto* layer = openModal(this, panel, false, QStringLiteral("rename_entry"));
    field->setFocus();
    // Shared by the Save button and the Return key. The layer is the context object of both
    // connections, so they end with it.
    auto accept = [layer, field] { layer->close(field->text().trimmed()); };
    connect(ok, &QPushButton::clicked, layer, accept);
    connect(field, &QLineEdit::returnPressed, layer, accept);
    connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    QPointer<CustomBookDetailPage> self(this);
    // The id is copied because the entry is a reference that may be gone by the time the dialog
    // closes.
    const qint64 id = entry.id;
    connect(layer, &ModalLayer::closed, this, [self, id](const QVariant& result) {
        if (!self || !result.isValid()) return;
        const QString value = result.toString();
        // A name of blanks is empty after trimming and leaves the old title in place.
        if (value.isEmpty()) return;
        // Only a failure is reported here; the grid is redrawn when entries_ emits changed.
        self->entries_->renameEntry(id, value, [self](RecordsOutcome<bool> outcome) {
            if (self && !outcome.ok()) snack(self, /*% "Could not rename the game: " */ qtTrId("library_could_not_rename_game") + errorText(outcome.error), ThemeToken::recordsSnack);
        });
    });
}

void CustomBookDetailPage::deleteEntry(const CustomBookEntry& entry) {
    QPointer<CustomBookDetailPage> self(this);
    // The callback runs after the user has answered, so it takes a copy of the id and not the
    // reference.
    const qint64 id = entry.id;
    confirmDelete(this, /*% "Delete game?" */ qtTrId("library_delete_game"),
                  /*% "Game \"%1\" will be removed from the record." */ qtTrId("library_game_1_will_removed_from")
                      .arg(entry.displayTitle),
                  [self, id] {
                      if (!self) return;
                      self->entries_->deleteEntry(id, [self](RecordsOutcome<bool> outcome) {
                          if (self && !outcome.ok())
                              snack(self, /*% "Could not delete the game: " */ qtTrId("library_could_not_delete_game") + errorText(outcome.error), ThemeToken::recordsSnack);
                      });
                  });
}

void CustomBookDetailPage::openEntry(const CustomBookEntry& entry) {
    auto repo = container_.read(customBookRepositoryProvider);
    QPointer<CustomBookDetailPage> self(this);
    // Opening runs in steps: the annotations are fetched first, then, for a studio entry, the game
    // itself, and only then is the analysis route pushed with the collected values.
    repo->getAnnotations(bookId_, entry.id, [self, repo, entry](RecordsOutcome<CustomBookAnnotations> notes) {
        // If the page was closed or hidden while the request ran, the answer is dropped, so no
        // route is pushed over whatever the user went to.
        if (!self || !self->isVisible()) return;
        std::optional<QStringList> mainLine;
        QVariantList branches;
        // Failed annotations are not reported: the main line and branches stay empty, and the game
        // opens from its source.
        if (notes.ok()) {
            for (const auto& v : notes.value->userVariations) {
                // The first variation with the main line tag wins. A later one with that tag
                // counts as a branch only if the tag also starts with the branch prefix.
                if (!mainLine && v.tag == kMainLineTag) mainLine = v.moves;
                else if (v.tag.startsWith(kBranchTagPrefix)) branches << QVariant::fromValue(v);
            }
        }
        QVariantMap extra{{"openingName", entry.displayTitle},
                          {"bookTitle", /*% "Personal Library" */ qtTrId("library_personal_library")},
                          {"gameTypeId", 2},
                          {"customBookId", self->bookId_},
                          {"customBookEntryId", entry.id}};
        // Visibility is checked again because the studio path gets here after a second request.
        auto go = [self](const QVariantMap& values) {
            if (self && self->isVisible()) self->container_.read(routerProvider)->push(QStringLiteral("/analytic/xiangqi"), values);
        };
        if (entry.sourceType == CustomBookSourceType::studio) {
            repo->getGame(entry.sourceGameId, [self, extra, mainLine, go](RecordsOutcome<CustomGame> game) mutable {
                if (!self || !self->isVisible()) return;
                if (!game.ok()) {
                    // When the studio game cannot be fetched, an annotated main line is enough to
                    // open the entry; without one there are no moves to show and the error is
                    // told.
                    if (!mainLine) {
                        snack(self, /*% "Could not open the game: " */ qtTrId("library_could_not_open_game") + errorText(game.error), ThemeToken::recordsSnack);
                        return;
                    }
                    extra.insert("initialMovesUci", *mainLine);
                    go(extra);
                    return;
                }
                QVariantList variations;
                for (const auto& v : game.value->variations) variations << QVariant::fromValue(v);
                extra.insert("studioGameId", game.value->id);
                if (game.value->initialFen) extra.insert("initialFen", *game.value->initialFen);
                // A main line from the annotations takes precedence over the game's own moves,
                // while the variations come from the game.
                extra.insert("initialMovesUci", mainLine ? *mainLine : game.value->moves);
                extra.insert("initialVariations", variations);
                go(extra);
            });
            return;
        }
        if (!mainLine) {
            // Ids with this prefix are not passed on as a game id; the route then gets just the
            // common values. Branches go along only with an annotated main line.
            if (!entry.sourceGameId.startsWith(QStringLiteral("game_id_"))) extra.insert("gameId", entry.sourceGameId);
        } else {
            extra.insert("initialMovesUci", *mainLine);
            extra.insert("initialVariations", branches);
        }
        go(extra);
    });
}

}  // namespace pelvaro
