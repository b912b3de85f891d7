/*
 * Shows one collection's games a page at a time and opens the game that is tapped. The constructor
 * takes the page number and language from the route and looks for a saved view state; show_ then
 * draws from the data already held or from the provider, and display rebuilds everything under the
 * header. A tap goes through openGame, which saves the view state and pushes a route carrying the
 * way back, built by collectionReturnRoute. That way back works because the page number and
 * language in it are the same ones the state was saved under. page_, lang_ and the kept_ group are
 * shared by all these steps, and scroll_ points inside content_, so the two are replaced together.
 */
#include "library/collections/collection_games_page.h"

#include "library/collections/collection_game_card.h"

#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "library/library_models.h"
#include "library/library_repository.h"
#include "library/library_views.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"
#include "shell/shell_state.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include "shared/widgets/theme_backgrounds.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace pelvaro {

// A game without its own start is drawn from the standard one.
static const QString kLibraryStartFen = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");


namespace {

// The cache key for a collection's view state, used alike by the lookup in the constructor and the
// put in saveViewState. It is not the location navigated to: that one, in collectionReturnRoute,
// has "collections" in its path.
QString routeKeyFor(qint64 id) { return QStringLiteral("/book/xiangqi/collection/") + QString::number(id); }

// Tells apart the saved states of one collection. Lookup and save must both build their parameters
// here, or a return would not find its entry; an empty language becomes a null value rather than
// an empty string.
QVariantMap paramsFor(qint64 id, int page, const QString& lang) {
    return {{QStringLiteral("collectionId"), id}, {QStringLiteral("page"), page},
            {QStringLiteral("lang"), lang.isEmpty() ? QVariant() : QVariant(lang)}};
}

// Falls back to Vietnamese while no localization table is current.
QString appLanguage() {
    const AppLocalizations* table = AppLocalizations::current();
    return table ? table->languageCode() : QStringLiteral("vi");
}

// Cards in as many columns as their least width allows, sharing the whole
// width: the grid starts and ends where the cards above it do. Each card
// keeps the design's width to height.
class CardGridLayout : public QLayout {
public:
    // The aspect is width over height, so a height is found by dividing by it. All items are taken
    // to share the one least width.
    CardGridLayout(QWidget* parent, int spacing, int leastWidth, qreal aspect)
        : QLayout(parent), spacing_(spacing), leastWidth_(leastWidth), aspect_(aspect) {}
    // A layout owns its items, not the widgets in them: those belong to their parent widget.
    ~CardGridLayout() override { qDeleteAll(items_); }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() gives null for an index out of range, which is how code walking a QLayout finds its
    // end.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    // Hands the item over to the caller, so the destructor no longer deletes it.
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same arithmetic as the real placing without moving anything. Height and placing
    // must stay in one function, or the scroll area would give the grid a height its rows do not
    // fill.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), true); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override {
        // Returns on the first pass: the first item stands for the others, and the minimum is one
        // card. At the least width of 220 and an aspect of 0.82 that is 220 / 0.82 = 268 high, as
        // the card's own minimum of 200 is lower.
        for (const QLayoutItem* item : items_) return {leastWidth_, cardHeight(leastWidth_, item)};
        return {0, 0};
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, false);
    }

private:
    // The item's minimum height wins over the aspect, so a narrow card grows taller in proportion
    // rather than squeezing its text.
    int cardHeight(int width, const QLayoutItem* item) const {
        return std::max(item->minimumSize().height(), int(std::lround(width / aspect_)));
    }
    int arrange(const QRect& rect, bool testOnly) const {
        if (items_.isEmpty()) return 0;
        // Under one card's width the grid still lays out a full least width and runs past the rect
        // instead of shrinking the card.
        const int width = std::max(rect.width(), leastWidth_);
        // Adding one spacing to both sides counts the gaps properly, since n cards have n - 1 of
        // them: 700 wide with 220 and 12 gives 712 / 232 = 3 columns. The item count caps it, so
        // two games share the full width as two columns and leave no empty third.
        const int columns = qBound(1, (width + spacing_) / (leastWidth_ + spacing_), int(items_.size()));
        // Each column's own left and right, so the last one ends on the width's edge.
        const auto edge = [&](int column) { return rect.left() + column * (width + spacing_) / columns; };
        // y is the top of the current row and rowHeight its tallest card so far; a row's height is
        // known only when the next row starts or the loop ends.
        int y = rect.top(), rowHeight = 0;
        for (int i = 0; i < items_.size(); ++i) {
            const int column = i % columns;
            if (column == 0 && i > 0) {
                y += rowHeight + spacing_;
                rowHeight = 0;
            }
            // Rounding is spread over the columns instead of piling up at the right. For 700 wide,
            // 3 columns and spacing 12, the edges are 0, 237, 474 and 712, so the cards are 225,
            // 225 and 226 wide and the last ends at 474 + 226 = 700.
            const int left = edge(column), card = edge(column + 1) - spacing_ - left;
            const int height = cardHeight(card, items_[i]);
            if (!testOnly) {
                // The card's own height policy would keep its hint: the grid sets its shape.
                if (QWidget* w = items_[i]->widget()) w->setGeometry(left, y, card, height);
                else items_[i]->setGeometry(QRect(left, y, card, height));
            }
            rowHeight = std::max(rowHeight, height);
        }
        // The last row is added here without a spacing after it; taking off the top turns a
        // position into a height, so the result is the same wherever the rect lies.
        return y + rowHeight - rect.top();
    }

    QList<QLayoutItem*> items_;
    int spacing_, leastWidth_;
    qreal aspect_;
};

}  // namespace

// The start position travels in the location itself, encoded because a FEN holds slashes and
// spaces. A missing or empty one gives the plain board location.
QString libraryGameLocation(const BookGameDetail& game) {
    if (game.initialFen && !game.initialFen->isEmpty())
        return QStringLiteral("/analytic/xiangqi?fen=") + encodeLocationComponent(*game.initialFen);
    return QStringLiteral("/analytic/xiangqi");
}

// Prefers the title that dataInAppLanguage picks from the two languages, then the plain one. The
// result can be empty of a value, so each caller brings its own fallback.
std::optional<QString> CollectionTitle::shown() const {
    if (const QString own = dataInAppLanguage(vi, en); !own.isEmpty()) return own;
    return title;
}

// Leaves out an empty language; the page's constructor reads a missing parameter back as an empty
// string, so nothing is lost on the round trip.
void addCollectionTitles(QVector<QPair<QString, QString>>& query, const QString& titleVi, const QString& titleEn) {
    if (!titleVi.isEmpty()) query.append({QStringLiteral("titleVi"), titleVi});
    if (!titleEn.isEmpty()) query.append({QStringLiteral("titleEn"), titleEn});
}

namespace {

// Both languages beside a title, where the library has them.
void putBothLanguages(QVariantMap& m, const QString& key, const QString& vi, const QString& en) {
    if (!vi.isEmpty()) m.insert(key + QStringLiteral("Vi"), vi);
    if (!en.isEmpty()) m.insert(key + QStringLiteral("En"), en);
}

}  // namespace

// Builds the data pushed along with a game. Variations and comments are left out when empty, while
// the book title and player names stay in as null values, so a reader finds those keys in either
// case.
QVariantMap libraryGameExtra(qint64 gameId, const BookGameDetail& game, const CollectionTitle& book,
                             const QString& fromRoute) {
    // QVariantMap sorts its keys; the order of the wire is kept in "keyOrder".
    QVariantMap m;
    QStringList order;
    // Everything that belongs to the wire goes through put, which records the key's place as well;
    // a plain insert keeps a key out of the order.
    auto put = [&](const QString& key, const QVariant& value) {
        m.insert(key, value);
        order << key;
    };
    put(QStringLiteral("gameId"), QString::number(gameId));
    put(QStringLiteral("openingName"), game.shownTitle());
    const auto bookTitle = book.shown();
    put(QStringLiteral("bookTitle"), bookTitle ? QVariant(*bookTitle) : QVariant());
    put(QStringLiteral("moves"), game.moves);
    put(QStringLiteral("fromRoute"), fromRoute);
    if (!game.variations.isEmpty()) {
        QVariantList list;
        for (const auto& v : game.variations) list.append(v.toJson());
        put(QStringLiteral("variations"), list);
    }
    if (!game.comments.isEmpty()) {
        QVariantMap comments;
        for (auto it = game.comments.cbegin(); it != game.comments.cend(); ++it) comments.insert(it.key(), it.value());
        put(QStringLiteral("comments"), comments);
    }
    put(QStringLiteral("redPlayerName"), game.red ? QVariant(*game.red) : QVariant());
    put(QStringLiteral("blackPlayerName"), game.black ? QVariant(*game.black) : QVariant());
    put(QStringLiteral("sourceType"), QStringLiteral("xiangqi_book"));
    // Inserted directly, so that the order does not list itself.
    m.insert(QStringLiteral("keyOrder"), order);
    // Beside the wire's keys, not in its order: read by the pages, never stored.
    putBothLanguages(m, QStringLiteral("openingName"), game.titleVi, game.titleEn);
    putBothLanguages(m, QStringLiteral("bookTitle"), book.vi, book.en);
    return m;
}

// The puzzle counterpart of libraryGameExtra. Its route is a fixed one without a query, so the
// start position goes in here as "fen", and no key order is recorded.
QVariantMap libraryPuzzleExtra(const BookGameDetail& game, const CollectionTitle& book, const QString& fromRoute) {
    QVariantMap m;
    m.insert(QStringLiteral("title"), game.shownTitle());
    const auto bookTitle = book.shown();
    m.insert(QStringLiteral("bookTitle"), bookTitle ? QVariant(*bookTitle) : QVariant());
    putBothLanguages(m, QStringLiteral("title"), game.titleVi, game.titleEn);
    putBothLanguages(m, QStringLiteral("bookTitle"), book.vi, book.en);
    m.insert(QStringLiteral("fen"), game.initialFen ? QVariant(*game.initialFen) : QVariant());
    m.insert(QStringLiteral("moves"), game.moves);
    m.insert(QStringLiteral("fromRoute"), fromRoute);
    return m;
}

// Builds the location that reopens the collection as it was left. Optional parts are skipped when
// absent, but page and restore are always there; page and lang are what the constructor needs to
// find the saved entry again.
QString collectionReturnRoute(qint64 collectionId, const std::optional<QString>& title,
                              const std::optional<QString>& category, const std::optional<QString>& lang, int page,
                              const std::optional<QString>& cover, const QString& titleVi, const QString& titleEn) {
    QVector<QPair<QString, QString>> query;
    if (title) query.append({QStringLiteral("title"), *title});
    addCollectionTitles(query, titleVi, titleEn);
    if (category) query.append({QStringLiteral("category"), *category});
    if (cover && !cover->isEmpty()) query.append({QStringLiteral("cover"), *cover});
    if (lang && !lang->isEmpty()) query.append({QStringLiteral("lang"), *lang});
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("restore"), QStringLiteral("true")});
    return buildLocation(QStringLiteral("/book/xiangqi/collections/") + QString::number(collectionId), query);
}

// title_ is built from args_, and members are initialised in the order they are declared, so args_
// must stay declared before title_.
XiangqiCollectionGamesPage::XiangqiCollectionGamesPage(ProviderContainer& container, const NavigationState& state,
                                                       QWidget* parent)
    : QWidget(parent),
      container_(container),
      args_(collectionGamesArgs(state)),
      title_{args_.title, state.queryValue(QStringLiteral("titleVi")).value_or(QString()),
             state.queryValue(QStringLiteral("titleEn")).value_or(QString())} {
    setObjectName(QStringLiteral("libraryPage"));
    setAttribute(Qt::WA_StyledBackground);
    // Page and language from the route first, so a return route finds its entry.
    const auto routeLang = state.queryValue(QStringLiteral("lang"));
    lang_ = routeLang && !routeLang->isEmpty() ? *routeLang : appLanguage();
    // Anything that is not a whole number of at least 1 leaves page_ at its initial value. The cap
    // of a million is applied before the cast, so a huge number cannot overflow the int.
    if (const auto p = state.queryValue(QStringLiteral("page")))
        if (const auto n = parseWholeNumber(*p); n && *n >= 1) page_ = int(qMin<qint64>(*n, 1'000'000));
    // Held as a member because saveViewState needs it again, also from the destructor.
    cache_ = container_.read(pageStateCacheProvider);
    // On a hit with data, the first show_ draws at once without asking the provider. An entry
    // saved without data still brings its scroll offset, which waits in restoreOffset_ until a
    // list is built.
    if (const auto entry = cache_->lookup(routeKeyFor(args_.collectionId), paramsFor(args_.collectionId, page_, lang_))) {
        kept_ = entry->data;
        keptPage_ = page_;
        keptLang_ = lang_;
        extra_ = entry->extra;
        restoreOffset_ = entry->scrollOffset;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    header_ = new LibraryHeader([this] { goBack(); }, [this] {
        if (auto open = container_.read(quickSettingsLauncherProvider).open) open(this);
    }, this);
    outer->addWidget(header_);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(12, 0, 12, 12);
    outer->addLayout(body_, 1);
    followLookAndLanguage(this, container_, [this] {
        setPageLook(this, PageLook::library, container_.read(themeControllerProvider)->colors());
        header_->setTitle(title_.shown().value_or(/*% "Puzzles" */ qtTrId("library_puzzles")));
        // Before the page is placed there is nothing to rebuild, and building now would only be
        // repeated by whenPlaced below. Afterwards a change of look or language redraws from the
        // kept data if it still matches.
        if (placed_) show_();
    });
    whenPlaced(this, [this] {
        placed_ = true;
        show_();
    });
}

// Leaving by any way saves the state, not just opening a game. When the whole container is being
// taken down, nothing is written into it any more.
XiangqiCollectionGamesPage::~XiangqiCollectionGamesPage() {
    if (!container_.isDisposing()) saveViewState();
}

// A page can be shown several times, for instance on coming back to it, but its view is logged
// once. The logging is posted to the event loop so that it runs after the show event has been
// handled.
void XiangqiCollectionGamesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (analyticsSent_) return;
    analyticsSent_ = true;
    QPointer<XiangqiCollectionGamesPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (auto analytics = self->container_.read(analyticsProvider))
            analytics->logViewBook(self->args_.collectionId, self->title_.shown().value_or(QString()),
                                   self->args_.category.value_or(QString()));
    });
}

// Holds the lower bound only; the upper one is kept by the pager, whose next button is disabled on
// the last page.
void XiangqiCollectionGamesPage::setPage(int page) {
    page_ = qMax(1, page);
    extra_.insert(QStringLiteral("page"), page_);
    show_();
    if (scroll_) scroll_->verticalScrollBar()->setValue(0);
}

// Draws the current page_ and lang_, from memory or from the provider. Whoever changes either of
// them must call this afterwards.
void XiangqiCollectionGamesPage::show_() {
    // Kept data counts only for the very page and language it was loaded for.
    if (kept_ && keptPage_ == page_ && keptLang_ == lang_) {
        display(*kept_, false);
        return;
    }
    const auto& provider = collectionGamesPageProvider(CollectionPageKey{args_.collectionId, lang_, page_});
    auto handle = [this](const AsyncValue<CollectionGamesPageData>& v) {
        // The order of the cases matters: a value is shown even if the state also carries an error
        // or is loading, and the error view comes only when there is no value.
        if (v.hasValue()) {
            kept_ = v.value();
            keptPage_ = page_;
            keptLang_ = lang_;
            display(*kept_, false);
        } else if (v.hasError()) {
            showError();
        } else if (kept_) {
            // While another page loads, the old data still supplies the collection card and the
            // page count, and a spinner takes the place of the games.
            display(*kept_, true);
        } else {
            retireWidget(content_);
            scroll_ = nullptr;
            content_ = new LoadingView(this, 40, /*% "Loading…" */ qtTrId("library_loading"));
            body_->addWidget(content_, 1);
        }
    };
    pageSub_ = container_.listen(provider, [handle](const AsyncValue<CollectionGamesPageData>& v) { handle(v); });
    // The listener covers later changes and this read the state as it is now, so a page already
    // loaded is drawn without waiting for one.
    handle(container_.read(provider));
}

void XiangqiCollectionGamesPage::showError() {
    retireWidget(content_);
    // The scroll area was a child of the content just retired; a pointer left here would dangle in
    // saveViewState and display.
    scroll_ = nullptr;
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("collectionError"));
    auto* col = new QVBoxLayout(box);
    // The icon font's sign in ink: the text font leaves "⚠" to the colour emoji face.
    auto* icon = new QLabel(iconGlyph(MaterialIcon::warningAmberRounded), box);
    icon->setFont(AppFonts::iconFont(44));
    setInk(icon, ThemeToken::accentRed);
    auto* text = new QLabel(/*% "Could not load the games" */ qtTrId("common_could_not_load_games"), box);
    auto* retry = new QPushButton(/*% "Retry" */ qtTrId("common_retry"), box);
    retry->setObjectName(QStringLiteral("collectionRetry"));
    retry->setProperty("accent", true);
    connect(retry, &QPushButton::clicked, this, [this] {
        // Must be the same key show_ asks for. Dropping the stored result first makes show_ start
        // a new load instead of meeting the old error again.
        container_.invalidate(collectionGamesPageProvider(CollectionPageKey{args_.collectionId, lang_, page_}));
        show_();
    });
    col->addStretch(1);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addWidget(text, 0, Qt::AlignHCenter);
    col->addWidget(retry, 0, Qt::AlignHCenter);
    col->addStretch(1);
    content_ = box;
    body_->addWidget(content_, 1);
}

// Rebuilds the whole content from the given data; nothing is updated in place. With loading set,
// the card and pager are drawn but no list, and scroll_ stays null.
void XiangqiCollectionGamesPage::display(const CollectionGamesPageData& shown, bool loading) {
    extra_.insert(QStringLiteral("page"), page_);
    extra_.insert(QStringLiteral("lang"), lang_);
    // Read before the old content is retired, so that a redraw of the same list, as after a change
    // of look, can keep its place.
    const int previousScroll = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    retireWidget(content_);
    scroll_ = nullptr;
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("collectionContent"));
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);

    // Collection card.
    auto* cardFrame = new QFrame(content_);
    cardFrame->setProperty("card", true);
    cardFrame->setObjectName(QStringLiteral("collectionCard"));
    auto* cardRow = new QHBoxLayout(cardFrame);
    QWidget* cover = nullptr;
    // Without a cover image, the first game's starting board stands in for one, or the standard
    // position if the page has no games.
    if (args_.cover && !args_.cover->isEmpty()) {
        cover = new CoverImage(*args_.cover, title_.shown().value_or(QString()), int(args_.collectionId), cardFrame);
    } else {
        cover = new BoardThumbnail(shown.games.isEmpty() ? kLibraryStartFen : shown.games.first().initialFen.value_or(kLibraryStartFen),
                                   cardFrame);
    }
    cover->setFixedSize(84, 108);
    cardRow->addWidget(cover);
    auto* cardText = new QVBoxLayout;
    auto* blurb = new QLabel(/*% "Selected games from famous collections." */ qtTrId("library_selected_games_from_famous_collections"),
                             cardFrame);
    blurb->setWordWrap(true);
    // The total is that of the whole collection, not of this page. The first two parts are joined
    // without a gap because the translated word brings its own leading space.
    auto* chips = new QLabel(QStringLiteral("%1%2   ·   %3")
                                 .arg(shown.total)
                                 .arg(/*% " puzzles" */ qtTrId("library_puzzles_2"))
                                 .arg(/*% "Classic" */ qtTrId("library_classic")),
                             cardFrame);
    chips->setObjectName(QStringLiteral("collectionChips"));
    chips->setProperty("muted", true);
    // Two lines beside a tall cover: centred on it, not hung from its top.
    cardText->addStretch(1);
    cardText->addWidget(blurb);
    cardText->addWidget(chips);
    cardText->addStretch(1);
    cardRow->addLayout(cardText, 1);
    col->addWidget(cardFrame);

    // With no scroll area made in this branch, the restoring at the end is skipped and
    // restoreOffset_ survives for the display that has the games.
    if (loading) {
        col->addWidget(new LoadingView(content_, 40, /*% "Loading…" */ qtTrId("library_loading")), 1);
    } else {
        scroll_ = new QScrollArea(content_);
        scroll_->setObjectName(QStringLiteral("collectionGames"));
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        // The bar in the page's margin: the list's cards end where the collection's card does.
        keepScrollBarBeside(scroll_, this);
        auto* list = new QWidget(scroll_);
        auto* listCol = new QVBoxLayout(list);
        listCol->setContentsMargins(0, 0, 0, 0);
        listCol->setSpacing(12);
        // The introduction belongs to the collection, so it heads the first page alone, and a text
        // of kIntroductionMinLength or shorter is passed over. Its language is the app's, not the
        // lang_ the games are loaded in.
        if (page_ == 1 && shown.readmeContent && shown.readmeContent->size() > kIntroductionMinLength) {
            const auto rows = introductionRows(selectIntroduction(*shown.readmeContent, appLanguage()));
            if (!rows.isEmpty()) {
                auto* intro = new QFrame(list);
                intro->setProperty("card", true);
                intro->setObjectName(QStringLiteral("collectionIntroduction"));
                auto* introCol = new QVBoxLayout(intro);
                // The icon font's sign: the text face draws "ℹ" as a bare letter.
                auto* headRow = new QHBoxLayout;
                headRow->setSpacing(8);
                auto* sign = new QLabel(iconGlyph(MaterialIcon::infoOutlineRounded), intro);
                sign->setObjectName(QStringLiteral("collectionIntroductionSign"));
                sign->setFont(AppFonts::iconFont(20));
                auto* head = new QLabel(/*% "Introduction" */ qtTrId("library_introduction"), intro);
                head->setObjectName(QStringLiteral("collectionIntroductionHeading"));
                head->setFont(kitTextFont(16, QFont::Bold));
                headRow->addWidget(sign);
                headRow->addWidget(head, 1);
                introCol->addLayout(headRow);
                for (const auto& row : rows) {
                    auto* label = new QLabel(intro);
                    label->setWordWrap(true);
                    // As the labels are read as rich text, each piece of library text is escaped
                    // before it goes in; an unescaped "<" would be taken for markup.
                    label->setTextFormat(Qt::RichText);
                    switch (row.kind) {
                    case IntroductionRow::Kind::labelled:
                        // Both values go into one arg() call, which fills the places in a single
                        // pass: a "%2" inside the label stays plain text.
                        label->setText(QStringLiteral("<b>%1: </b>%2").arg(row.label.toHtmlEscaped(), row.text.toHtmlEscaped()));
                        break;
                    case IntroductionRow::Kind::bullet: label->setText(QStringLiteral("• ") + row.text.toHtmlEscaped()); break;
                    case IntroductionRow::Kind::subBullet:
                        label->setText(QStringLiteral("• ") + row.text.toHtmlEscaped());
                        label->setContentsMargins(32, 0, 0, 0);
                        label->setFont(kitTextFont(12));
                        break;
                    case IntroductionRow::Kind::paragraph: label->setText(row.text.toHtmlEscaped()); break;
                    }
                    introCol->addWidget(label);
                }
                listCol->addWidget(intro);
            }
        }
        // Cards of one size that wrap with the width, so a board is never stretched.
        auto* gridHost = new QWidget(list);
        auto* grid = new CardGridLayout(gridHost, 12, CollectionGameCard::kLeastWidth, CollectionGameCard::kAspect);
        // arrange starts at the rect's own edge and subtracts no margins, so these must be zero
        // for the measures to hold.
        grid->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < shown.games.size(); ++i) {
            const CollectionGameSummary& g = shown.games[i];
            // Copied out for the tap handler, which outlives this loop: g refers into kept_, and
            // the next load overwrites that.
            const qint64 id = g.id;
            // A game without its own start begins from the standard position, which the card then shows.
            CollectionGameSummary card = g;
            card.title = libraryShownTitle(g.title, g.titleVi, g.titleEn);
            // A blank FEN counts as none here too. The change is made on the copy, so the kept
            // data stays as loaded.
            if (!card.initialFen || card.initialFen->trimmed().isEmpty()) card.initialFen = kLibraryStartFen;
            auto* cell = new CollectionGameCard(card, collectionGameNumber(page_, i), [this, id] { openGame(id); }, list);
            // The layout moves the card from list to gridHost, the widget it is installed on, so
            // card coordinates are relative to the grid.
            grid->addWidget(cell);
        }
        listCol->addWidget(gridHost);
        listCol->addStretch(1);
        // Set once the list is filled, and the scroll area owns it from here on.
        scroll_->setWidget(list);
        col->addWidget(scroll_, 1);
    }

    // Counted from the total in the data shown, so the pager also stands while another page is
    // loading.
    const int pages = collectionPageCount(shown.total);
    if (pages > 1) {
        auto* pager = new QHBoxLayout;
        auto* prev = new QPushButton(QStringLiteral("‹"), content_);
        prev->setObjectName(QStringLiteral("pagerPrevious"));
        prev->setEnabled(page_ >= 2);
        auto* label = new QLabel(/*% "Page " */ qtTrId("library_page") +
                                     QStringLiteral("%1 / %2").arg(page_).arg(pages),
                                 content_);
        label->setObjectName(QStringLiteral("pagerLabel"));
        auto* next = new QPushButton(QStringLiteral("›"), content_);
        next->setObjectName(QStringLiteral("pagerNext"));
        next->setEnabled(page_ < pages);
        // The handler reads page_ when clicked. setPage retires the content this button sits in,
        // so the button has to outlive its own signal; deleting content_ on the spot would break
        // that.
        connect(prev, &QPushButton::clicked, this, [this] { setPage(page_ - 1); });
        connect(next, &QPushButton::clicked, this, [this] { setPage(page_ + 1); });
        pager->addStretch(1);
        pager->addWidget(prev);
        pager->addWidget(label);
        pager->addWidget(next);
        pager->addStretch(1);
        col->addLayout(pager);
    }
    body_->addWidget(content_, 1);

    if (scroll_) {
        // A saved offset is used once, for the first list built after a return; later rebuilds
        // carry over the scroll position they replace.
        const double offset = restoreOffset_.value_or(double(previousScroll));
        restoreOffset_.reset();
        // The list has its height only once it is laid out and shown, which can
        // come several events later on a busy machine: the offset is applied as
        // the range grows until it fits, or until the user scrolls first.
        QScrollBar* bar = scroll_->verticalScrollBar();
        const int target = qMax(0, int(offset));
        // Goes as far as the range allows. With a target of 900 and a range still at 0 it stays at
        // 0; once the range reaches 1500, the next call lands on 900.
        auto jump = [bar, target] { bar->setValue(qMin(target, bar->maximum())); };
        jump();
        if (bar->maximum() < target) {
            // Shared because both connections below must be able to end the pair, whichever fires
            // first. They have the bar as context and so also end with it.
            auto pending = std::make_shared<QList<QMetaObject::Connection>>();
            auto done = [pending] {
                for (const auto& c : std::as_const(*pending)) QObject::disconnect(c);
                pending->clear();
            };
            pending->append(connect(bar, &QScrollBar::rangeChanged, bar, [jump, done, bar, target] {
                jump();
                if (bar->maximum() >= target) done();
            }));
            // Emitted for the user's own scrolling but not by setValue, so a jump does not cancel
            // the waiting while a wheel turn or drag does.
            pending->append(connect(bar, &QAbstractSlider::actionTriggered, bar, [done] { done(); }));
        }
    }
}

// Called by the destructor and before a game is opened. It writes under the current page and
// language, the same pair collectionReturnRoute puts in the way back.
void XiangqiCollectionGamesPage::saveViewState() {
    if (!cache_) return;
    PageStateEntry entry;
    entry.routeKey = routeKeyFor(args_.collectionId);
    entry.params = paramsFor(args_.collectionId, page_, lang_);
    // Data for another page or language, as while a new page is still loading, is not stored under
    // this key; the entry then goes in without data and the next visit loads it.
    entry.data = kept_ && keptPage_ == page_ && keptLang_ == lang_ ? kept_ : std::nullopt;
    entry.scrollOffset = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    entry.extra = extra_;
    cache_->put(entry);
}

// Opens a game once its details are there. finish answers whether the matter is settled: false
// while loading, true after either a push or an error message, so it serves both the direct read
// and the listener.
void XiangqiCollectionGamesPage::openGame(qint64 gameId) {
    const auto& provider = bookGameDetailProvider(BookGameKey{gameId, lang_});
    QPointer<XiangqiCollectionGamesPage> self(this);
    auto finish = [self, gameId](const AsyncValue<BookGameDetail>& v) {
        // Loading is checked first, so an older value held during a reload does not open the game.
        if (!self || v.isLoading()) return false;
        if (v.hasError()) {
            showLibrarySnack(self, libraryFailureText(v.error()), ThemeToken::error);
            return true;
        }
        // Saved before the push, while page_, lang_ and the scroll bar still describe what the
        // user is leaving.
        self->saveViewState();
        const QString back = collectionReturnRoute(self->args_.collectionId, self->args_.title, self->args_.category,
                                                   self->lang_, self->page_, self->args_.cover, self->title_.vi,
                                                   self->title_.en);
        auto router = self->container_.read(routerProvider);
        // A collection without a category compares unequal and takes the game route like the rest.
        if (self->args_.category == QStringLiteral("puzzles"))
            router->push(QStringLiteral("/xiangqi/puzzle-play"), libraryPuzzleExtra(v.value(), self->title_, back));
        else
            router->push(libraryGameLocation(v.value()), libraryGameExtra(gameId, v.value(), self->title_, back));
        return true;
    };
    // Details already loaded, or already failed, are dealt with here and no listener is needed.
    if (finish(container_.read(provider))) return;
    // Keeps later changes of the same provider from opening the game again. It is shared since the
    // lambda's own copies are const and could not keep a flag that changes.
    auto done = std::make_shared<bool>(false);
    openings_.push_back(container_.listen(provider, [finish, done](const AsyncValue<BookGameDetail>& v) {
        if (!*done) *done = finish(v);
    }));
}

// Goes up to the category's list, not back through history, so it works alike when the page was
// reached by a return route.
void XiangqiCollectionGamesPage::goBack() {
    auto router = container_.read(routerProvider);
    if (!args_.category) {
        // "/book" is no route: back to the Learn tab.
        container_.set(homeTabIndexProvider, 3);
        // The tab is chosen before the navigation, so the home page comes up on it.
        router->go(QStringLiteral("/"));
        return;
    }
    router->go(QStringLiteral("/book/xiangqi/") + encodeLocationComponent(*args_.category));
}

}  // namespace pelvaro

#include "moc_collection_games_page.cpp"
