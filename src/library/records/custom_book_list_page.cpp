// The page listing the player's record books.

#include "library/records/records_parts.h"

namespace pelvaro {

using namespace records_parts;

// ---- records list

CustomBookListPage::CustomBookListPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), books_(container.read(customBookListProvider)) {
    setObjectName(QStringLiteral("libraryPage"));
    setProperty("recordsPage", QStringLiteral("list"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The header's second callback, which opens the quick settings on the detail page, reloads the
    // list here; its button therefore gets another glyph below.
    auto* header = new LibraryHeader([this] { container_.read(routerProvider)->pop(); }, [this] { books_->refresh(); }, this);
    if (auto* refresh = header->findChild<QPushButton*>(QStringLiteral("librarySettings"))) refresh->setText(kitIconGlyph(0xe5d5));  // refresh
    outer->addWidget(header);
    // Left empty here; rebuild() fills it with a single widget at a time.
    body_ = new QVBoxLayout;
    body_->setContentsMargins(16, 8, 16, 8);
    outer->addLayout(body_, 1);
    auto* create = wideButton(QString(), this, QStringLiteral("createRecord"));
    keepText(create, /*% "＋  Create New Record" */ QT_TRID_NOOP("library_create_new_record_3"));
    // Passing no book opens the dialog for creating.
    connect(create, &QPushButton::clicked, this, [this] { CustomBookEditDialog::open(container_, this, std::nullopt); });
    outer->addWidget(create, 0, Qt::AlignHCenter);
    outer->addSpacing(16);
    connect(books_.get(), &CustomBookListNotifier::changed, this, [this] { rebuild(); });
    followLookAndLanguage(this, container_, [this, header] {
        // Set inside the callback, so the title is translated again when the language changes.
        header->setTitle(/*% "Personal Game Records" */ qtTrId("library_personal_game_records"));
        setPageLook(this, PageLook::library, container_.read(themeControllerProvider)->colors());
        rebuild();
    });
    // Comes after the connection to changed, so a change announced from within watch() is not
    // missed.
    books_->watch();
}

// Replaces the whole body with one of four views, tested in this order: loading, error, empty,
// grid. A reload with a list already held shows no ring, but an error that remains after loading
// hides even a held list.
void CustomBookListPage::rebuild() {
    retireWidget(content_);
    const auto& state = books_->state();
    QWidget* content = nullptr;
    if (state.loading && !state.list) {
        content = new QWidget(this);
        auto* centre = new QVBoxLayout(content);
        centre->addWidget(new ProgressRing(36, appPrimaryColor(AppColors::of(this)), content), 0, Qt::AlignCenter);
        content->setObjectName(QStringLiteral("recordsLoading"));
    } else if (state.error && !state.loading) {
        content = centredState(this, MaterialIcon::errorOutlineRounded, /*% "Failed to load data" */ qtTrId("library_failed_load_data"),
                               errorText(*state.error));
        content->setObjectName(QStringLiteral("recordsError"));
        // Caps a long error text at six lines plus 4 pixels: a line spacing of 17 gives 106.
        if (auto* line = content->findChild<QLabel*>(QStringLiteral("stateLine")))
            line->setMaximumHeight(QFontMetrics(line->font()).lineSpacing() * 6 + 4);
        auto* retry = wideButton(QStringLiteral("⟳  ") + (/*% "Try again" */ qtTrId("library_try_again_2")), content,
                                 QStringLiteral("recordsRetry"));
        connect(retry, &QPushButton::clicked, this, [this] { books_->refresh(); });
        retryWhenBack(container_, retry);
        // Goes in before the last item of the layout that centredState() made; the cast relies on
        // that layout being a QVBoxLayout.
        static_cast<QVBoxLayout*>(content->layout())->insertWidget(content->layout()->count() - 1, retry, 0, Qt::AlignHCenter);
    } else if (state.loaded().isEmpty()) {
        content = centredState(this, MaterialIcon::menuBookRounded, /*% "You do not have any records yet" */ qtTrId("library_do_not_have_any_records"),
                               /*% "Start creating your own chess collection!" */ qtTrId("library_start_creating_own_chess_collection"));
        content->setObjectName(QStringLiteral("recordsEmpty"));
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("recordsGrid"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* grid = new QWidget;
        auto* layout = new QGridLayout(grid);
        layout->setSpacing(14);
        // Equal stretches keep a lone book at half the width.
        layout->setColumnStretch(0, 1);
        layout->setColumnStretch(1, 1);
        const auto list = state.loaded();
        const int columns = 2;
        // Subtracts the body's two 16 pixel margins and the 14 pixel gap: a page 600 wide gives
        // (600 - 46) / 2 = 277, and the result never falls below 150.
        const int cellW = qMax(150, (width() - 32 - 14) / columns);
        for (int i = 0; i < list.size(); ++i) {
            const CustomBook book = list[i];
            // The callbacks hold the book by value and the page through a guarded pointer, so a
            // card does not depend on the list it was made from. The detail page gets the title
            // along with the id and can show it before its own data arrives.
            QPointer<CustomBookListPage> self(this);
            auto* card = new BookCard(
                book,
                [self, book] {
                    if (self) self->container_.read(routerProvider)->pushPage(new CustomBookDetailPage(self->container_, book.id, book.title));
                },
                [self, book] {
                    if (self) CustomBookEditDialog::open(self->container_, self, book);
                },
                [self, book] {
                    if (self) self->deleteBook(book);
                },
                grid);
            // The height follows the cell width up to 360: 277 / 0.65 * 0.6 gives 255, and wider
            // cells stop at 332.
            card->setFixedHeight(int(qMin(cellW, 360) / 0.65 * 0.6));
            layout->addWidget(card, i / columns, i % columns);
        }
        // The spare height goes to an empty row below the cards: five books fill rows 0 to 2, and
        // (5 + 1) / 2 + 1 stretches row 4. The layout is new each time, so no old stretch has to
        // be cleared.
        layout->setRowStretch(int(list.size() + 1) / columns + 1, 1);
        scroll->setWidget(grid);
        content = scroll;
    }
    // Remembered so that the next rebuild() can retire it.
    content_ = content;
    body_->addWidget(content);
}

// Nothing is deleted until the user confirms. The book is captured by value, since the card and
// the list it came from may have been replaced by then.
void CustomBookListPage::deleteBook(const CustomBook& book) {
    QPointer<CustomBookListPage> self(this);
    confirmDelete(this, /*% "Delete record?" */ qtTrId("library_delete_record"),
                  /*% "Record \"%1\" and all of its games will be deleted." */ qtTrId("library_record_1_all_its_games")
                      .arg(book.title),
                  [self, book] {
                      if (!self) return;
                      // Only a failure is told here; the list is redrawn when books_ emits
                      // changed.
                      self->books_->deleteBook(book.id, [self](RecordsOutcome<bool> outcome) {
                          if (self && !outcome.ok())
                              snack(self, /*% "Could not delete the record: " */ qtTrId("library_could_not_delete_record") + errorText(outcome.error), ThemeToken::recordsSnack);
                      });
                  });
}

}  // namespace pelvaro
