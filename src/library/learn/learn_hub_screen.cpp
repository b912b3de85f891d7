/*
 * The code lays out a scrolling library page from provider state and runs a guided tour over it.
 * Header, scroll area and tour object are made once in the constructor, while the cards and
 * shelves inside the scroll area come from rebuild(), which makes a new body and swaps it in when
 * library data, look, language or the narrow form changes. Pointers to those cards therefore go
 * stale, so promo_ and records_ are set again in each build and the tour asks for them when it
 * needs them. Taps read the router at that moment and push a route or a page. The tour starts from
 * showEvent() and waits for the categories before it opens.
 */
#include "library/learn/learn_hub_screen.h"

#include "core/app_localizations.h"
#include "shell/keep_translated.h"
#include "core/theme_controller.h"
#include "library/library_repository.h"
#include "library/library_views.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/route_table.h"
#include "shared/widgets/promo_card_entry.h"
#include "shell/router.h"
#include "shell/shell_state.h"
#include "core/scaling.h"
#include "shared/widgets/header_cards.h"
#include "shared/widgets/widget_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace pelvaro {

namespace {

// Pairs a category key with a translation id instead of a text. qtTrId() runs when a shelf is
// built, so the static table isn't tied to the language in use at startup.
struct ShelfTitle {
    const char* key;
    const char* textId;
};
// The order here is the order of the shelves on the page. A key must equal the category's own key
// exactly, and it also goes into the routes and object names. The //% lines hold the source text
// for the id that follows and must stay directly before it.
const ShelfTitle kShelves[] = {//% "📖 Opening"
                               {"opening", QT_TRID_NOOP("library_shelf_opening")},
                               //% "⚔️ Mid-game"
                               {"mid-games", QT_TRID_NOOP("library_shelf_mid_games")},
                               //% "🏁 End-game"
                               {"end-games", QT_TRID_NOOP("library_shelf_end_games")},
                               //% "🏆 Selected Games"
                               {"selected-games", QT_TRID_NOOP("library_shelf_selected_games")},
                               //% "🏅 Tournaments"
                               {"tournaments", QT_TRID_NOOP("library_shelf_tournaments")}};

QFrame* card(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setProperty("card", true);
    return f;
}

// Stands in for the personal records list until that page exists.
QWidget* markedRecordsPage(ProviderContainer& container) {
    // Made without a parent, because the caller hands the page to the router. The header's handler
    // keeps a reference to the container, which must outlive the page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("libraryPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    auto* header = new LibraryHeader([&container] { container.read(routerProvider)->pop(); }, {}, page);
    header->setTitle(/*% "Personal Game Records" */ qtTrId("library_personal_game_records"));
    col->addWidget(header);
    auto* later = new QLabel(/*% "Personal records — coming soon" */ qtTrId("library_personal_records_coming_soon"), page);
    later->setObjectName(QStringLiteral("recordsLater"));
    later->setAlignment(Qt::AlignCenter);
    col->addWidget(later, 1);
    // Its look once its children exist: set first, the sheet was resolved again for each child as it came.
    setPageLook(page, PageLook::library, container.read(themeControllerProvider)->colors());
    return page;
}

}  // namespace

// Builds the address a tapped book opens. Id 7 with title "Abc", no Vietnamese title, English
// title "Def" and key "opening" gives
// /book/xiangqi/collections/7?lang=vi&title=Abc&titleEn=Def&category=opening. Titles and key are
// encoded because a bare "&" or "#" in them would cut the query short.
QString shelfBookRoute(const ShelfBook& book, const QString& categoryKey) {
    QString route = QStringLiteral("/book/xiangqi/collections/") + QString::number(book.id) +
                    QStringLiteral("?lang=vi&title=") + encodeLocationComponent(book.title);
    if (!book.titleVi.isEmpty()) route += QStringLiteral("&titleVi=") + encodeLocationComponent(book.titleVi);
    if (!book.titleEn.isEmpty()) route += QStringLiteral("&titleEn=") + encodeLocationComponent(book.titleEn);
    return route + QStringLiteral("&category=") + encodeLocationComponent(categoryKey);
}

// Both limits are strict: 599 by 800 is narrow, while 600 by 800 and a square 500 by 500 are not.
bool learnNarrowForm(const QSize& window) { return window.width() < 600 && window.height() > window.width(); }

// The screen is also the QObject parent, so the tour is destroyed with its page.
LearnTutorial::LearnTutorial(ProviderContainer& container, LearnHubScreen* screen)
    : QObject(screen), container_(container), screen_(screen) {}

// Can be called on every show: started_ lets the first call through and turns later ones away.
// Only a failed library load clears it again, in openWhenLoaded().
void LearnTutorial::pageShown() {
    if (started_ || !screen_) return;
    started_ = true;
    if (container_.read(tutorialFlagsProvider)->hasShownLearnTutorial()) return;
    container_.read(coachClockProvider)->schedule(delayMs, this, [this] { openWhenLoaded(); });
}

// Each run looks at the state afresh and ends in one of four ways: it gives up, tries again
// shortly, leaves the check to the next visit, or opens the overlay. A non-null overlay_ keeps a
// second tour from opening over the first.
void LearnTutorial::openWhenLoaded() {
    // Skipped for this page when the Learn tab is no longer in front; the flag stays false.
    if (!screen_ || !screen_->isVisible() || container_.read(homeTabIndexProvider) != 3 || overlay_) return;
    // The tour waits for the page's library, and a page showing that it could
    // not load gets none (the next visit tries again).
    const auto categories = container_.read(libraryCategoriesProvider);
    // Polls every 100 ms while loading. The checks above run again each time, so leaving the tab
    // during a slow load also ends the tour for this page.
    if (categories.isLoading()) {
        container_.read(coachClockProvider)->schedule(loadPollMs, this, [this] { openWhenLoaded(); });
        return;
    }
    // Clearing started_ is what lets the next pageShown() past its guard. The other early returns
    // leave it set.
    if (categories.hasError()) {
        started_ = false;
        return;
    }
    {
        QWidget* host = findOverlayHost(screen_);
        if (!host) return;
        overlay_ = new CoachMarkOverlay(*container_.read(coachClockProvider), CoachMarkConfig::learn(), steps(),
                                        [this] { finish(); }, host, screen_->scrollArea());
        // On a language change only the texts are replaced, taken from a fresh steps() list. Their
        // order must stay that of the steps the overlay was opened with.
        keepTranslated(overlay_.data(), [this] {
            QStringList texts;
            for (const LearnTutorialStep& s : steps()) texts << s.text;
            if (overlay_) overlay_->retranslate(texts);
        });
    }
}

// Targets are functions, not widget pointers, because rebuild() can replace both cards while the
// tour is open. Each call returns the present card, or null once the screen is gone. The last step
// has no target.
QList<LearnTutorialStep> LearnTutorial::steps() const {
    QPointer<LearnHubScreen> screen = screen_;
    return {
        {[screen]() -> QWidget* { return screen ? screen->promoCard() : nullptr; },
         //% "Use this button to create an empty board for setup, or scan a board image so AI can analyze the move."
         qtTrId("library_tour_create_board"),
         BubbleTailDirection::top, false},
        {[screen]() -> QWidget* { return screen ? screen->recordsCard() : nullptr; },
         //% "Save interesting positions and record your favorite games in your own Personal Game Records area."
         qtTrId("library_tour_records"),
         BubbleTailDirection::top, false},
        {{},
         /*% "Swipe up to explore thousands of chess books organized in detail in the Library." */ qtTrId("library_swipe_up_explore_thousands_chess"),
         BubbleTailDirection::right, true},
    };
}

// finished_ makes repeated calls harmless, so the flag is marked once. The overlay itself holds
// this as its callback, hence deleteLater(): deleting it directly could destroy an object whose
// code is still running. overlay_ is cleared at once, so overlay() is null before the deletion
// happens.
void LearnTutorial::finish() {
    if (finished_) return;
    finished_ = true;
    container_.read(tutorialFlagsProvider)->markLearnTutorialShown();
    if (overlay_) overlay_->deleteLater();
    overlay_ = nullptr;
}

// The header, scroll area and tour are created before the listeners are registered, since the
// callbacks use header_ and scroll_ without a null check.
LearnHubScreen::LearnHubScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("libraryPage"));
    // Inside the home its ground shows through; on its own the page lays its own.
    setProperty("embedded", parent != nullptr);
    // A QWidget subclass doesn't paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    //% "Learn"
    header_ = new LearnHeaderCard(QT_TRID_NOOP("shared_header_learn"), [this] {
        // Looked up at each tap, so a launcher set later still works; with none set the tap does
        // nothing.
        if (auto open = container_.read(quickSettingsLauncherProvider).open) open(this);
    }, this);
    outer->addWidget(header_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("learnScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list between the header card's edges, its bar in the page's margin:
    // one column, every card on the header's two edges.
    auto* scrollRow = new QHBoxLayout;
    scrollRow->addWidget(scroll_);
    outer->addLayout(scrollRow, 1);
    keepScrollBarBeside(scroll_, this);
    tutorial_ = new LearnTutorial(container_, this);
    container_.listen(libraryCategoriesProvider, this, [this](const auto&) { rebuild(); });
    container_.listen(userLibraryProvider, this, [this](const auto&) { rebuild(); });
    // Everything that depends on colours, language or scale is set in this callback, so a change
    // redoes it. The insets come from the header to keep the cards on its edges. rebuild() is
    // needed too, because many card texts are translated once, when they are built.
    followLookAndLanguage(this, container_, [this, outer, scrollRow] {
        setPageLook(this, PageLook::library, container_.read(themeControllerProvider)->colors());
        outer->setContentsMargins(0, qRound(sh(24)), 0, 0);
        scrollRow->setContentsMargins(header_->cardSideInset(), 0, header_->cardSideInset(), 0);
        outer->setSpacing(qRound(sh(16)));
        header_->setMinimumHeight(header_->sizeHint().height());
        header_->update();
        rebuild();
    });
}

// Runs on every show, not just the first; pageShown() drops the repeats. The QPointer covers a
// tour destroyed before the scheduled call arrives.
void LearnHubScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the first frame, as the tour asks.
    QPointer<LearnTutorial> tour(tutorial_);
    container_.read(coachClockProvider)->schedule(0, tutorial_, [tour] {
        if (tour) tour->pageShown();
    });
}

void LearnHubScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool narrow = learnNarrowForm(event->size());
    // Rebuilds only when the form flips. At a height of 900, going from 500 to 560 wide changes
    // nothing, while going on to 700 builds the page again with the larger cards.
    if (narrow != narrow_) {
        narrow_ = narrow;
        rebuild();
    }
}

// Builds one titled strip of covers that scrolls sideways. The count is separate from the list
// because a category passes its full book count with only sample books: 40 in the badge may stand
// over 10 covers. The frame's parent is body_, so rebuild() must set that first.
QWidget* LearnHubScreen::shelf(const QString& title, const QString& key, qint64 count, const QList<ShelfBook>& books) {
    auto* frame = card(body_);
    frame->setObjectName(QStringLiteral("shelf-") + key);
    auto* col = new QVBoxLayout(frame);
    auto* head = new QHBoxLayout;
    auto* label = new QLabel(title, frame);
    label->setFont(kitTextFont(18, QFont::ExtraBold));
    auto* badge = new QLabel(QString::number(count), frame);
    badge->setObjectName(QStringLiteral("shelfCount"));

    head->addWidget(label);
    head->addWidget(badge);
    head->addStretch(1);
    // The personal shelf uses this key and already shows every book in the user's library, so it
    // gets no button.
    if (key != QLatin1String("collections")) {
        auto* all = new QPushButton(/*% "View All" */ qtTrId("library_view_all"), frame);
        all->setObjectName(QStringLiteral("viewAll-") + key);
        connect(all, &QPushButton::clicked, this, [this, key] {
            container_.read(routerProvider)->push(QStringLiteral("/book/xiangqi/") + encodeLocationComponent(key));
        });
        head->addWidget(all);
    }
    col->addLayout(head);
    auto* strip = new QScrollArea(frame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip is 162 high in the narrow form (140 + 22) and 198 otherwise (176 + 22). The
    // vertical bar is off, and a horizontal bar takes its height from the strip, so the extra is
    // room beyond the covers.
    const int cardW = narrow_ ? 104 : 132, cardH = narrow_ ? 140 : 176;
    strip->setFixedHeight(cardH + 22);
    auto* row = new QWidget(strip);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < books.size(); ++i) {
        // A copy of its own for each book: the click handler captures it and runs long after the
        // caller's list is gone.
        const ShelfBook book = books[i];
        auto* button = new QPushButton(row);
        button->setObjectName(QStringLiteral("book-%1").arg(book.id));
        button->setFixedSize(cardW, cardH);
        button->setProperty("libraryBare", true);
        auto* cover = new CoverImage(book.thumbUrl.value_or(QString()), book.title, i, button);
        cover->setGeometry(0, 0, cardW, cardH);
        // The cover fills the whole button, so presses have to pass through it for the button to
        // be clicked.
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(button, &QPushButton::clicked, this,
                [this, book, key] { container_.read(routerProvider)->push(shelfBookRoute(book, key)); });
        rowLayout->addWidget(button);
    }
    // Keeps a few covers together at the left instead of spreading them over the strip.
    rowLayout->addStretch(1);
    strip->setWidget(row);
    col->addWidget(strip);
    return frame;
}

// Builds a complete new body first and swaps it in at the end, so the old one stays in place
// meanwhile. body_ and column_ are set before anything else because shelf() and the cards below
// rely on them.
void LearnHubScreen::rebuild() {
    // Read before the old body is taken out, since the bar has nothing to scroll after that.
    const int scrolled = scroll_->verticalScrollBar()->value();
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("learnBody"));
    column_ = new QVBoxLayout(body_);
    column_->setContentsMargins(0, 4, 0, 16);
    column_->setSpacing(16);

    // The create-and-analyse card comes from local play when it is installed.
    const auto promoBuilder = container_.read(createAnalyzePromoBuilder);
    // Two cases lead to the plain card below: no builder is set, or the builder returns null.
    if (QWidget* made = promoBuilder ? promoBuilder(body_) : nullptr) {
        column_->addWidget(made);
        promo_ = made;
    } else {
        auto* promo = card(body_);
        promo->setObjectName(QStringLiteral("createAnalyzePromo"));
        auto* promoRow = new QHBoxLayout(promo);
        auto* promoText = new QLabel(/*% "Set up a position and analyze it with AI" */ qtTrId("library_set_up_position_analyze_it"),
                                     promo);
        promoText->setWordWrap(true);
        promoText->setFont(kitTextFont(17, QFont::ExtraBold));
        auto* start = new QPushButton(/*% "Start Now" */ qtTrId("common_start_now"), promo);
        start->setProperty("accent", true);
        connect(start, &QPushButton::clicked, this,
                [this] { container_.read(routerProvider)->push(QStringLiteral("/create-board/xiangqi")); });
        promoRow->addWidget(promoText, 1);
        promoRow->addWidget(start);
        column_->addWidget(promo);
        promo_ = promo;
    }

    auto* records = new PersonalRecordsCard([this] {
        const auto build = container_.read(personalRecordsPageBuilder);
        auto router = container_.read(routerProvider);
        router->pushPage(build ? build() : markedRecordsPage(container_));
    }, body_);
    records->setFixedHeight(narrow_ ? 72 : 88);
    column_->addWidget(records);
    records_ = records;

    auto* famous = new PersonalRecordsCard(
        [this] { container_.read(routerProvider)->push(QStringLiteral("/famous-players")); }, body_);
    famous->setObjectName(QStringLiteral("famousPlayersCard"));
    famous->setTexts(/*% "Famous Players" */ QT_TRID_NOOP("library_famous_players"),
                     /*% "Games of famous Xiangqi players" */ QT_TRID_NOOP("library_famous_card_subtitle"));
    famous->setBadgeGlyph(0xea23);  // emoji_events
    famous->setFixedHeight(narrow_ ? 72 : 88);
    column_->addWidget(famous);

    const auto shelfValue = container_.read(userLibraryProvider);
    // Without a value, or with an empty one, the shelf is left out altogether; there is no
    // placeholder or error for it.
    if (shelfValue.hasValue() && !shelfValue.value().isEmpty()) {
        QList<ShelfBook> books;
        // A missing translated title becomes an empty string, which shelfBookRoute() then leaves
        // out of the address.
        for (const auto& b : shelfValue.value())
            books.append({b.collectionId, b.shelfTitle(), b.thumbUrl, b.titleVi.value_or(QString()),
                          b.titleEn.value_or(QString())});
        column_->addWidget(shelf(/*% "📚 My Bookshelf" */ qtTrId("library_my_bookshelf"), QStringLiteral("collections"), books.size(), books));
    }

    auto* heading = new LibrarySectionTitle(QStringLiteral("📚"), /*% "Library" */ QT_TRID_NOOP("library_section_library"), body_);
    heading->setObjectName(QStringLiteral("libraryHeading"));
    heading->setFixedSize(heading->sizeHint());
    column_->addWidget(heading, 0, Qt::AlignHCenter);

    const auto categories = container_.read(libraryCategoriesProvider);
    // The order of the branches matters: value() is read only after loading and error have been
    // ruled out.
    if (categories.isLoading()) {
        // Placeholders near the height of a real shelf; the listener on the categories replaces
        // them by a rebuild.
        for (int i = 0; i < 3; ++i) {
            auto* skeleton = card(body_);
            skeleton->setObjectName(QStringLiteral("shelfSkeleton"));
            skeleton->setFixedHeight(narrow_ ? 170 : 210);
            column_->addWidget(skeleton);
        }
    } else if (categories.hasError()) {
        auto* error = card(body_);
        error->setObjectName(QStringLiteral("libraryErrorCard"));
        auto* col = new QVBoxLayout(error);
        // The icon font's sign in the error ink, as the other error states draw it: the text font has no "⚠".
        auto* sign = new QLabel(iconGlyph(MaterialIcon::warningAmberRounded), error);
        sign->setObjectName(QStringLiteral("libraryErrorSign"));
        sign->setFont(AppFonts::iconFont(40));
        setInk(sign, ThemeToken::errorInk);
        auto* title = new QLabel(/*% "Could not load library data" */ qtTrId("library_could_not_load_library_data"), error);
        title->setObjectName(QStringLiteral("libraryErrorTitle"));
        title->setFont(kitTextFont(16, QFont::Bold));
        auto* sub = new QLabel(/*% "Please try again later" */ qtTrId("library_please_try_again_later"), error);
        sub->setProperty("muted", true);
        auto* retry = new QPushButton(/*% "⟳ Try again" */ qtTrId("library_try_again"), error);
        retry->setObjectName(QStringLiteral("libraryRetry"));
        retry->setProperty("accent", true);
        // Only invalidates the provider. The page itself changes through the constructor's
        // listener, not from here.
        connect(retry, &QPushButton::clicked, this, [this] { container_.invalidate(libraryCategoriesProvider); });
        col->addWidget(sign, 0, Qt::AlignHCenter);
        col->addWidget(title, 0, Qt::AlignHCenter);
        col->addWidget(sub, 0, Qt::AlignHCenter);
        col->addWidget(retry, 0, Qt::AlignHCenter);
        column_->addWidget(error);
    } else {
        // Walks the fixed table, not the loaded list, so the shelves keep their order and a
        // category with an unknown key isn't shown. If a key occurs twice, the first category
        // wins.
        for (const ShelfTitle& s : kShelves) {
            const QString key = QString::fromLatin1(s.key);
            const LibraryCategory* found = nullptr;
            for (const auto& c : categories.value())
                if (c.category == key) {
                    found = &c;
                    break;
                }
            // A category that is absent or has no sample books leaves no empty shelf behind.
            if (!found || found->sampleBooks.isEmpty()) continue;
            QList<ShelfBook> books;
            // The cover gets the title chosen for display, while both translations travel along
            // for the route.
            for (const auto& b : found->sampleBooks)
                books.append({b.id, libraryShownTitle(b.title, b.titleVi, b.titleEn), b.thumbUrl, b.titleVi, b.titleEn});
            column_->addWidget(shelf(qtTrId(s.textId), key, found->bookCount, books));
        }
    }
    column_->addSpacing(24);
    // A short page in a tall window keeps its cards' heights; the room goes below.
    column_->addStretch(1);
    // setWidget() deletes the widget it replaces at once, and a rebuild can start from a button
    // inside the old body, such as the retry button. Taking the old body out first avoids that. On
    // the first build there is none and takeWidget() returns null.
    retireWidget(scroll_->takeWidget());
    // The scroll area takes ownership here, which is why body_ is created without a parent.
    scroll_->setWidget(body_);
    // The bar limits the value to its range, so a position beyond the end of a shorter page isn't
    // kept.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

}  // namespace pelvaro

#include "moc_learn_hub_screen.cpp"
