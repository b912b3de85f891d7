/*
 * Shows a player's past games as pages of cards, with filters, a pager and messages for loading,
 * failure and an empty list. Each change of page or filter goes through applyState to showCurrent,
 * which reads the provider for the state's key, subscribes to it and hands the value to render.
 * render throws the old content away and builds it anew, so widgets last for one rendering only,
 * while state_ and look_ carry over. GameHistoryScreen puts a header around the list and paints
 * the ground, and the header opens the quick settings sheet.
 */
#include "app/profile/history/user_game_history_page.h"

#include "core/scaling.h"

#include "app/profile/history/history_widgets.h"

#include "account/user_storage.h"
#include "app/settings/quick_settings_sheet.h"
#include "core/app_localizations.h"
#include "core/localization.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/progress_ring.h"
#include "shared/widgets/widget_support.h"
#include "shell/retry_when_back.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pelvaro {

namespace {

QColor alpha(QColor c, qreal a) {
    c.setAlphaF(float(a));
    return c;
}

QColor tone(bool dark, ThemeToken t) { return themeToken(dark ? Brightness::dark : Brightness::light, kAppVisualStyle, t); }
// Takes the light value whatever the brightness, for colours that must not change with the theme.
// Here alpha runs from 0 to 255, unlike the fraction that the function alpha() takes.
QColor fixedTone(ThemeToken t, int alpha = 255) {
    QColor c = themeToken(Brightness::light, kAppVisualStyle, t);
    c.setAlpha(alpha);
    return c;
}

bool darkOf(ProviderContainer& c) { return c.read(themeControllerProvider)->brightness() == Brightness::dark; }

// With only themeColorsInDark set, the list is parchment in light mode and takes the theme's
// colours in dark mode.
bool themed(const UserGameHistoryPage::Options& o, ProviderContainer& c) {
    return o.useThemeColors || (o.themeColorsInDark && darkOf(c));
}

// Dark is passed on only together with theme colours, so a parchment list asks for the same look
// in either brightness.
HistoryLook lookOf(const UserGameHistoryPage::Options& o, ProviderContainer& c) {
    return HistoryLook::of(themed(o, c), themed(o, c) && darkOf(c));
}

constexpr int kListCardMaxWidth = 1100;

// The list's card: rounded 16, parchment with a gold border or the theme's surface.
class ListCard : public QWidget {
public:
    ListCard(const HistoryLook& look, QWidget* parent) : QWidget(parent), look_(look) {
        setObjectName(QStringLiteral("historyListCard"));
        setMaximumWidth(kListCardMaxWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The wider gap at the bottom leaves room for the shadow, whose lowest copy lies 2.1 px
        // under the box.
        const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -3);
        if (look_.themeColors) {
            // The default elevation: a soft shadow under the surface. An
            // opaque surface hides it but at the rim, so only the rim is
            // filled: three fills of the whole list were most of its frame.
            p.save();
            // A translucent surface would let the missing middle of the shadow show through, so
            // the clip is set for an opaque one only.
            if (look_.cardFill.alpha() == 255) p.setClipRegion(QRegion(rect()) - QRegion(roundedBoxInside(box, 16)));
            // Three copies at offsets of 2.1, 1.4 and 0.7 px overlap, so the shadow is densest
            // next to the card and fades outwards.
            for (int i = 3; i >= 1; --i) {
                QPainterPath shadow;
                shadow.addRoundedRect(box.translated(0, i * 0.7), 16, 16);
                p.fillPath(shadow, fixedTone(ThemeToken::shadow, look_.dark ? 34 : 14));
            }
            p.restore();
        }
        fillRoundedBox(p, box, 16, look_.cardFill);
        // Only parchment has an outline; with theme colours the shadow marks the edge. The painter
        // has no brush here, so drawPath strokes without filling again.
        if (!look_.themeColors) {
            QPainterPath path;
            path.addRoundedRect(box, 16, 16);
            p.setPen(QPen(look_.border, 1));
            p.drawPath(path);
        }
    }

private:
    HistoryLook look_;
};

// Bottom sheet frame around the quick settings: top corners of radius 16.
class HistorySheetFrame : public QWidget {
public:
    HistorySheetFrame(QWidget* sheet, bool dark) : sheet_(sheet), fill_(tone(dark, ThemeToken::cardBackground)) {
        setObjectName(QStringLiteral("historySettingsSheet"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 10, 8, 0);
        layout->addWidget(sheet);
    }
    QColor fill() const { return fill_; }
    // Measured against the parent, or 800 by 720 without one. The extra 16 and 10 px are the
    // layout's side and top margins. The height stops at nine tenths of the parent: under a 720 px
    // parent, at 648.
    QSize sizeHint() const override {
        const int window = parentWidget() ? parentWidget()->width() : 800;
        const int parentH = parentWidget() ? parentWidget()->height() : 720;
        return QSize(quickSettingsSheetMaxWidth(window) + 16, qMin(sheet_->sizeHint().height() + 10, int(parentH * 0.9)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The box reaches 20 px below the widget, more than the radius of 16, so the lower round
        // corners are cut off and the bottom edge stays straight.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 20), 16, 16);
        p.fillPath(path, fill_);
    }

private:
    QWidget* sheet_;
    QColor fill_;
};

// The invalid fill and border leave the button bare until the pointer is over it, when its own ink
// at 12 % fills it. Radius 20 makes a circle of the 40 px button.
HistoryButton::Look iconButtonLook(const QColor& colour) {
    return {colour, QColor(), QColor(), alpha(colour, 0.12),
            alpha(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::parchmentMutedInk), 0.45), 20, QMargins()};
}

// The result is always a HistoryButton behind a QPushButton pointer. GameHistoryScreen casts it
// back, so another class must not be returned from here.
QPushButton* iconButton(uint icon, const QColor& colour, const QString& tooltip, QWidget* parent) {
    auto* b = new HistoryButton(iconGlyph(icon), parent);
    b->setFont(AppFonts::iconFont(24));
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(40, 40);
    b->setLook(iconButtonLook(colour));
    return b;
}

}  // namespace

// --- HistorySegmentedControl ---

HistorySegmentedControl::HistorySegmentedControl(QList<QPair<int, QString>> segments, int selected,
                                                 const HistoryLook& look, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)), selected_(selected), look_(look),
      slide_(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    // The thumb starts on the selected segment without sliding. A selected value that is in no
    // segment leaves thumb_ at its initial value.
    for (int i = 0; i < segments_.size(); ++i)
        if (segments_[i].first == selected_) thumb_ = i;
    slide_->setDuration(200);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // thumb_ is a segment index with a fraction: 0.5 draws the thumb halfway between the first two
    // segments.
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        thumb_ = v.toReal();
        update();
    });
}

QStringList HistorySegmentedControl::labels() const {
    QStringList out;
    for (const auto& s : segments_) out << s.second;
    return out;
}

// Every segment is as wide as the widest label plus 36 px, and the 8 px are the two 4 px edges of
// segmentRect. Three segments with a widest label of 50 px ask for 3 * 86 + 8 = 266 px.
QSize HistorySegmentedControl::sizeHint() const {
    const QFontMetrics fm(AppFonts::textFont(14, QFont::DemiBold));
    int widest = 0;
    for (const auto& s : segments_) widest = qMax(widest, fm.horizontalAdvance(s.second));
    return QSize(int(segments_.size()) * (widest + 36) + 8, 40);
}

// Equal shares of the width inside a 4 px edge: at 308 px, three segments are 100 px each and the
// second starts at 104. The qMax keeps an empty list from dividing by zero.
QRectF HistorySegmentedControl::segmentRect(int index) const {
    const qreal w = (width() - 8.0) / qMax<qsizetype>(1, segments_.size());
    return QRectF(4 + index * w, 4, w, height() - 8);
}

// A value that is in no segment does nothing. Choosing the selected one again still emits chosen
// but starts no slide; the page then drops it, since applyState finds nothing changed.
void HistorySegmentedControl::choose(int value) {
    for (int i = 0; i < segments_.size(); ++i) {
        if (segments_[i].first != value) continue;
        if (value != selected_) {
            selected_ = value;
            slide_->stop();
            // Starting from the drawn position rather than the old segment keeps the thumb from
            // jumping when a choice comes during a slide.
            slide_->setStartValue(thumb_);
            slide_->setEndValue(qreal(i));
            slide_->start();
        }
        emit chosen(value);
        return;
    }
}

void HistorySegmentedControl::mouseReleaseEvent(QMouseEvent* e) {
    for (int i = 0; i < segments_.size(); ++i)
        if (segmentRect(i).contains(e->position())) choose(segments_[i].first);
}

void HistorySegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor track = look_.themeColors ? sheetLook(look_.dark).track : look_.softFill;
    p.setPen(look_.themeColors ? Qt::NoPen : QPen(look_.border, 1));
    p.setBrush(track);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QRectF first = segmentRect(0);
    // Only the left edge depends on thumb_, as all segments have the same width.
    const QRectF thumb(first.left() + thumb_ * first.width(), first.top(), first.width(), first.height());
    const QColor thumbFill = look_.themeColors ? sheetLook(look_.dark).fill : look_.accent;
    p.setPen(Qt::NoPen);
    p.setBrush(thumbFill);
    p.drawRoundedRect(thumb, thumb.height() / 2, thumb.height() / 2);
    p.setFont(AppFonts::textFont(14, QFont::DemiBold));
    for (int i = 0; i < segments_.size(); ++i) {
        // selected_ changes as soon as the choice is made, so the label's ink switches at once
        // while the thumb is still on its way.
        const bool on = segments_[i].first == selected_;
        QColor ink = look_.text;
        // On parchment the thumb has the accent colour, so its label needs the light ink; with
        // theme colours the normal text ink stays.
        if (on && !look_.themeColors) ink = fixedTone(ThemeToken::inkOnDark);
        if (!on) ink = look_.secondaryText;
        p.setPen(ink);
        p.drawText(segmentRect(i), Qt::AlignCenter, segments_[i].second);
    }
}

// --- UserGameHistoryPage ---

UserGameHistoryPage::UserGameHistoryPage(ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), container_(container), options_(options),
      look_(lookOf(options, container)),
      state_(historyStartState(options.gameTypeId)) {
    setObjectName(QStringLiteral("UserGameHistoryPage"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(options_.showHeader ? 20 : 12, 8, options_.showHeader ? 20 : 12, 12);
    column_->setSpacing(0);
    // A fixed game type needs no stored preference, so its first page is asked for right here.
    if (state_.ready) {
        showCurrent();
    } else {
        render(AsyncValue<HistoryPage>::loading());
        // Must come after render, which has just set view_ to loading. The waiting mark makes
        // applyState go on even if the state it gets is equal.
        view_ = View::waiting;
        QPointer<UserGameHistoryPage> self(this);
        // The stored preference is read after the first frame; a list gone by then changes nothing.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            std::optional<QString> name;
            try {
                if (const auto pref = self->container_.read(userStorageProvider)->loadGamePreference())
                    name = *pref == GamePreference::chess     ? QStringLiteral("chess")
                           : *pref == GamePreference::xiangqi ? QStringLiteral("xiangqi")
                                                              : QStringLiteral("both");
            } catch (const std::exception&) {
                // An unreadable preference starts with all game types.
            }
            self->applyState(historyStateForPreference(name));
        });
    }
    // A change of theme, style or language redraws the shown page without asking again.
    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this, [this] {
        // look_ is replaced first because the widgets take their colours from it while they are
        // built. Before the state is ready only look_ changes, and the content built later uses
        // it.
        look_ = lookOf(options_, container_);
        if (state_.ready) showCurrent();
        update();
    });
    // The texts are fixed when the widgets are built, so a new language needs them built again.
    container_.listen(appLocalizationsProvider, this, [this](const AppLocalizations* const&) {
        if (state_.ready) showCurrent();
    });
    // A language change can build the cards before the new window's scale is
    // set: the charts follow the scale itself.
    container_.listen(screenScaleProvider, this, [this](const ScreenScale&) {
        for (HistoryGameCard* card : cards()) card->followScale();
    });
}

// The subscription goes first, so that discarding the pages cannot call back into a list being
// destroyed. Each key this list has read is then discarded, except when the container itself is
// being torn down.
UserGameHistoryPage::~UserGameHistoryPage() {
    subscription_.reset();
    if (container_.isDisposing()) return;
    for (const HistoryPageKey& key : keysRead_) container_.discard(userHistoryPageProvider(key));
}

QList<HistoryGameCard*> UserGameHistoryPage::cards() const {
    return content_ ? content_->findChildren<HistoryGameCard*>() : QList<HistoryGameCard*>();
}

void UserGameHistoryPage::applyState(HistoryListState next) {
    // ready is part of the comparison, so the first state applied always differs from one that is
    // not ready yet. Later, an equal state is dropped and the cards stay as they are.
    next.ready = true;
    if (next == state_ && view_ != View::waiting) return;
    state_ = next;
    showCurrent();
}

// Only the lower bound is kept here. The upper one comes from the pager, which disables its next
// button on the last page.
void UserGameHistoryPage::setPage(int page) {
    HistoryListState next = state_;
    next.page = qMax(1, page);
    applyState(next);
}

// The segment "All" has the value 0, which the state holds as no filter. The page goes back to 1
// because a page number counts within one filter: page 7 of all games may not exist among the
// chess games.
void UserGameHistoryPage::setTypeFilter(std::optional<int> type) {
    HistoryListState next = state_;
    next.typeFilter = type == 0 ? std::nullopt : type;
    next.page = 1;
    applyState(next);
}

void UserGameHistoryPage::setXiangqiVariant(int variant) {
    HistoryListState next = state_;
    // typeFilter stays as it is; the variant control is only built while that filter is 2.
    next.xiangqiVariant = variant;
    next.page = 1;
    applyState(next);
}

void UserGameHistoryPage::retry() {
    // The failed result is dropped before showCurrent reads the same key, so that the read does
    // not meet the old error again.
    container_.discard(userHistoryPageProvider(shownKey()));
    showCurrent();
}

void UserGameHistoryPage::showCurrent() {
    const HistoryPageKey key = shownKey();
    // Remembered so that the destructor can discard it; the set holds a key once however often it
    // is shown.
    keysRead_.insert(key);
    // The old key's subscription ends before the new one begins, so that at most one page's
    // changes are followed.
    subscription_.reset();
    const auto& provider = userHistoryPageProvider(key);
    const AsyncValue<HistoryPage> value = container_.read(provider);
    QPointer<UserGameHistoryPage> self(this);
    subscription_ = std::make_unique<ProviderSubscription>(
        container_.listen(provider, [self, key](const AsyncValue<HistoryPage>& next) {
            // A page that arrives for a key no longer shown is not drawn.
            if (self && self->shownKey() == key) self->render(next);
        }));
    // Draws the value read above straight away. A change that follows, such as the reply to a page
    // still loading, comes through the subscription.
    render(value);
}

// The members point into the old content, so they are cleared before it goes. render and its build
// functions set the ones the new content has; the others stay null, which tells that the control
// is not there.
void UserGameHistoryPage::clearContent() {
    typeControl_ = variantControl_ = nullptr;
    previous_ = next_ = nullptr;
    pageLabel_ = total_ = message_ = nullptr;
    retry_ = nullptr;
    cardsHost_ = nullptr;
    if (content_) {
        // The call may come from a click on a button inside this content, such as the pager or
        // Retry, so deletion waits for the event loop. Hiding keeps the old content from showing
        // until then.
        content_->hide();
        content_->deleteLater();
    }
}

// Replaces the whole content for one of three cases: loading, failed or data. Loading is tested
// first, and buildData settles whether the view is data or empty.
void UserGameHistoryPage::render(const AsyncValue<HistoryPage>& value) {
    clearContent();
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("historyContent"));
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    if (value.isLoading()) {
        view_ = View::loading;
        box->addStretch(1);
        // While a page loads, the filters and the pager are gone too, so no second choice can be
        // made until it is there.
        box->addWidget(new ProgressRing(40, look_.themeColors ? look_.text : look_.accent, holder), 0, Qt::AlignCenter);
        box->addStretch(1);
    } else if (value.hasError()) {
        view_ = View::error;
        consolePrint(QStringLiteral("🔍 [UserGameHistory] Load error: ") + value.error() + QStringLiteral("\n") +
                     QStringLiteral("#0 UserGameHistoryPage::render"));
        const QColor red = !look_.themeColors ? fixedTone(ThemeToken::woodCrimson) : tone(look_.dark, ThemeToken::errorInk);
        box->addWidget(buildMessage(0xE238, red, /*% "Could not load history" */ qtTrId("app_could_not_load_history"),
                                    true));
    } else {
        // The filters, the total and the pager stand over the list's card, in the card's column:
        // the card stops at its widest, so they stop there too.
        QWidget* data = buildData(value.value());
        data->setMaximumWidth(kListCardMaxWidth);
        auto* row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        // The large stretch gives the data nearly all the width until it reaches its maximum, and
        // the rest then goes to both sides. At 1600 px the data takes 1100 and each side 250.
        row->addWidget(data, 1000);
        row->addStretch(1);
        box->addLayout(row, 1);
    }
    // Kept for the next clearContent, which would otherwise leave this holder in the column under
    // its successor.
    content_ = holder;
    column_->addWidget(holder, 1);
}

// Serves both the failed and the empty view; the flag picks the object name and adds the Retry
// button. The widget is made without a parent and gets one from the layout it is added to.
QWidget* UserGameHistoryPage::buildMessage(uint icon, const QColor& iconColor, const QString& text, bool withRetry) {
    auto* w = new QWidget();
    w->setObjectName(withRetry ? QStringLiteral("historyError") : QStringLiteral("historyEmpty"));
    auto* col = new QVBoxLayout(w);
    // This stretch and the one at the end hold the message in the middle of the height.
    col->addStretch(1);
    auto* glyph = new QLabel(iconGlyph(icon), w);
    glyph->setObjectName(QStringLiteral("messageIcon"));
    glyph->setFont(AppFonts::iconFont(64));
    inkWith(glyph, iconColor);
    glyph->setAlignment(Qt::AlignCenter);
    col->addWidget(glyph, 0, Qt::AlignCenter);
    col->addSpacing(12);
    message_ = new QLabel(text, w);
    message_->setObjectName(QStringLiteral("historyMessage"));
    message_->setFont(AppFonts::textFont(16, QFont::DemiBold));
    inkWith(message_, look_.text);
    message_->setAlignment(Qt::AlignCenter);
    col->addWidget(message_, 0, Qt::AlignCenter);
    if (withRetry) {
        col->addSpacing(16);
        auto* retry = new HistoryButton(/*% "Retry" */ qtTrId("common_retry"), w);
        retry_ = retry;
        // The app's primary, as every Retry.
        const AppColors colors = AppColors::of(this);
        const QColor fill = appPrimaryColor(colors), ink = appOnPrimaryColor(colors);
        retry_->setIcon(historyGlyphIcon(0xE514, ink, 20));
        retry_->setIconSize(QSize(20, 20));
        retry_->setObjectName(QStringLiteral("historyRetry"));
        retry_->setCursor(Qt::PointingHandCursor);
        retry_->setFont(AppFonts::textFont(15, QFont::DemiBold));
        // The three invalid colours mean no border, the same fill under the pointer, and a
        // disabled text in the normal ink.
        retry->setLook({ink, fill, QColor(), QColor(), QColor(), 18, QMargins(22, 8, 22, 8)});
        connect(retry_, &QPushButton::clicked, this, &UserGameHistoryPage::retry);
        retryWhenBack(container_, retry_);
        col->addWidget(retry_, 0, Qt::AlignCenter);
    }
    col->addStretch(1);
    return w;
}

// Builds the filters anew with each reply, from state_, so the controls always start on the choice
// that the shown page belongs to.
QWidget* UserGameHistoryPage::buildData(const HistoryPage& page) {
    auto* w = new QWidget();
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // A list with a fixed game type has nothing to choose, so it gets neither control.
    if (!options_.gameTypeId) {
        typeControl_ = new HistorySegmentedControl(
            {{0, /*% "All" */ qtTrId("online_filter_all")},
             {1, /*% "Chess" */ qtTrId("common_chess")},
             {2, /*% "Xiangqi" */ qtTrId("common_xiangqi")}},
            state_.typeFilter.value_or(0), look_, w);
        typeControl_->setObjectName(QStringLiteral("historyTypeFilter"));
        typeControl_->setMaximumWidth(560);
        connect(typeControl_, &HistorySegmentedControl::chosen, this, [this](int v) {
            // The 200 ms match the slide's duration. Applying the filter at once would replace the
            // content, and the control with it, while the thumb is moving. With the page as
            // context, the call is dropped if the page goes first.
            QTimer::singleShot(200, this, [this, v] { setTypeFilter(v); });  // after the thumb has slid
        });
        col->addWidget(typeControl_);
        col->addSpacing(12);
        // False for no filter as well as for chess, so the variant row appears under Xiangqi only.
        if (state_.typeFilter == 2) {
            variantControl_ = new HistorySegmentedControl(
                {{2, /*% "Xiangqi" */ qtTrId("common_xiangqi")},
                 {3, hiddenVariantName()}},
                state_.xiangqiVariant, look_, w);
            variantControl_->setObjectName(QStringLiteral("historyVariantFilter"));
            variantControl_->setMaximumWidth(380);
            connect(variantControl_, &HistorySegmentedControl::chosen, this,
                    [this](int v) { QTimer::singleShot(200, this, [this, v] { setXiangqiVariant(v); }); });
            col->addWidget(variantControl_);
            col->addSpacing(12);
        }
    }

    // Summary row with the page buttons at its end.
    auto* summary = new QHBoxLayout();
    summary->setSpacing(8);
    auto* icon = new QLabel(iconGlyph(0xE314), w);
    icon->setFont(AppFonts::iconFont(22));
    inkWith(icon, look_.themeColors ? look_.text : look_.accent);
    summary->addWidget(icon);
    total_ = new QLabel(/*% "Total %n game(s)" */ qtTrId("history_total_games", page.totalGamesPlayed), w);
    total_->setObjectName(QStringLiteral("historyTotal"));
    total_->setFont(AppFonts::textFont(16, QFont::Bold));
    inkWith(total_, look_.text);
    summary->addWidget(total_);
    // Takes up the free width, which keeps the total at the left and the pager at the right.
    summary->addStretch(1);
    // Five games make a page and at most 100 are listed: 43 games give 9 pages, 250 give 20. The
    // total beside it still shows all 250.
    const int pages = historyPageCount(page.totalGamesPlayed);
    if (pages > 1) {
        previous_ = iconButton(0xE5CB, look_.text, /*% "Previous page" */ qtTrId("library_previous_page"), w);
        previous_->setObjectName(QStringLiteral("historyPrevious"));
        // Together with the check on the next button this keeps the page between 1 and the page
        // count, so at page 1 of 9 only the next button works.
        previous_->setEnabled(state_.page >= 2);
        connect(previous_, &QPushButton::clicked, this, [this] { setPage(state_.page - 1); });
        pageLabel_ = new QLabel(QStringLiteral("%1 / %2").arg(state_.page).arg(pages), w);
        pageLabel_->setObjectName(QStringLiteral("historyPageLabel"));
        pageLabel_->setFont(AppFonts::textFont(15, QFont::DemiBold));
        inkWith(pageLabel_, look_.text);
        next_ = iconButton(0xE5CC, look_.text, /*% "Next page" */ qtTrId("library_next_page"), w);
        next_->setObjectName(QStringLiteral("historyNext"));
        next_->setEnabled(state_.page < pages);
        connect(next_, &QPushButton::clicked, this, [this] { setPage(state_.page + 1); });
        summary->addWidget(previous_);
        summary->addWidget(pageLabel_);
        summary->addWidget(next_);
    }
    col->addLayout(summary);
    col->addSpacing(12);

    // The filters and the total above are already in place, so a filter without games can be
    // changed from here.
    if (page.games.isEmpty()) {
        view_ = View::empty;
        const QColor gold = !look_.themeColors ? fixedTone(ThemeToken::parchmentGold) : look_.secondaryText;
        col->addWidget(buildMessage(0xE33A, gold, /*% "No history data available" */ qtTrId("app_no_history_data_available"),
                                    false),
                       1);
        return w;
    }
    view_ = View::data;
    auto* card = new ListCard(look_, w);
    auto* cardColumn = new QVBoxLayout(card);
    // Keeps the rows inside the painted box, which ListCard draws smaller than the widget.
    cardColumn->setContentsMargins(2, 4, 2, 6);
    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("historyScroll"));
    // The rows follow the width of the viewport, which is why no horizontal bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(scroll);  // the kit's gold handle, not the theme colour's
    // Made without a parent, as setWidget below hands it to the scroll area, which then owns it.
    cardsHost_ = new QWidget();
    cardsHost_->setObjectName(QStringLiteral("historyCards"));
    auto* rows = new QVBoxLayout(cardsHost_);
    rows->setContentsMargins(0, 0, 6, 0);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < page.games.size(); ++i) {
        // Lines stand between cards only: five cards get four, with none above the first or below
        // the last.
        if (i > 0) {
            // A line inset 16 px at each end.
            auto* divider = new QWidget(cardsHost_);
            divider->setFixedHeight(1);
            QPalette line = divider->palette();
            line.setColor(QPalette::Window, look_.divider);
            divider->setPalette(line);
            // A plain widget does not paint its Window colour by itself; without this the line
            // would not be seen.
            divider->setAutoFillBackground(true);
            auto* inset = new QHBoxLayout();
            inset->setContentsMargins(16, 0, 16, 0);
            inset->addWidget(divider);
            rows->addLayout(inset);
        }
        rows->addWidget(new HistoryGameCard(container_, page.games[i], themed(options_, container_), cardsHost_));
    }
    // Keeps a short page's cards at the top instead of spreading them over the height.
    rows->addStretch(1);
    scroll->setWidget(cardsHost_);
    cardColumn->addWidget(scroll);
    auto* centre = new QHBoxLayout();
    centre->addWidget(card, 1);
    col->addLayout(centre, 1);
    return w;
}

// GameHistoryScreen shows the list with showHeader set and paints the ground behind it, so the
// page leaves it out there. A list without theme colours paints none either and shows what lies
// behind it.
void UserGameHistoryPage::paintEvent(QPaintEvent*) {
    // The full list lies on the page ground of the theme.
    if (!options_.useThemeColors || options_.showHeader) return;
    QPainter p(this);
    paintPageGround(p, rect(), darkOf(container_));
}

// --- GameHistoryScreen ---

GameHistoryScreen::GameHistoryScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("GameHistoryScreen"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("historyHeader"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 16, 6);
    row->setSpacing(8);
    // The header's buttons are made without colour or tooltip; rebuild, called at the end of this
    // constructor, gives them both.
    back_ = iconButton(0xE5C4, QColor(), QString(), bar);
    back_->setObjectName(QStringLiteral("historyBack"));
    connect(back_, &QPushButton::clicked, this, [this] {
        auto router = container_.read(routerProvider);
        // A screen opened with nothing to go back to leads to the start page instead.
        if (router->canPop())
            router->pop();
        else
            router->go(QStringLiteral("/"));
    });
    row->addWidget(back_);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("historyTitle"));
    title_->setFont(AppFonts::textFont(22, QFont::Bold));
    title_->setMinimumWidth(40);
    // Ignored keeps the title's text from demanding width, so a narrow window can shrink the label
    // and elideTitle can shorten the text to fit.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle_ = new QLabel(bar);
    subtitle_->setObjectName(QStringLiteral("historySubtitle"));
    subtitle_->setFont(AppFonts::textFont(13));
    subtitle_->setWordWrap(true);
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    row->addLayout(titles, 1);
    // The type is needed for setOpacity, which the cross-fade uses. The cast holds because
    // iconButton makes a HistoryButton.
    brightness_ = static_cast<HistoryButton*>(iconButton(0xE1B0, QColor(), QString(), bar));
    brightness_->setObjectName(QStringLiteral("historyBrightness"));
    // Nothing is redrawn here: the controller's changed signal, handled below, does that, and so
    // it also covers a change made elsewhere.
    connect(brightness_, &QPushButton::clicked, this,
            [this] { container_.read(themeControllerProvider)->toggleBrightness(); });
    row->addWidget(brightness_);
    settings_ = iconButton(0xE57F, QColor(), QString(), bar);
    settings_->setObjectName(QStringLiteral("historySettings"));
    connect(settings_, &QPushButton::clicked, this, [this] { showHistoryQuickSettings(container_, this); });
    row->addWidget(settings_);
    column_->addWidget(bar);

    UserGameHistoryPage::Options options;
    options.showHeader = true;
    options.useThemeColors = true;
    list_ = new UserGameHistoryPage(container_, options, this);
    column_->addWidget(list_, 1);
    // The cards come with the reply and are painted in the frame after it:
    // their fonts are opened now, inside the navigation, not in that frame.
    loadFonts({AppFonts::textFont(12), AppFonts::textFont(12, QFont::DemiBold), AppFonts::textFont(13, QFont::Bold),
               AppFonts::textFont(13, QFont::DemiBold), AppFonts::textFont(15, QFont::Bold),
               AppFonts::textFont(15, QFont::DemiBold), AppFonts::textFont(16, QFont::Bold)});
    loadFonts({AppFonts::iconFont(14), AppFonts::iconFont(15), AppFonts::iconFont(20), AppFonts::iconFont(22),
               AppFonts::iconFont(26)},
              iconGlyph(0xE935));

    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this, [this] {
        // The icon cross-fades to the new brightness over 300 ms.
        auto* anim = new QVariantAnimation(this);
        anim->setDuration(300);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        // Captured by value in a mutable lambda, so each animation has its own flag and the glyph
        // is swapped once per fade.
        bool swapped = false;
        connect(anim, &QVariantAnimation::valueChanged, this, [this, swapped](const QVariant& v) mutable {
            const double t = v.toDouble();
            if (t >= 0.5 && !swapped) {
                swapped = true;
                // Run at the first step from the middle on, where the button is nearly invisible,
                // so the change of glyph is not seen.
                rebuild();
            }
            // Falls from 1 to 0 in the first half and rises again in the second: t = 0.25 gives
            // 0.5, t = 0.5 gives 0 and t = 0.75 gives 0.5.
            brightness_->setOpacity(t < 0.5 ? 1 - 2 * t : 2 * t - 1);
        });
        connect(anim, &QVariantAnimation::finished, this, [this] {
            // Leaves the button fully visible and the header in the current colours when the fade
            // ends.
            brightness_->setOpacity(1);
            rebuild();
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
        // The ground is painted from the current brightness, so it changes at once, while the
        // header's colours follow in the middle of the fade.
        update();
    });
    container_.listen(appLocalizationsProvider, this, [this](const AppLocalizations* const&) { rebuild(); });
    rebuild();
}

// Gives the existing header widgets their colours, glyph and texts again without making new ones,
// so it can run any number of times. The list is left out, as it listens for theme and language
// changes itself.
void GameHistoryScreen::rebuild() {
    const bool dark = darkOf(container_);
    const QColor text = sheetLook(dark).title;
    const QColor secondary = sheetLook(dark).mutedInk;
    for (QPushButton* b : {back_, static_cast<QPushButton*>(brightness_), settings_}) {
        HistoryButton::Look look = iconButtonLook(text);
        // The disabled ink of iconButtonLook is meant for the pager on parchment; cleared, it lets
        // setLook keep the normal ink.
        look.disabledInk = QColor();
        static_cast<HistoryButton*>(b)->setLook(look);
    }
    back_->setToolTip(/*% "Back" */ qtTrId("common_back"));
    brightness_->setText(iconGlyph(dark ? 0xE1B0 : 0xE37A));
    brightness_->setToolTip(/*% "Toggle light/dark" */ qtTrId("app_toggle_light_dark"));
    settings_->setToolTip(/*% "Settings" */ qtTrId("app_profile_tab_settings"));
    const QString title = /*% "Game History" */ qtTrId("app_game_history");
    // The label may hold a shortened text, so the whole title is kept beside it. It must be set
    // before elideTitle, which reads it.
    title_->setProperty("fullText", title);
    elideTitle();
    inkWith(title_, text);
    subtitle_->setText(/*% "Track results and quick analysis" */ qtTrId("app_track_results_quick_analysis"));
    // Room for two lines and 2 px more; a longer translation does not push the list further down.
    subtitle_->setMaximumHeight(QFontMetrics(subtitle_->font()).lineSpacing() * 2 + 2);
    inkWith(subtitle_, secondary);
    update();
}

void GameHistoryScreen::elideTitle() {
    const QString title = title_->property("fullText").toString();
    // A width of 20 px or less is taken as a label not laid out yet, and 600 px stands in for it.
    // The resize event calls this again with the real width.
    const int room = title_->width() > 20 ? title_->width() : 600;
    title_->setText(QFontMetrics(title_->font()).elidedText(title, Qt::ElideRight, room));
    // The tooltip appears only when the title has been cut, and is cleared again once it fits.
    title_->setToolTip(title_->text() == title ? QString() : title);
}

void GameHistoryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Waits for the event loop, when the nested layouts have given the title its new width.
    QTimer::singleShot(0, this, [this] { elideTitle(); });
}

void GameHistoryScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPageGround(p, rect(), darkOf(container_));
}

// Opens the sheet over the given widget; without one, nothing happens.
void showHistoryQuickSettings(ProviderContainer& container, QWidget* anchor) {
    if (!anchor) return;
    ModalLayer::Options options;
    // 13 of 255 is about 5 %, so the history stays clearly visible behind the sheet.
    options.barrier = fixedTone(ThemeToken::shadow, 13);
    options.durationMs = 250;
    options.reverseDurationMs = 200;
    options.transition = ModalLayer::Transition::sheet;
    options.placement = ModalLayer::Placement::bottom;
    options.dragToDismiss = true;
    options.label = QStringLiteral("history_quick_settings");
    // Has no parent yet; the layout of HistorySheetFrame takes it in. The frame's colour is read
    // once, when the sheet is opened.
    auto* sheet = new QuickSettingsSheet(container);
    (new ModalLayer(anchor, new HistorySheetFrame(sheet, darkOf(container)), options))->open();
}

// The builder keeps a reference to the container, which must therefore outlive the router's use of
// it. Each call makes a new screen without a parent and leaves it to the router.
void installHistoryPages(AppRouter& router, ProviderContainer& container) {
    router.setBuilder(QStringLiteral("/history"),
                      [&container](const NavigationState&) -> QWidget* { return new GameHistoryScreen(container); });
}

}  // namespace pelvaro

#include "moc_user_game_history_page.cpp"
