/*
 * Shows the famous players list, one player's games, and the plain score sheet a chosen game
 * opens. The page holds its state in members (page numbers, search text, chosen player), and a
 * change of state ends in show_(), which retires the content widget and builds the list again from
 * a container provider. Each list subscribes to its provider before reading it, and a change comes
 * back as a queued show_(). Player rows share one hidden face that draws their texts, so a row
 * holds little more than its avatar. openGame() fetches a game and pushes a route whose extras and
 * query the record page reads back under the same keys.
 */
#include "library/famous/famous_players_page.h"

#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "library/library_models.h"
#include "library/library_repository.h"
#include "library/library_views.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"
#include "shell/retry_when_back.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace pelvaro {

namespace {

bool isDark(ProviderContainer& c) { return c.read(themeControllerProvider)->colors().isDark(); }
QColor accentOf(ProviderContainer& c) { return appPrimaryColor(c.read(themeControllerProvider)->colors()); }


// A glyph of the icon font and a text side by side in one tone of the page's
// look ("muted", "accent", "win", "draw", "loss"); tinted with it for the game
// chips, bare for the player counters.
QWidget* iconChip(uint glyph, const QString& text, const char* tone, bool filled, int weight, QWidget* parent,
                  QLabel** textLabel = nullptr) {
    auto* chip = new QWidget(parent);
    // Mouse events pass through the chip, so a press on it reaches the button it sits in.
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setAttribute(Qt::WA_StyledBackground, filled);
    chip->setObjectName(QStringLiteral("famousChip"));
    chip->setProperty("famousChip", true);
    chip->setProperty("chipTone", QString::fromLatin1(tone));
    chip->setProperty("filled", filled);
    auto* row = new QHBoxLayout(chip);
    // A bare chip gets no margins, so its icon starts flush with the text lines above it; only a
    // tinted chip needs air between its edge and its text.
    row->setContentsMargins(filled ? 6 : 0, filled ? 2 : 0, filled ? 6 : 0, filled ? 2 : 0);
    row->setSpacing(3);
    auto* icon = new QLabel(kitIconGlyph(glyph), chip);
    icon->setFont(kitIconFont(12));
    auto* label = new QLabel(text, chip);
    label->setObjectName(QStringLiteral("famousChipText"));
    // Weight has just two steps here: 600 and up gives DemiBold, while 400 or 599 gives Normal.
    label->setFont(kitTextFont(11, weight >= 600 ? QFont::DemiBold : QFont::Normal));
    row->addWidget(icon);
    row->addWidget(label);
    // Hands out the label, still owned by the chip, for a caller that fills in the text later;
    // FamousPlayerFace passes an empty text and keeps this pointer.
    if (textLabel) *textLabel = label;
    return chip;
}

// The avatar's size as given to UserAvatar. The face's slot is derived from it, so the drawn texts
// and the real avatar stay in step when it changes.
constexpr int kRowAvatar = 48;

// Where a plain-text label draws its text: its contents, less its margin and
// the indent a framed label takes.
QRect textRect(const QLabel* label) {
    // The rectangle is in the label's own coordinates, so the painter must already be moved to the
    // label when it is used.
    QRect r = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    int indent = label->indent();
    // Follows QLabel's rule for an unset (negative) indent: a framed label takes half the width of
    // an "x" less the margin, a frameless one takes none. With an 8 px "x" and margin 1 the indent
    // is 3, which puts the text 4 px in from the frame.
    if (indent < 0 && label->frameWidth()) indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - label->margin();
    if (indent > 0) {
        // The indent counts only on the sides the text is aligned to, so the alignment is first
        // resolved for the layout direction: in a right-to-left layout a leading alignment means
        // the right edge. Centred text is not moved.
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft) r.setLeft(r.left() + indent);
        if (align & Qt::AlignRight) r.setRight(r.right() - indent);
        if (align & Qt::AlignTop) r.setTop(r.top() + indent);
        if (align & Qt::AlignBottom) r.setBottom(r.bottom() - indent);
    }
    return r;
}

// Gives the tone name iconChip() stores in its chipTone property. The unknown kind leaves the
// switch and ends as "muted"; with no default label, a compiler that warns about unhandled
// enumerators can point out a newly added kind.
const char* outcomeTone(FamousOutcome::Kind kind) {
    switch (kind) {
    case FamousOutcome::Kind::win: return "win";
    case FamousOutcome::Kind::draw: return "draw";
    case FamousOutcome::Kind::loss: return "loss";
    case FamousOutcome::Kind::unknown: break;
    }
    return "muted";
}

}  // namespace

// The sheets' parchment and wood with their inks, like the rest of the library.
QColor famousMutedColor(bool dark) { return sheetLook(dark).mutedInk; }
QColor famousPrimaryTextColor(bool dark) { return sheetLook(dark).ink; }
QColor famousSurfaceColor(bool dark) { return sheetLook(dark).fill; }
QColor famousReadableOutcomeColor(FamousOutcome::Kind kind, bool dark) {
    // The dark theme's result tones are fills; as text on the dark surface
    // they would vanish, so text takes the brightened tone of its own role.
    const Brightness b = dark ? Brightness::dark : Brightness::light;
    switch (kind) {
    case FamousOutcome::Kind::win: return themeToken(b, kAppVisualStyle, ThemeToken::libraryWinInk);
    case FamousOutcome::Kind::draw: return themeToken(b, kAppVisualStyle, ThemeToken::libraryDrawInk);
    case FamousOutcome::Kind::loss: return themeToken(b, kAppVisualStyle, ThemeToken::libraryLossInk);
    case FamousOutcome::Kind::unknown: break;
    }
    // Only the unknown kind gets here; it has no ink of its own among the tokens above and takes
    // the general outcome colour.
    return famousOutcomeColor(kind, dark);
}

// Covers its parent, which must not be null. The veil sits in no layout, so it takes the parent's
// size here and then follows it through the event filter.
FamousVeil::FamousVeil(const QColor& surface, const QColor& ring, QWidget* parent) : QWidget(parent), surface_(surface) {
    setObjectName(QStringLiteral("famousVeil"));
    ring_ = new ProgressRing(40, ring, this);
    ring_->setObjectName(QStringLiteral("famousSpinner"));
    ring_->resize(40, 40);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
}

bool FamousVeil::eventFilter(QObject* watched, QEvent* event) {
    // By the time a resize event is delivered the parent already has its new size, so rect() is
    // current. The false below lets the parent handle the event as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void FamousVeil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = surface_;
    // A 15 percent tint leaves the rows beneath readable while they wait.
    c.setAlphaF(0.15f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, c);
    // The ring is centred while painting, so a resized veil needs no handler for it: in a veil of
    // 400 by 300 the 40 px ring goes to 180, 130. Once it is in place the move changes nothing.
    ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

// Accepting ends the press at the veil; an ignored mouse event would go on to the parent widget.
void FamousVeil::mousePressEvent(QMouseEvent* event) { event->accept(); }
void FamousVeil::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// The ring is a child of content_, so show_() must have made the new content first, and the ring
// goes when that content does.
QWidget* FamousPlayersPage::spinner() {
    auto* ring = new ProgressRing(40, accentOf(container_), content_);
    ring->setObjectName(QStringLiteral("famousSpinner"));
    return ring;
}

// Rows share the card's height, ten to a full page, at least 72 high;
// fresh data draws them 4 higher than the kept page under the veil.
int FamousPlayersPage::playerRowHeight(bool fresh) const {
    // With 1000 px left below the header and search row, a row gets (840 - 48) / 10 = 79 px, or 83
    // when fresh. With 880 px left the sum gives 69 and the floor of 72 applies. The outer qMax
    // covers a page shorter than its own header and search row.
    const int bodyHeight = qMax(0, height() - header_->height() - searchRow_->height());
    return qMax(72, int((bodyHeight * 0.84 - 48) / kFamousPlayersPageSize)) + (fresh ? 4 : 0);
}

// A window made shorter or taller refits the rows it shows.
void FamousPlayersPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The row height is worked out from both widgets, so nothing is refitted until both exist.
    if (!header_ || !searchRow_) return;
    // The search also finds the header's, pager's and other buttons; these carry no freshRow
    // property, give an invalid variant and are skipped. The property's value keeps the extra 4 px
    // for rows that were built with it.
    for (auto* card : findChildren<QPushButton*>()) {
        const QVariant fresh = card->property("freshRow");
        if (!fresh.isValid()) continue;
        const int fit = playerRowHeight(fresh.toBool());
        if (card->height() != fit) card->setFixedHeight(fit);
    }
}

// The rows' drawn parts as real labels and chips, laid out at a row's size
// with a row's texts and drawn onto it: the rows look exactly as if they held
// these widgets, which are made once per list instead of once per row. A
// hidden child of the list's scroll area, so the page's sheet reaches it as
// it would reach a row's own children.
class FamousPlayerFace : public QPushButton {
public:
    // Made as a button with the same famousItem property as the real rows, so style rules that
    // reach labels inside a row can match the labels in here too.
    explicit FamousPlayerFace(QWidget* parent) : QPushButton(parent) {
        setObjectName(QStringLiteral("famousPlayerFace"));
        setProperty("famousItem", true);
        // An explicit hide keeps the face out of sight when the scroll area is shown; a child that
        // is merely not shown yet would appear together with its parent.
        hide();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        // The slot stays empty and only reserves room. avatarPlace() reports where the layout put
        // it, and the row moves its real avatar there.
        avatarSlot_ = new QWidget(this);
        avatarSlot_->setFixedSize(kRowAvatar + 2, kRowAvatar + 2);  // a UserAvatar's own size
        row->addWidget(avatarSlot_);
        auto* col = new QVBoxLayout;
        col->setSpacing(3);
        auto* nameRow = new QHBoxLayout;
        nameRow->setSpacing(8);
        name_ = new QLabel(this);
        name_->setObjectName(QStringLiteral("famousPlayerName"));
        name_->setFont(kitTextFont(15, QFont::Bold));
        nameRow->addWidget(name_);
        rating_ = new QLabel(this);
        rating_->setObjectName(QStringLiteral("famousRating"));
        rating_->setFont(kitTextFont(12, QFont::Bold));
        nameRow->addWidget(rating_);
        nameRow->addStretch(1);
        col->addLayout(nameRow);
        QLabel* gamesText = nullptr;
        auto* games = iconChip(0xEA28, QString(), "muted", false, 400, this, &gamesText);
        // Replaces the name iconChip() gave; the famousChip property stays, so the chip can still
        // be picked out as one.
        games->setObjectName(QStringLiteral("famousGamesCount"));
        games_ = gamesText;
        col->addWidget(games, 0, Qt::AlignLeft);
        auto* counters = new QHBoxLayout;
        counters->setSpacing(8);
        const struct {
            uint glyph;
            FamousOutcome::Kind kind;
            const char* name;
        } stats[] = {{0xE86C, FamousOutcome::Kind::win, "famousWins"},
                     {0xE15B, FamousOutcome::Kind::draw, "famousDraws"},
                     {0xE5C9, FamousOutcome::Kind::loss, "famousLosses"}};
        // The order of `stats` decides which label lands in counts_[0] to counts_[2]: wins, draws,
        // losses. fit() fills them by the same order, so the two arrays must change together.
        for (int i = 0; i < 3; ++i) {
            auto* chip = iconChip(stats[i].glyph, QString(), outcomeTone(stats[i].kind), false, 600, this, &counts_[i]);
            chip->setObjectName(QString::fromLatin1(stats[i].name));
            counters->addWidget(chip);
        }
        counters->addStretch(1);
        col->addLayout(counters);
        row->addLayout(col, 1);
        auto* chevron = new QLabel(kitIconGlyph(0xE5CC), this);
        chevron->setFont(kitIconFont(24));
        setInk(chevron, ThemeToken::sheetMutedInk);
        row->addWidget(chevron);
    }

    // Lays the parts out for a row of `size` showing `texts`.
    void fit(const FamousPlayerCard::Texts& texts, const QSize& size) {
        // One face serves the whole list, so it remembers whose texts it holds. Repainting the
        // same row skips the refill; a different row's texts replace them. The size is compared
        // separately below, since rows with equal texts may still differ in size.
        if (!shown_ || *shown_ != texts) {
            name_->setText(texts.name);
            // A hidden rating takes no room in the layout, and paintParts() passes it over by the
            // same flag.
            rating_->setVisible(texts.rating.has_value());
            rating_->setText(texts.rating ? QString::number(*texts.rating) : QString());
            games_->setText(texts.games);
            const qint64 counts[] = {texts.wins, texts.draws, texts.losses};
            for (int i = 0; i < 3; ++i) counts_[i]->setText(QString::number(counts[i]));
            shown_ = texts;
            // A hidden chip hears of its texts' new sizes only once shown: told here.
            for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (part->layout()) {
                    // Drops the sizes the chip's layout had worked out from the old texts, so a
                    // count going from 9 to 1200 gets its full width.
                    part->layout()->invalidate();
                    part->updateGeometry();
                }
        }
        if (this->size() != size) resize(size);
        // A hidden widget is not laid out by events, so the layout is run by hand, after the
        // resize it depends on. The outer layout goes first because it gives the chips the sizes
        // that their own layouts then divide up.
        layout()->activate();
        // Hidden, the chips are given their places but not laid out inside them.
        for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->layout()) part->layout()->activate();
    }
    // In the face's coordinates, which equal the row's because both start at 0, 0 and have the
    // same size. It holds only for the row fitted last, so call fit() for the row first.
    QRect avatarPlace() const { return avatarSlot_->geometry(); }
    // Draws the parts but the avatar where a row's own labels would stand, with
    // the calls a label paints itself with (its sheet's ground, then its text),
    // so the row looks as if it held them.
    void paintParts(const FamousPlayerCard::Texts& texts, const QSize& size, QPainter& painter) {
        // Fits again on each paint, because another row may have used the shared face since this
        // one was resized.
        fit(texts, size);
        for (QLabel* label : findChildren<QLabel*>()) {
            // The face itself is hidden, so isVisible() would be false for all its labels.
            // isVisibleTo() asks whether the label would show if the face did, which leaves out
            // just the rating a player lacks.
            if (!label->isVisibleTo(this)) continue;
            // Styles are normally applied when a widget is first shown. These labels are not
            // shown, so it is forced here, before their font, palette and rectangle are read.
            label->ensurePolished();
            painter.save();
            // Labels inside chips are nested, and mapTo() adds up the offsets to the face. After
            // the move the clip, the ground and the text all use the label's own coordinates, so
            // the order of these calls matters.
            painter.translate(label->mapTo(this, QPoint()));
            painter.setClipRect(QRect(QPoint(), label->size()));
            QStyleOption option;
            option.initFrom(label);
            if (label->testAttribute(Qt::WA_StyledBackground))
                label->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, label);
            painter.setFont(label->font());
            label->style()->drawItemText(&painter, textRect(label),
                                         int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
                                             Qt::TextForceLeftToRight,
                                         option.palette, label->isEnabled(), label->text(), label->foregroundRole());
            // Undoes the move, clip and font, so the next label again starts from the row's
            // corner.
            painter.restore();
        }
    }

private:
    QWidget* avatarSlot_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* rating_ = nullptr;
    QLabel* games_ = nullptr;
    QLabel* counts_[3] = {};
    // The texts the labels hold now; empty until the first fit(), which therefore always fills
    // them.
    std::optional<FamousPlayerCard::Texts> shown_;
};

// The row borrows `face` and does not own it; it is a child of the list's viewport. With a null
// face the row stays a bare button, since both event handlers below return early.
FamousPlayerCard::FamousPlayerCard(const FamousPlayer& player, bool dark, FamousPlayerFace* face, QWidget* parent)
    : QPushButton(parent), face_(face), dark_(dark) {
    setObjectName(QStringLiteral("player-") + player.displayName());
    setProperty("famousItem", true);
    setCursor(Qt::PointingHandCursor);
    texts_.name = player.displayName();
    texts_.rating = player.rating;
    texts_.games = /*% "%n game(s)" */ qtTrId("library_famous_game_count", pluralCount(player.totalGames));
    texts_.wins = player.totalWins;
    texts_.draws = player.totalDraws;
    texts_.losses = player.totalLosses;
    UserAvatar::Options o;
    o.avatarUrl = player.avatarUrl;
    // A player without an id is identified to the avatar by the raw name, not by the display name.
    o.userId = player.userId.value_or(player.name);
    o.displayName = player.displayName();
    o.size = kRowAvatar;
    o.countryCode = player.country;
    // Both a missing country and an empty one leave the flag off.
    o.showFlag = player.country.has_value() && !player.country->isEmpty();
    avatar_ = new UserAvatar(o, nullptr, this);
    // The avatar is a real child widget above the button, so without this a click on it would not
    // choose the player.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FamousPlayerCard::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    if (!face_) return;
    // Must come before avatarPlace(): the slot's place depends on this row's texts and size, and
    // the face may have been fitted to another row before.
    face_->fit(texts_, size());
    avatar_->move(face_->avatarPlace().topLeft());
}

void FamousPlayerCard::paintEvent(QPaintEvent* event) {
    // The button's own ground is painted first and the texts over it. The avatar, being a child,
    // is painted afterwards by itself.
    QPushButton::paintEvent(event);
    if (!face_) return;
    QPainter p(this);
    face_->paintParts(texts_, size(), p);
}

// Builds the parts that stay for the page's whole life: header, search row and the empty body
// layout. The lists come and go inside body_ through show_().
FamousPlayersPage::FamousPlayersPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("libraryPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    header_ = new LibraryHeader([this] { onBack(); }, [this] {
        // The launcher's function may be unset, in which case the button does nothing.
        if (auto open = container_.read(quickSettingsLauncherProvider).open) open(this);
    }, this);
    outer->addWidget(header_);
    // The brightness toggle, before the settings button; its icon cross-fades.
    brightness_ = new FadeButton(header_);
    brightness_->setObjectName(QStringLiteral("famousBrightness"));
    brightness_->setFixedSize(42, 42);
    brightness_->setFont(kitIconFont(22));
    brightness_->setCursor(Qt::PointingHandCursor);
    brightness_->setProperty("libraryRound", true);
    // Inserts at the index of the last item, which moves that item one place on: in a row of four
    // the toggle becomes index 3 and the former last item index 4.
    if (auto* headerRow = qobject_cast<QHBoxLayout*>(header_->layout())) headerRow->insertWidget(headerRow->count() - 1, brightness_);
    connect(brightness_, &QPushButton::clicked, this, [this] { container_.read(themeControllerProvider)->toggleBrightness(); });
    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, brightness_,
            [this] { brightness_->fadeIn(300); });
    searchRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(searchRow_);
    row->setContentsMargins(16, 0, 16, 0);
    search_ = new QLineEdit(searchRow_);
    search_->setObjectName(QStringLiteral("famousSearch"));
    addSearchGlyph(search_);
    auto* go = new QPushButton(kitIconGlyph(0xE8B6), searchRow_);
    go->setObjectName(QStringLiteral("famousSearchButton"));
    go->setFont(kitIconFont(20));
    // Enter and the button run the same search; typing alone requests nothing.
    connect(search_, &QLineEdit::returnPressed, this, &FamousPlayersPage::applySearch);
    connect(go, &QPushButton::clicked, this, &FamousPlayersPage::applySearch);
    row->addWidget(search_, 1);
    row->addWidget(go);
    outer->addWidget(searchRow_);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(16, 8, 16, 16);
    outer->addLayout(body_, 1);
    // What depends on theme or language outside the lists is set in this callback. The lists carry
    // colours and translated texts fixed when they were built, so they are rebuilt as a whole.
    followLookAndLanguage(this, container_, [this, go] {
        search_->setPlaceholderText(/*% "Search players..." */ qtTrId("library_search_players"));
        go->setToolTip(/*% "Search" */ qtTrId("common_search"));
        const bool dark = isDark(container_);
        brightness_->setText(kitIconGlyph(dark ? 0xE1B0 : 0xE37A));
        setPageLook(this, PageLook::libraryFamous, container_.read(themeControllerProvider)->colors());
        // Before the first placement there is nothing to rebuild, and playerRowHeight() would work
        // from heights that are not settled.
        if (placed_) show_();
    });
    whenPlaced(this, [this] {
        // Set before the first build; from then on a change of theme or language rebuilds the
        // content as well.
        placed_ = true;
        show_();
    });
}

void FamousPlayersPage::applySearch() {
    const QString text = search_->text().trimmed();
    // A new search may have fewer pages than the old one, so it starts at the first. Surrounding
    // blanks are cut, and a text of blanks alone clears the search and brings the full list back.
    playersPage_ = 1;
    query_ = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    show_();
}

// `name` is the record's raw name, which keys the games request and tells famousOutcomeFor() whose
// result to show. The games page number is not touched here: onBack() has put it back to 1 on
// leaving the previous player.
void FamousPlayersPage::choosePlayer(const QString& name) {
    selected_ = name;
    show_();
}

// Back has two steps: from a player's games to the list, then from the list to the home route.
// playersPage_ and query_ are kept, so the list returns on the same page with the same search.
void FamousPlayersPage::onBack() {
    if (selected_) {
        selected_.reset();
        gamesPage_ = 1;
        show_();
        return;
    }
    container_.read(routerProvider)->go(QStringLiteral("/"));
}

// Serves the pagers of both lists; the chosen player decides which number changes. The range is
// not checked here, as pagingRow() hands out bounded targets.
void FamousPlayersPage::goToPage(int page) {
    if (selected_) gamesPage_ = page;
    else playersPage_ = page;
    show_();
}

void FamousPlayersPage::show_() {
    header_->setTitle(selected_ ? /*% "Games - " */ qtTrId("library_games") + *selected_
                                : /*% "Famous Players" */ qtTrId("library_famous_players"));
    searchRow_->setVisible(!selected_);
    // The call often comes from a button inside the old content, a row or a pager button, which is
    // still handling its click. Deleting the content on the spot would pull that button away
    // beneath its own signal.
    retireWidget(content_);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("famousContent"));
    body_->addWidget(content_, 1);
    if (selected_) showGames();
    else showPlayers();
}

// Each button's target is fixed when the row is built; after a press show_() builds a new row with
// new targets. On page 3 of 7 the four buttons lead to 1, 2, 4 and 7.
QWidget* FamousPlayersPage::pagingRow(int page, int pages, qint64 total, const QString& unit) {
    auto* row = new QFrame(content_);
    row->setProperty("famousCard", true);
    auto* h = new QHBoxLayout(row);
    // `name` keeps the buttons' object names as they were.
    auto button = [&](uint glyph, const QString& name, const char* tipId, bool enabled, int target) {
        auto* b = new QPushButton(kitIconGlyph(glyph), row);
        b->setFont(kitIconFont(24));
        b->setProperty("famousPaging", true);
        b->setCursor(Qt::PointingHandCursor);
        // QT_TRID_NOOP at the call sites only marks the ids for extraction; the translation itself
        // is looked up here, in the language of the moment.
        b->setToolTip(qtTrId(tipId));
        b->setObjectName(QStringLiteral("paging-") + name);
        b->setEnabled(enabled);
        connect(b, &QPushButton::clicked, this, [this, target] { goToPage(target); });
        return b;
    };
    h->addWidget(button(0xE5DC, QStringLiteral("Trang đầu"), /*% "First page" */ QT_TRID_NOOP("library_first_page"), page > 1, 1));
    // The bounds matter when the list has shrunk: on page 9 of 7, "previous" leads to 7, a page
    // that exists. qBound needs pages to be at least 1, which famousPageCount() provides.
    h->addWidget(button(0xE408, QStringLiteral("Trang trước"), /*% "Previous page" */ QT_TRID_NOOP("library_previous_page"), page > 1, qBound(1, page - 1, pages)));
    auto* text = new QLabel(famousPagingText(page, pages, total, unit), row);
    text->setObjectName(QStringLiteral("famousPagingText"));
    setInk(text, ThemeToken::sheetMutedInk);
    h->addWidget(text);
    h->addStretch(1);
    h->addWidget(button(0xE409, QStringLiteral("Trang sau"), /*% "Next page" */ QT_TRID_NOOP("library_next_page"), page < pages, qBound(1, page + 1, pages)));
    h->addWidget(button(0xE5DD, QStringLiteral("Trang cuối"), /*% "Last page" */ QT_TRID_NOOP("library_last_page"), page < pages, pages));
    return row;
}

QWidget* FamousPlayersPage::errorView(const QString& error, std::function<void()> retry) {
    auto* box = new QWidget(content_);
    box->setObjectName(QStringLiteral("famousError"));
    auto* col = new QVBoxLayout(box);
    // The icon font's sign in ink: the text font leaves "⚠" to the colour emoji face.
    auto* icon = new QLabel(iconGlyph(MaterialIcon::warningAmberRounded), box);
    icon->setFont(AppFonts::iconFont(44));
    setInk(icon, ThemeToken::errorInk);
    auto* text = new QLabel(libraryFailureText(error), box);
    text->setWordWrap(true);
    setInk(text, ThemeToken::errorInk);
    auto* again = new QPushButton(/*% "Retry" */ qtTrId("common_retry"), box);
    again->setObjectName(QStringLiteral("famousRetry"));
    again->setProperty("accent", true);
    // The connection holds its own copy of `retry`, since the press comes long after this function
    // has returned.
    connect(again, &QPushButton::clicked, this, [retry] { retry(); });
    retryWhenBack(container_, again);
    col->addStretch(1);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addWidget(text, 0, Qt::AlignHCenter);
    col->addWidget(again, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return box;
}

// Fills the content made by show_(). The page asked for is shown when it is there, otherwise the
// last page that arrived, under a veil while loading. Only with neither does the content become a
// spinner or an error view.
void FamousPlayersPage::showPlayers() {
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    // The key has no notion of "no search", so an absent query goes in as an empty text.
    const auto& provider = famousPlayersPageProvider(FamousPlayersKey{playersPage_, query_.value_or(QString())});
    // Subscribing before the read below means a change between the two is not missed.
    sub_ = container_.listen(provider, [this](const AsyncValue<FamousPlayersPageData>&) {
        // Queued, because show_() assigns sub_ anew and must not replace the subscription whose
        // callback is still running. With the page as context, the call is dropped if the page is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this] { show_(); }, Qt::QueuedConnection);
    });
    const auto value = container_.read(provider);
    const FamousPlayersPageData* shown = nullptr;
    if (value.hasValue()) {
        // Copied into the member because `value` ends with this function, while the rows should
        // stay visible during the next load.
        lastPlayers_ = value.value();
        shown = &value.value();
    } else if (lastPlayers_) {
        // The kept rows may belong to another page or search. Until the new data comes, the pager
        // combines the new page number with the kept total.
        shown = &*lastPlayers_;
    }
    if (!shown) {
        if (value.hasError())
            col->addWidget(errorView(value.error(), [this, &provider] {
                // Invalidated before show_() reads again, so that the retry is not answered with
                // the failure already held.
                container_.invalidate(provider);
                show_();
            }));
        else col->addWidget(spinner(), 1, Qt::AlignCenter);
        return;
    }
    // 95 players at 10 to a page make 10 pages, and an empty list still counts as 1.
    const int pages = famousPageCount(shown->total, kFamousPlayersPageSize);
    col->addWidget(pagingRow(playersPage_, pages, shown->total, /*% "players" */ qtTrId("library_players")));
    auto* list = new QFrame(content_);
    list->setObjectName(QStringLiteral("famousPlayerList"));
    list->setProperty("famousCard", true);
    auto* frameCol = new QVBoxLayout(list);
    frameCol->setContentsMargins(0, 0, 0, 0);
    // The rows scroll inside the card: ten rows of at least 72 are taller than
    // a short window, and an unscrolled list would make the window grow.
    auto* scroll = new QScrollArea(list);
    scroll->setObjectName(QStringLiteral("famousPlayerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frameCol->addWidget(scroll);
    auto* rows = new QWidget(scroll);
    auto* listCol = new QVBoxLayout(rows);
    listCol->setSpacing(6);
    // In the scroll area before the rows go in: handing it a filled widget
    // moves every row under a new parent, which resolves its style again.
    scroll->setWidget(rows);
    const bool dark = isDark(container_);
    if (shown->players.isEmpty()) {
        auto* empty = new QLabel(/*% "No players" */ qtTrId("library_no_players"), rows);
        empty->setObjectName(QStringLiteral("famousEmpty"));
        setInk(empty, ThemeToken::sheetMutedInk);
        listCol->addWidget(empty, 1, Qt::AlignCenter);
    }
    // Fresh means that the page asked for is here; kept rows get the lower height.
    const int rowHeight = playerRowHeight(value.hasValue());
    const QColor accent = accentOf(container_);
    // Beside the rows, not among them: the rows' layout never counts it.
    auto* face = shown->players.isEmpty() ? nullptr : new FamousPlayerFace(scroll->viewport());
    for (const FamousPlayer& p : shown->players) {
        auto* card = new FamousPlayerCard(p, dark, face, rows);
        // Set whether true or false: resizeEvent() knows a player row by the presence of this
        // property and its height by the value.
        card->setProperty("freshRow", value.hasValue());
        card->setFixedHeight(rowHeight);
        // `p` lives in data that ends with this function or is replaced later, so the click
        // handler keeps a copy of the name.
        const QString name = p.name;
        connect(card, &QPushButton::clicked, this, [this, name] { choosePlayer(name); });
        listCol->addWidget(card);
    }
    // Takes the spare height, so a last page with only a few players keeps its rows at the top
    // instead of spreading them out.
    listCol->addStretch(1);
    col->addWidget(list, 1);
    if (value.isLoading()) {
        // The veil over the kept rows: it takes their taps and turns while the next page loads.
        auto* veil = new FamousVeil(famousSurfaceColor(dark), accent, list);
        // The list has not been laid out yet, so this size is provisional; the veil's event filter
        // corrects it when the list gets its real one. raise() puts the veil above the scroll
        // area.
        veil->setGeometry(list->rect());
        veil->raise();
        veil->show();
    } else if (value.hasError()) {
        QPointer<FamousPlayersPage> self(this);
        // The rows stay usable after a failed load, so the failure is told in a passing message
        // and not in an error view. The text is copied because `value` is gone when the queued
        // call runs.
        const QString error = value.error();
        QMetaObject::invokeMethod(this, [self, error] {
            if (self) showLibrarySnack(self, libraryFailureText(error), ThemeToken::error);
        }, Qt::QueuedConnection);
    }
    (void)dark;
}

// Needs a chosen player, as selected_ is dereferenced without a check; show_() calls it only then.
// Unlike the players list it keeps no earlier page: while loading, the content is just the
// spinner.
void FamousPlayersPage::showGames() {
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    const auto& provider = famousPlayerGamesProvider(FamousGamesKey{gamesPage_, *selected_});
    sub_ = container_.listen(provider, [this](const AsyncValue<FamousGamesPageData>&) {
        QMetaObject::invokeMethod(this, [this] { show_(); }, Qt::QueuedConnection);
    });
    const auto value = container_.read(provider);
    // Loading and failure both return early, so value.value() further down is reached with neither
    // state set.
    if (value.isLoading()) {
        col->addWidget(spinner(), 1, Qt::AlignCenter);
        return;
    }
    if (value.hasError()) {
        col->addWidget(errorView(value.error(), [this, &provider] {
            container_.invalidate(provider);
            show_();
        }));
        return;
    }
    const FamousGamesPageData& games = value.value();
    // 45 games at 20 to a page make 3 pages.
    col->addWidget(pagingRow(gamesPage_, famousPageCount(games.total, kFamousGamesPageSize), games.total, /*% "games" */ qtTrId("library_games_2")));
    auto* frame = new QFrame(content_);
    frame->setProperty("famousCard", true);
    auto* frameCol = new QVBoxLayout(frame);
    frameCol->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(frame);
    scroll->setWidgetResizable(true);
    frameCol->addWidget(scroll);
    auto* list = new QWidget(scroll);
    auto* listCol = new QVBoxLayout(list);
    listCol->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(list);  // before its rows, as above
    const bool dark = isDark(container_);
    // As "#rrggbb" text, since the colour is written into the heading's markup and not set on a
    // widget. A theme change reaches it through the rebuild.
    const QString mutedName = famousMutedColor(dark).name();
    if (games.games.isEmpty()) {
        auto* empty = new QLabel(/*% "No games" */ qtTrId("library_no_games"), list);
        empty->setObjectName(QStringLiteral("famousGamesEmpty"));
        setInk(empty, ThemeToken::sheetMutedInk);
        listCol->addWidget(empty, 1, Qt::AlignCenter);
    }
    for (const FamousGame& g : games.games) {
        auto* card = new QPushButton(list);
        card->setObjectName(QStringLiteral("famousGame-") + g.id);
        card->setProperty("famousItem", true);
        card->setCursor(Qt::PointingHandCursor);
        card->setMinimumHeight(132);
        auto* grid = new QVBoxLayout(card);
        grid->setContentsMargins(14, 10, 14, 10);
        auto* top = new QHBoxLayout;
        QStringList heading;
        // The heading is rich text, so the record's texts are escaped; a "<" in an event's name
        // would otherwise be read as the start of a tag. A missing or empty event or site simply
        // leaves its line out.
        if (g.event && !g.event->isEmpty()) heading << QStringLiteral("<b>%1</b>").arg(g.event->toHtmlEscaped());
        if (g.site && !g.site->isEmpty())
            heading << QStringLiteral("<span style='color:%1;font-size:12px;'>%2</span>").arg(mutedName, g.site->toHtmlEscaped());
        auto* event = new QLabel(heading.join(QStringLiteral("<br>")), card);
        // The result is told from the listed player's side, so the same score can read as a win in
        // one player's list and as a loss in the other's.
        const FamousOutcome outcome = famousOutcomeFor(g, *selected_);
        auto* badge = new QLabel(outcome.text, card);
        badge->setObjectName(QStringLiteral("famousResult"));
        // The kind is stored as its number: win 0, draw 1, loss 2, unknown 3. Reordering the enum
        // would change what this property means.
        badge->setProperty("outcome", int(outcome.kind));
        QFont bold = badge->font();
        bold.setBold(true);
        badge->setFont(bold);
        top->addWidget(event, 1);
        top->addWidget(badge, 0, Qt::AlignTop);
        grid->addLayout(top);
        // A name X rated 2400 gives "Red: X (2400)"; without a name the label stands in, as in
        // "Red: Red", and without a rating the brackets go too. Names are joined with + and not
        // through arg(), so a "%1" inside a name stays as it is.
        auto side = [](const QString& label, const std::optional<QString>& name, const std::optional<qint64>& rating) {
            return label + QStringLiteral(": ") + (name ? *name : label) +
                   (rating ? QStringLiteral(" (%1)").arg(*rating) : QString());
        };
        // The record's first player moves first: Red, as Xiangqi names its sides.
        auto* players = new QLabel(side(sideName(true), g.white, g.whiteRating) + "\n" +
                                         side(sideName(false), g.black, g.blackRating), card);
        grid->addWidget(players);
        // The game's facts as small chips: the date, the round, the opening's code.
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        auto* date = iconChip(0xE935, QStringLiteral("%1/%2/%3").arg(g.date.date().day()).arg(g.date.date().month()).arg(g.date.date().year()),
                              "muted", true, 400, card);
        date->setObjectName(QStringLiteral("famousDateChip"));
        chips->addWidget(date);
        // An absent round and an empty one both go without a chip, as does the opening's code
        // below.
        if (g.round && !g.round->isEmpty()) {
            auto* round = iconChip(0xE8EF, /*% "Round " */ qtTrId("library_round") + *g.round, "muted", true, 400, card);
            round->setObjectName(QStringLiteral("famousRoundChip"));
            chips->addWidget(round);
        }
        if (g.ecoCode && !g.ecoCode->isEmpty()) {
            auto* eco = iconChip(0xE865, *g.ecoCode, "accent", true, 400, card);
            eco->setObjectName(QStringLiteral("famousEcoChip"));
            chips->addWidget(eco);
        }
        chips->addStretch(1);
        grid->addLayout(chips);
        // Runs after the last part is added, because it reaches only the children that exist now,
        // including the labels inside the chips. With mouse events passing through them, the whole
        // card acts as one button.
        for (auto* w : card->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The handler keeps its own copy of the game; `g` refers to data that ends with this
        // function.
        connect(card, &QPushButton::clicked, this, [this, g] { openGame(g); });
        listCol->addWidget(card);
    }
    listCol->addStretch(1);
    col->addWidget(frame, 1);
}

// Fetches the game's details, reads the moves and opens the record page. The reply arrives later,
// when the page may be gone, so both handlers go through `self` and do nothing once it is null.
void FamousPlayersPage::openGame(const FamousGame& game) {
    QPointer<FamousPlayersPage> self(this);
    auto future = container_.read(famousPlayersRepositoryProvider)->getGameDetail(game.id);
    future
        .then(this, [self, game](const Json& reply) {
            if (!self) return;
            // The record may stand inside "data" or be the reply itself: {"data": {"moves": "e4
            // e5"}} and {"moves": "e4 e5"} read the same. A null "data" counts as absent; one of
            // another type fails.
            const Json* source = &reply;
            if (reply.contains("data") && !reply["data"].is_null()) {
                if (!reply["data"].is_object()) throw std::runtime_error("type error: data is no object");
                source = &reply["data"];
            }
            // Stays empty when the moves are missing, null or blank; the record page then says
            // there are no moves. By the reader's rules, "1. e4 e5 2. Nf3 1-0" gives e4, e5, Nf3.
            std::optional<QStringList> san;
            if (source->contains("moves") && !(*source)["moves"].is_null()) {
                if (!(*source)["moves"].is_string()) throw std::runtime_error("type error: moves is no text");
                san = sanMovesFromText(QString::fromStdString((*source)["moves"].get<std::string>()));
            }
            QVector<QPair<QString, QString>> query;
            if (game.openingFen) query.append({QStringLiteral("fen"), *game.openingFen});
            // These keys are the contract with ChessGameRecordPage, which reads openingName and
            // movesSan by the same spelling. The openingName entry carries the event first and the
            // opening's name only without one, and it becomes the title there.
            QVariantMap extra{{QStringLiteral("gameId"), game.id},
                              {QStringLiteral("openingName"), game.event ? QVariant(*game.event) : game.openingName ? QVariant(*game.openingName) : QVariant()},
                              {QStringLiteral("movesSan"), san ? QVariant(*san) : QVariant()}};
            // Pushed, so back finds the player's games as they were.
            self->container_.read(routerProvider)->push(buildLocation(QStringLiteral("/analytic/chess"), query), extra);
        })
        .onFailed(this, [self](const std::exception& e) {
            // The type errors thrown by the handler above end here as well as a failed request, so
            // both are reported in the same way.
            if (self)
                showLibrarySnack(self, /*% "Error loading the game: " */ qtTrId("library_error_loading_game") + libraryFailureText(QString::fromUtf8(e.what())),
                                 ThemeToken::error);
        });
}

// Takes the title and moves from the route's extras and the position from its query. A route
// opened without extras gives an empty map, and the page then shows the default title and the "no
// moves" text.
ChessGameRecordPage::ChessGameRecordPage(ProviderContainer& container, const NavigationState& state, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("libraryPage"));
    setAttribute(Qt::WA_StyledBackground);
    const QVariantMap extra = state.extra.toMap();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The settings button opens the quick settings, as on the page the game came from.
    auto* header = new LibraryHeader([&container] {
        auto router = container.read(routerProvider);
        // There is nothing to pop when the page was opened directly by its location; back then
        // leads to the players list.
        if (router->canPop()) router->pop();
        else router->go(QStringLiteral("/famous-players"));
    }, [this, &container] {
        if (auto open = container.read(quickSettingsLauncherProvider).open) open(this);
    }, this);
    const QString name = extra.value(QStringLiteral("openingName")).toString();
    col->addWidget(header);
    // The score sheet: a cream card of numbered rows, White and Black in
    // their own columns, as on a paper sheet.
    auto* holder = new QWidget(this);
    auto* holderCol = new QVBoxLayout(holder);
    holderCol->setContentsMargins(16, 8, 16, 16);
    auto* card = new QFrame(holder);
    card->setObjectName(QStringLiteral("chessScoreCard"));
    card->setProperty("card", true);
    card->setMaximumWidth(560);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(16, 12, 16, 12);
    const QStringList san = extra.value(QStringLiteral("movesSan")).toStringList();
    // Stays null when the route has no "fen", and the callback below tests for that before styling
    // it.
    QLabel* fenLine = nullptr;
    if (const auto fen = state.queryValue(QStringLiteral("fen"))) {
        fenLine = new QLabel(/*% "FEN: %1" */ qtTrId("library_score_sheet_fen").arg(*fen), card);
        fenLine->setObjectName(QStringLiteral("chessScoreFen"));
        fenLine->setWordWrap(true);
        fenLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        cardCol->addWidget(fenLine);
    }
    auto* body = new QLabel(card);
    body->setObjectName(QStringLiteral("chessScoreSheet"));
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Fixed as rich text, so the label does not guess the format from its contents; this is why
    // even the plain "no moves" text is escaped below.
    body->setTextFormat(Qt::RichText);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cardCol->addWidget(body, 0, Qt::AlignHCenter);
    cardCol->addStretch(1);
    // A short game's sheet is still a sheet to the page's foot, as the other record pages are,
    // and as wide as the column allows.
    auto* cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    // Stretch 100 against 1 on each side: of 510 px, spacing aside, the card is offered about 500.
    // Once it reaches its maximum of 560, the two sides share what is left and keep it centred.
    cardRow->addWidget(card, 100);
    cardRow->addStretch(1);
    holderCol->addLayout(cardRow, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);

    // Colours and translated headings are written into the sheet's markup, so the whole text is
    // built again on a change of theme or language. The name and moves are copied into the
    // callback, but the container is held by reference and must outlive the page.
    followLookAndLanguage(this, container, [this, &container, header, name, fenLine, body, san] {
        const AppColors colors = container.read(themeControllerProvider)->colors();
        setPageLook(this, PageLook::library, colors);
        header->setTitle(name.isEmpty() ? /*% "Game" */ qtTrId("library_game") : name);
        // The card's own ink: cream on the walnut card of the dark theme, brown on the cream one.
        auto role = [b = colors.brightness()](ThemeToken t) { return themeToken(b, kAppVisualStyle, t).name(); };
        const QString sheetInk = role(ThemeToken::libraryPageInk);
        const QString sheetNumber = role(ThemeToken::libraryNumberInk);
        const QString sheetShade = role(ThemeToken::libraryRowShade);
        if (fenLine) {
            fenLine->setFont(kitTextFont(12));
            setInk(fenLine, ThemeToken::libraryMutedInk);
        }
        // Comes after the look and title are set, so a game without moves still gets both.
        if (san.isEmpty()) {
            body->setText(/*% "No moves" */ qtTrId("library_no_moves").toHtmlEscaped());
            return;
        }
        QString rows;
        // Takes two moves per row: index 0 starts row 1, index 2 row 2. Rows 2, 4 and so on are
        // shaded, as i / 2 is odd there. Five moves make three rows, and the last leaves Black's
        // cell empty rather than reading past the end.
        for (int i = 0; i < san.size(); i += 2) {
            const QString shade = (i / 2) % 2 ? QStringLiteral(" style=\"background:%1;\"").arg(sheetShade) : QString();
            // The first arg() fills %1 and %2 together; each later one fills the lowest marker
            // left, so number, White's move and Black's move go to %3, %4 and %5 in that order.
            rows += QStringLiteral("<tr%1><td align=right style=\"color:%2;\">%3.&nbsp;</td><td width=130>%4</td><td width=130>%5</td></tr>")
                        .arg(shade, sheetNumber)
                        .arg(i / 2 + 1)
                        .arg(san[i].toHtmlEscaped())
                        .arg(i + 1 < san.size() ? san[i + 1].toHtmlEscaped() : QString());
        }
        // The four texts go in with one arg() call, which replaces the markers in a single pass,
        // so a percent sign within the finished rows is not taken for a marker. The ink is the
        // last argument although its %4 comes first in the markup.
        const QString table = QStringLiteral("<table cellspacing=0 cellpadding=4 style=\"font-size:15px;color:%4;\">"
                                             "<tr><th></th><th align=left>%1</th><th align=left>%2</th></tr>%3</table>")
                                  .arg(/*% "White" */ qtTrId("library_chess_white"), /*% "Black" */ qtTrId("library_chess_black"),
                                       rows, sheetInk);
        body->setText(table);
    });
}

}  // namespace pelvaro

#include "moc_famous_players_page.cpp"
