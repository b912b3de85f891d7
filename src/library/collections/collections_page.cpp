/*
 * Draws one library category as a searchable grid of book covers, or, for tournaments, a grid of
 * years to choose from first. Typing, resizes, year choices, page buttons and provider updates all
 * end in show_(), which asks the provider for the category's data and rebuilds the area under the
 * search field from query_, year_ and page_. Searching and paging work on the list already
 * received. The free functions hold the size arithmetic, and layoutKey() uses them to tell whether
 * a resize calls for a rebuild. A click on a cover leads to that collection's own route.
 */
#include "library/collections/collections_page.h"

#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "library/collections/collection_games_page.h"
#include "library/library_models.h"
#include "library/library_repository.h"
#include "library/library_views.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "shell/popups/sheet_look.h"
#include "shell/retry_when_back.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/quick_settings_entry.h"
#include "services/network_providers.h"
#include "shell/router.h"
#include "shell/shell_state.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <cmath>

namespace pelvaro {

// Codes not listed here get the general library title, so the header is never blank. The quoted
// text before each qtTrId call is the source text lupdate stores for that id, so the two must stay
// together.
QString categoryTitle(const QString& c) {
    if (c == QLatin1String("opening")) return /*% "Opening Books" */ qtTrId("library_opening_books");
    if (c == QLatin1String("mid-games")) return /*% "Mid-game Books" */ qtTrId("library_mid_game_books");
    if (c == QLatin1String("end-games")) return /*% "Endgame Books" */ qtTrId("library_endgame_books");
    if (c == QLatin1String("selected-games")) return /*% "Selected Games" */ qtTrId("library_selected_games");
    if (c == QLatin1String("tournaments"))
        return /*% "Tournaments & Events" */ qtTrId("library_tournaments_events");
    if (c == QLatin1String("puzzles")) return /*% "Puzzles" */ qtTrId("library_puzzles");
    return /*% "Xiangqi Library" */ qtTrId("library_xiangqi_library");
}

int collectionsColumns(qreal w) {
    // Three columns as on a phone; a wide window adds columns rather than
    // growing cards past a book's size.
    constexpr qreal kWidestCard = 200;
    // n cards have n - 1 gaps, so 12 is added back before dividing by card plus gap. At w = 1000
    // that is 980 / 212 = 4.6, rounded up to 5 columns; rounding up is what keeps a card from
    // exceeding 200. At w = 375 the sum gives 2 and the minimum of 3 applies.
    return qMax(3, int(std::ceil((w - 2 * 16 + 12) / (kWidestCard + 12))));
}

// Shares what the side margins and gaps leave: at w = 1000, (1000 - 32 - 48) / 5 = 184. It can be
// negative for a very narrow widget, which collectionsPerPage() allows for.
qreal collectionsCardWidth(qreal w) {
    const int columns = collectionsColumns(w);
    return (w - 2 * 16 - (columns - 1) * 12) / columns;
}

// Counts whole rows only, then multiplies by the columns. With w = 1000 and h0 = 800, h is 640 and
// a card 283 high, so 608 / 299 gives 2 rows and 10 items. At least one row is always counted, so
// the result can be used as a divisor.
int collectionsPerPage(qreal w, qreal h0, bool hasItems) {
    const qreal h = h0 - 60 - 40 - (hasItems ? 60 : 0);
    const qreal cardH = collectionsCardWidth(w) / 0.65;
    const int rows = cardH > 0 ? int(std::floor((h - 2 * 16) / (cardH + 16))) : 1;
    return qMax(rows, 1) * collectionsColumns(w);
}

// Matches the lowered query anywhere in the shown title or the description and keeps the order of
// the list. A missing description counts as empty text, and an empty query returns the list whole.
QList<LibraryCollectionItem> filterCollections(const QList<LibraryCollectionItem>& items, const QString& query) {
    if (query.isEmpty()) return items;
    const QString q = query.toLower();
    QList<LibraryCollectionItem> out;
    for (const auto& item : items)
        if (item.shownTitle().toLower().contains(q) || item.description.value_or(QString()).toLower().contains(q)) out << item;
    return out;
}

namespace {
// The books' titles in the app's language where the route names none.
QString shownLanguage() {
    const AppLocalizations* table = AppLocalizations::current();
    return table ? table->languageCode() : QStringLiteral("vi");
}
}  // namespace

XiangqiCollectionsPage::XiangqiCollectionsPage(ProviderContainer& container, const NavigationState& state, QWidget* parent)
    : QWidget(parent), container_(container), category_(collectionsCategory(state)) {
    setObjectName(QStringLiteral("libraryPage"));
    setAttribute(Qt::WA_StyledBackground);
    lang_ = normalizeLibraryLang(state.queryValue(QStringLiteral("lang")));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    header_ = new LibraryHeader([this] { goBack(); }, [this] {
        if (auto open = container_.read(quickSettingsLauncherProvider).open) open(this);
    }, this);
    outer->addWidget(header_);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("collectionsSearch"));
    addSearchGlyph(search_);
    addClearButton(search_);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(search_);
    outer->addLayout(searchRow);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(16, 8, 16, 8);
    outer->addLayout(body_, 1);
    debounce_.setSingleShot(true);
    debounce_.setInterval(300);
    // Each keystroke restarts the timer, so the grid is rebuilt once, 300 ms after typing pauses,
    // and not for every letter.
    connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(); });
    connect(&debounce_, &QTimer::timeout, this, [this] {
        query_ = search_->text().trimmed();
        // The page number belonged to the former result list, so a new query begins at its first
        // page.
        page_ = 1;
        show_();
    });
    // Texts and colours set here must be set again after a switch of theme or language; those
    // inside the content come back through show_().
    followLookAndLanguage(this, container_, [this] {
        setPageLook(this, PageLook::library, container_.read(themeControllerProvider)->colors());
        header_->setTitle(categoryTitle(category_));
        search_->setPlaceholderText(/*% "Search by name..." */ qtTrId("library_search_by_name"));
        setClearButtonInk(search_->findChild<QAction*>(QStringLiteral("clearButton")),
                          sheetLook(container_.read(themeControllerProvider)->colors().isDark()).mutedInk);
        // The first content waits for the page's first size (it comes before
        // the first frame): built at once, it was built again at that size.
        if (!shownLayout_.isEmpty()) show_();
    });
}

void XiangqiCollectionsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget is shown again whenever it returns from being hidden; the flag keeps the view
    // logged once per page object.
    if (analyticsSent_) return;
    analyticsSent_ = true;
    if (auto analytics = container_.read(analyticsProvider)) analytics->logViewCollection(category_, categoryTitle(category_));
}

// What of the page's size its content depends on: a resize that keeps it keeps the content.
QString XiangqiCollectionsPage::layoutKey() const {
    // The height counts only through the items per page, so a few pixels more or less that leave
    // the row count alone cause no rebuild. The 600 test is the one that chooses 3 or 4 columns
    // for the years in show_(); the two must change together.
    return QStringLiteral("%1/%2/%3/%4")
        .arg(width() > 600)
        .arg(collectionsPerPage(width(), height() - 120, true))
        .arg(collectionsCardWidth(width()))
        .arg(collectionsColumns(width()));
}

void XiangqiCollectionsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // shownLayout_ is empty until show_() has run, so the first resize always differs and builds
    // the first content.
    if (layoutKey() != shownLayout_) show_();
}

// Moves between the year list (no year) and one year's tournaments. Page and query start afresh,
// as both belonged to the list being left.
void XiangqiCollectionsPage::selectYear(std::optional<int> year) {
    year_ = year;
    page_ = 1;
    query_.clear();
    // With signals on, clear() would start the debounce timer and rebuild the page a second time
    // 300 ms after the show_() below.
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    show_();
}

// Rebuilds everything below the search field for the current state: loading, error, years, nothing
// found, or the grid with its pager. The checks run in that order, and each of the early ones
// returns, so value() is reached only when there is data.
void XiangqiCollectionsPage::show_() {
    const bool tournaments = category_ == QLatin1String("tournaments");
    const QString key = container_.read(deploymentSettingsProvider)->serverKey;
    // The year is part of the key, with 0 standing for none, so each tournament year has its own
    // data. A language named by the route goes before the app's.
    const auto& provider = categoryBooksProvider(
        CategoryBooksKey{category_, lang_.value_or(shownLanguage()), key, tournaments && year_ ? *year_ : 0});
    sub_ = container_.listen(provider, [this](const AsyncValue<CategoryBooksData>&) {
        // Queued because show_() assigns sub_ anew; called directly, it would replace the
        // subscription whose callback is still running.
        QMetaObject::invokeMethod(this, [this] { show_(); }, Qt::QueuedConnection);
    });
    const auto value = container_.read(provider);
    // Recorded before the early returns, so the loading and error views also count as shown for
    // the resize and language checks.
    shownLayout_ = layoutKey();
    // The header and search field are outside content_, so the typed text and the cursor survive
    // each rebuild.
    retireWidget(content_);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("collectionsContent"));
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(content_, 1);
    // The year list is not filtered by query_, so it has no search field.
    search_->setVisible(!(tournaments && !year_));
    if (value.isLoading()) {
        col->addWidget(new LoadingView(content_, 40, /*% "Loading…" */ qtTrId("library_loading")), 1);
        return;
    }
    if (value.hasError()) {
        // The icon font's sign in the error ink, as the other error states draw it: the text font has no "⚠".
        auto* sign = new QLabel(iconGlyph(MaterialIcon::warningAmberRounded), content_);
        sign->setObjectName(QStringLiteral("collectionsErrorSign"));
        sign->setFont(AppFonts::iconFont(40));
        setInk(sign, ThemeToken::errorInk);
        auto* title = new QLabel(/*% "Could not load category" */ qtTrId("library_could_not_load_category"), content_);
        title->setObjectName(QStringLiteral("collectionsErrorTitle"));
        auto* detail = new QLabel(libraryFailureText(value.error()), content_);
        detail->setObjectName(QStringLiteral("collectionsErrorText"));
        detail->setProperty("muted", true);
        detail->setWordWrap(true);
        auto* retry = new QPushButton(/*% "⟳ Retry" */ qtTrId("library_retry"), content_);
        retry->setObjectName(QStringLiteral("collectionsRetry"));
        retry->setProperty("accent", true);
        // The failed result is dropped first; show_() then listens to and reads the provider
        // again, and draws whatever state it finds.
        connect(retry, &QPushButton::clicked, this, [this, &provider] {
            container_.invalidate(provider);
            show_();
        });
        retryWhenBack(container_, retry);
        col->addStretch(1);
        col->addWidget(sign, 0, Qt::AlignHCenter);
        col->addWidget(title, 0, Qt::AlignHCenter);
        col->addWidget(detail, 0, Qt::AlignHCenter);
        col->addWidget(retry, 0, Qt::AlignHCenter);
        col->addStretch(1);
        return;
    }
    const CategoryBooksData& books = value.value();
    auto emptyView = [&](const QString& text) {
        auto* label = new QLabel(text, content_);
        label->setObjectName(QStringLiteral("collectionsEmpty"));
        label->setAlignment(Qt::AlignCenter);
        col->addWidget(label, 1);
    };
    if (tournaments && !year_) {
        const QList<qint64> years = books.years.value_or(QList<qint64>());
        // A missing list of years and an empty one are treated alike. The lambda returns nothing,
        // so its call can be returned from this void method.
        if (years.isEmpty()) return emptyView(/*% "No data for this category" */ qtTrId("library_no_data_category"));
        auto* summary = new QLabel(/*% "Total %1 tournaments" */ qtTrId("library_total_1_tournaments").arg(books.totalCollections), content_);
        summary->setObjectName(QStringLiteral("yearsSummary"));
        col->addWidget(summary);
        auto* grid = new QGridLayout;
        const int columns = width() > 600 ? 4 : 3;
        for (int i = 0; i < years.size(); ++i) {
            const int y = int(years[i]);
            auto* tile = new QPushButton(QStringLiteral("🏆\n%1").arg(y), content_);
            tile->setObjectName(QStringLiteral("year-%1").arg(y));
            tile->setMinimumHeight(90);
            tile->setFont(kitTextFont(18, QFont::Bold));
            connect(tile, &QPushButton::clicked, this, [this, y] { selectYear(y); });
            // Fills row by row: with 4 columns, i = 5 goes to row 1, column 1.
            grid->addWidget(tile, i / columns, i % columns);
        }
        col->addLayout(grid);
        col->addStretch(1);
        return;
    }
    const auto filtered = filterCollections(books.collections.value_or(QList<LibraryCollectionItem>()), query_);
    if (filtered.isEmpty()) {
        if (!query_.isEmpty()) {
            emptyView(/*% "No results for" */ qtTrId("library_no_results") + " \"" + query_ + "\"");
            auto* clear = new QPushButton(/*% "✕ Clear filter" */ qtTrId("library_clear_filter"), content_);
            // Calls show_() itself so the full list comes back at once, without waiting for the
            // debounce that clearing the field starts.
            connect(clear, &QPushButton::clicked, this, [this] { search_->clear(); query_.clear(); page_ = 1; show_(); });
            col->addWidget(clear, 0, Qt::AlignHCenter);
        } else {
            emptyView(/*% "No data for this category" */ qtTrId("library_no_data_category"));
        }
        return;
    }
    auto* count = new QLabel(/*% "Found %n collection(s)" */ qtTrId("library_found_collections", int(filtered.size())), content_);
    count->setObjectName(QStringLiteral("collectionsCount"));
    count->setProperty("muted", true);
    col->addWidget(count);
    // Must stay the same call as in layoutKey(); otherwise a resize could change the page size
    // without a rebuild.
    const int perPage = collectionsPerPage(width(), height() - 120, true);
    // Rounds up, so a part-filled last page counts: 23 items at 10 a page give (23 + 9) / 10 = 3.
    const int pages = qMax(1, int((filtered.size() + perPage - 1) / perPage));
    page_ = qBound(1, page_, pages);  // a larger window may leave the page beyond the last
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(16);
    const qreal cardW = collectionsCardWidth(width());
    const int columns = collectionsColumns(width());
    // Page 3 of 23 items at 10 a page runs from i = 20 to 22; the upper limit is cut to the list's
    // length.
    for (int i = (page_ - 1) * perPage; i < qMin<int>(int(filtered.size()), page_ * perPage); ++i) {
        // A copy, since filtered ends with this call while the click handler below keeps its item
        // for as long as the tile lives.
        const LibraryCollectionItem item = filtered[i];
        auto* tile = new QPushButton(content_);
        tile->setObjectName(QStringLiteral("collection-%1").arg(item.id));
        tile->setFixedSize(int(cardW), int(cardW / 0.65));
        tile->setProperty("libraryBare", true);
        auto* cover = new CoverImage(item.thumbUrl().value_or(QString()),
                                     item.shownTitle() + (/*% "\n%1 games" */ qtTrId("library_1_games")).arg(item.gameCount), i, tile);
        cover->setGeometry(0, 0, tile->width(), tile->height());
        // The cover fills the whole tile and would take its clicks; this lets them through to the
        // button.
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(tile, &QPushButton::clicked, this, [this, item] { openCollection(item); });
        const int local = i - (page_ - 1) * perPage;
        grid->addWidget(tile, local / columns, local % columns, Qt::AlignLeft | Qt::AlignTop);
    }
    // The empty column after the last card takes the spare width, so the fixed-size cards stay
    // together on the left.
    grid->setColumnStretch(columns, 1);
    col->addLayout(grid);
    col->addStretch(1);
    if (pages > 1) {
        auto* row = new QHBoxLayout;
        auto* prev = new QPushButton(/*% "‹ Previous" */ qtTrId("library_previous"), content_);
        prev->setObjectName(QStringLiteral("collectionsPrevious"));
        prev->setEnabled(page_ >= 2);
        auto* label = new QLabel(/*% "Page %1 / %2" */ qtTrId("library_page_1_2").arg(page_).arg(pages), content_);
        label->setObjectName(QStringLiteral("collectionsPager"));
        auto* next = new QPushButton(/*% "Next ›" */ qtTrId("library_next"), content_);
        next->setObjectName(QStringLiteral("collectionsNext"));
        next->setEnabled(page_ < pages);
        // The button is disabled on page 1, and show_() clamps page_ again, so the number stays in
        // range.
        connect(prev, &QPushButton::clicked, this, [this] { --page_; show_(); });
        connect(next, &QPushButton::clicked, this, [this] { ++page_; show_(); });
        row->addStretch(1);
        row->addWidget(prev);
        row->addWidget(label);
        row->addWidget(next);
        row->addStretch(1);
        col->addLayout(row);
    }
}

// Builds the collection's location with what its page needs to draw before any data arrives. lang
// and cover are added only when known, so an absent value is not sent as an empty one.
void XiangqiCollectionsPage::openCollection(const LibraryCollectionItem& item) {
    const auto thumb = item.thumbUrl();
    consolePrint(QStringLiteral("📚 Navigate to collection %1: thumb_url=%2").arg(item.id).arg(thumb.value_or("null")));
    QVector<QPair<QString, QString>> query{{QStringLiteral("title"), item.shownTitle()}};
    addCollectionTitles(query, item.titleVi, item.titleEn);
    query.append({QStringLiteral("category"), category_});
    if (lang_) query.append({QStringLiteral("lang"), *lang_});
    if (thumb) query.append({QStringLiteral("cover"), *thumb});
    container_.read(routerProvider)->go(buildLocation(QStringLiteral("/book/xiangqi/collections/") + QString::number(item.id), query));
}

void XiangqiCollectionsPage::goBack() {
    // Inside a tournament year, back leads to the list of years; only from there does it leave the
    // page.
    if (category_ == QLatin1String("tournaments") && year_) {
        selectYear(std::nullopt);
        return;
    }
    // The tab is set before the route changes, so the home page can find it when it opens.
    container_.set(homeTabIndexProvider, 3);
    container_.read(routerProvider)->go(QStringLiteral("/"));
}

}  // namespace pelvaro

#include "moc_collections_page.cpp"
