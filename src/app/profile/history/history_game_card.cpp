/*
 * Builds the card of one finished game: the constructor creates the child widgets once, from the
 * header down to the footer, and colours them from a HistoryLook, while the small painted widgets
 * above it work out their shapes from their current size at each paint. A click on the header
 * opens the opponent, the save button opens the save sheet, and a click on the rest of the card or
 * on the analysis button opens the analysis. Analysis and saving first wait for the player's own
 * name, so both continue in callbacks that check through a QPointer that the card still exists.
 */
#include "app/profile/history/history_game_card.h"

#include "app/profile/history/history_widgets.h"

#include "account/account_models.h"
#include "account/stored_profile.h"
#include "app/profile/history/history_chart.h"
#include "core/app_localizations.h"
#include "core/data_names.h"
#include "core/json_reader.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/structured_logger.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/widget_support.h"
#include "shared/move_list/move_quality.h"
#include "shared/player/player_dialogs.h"
#include "shell/neighbour_dialogs.h"
#include "shell/popups/loading_service.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// Without a current localizations object the answer is Vietnamese, so texts made that early come
// out in that language.
bool vietnamese() {
    const AppLocalizations* t = AppLocalizations::current();
    return !t || t->isVietnamese();
}

// Replaces the opacity rather than multiplying it: 0.5 on an already half transparent colour still
// gives 0.5. The range is 0 to 1.
QColor alpha(QColor c, qreal a) {
    c.setAlphaF(float(a));
    return c;
}

QColor tone(bool dark, ThemeToken t) { return themeToken(dark ? Brightness::dark : Brightness::light, kAppVisualStyle, t); }
// Takes the light value in both themes, for marks that must not change with them. Its opacity is
// an int from 0 to 255, unlike the 0 to 1 of alpha() above, so 60 here is about 24 %.
QColor fixedTone(ThemeToken t, int alpha = 255) {
    QColor c = themeToken(Brightness::light, kAppVisualStyle, t);
    c.setAlpha(alpha);
    return c;
}

// The icon is a character of the icon font, so the label is sized by its font and coloured like
// text. The parent owns it.
QLabel* iconLabel(uint icon, qreal size, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(iconGlyph(icon), parent);
    l->setFont(AppFonts::iconFont(size));
    inkWith(l, colour);
    return l;
}

// The opponent's round picture, or a person icon on the side's tint.
class OpponentAvatar : public QWidget {
    // The dark theme's green and blue are fills: as a glyph on the dark card they are lifted until they read.
    static QColor tintOf(bool playerIsWhite, bool dark) {
        // The tint follows the player's side, not the opponent's: success when the player is
        // white, info otherwise. Only the dark value goes through legibleOn, against the dark
        // sheet's fill.
        const QColor t = tone(dark, playerIsWhite ? ThemeToken::success : ThemeToken::info);
        return dark ? legibleOn(t, sheetLook(true).fill, 3.0) : t;
    }

public:
    OpponentAvatar(const HistoryOpponent& opponent, bool playerIsWhite, bool dark, QWidget* parent)
        : QWidget(parent), tint_(tintOf(playerIsWhite, dark)) {
        setObjectName(QStringLiteral("HistoryOpponentAvatar"));
        setFixedSize(44, 44);
        // The picture child is made only when the address is present, not empty and resolvable. In
        // the other cases there is no child, and the icon from paintEvent is what shows.
        if (opponent.avatar && !opponent.avatar->isEmpty() && resolveAvatarUrl(*opponent.avatar)) {
            UserAvatar::Options o;
            o.avatarUrl = opponent.avatar;
            o.userId = opponent.id;
            o.displayName = opponent.username;
            o.size = 40;
            auto* picture = new UserAvatar(o, nullptr, this);
            // Centred in the 44 pixel widget: (44 - 40) / 2 leaves a ring of 2 pixels on each side
            // for the tinted disc.
            picture->setGeometry(2, 2, 40, 40);
        }
    }

protected:
    // Paints the disc and the icon whether or not there is a picture. A child widget is drawn
    // after its parent, so a picture lies over the icon without any state to switch.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(alpha(tint_, 0.15));
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        p.setFont(AppFonts::iconFont(26));
        p.setPen(tint_);
        p.drawText(rect(), Qt::AlignCenter, iconGlyph(MaterialIcon::personRounded));
    }

private:
    QColor tint_;
};

// The framed flag of a country, or a neutral stand-in when the image is missing.
class CountryFlagBadge : public QWidget {
public:
    CountryFlagBadge(const QString& code, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("CountryFlagBadge"));
        setFixedSize(24, 16);
        if (const auto path = flagAssetPath(code)) image_ = decodedImage(*path, QSize(48, 32));
        setToolTip(code.toUpper());
    }
    bool hasImage() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // The half pixel inset keeps a 1 pixel line centred on this path inside the widget; at the
        // full rect its outer half would be cut off.
        clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        if (image_.isNull()) {
            p.fillPath(clip, fixedTone(ThemeToken::neutralGrey));
            p.setFont(AppFonts::iconFont(12));
            p.setPen(Qt::white);
            p.drawText(rect(), Qt::AlignCenter, iconGlyph(0xE153));
            return;
        }
        p.setClipPath(clip);
        p.drawImage(QRectF(rect()), image_);
        // The frame runs along the clip path itself, so with clipping still on the outer half of
        // its line would be lost.
        p.setClipping(false);
        p.setPen(QPen(fixedTone(ThemeToken::shadow, 60), 1));
        p.drawPath(clip);
    }

private:
    QImage image_;
};

// The result word and the rating change on a pill of the result's colour.
class ResultChip : public QWidget {
public:
    // text_ is initialised from colour_, so colour_ has to stay declared before it: members are
    // initialised in the order of their declaration. rim_ takes the light theme's colour in both
    // themes. The body then adjusts the two draw cases, changing colour_ in the dark theme and
    // text_ in the light one.
    ResultChip(HistoryResultKind kind, int change, bool dark, bool vi, QWidget* parent)
        : QWidget(parent), colour_(historyResultColor(kind, dark)), rim_(historyResultColor(kind, false)), dark_(dark),
          text_(dark ? tone(true, ThemeToken::textStrong) : colour_) {
        // The dark theme's draw colour is the base slate, no ground of a screen: a draw's pill is the grey-brown wood.
        if (dark && kind == HistoryResultKind::draw) colour_ = tone(true, ThemeToken::mutedWood);
        setObjectName(QStringLiteral("HistoryResultChip"));
        // The draw colour is pale in the light theme: its words take the secondary text colour.
        if (!dark && kind == HistoryResultKind::draw) text_ = tone(false, ThemeToken::textSecondary);
        // From here on the labels take text_ as their ink when they are made, so the draw
        // adjustments above must come first.
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 12, 4);
        row->setSpacing(6);
        const uint icon = kind == HistoryResultKind::win ? 0xEA65 : kind == HistoryResultKind::loss ? 0xE8E3 : 0xEBCB;
        row->addWidget(iconLabel(icon, 20, text_, this));
        auto* column = new QVBoxLayout();
        column->setSpacing(0);
        word_ = new QLabel(historyResultWord(kind, vi), this);
        word_->setObjectName(QStringLiteral("resultWord"));
        word_->setFont(AppFonts::textFont(13, QFont::Bold));
        inkWith(word_, text_);
        auto* elo = new QLabel(historyEloChangeText(change), this);
        elo->setObjectName(QStringLiteral("eloChange"));
        elo->setFont(AppFonts::textFont(12, QFont::DemiBold));
        inkWith(elo, text_);
        column->addWidget(word_);
        column->addWidget(elo);
        row->addLayout(column);
    }
    // Lets the card hand out the label that carries the result word; the label stays a child of
    // this chip.
    QLabel* word() const { return word_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The dark theme's result colours are deep fills: at 15 % on the dark card the pill vanished, so
        // there the pill is the colour itself under the light theme's colour as its rim.
        p.setPen(QPen(alpha(dark_ ? rim_ : colour_, dark_ ? 0.6 : 0.5), 1));
        p.setBrush(dark_ ? colour_ : alpha(colour_, 0.15));
        // A radius of half the height makes both ends semicircles: a box 40 high gets a radius of
        // 20.
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

private:
    QColor colour_, rim_;
    bool dark_;
    QColor text_;
    QLabel* word_ = nullptr;
};

// The eight move-quality pills, wrapped over as many lines as the width needs.
class QualityChips : public QWidget {
public:
    QualityChips(QList<int> counts, bool dark, bool vi, QWidget* parent)
        : QWidget(parent), counts_(std::move(counts)), dark_(dark), vi_(vi) {
        setObjectName(QStringLiteral("MoveQualityChips"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes the layout ask heightForWidth, since the number of lines is known only once the
        // width is. Without it a narrow card would give the pills the height of the 520 pixel hint
        // and could cut off the lower lines.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Boxes are laid from the top down, so the last one's bottom is the whole height. The extra
    // pixel makes up for the cut to int: two lines end at 26 + 6 + 26 = 58 and give 59.
    int heightForWidth(int w) const override {
        const auto boxes = layoutFor(w);
        return boxes.isEmpty() ? 0 : int(boxes.last().bottom()) + 1;
    }
    QSize sizeHint() const override { return QSize(520, heightForWidth(520)); }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            // Works out the same boxes as paintEvent from the same width, so the hit areas match
            // what is drawn and no stored rectangles can go stale after a resize. The box index
            // also picks the quality key.
            const auto boxes = layoutFor(width());
            for (int i = 0; i < boxes.size(); ++i)
                if (boxes[i].contains(help->pos())) {
                    QToolTip::showText(help->globalPos(),
                                       moveQualityLabel(historyQualityKeys()[i], vi_), this);
                    return true;
                }
            // Between two pills an open tooltip is closed. The event still counts as handled, so
            // QWidget's own tooltip code does not run.
            QToolTip::hideText();
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto boxes = layoutFor(width());
        for (int i = 0; i < boxes.size(); ++i) {
            const QString key = historyQualityKeys()[i];
            // A key without a colour of its own takes the theme's primary text colour as its fill.
            // The ink is then derived from the fill actually used, so it contrasts in that case
            // too.
            const QColor fill =
                moveQualityColor(key).value_or(tone(dark_, ThemeToken::textPrimary));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(boxes[i], boxes[i].height() / 2, boxes[i].height() / 2);
            const QColor ink = contrastingTextColor(fill);
            p.setPen(ink);
            p.setFont(AppFonts::iconFont(15));
            p.drawText(QRectF(boxes[i].left() + 8, boxes[i].top(), 18, boxes[i].height()), Qt::AlignCenter,
                       iconGlyph(moveQualityIcon(key)));
            p.setFont(AppFonts::textFont(13, QFont::Bold));
            // The number starts at 28: 8 pixels of margin, 18 for the icon and 2 between them.
            // Taking 34 off the width leaves 6 free on the right. An index past the end of counts_
            // reads as 0.
            p.drawText(QRectF(boxes[i].left() + 28, boxes[i].top(), boxes[i].width() - 34, boxes[i].height()),
                       Qt::AlignVCenter | Qt::AlignLeft, QString::number(counts_.value(i)));
        }
    }

private:
    // The one source of the pills' geometry: height, tooltip and painting all call it, so a change
    // of measures here reaches the three together. It must measure with the font paintEvent writes
    // the numbers in.
    QList<QRectF> layoutFor(int width) const {
        QList<QRectF> boxes;
        const QFontMetrics fm(AppFonts::textFont(13, QFont::Bold));
        qreal x = 0, y = 0;
        const qreal h = 26, gap = 6;
        for (int i = 0; i < 8; ++i) {
            const qreal w = 28 + fm.horizontalAdvance(QString::number(counts_.value(i))) + 12;
            // The test on x keeps a pill wider than the widget at the start of its line instead of
            // leaving an empty line above it. With a width of 200 and pills of 48, the starts are
            // 0, 54 and 108; the fourth would end at 162 + 48 = 210, so it moves to x 0, y 32.
            if (x > 0 && x + w > width) {
                x = 0;
                y += h + gap;
            }
            boxes.append(QRectF(x, y, w, h));
            x += w + gap;
        }
        return boxes;
    }
    QList<int> counts_;
    bool dark_, vi_;
};

// The card's header: a tap opens the opponent's card.
class CardHeader : public QWidget {
public:
    using QWidget::QWidget;
    // May stay empty; the release handler tests it before calling.
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Fires on release and only inside the header, so a press can be called off by dragging
        // away before letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap) onTap();
        // Accepted even when nothing was called: passed on, the release would reach the card's own
        // handler and open the analysis as well.
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

// Draws at twice the size and marks the pixmap with a ratio of 2, so the painter still counts in
// logical pixels: size 18 gives a 36 x 36 pixmap painted in a square of 18.
QIcon historyGlyphIcon(uint icon, const QColor& colour, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new QPixmap holds undefined pixels, so it has to be cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(AppFonts::iconFont(size));
    p.setPen(colour);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, iconGlyph(icon));
    // Ends the painting before the pixmap is handed to the icon, as a pixmap should not be shared
    // while a painter is active on it.
    p.end();
    return QIcon(pixmap);
}

// The dark flag picks colours only together with useThemeColors; the parchment look has one set
// and merely stores the flag. softFill is set before the branch because both looks start from the
// parchment's value.
HistoryLook HistoryLook::of(bool useThemeColors, bool dark) {
    HistoryLook l;
    l.themeColors = useThemeColors;
    l.dark = dark;
    const HistoryPalette pal = HistoryPalette::parchment();
    l.softFill = pal.softSurface;
    if (useThemeColors) {
        // The app's sheets: parchment in the light theme, dark wood in the dark one.
        const SheetLook sheet = sheetLook(dark);
        l.text = sheet.ink;
        l.secondaryText = sheet.mutedInk;
        l.accent = l.text;
        l.cardFill = sheet.fill;
        l.border = alpha(sheet.edge, 0.5);
        l.divider = alpha(sheet.edge, 0.3);
        // The soft fill of the curve stays the parchment's, darkened for the dark theme.
        if (dark) l.softFill = sheet.fillEnd;
    } else {
        l.text = pal.text;
        l.secondaryText = pal.secondaryText;
        l.accent = pal.gold;
        l.cardFill = pal.cardSurface;
        l.border = pal.goldBorder;
        l.divider = alpha(pal.gold, 0.3);
    }
    return l;
}

// Keeps the container by reference, so it must outlive the card. The game is moved into game_, and
// everything below reads it from there.
HistoryGameCard::HistoryGameCard(ProviderContainer& container, HistoryGame game, bool useThemeColors, QWidget* parent)
    : QWidget(parent), container_(container), game_(std::move(game)), useThemeColors_(useThemeColors) {
    setObjectName(QStringLiteral("HistoryGameCard"));
    setCursor(Qt::PointingHandCursor);
    // A parchment card counts as light even while the app is dark, so its chips, avatar and strip
    // take light values that suit the parchment.
    const bool dark = useThemeColors_ && container_.read(themeControllerProvider)->brightness() == Brightness::dark;
    look_ = HistoryLook::of(useThemeColors_, dark);
    const bool vi = vietnamese();
    const bool white = game_.playerIsWhite();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 12, 14, 12);
    column->setSpacing(10);

    // 1. Header.
    auto* header = new CardHeader(this);
    header->setObjectName(QStringLiteral("historyCardHeader"));
    header_ = header;
    // Capturing this is enough: the header is a child of the card and is destroyed with it.
    header->onTap = [this] { openOpponentProfile(); };
    auto* headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(10);
    headRow->addWidget(new OpponentAvatar(game_.opponent, white, dark, header));
    auto* who = new QVBoxLayout();
    who->setSpacing(2);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(6);
    name_ = new QLabel(historyOpponentName(game_.opponent, vi), header);
    name_->setObjectName(QStringLiteral("opponentName"));
    // The name is data, so it is shown letter by letter; the default format would read a name with
    // tags in it as rich text.
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(AppFonts::textFont(15, QFont::Bold));
    inkWith(name_, look_.text);
    nameRow->addWidget(name_);
    if (game_.opponent.country && !game_.opponent.country->isEmpty())
        nameRow->addWidget(new CountryFlagBadge(*game_.opponent.country, header));
    // Takes up the spare width, so the flag stays right beside the name instead of drifting to the
    // far edge.
    nameRow->addStretch(1);
    who->addLayout(nameRow);
    auto* eloRow = new QHBoxLayout();
    eloRow->setSpacing(4);
    eloRow->addWidget(iconLabel(0xEA3F, 14, look_.secondaryText, header));
    auto* elo = new QLabel(/*% "ELO: %1" */ qtTrId("history_card_opponent_elo")
                               .arg(game_.opponent.elo ? QString::number(*game_.opponent.elo) : QStringLiteral("--")),
                           header);
    elo->setObjectName(QStringLiteral("opponentElo"));
    elo->setFont(AppFonts::textFont(12));
    inkWith(elo, look_.secondaryText);
    eloRow->addWidget(elo);
    eloRow->addStretch(1);
    who->addLayout(eloRow);
    headRow->addLayout(who, 1);
    const HistoryResultKind kind = historyResultKind(game_.result);
    // The plain result colour, for resultColor(). The chip differs for a draw in the dark theme,
    // where it swaps in another ground.
    resultColor_ = historyResultColor(kind, dark);
    auto* chip = new ResultChip(kind, game_.eloChange, dark, vi, this);
    result_ = chip->word();
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(header, 1);
    top->addWidget(chip, 0, Qt::AlignTop);
    column->addLayout(top);

    // 2. Opening.
    if (historyHasOpeningName(game_.openingName)) {
        // The name can be dereferenced because historyHasOpeningName returns false for a missing
        // one. Without a usable name no label is made and the layout closes up.
        auto* opening = new BoxLabel(openingNameInAppLanguage(*game_.openingName), this);
        opening->setObjectName(QStringLiteral("openingName"));
        opening->setTextFormat(Qt::PlainText);
        opening->setWordWrap(true);
        opening->setFont(AppFonts::textFont(13, QFont::DemiBold));
        // Room for two lines; the 12 extra pixels cover the 4 pixel margins above and below. With
        // a line spacing of 18 the limit is 48, and a longer name is cut there.
        opening->setMaximumHeight(QFontMetrics(opening->font()).lineSpacing() * 2 + 12);
        const HistoryPalette pal = HistoryPalette::parchment();
        inkWith(opening, look_.text);
        opening->setBox(useThemeColors_ ? alpha(look_.text, 0.08) : pal.lightSurface,
                        useThemeColors_ ? QColor() : pal.goldBorder, 8, QMargins(10, 4, 10, 4));
        // The alignment keeps the box as wide as its text needs; without it the layout would
        // stretch it across the card.
        column->addWidget(opening, 0, Qt::AlignLeft);
    }

    // 3. Move-quality chips.
    chipCounts_ = historyPlayerQualityRow(game_);
    column->addWidget(new QualityChips(chipCounts_, dark, vi, this));

    // 4. The evaluation curve.
    if (historyShowsChart(game_)) {
        // When the rule says no chart, chart_ stays null, so whoever calls chart() has to test it.
        // The values already follow the player's side.
        chart_ = new HistoryEvaluationChart(historyChartValues(game_), game_.gameTypeId, white, look_.softFill, this);
        followScale();
        column->addWidget(chart_);
    }

    // 5. Footer.
    auto* footer = new QHBoxLayout();
    footer->setSpacing(6);
    footer->addWidget(iconLabel(0xE935, 15, look_.secondaryText, this));
    time_ = new QLabel(historyStartTimeText(game_.startTime, vi), this);
    time_->setObjectName(QStringLiteral("startTime"));
    time_->setFont(AppFonts::textFont(12));
    inkWith(time_, look_.secondaryText);
    footer->addWidget(time_);
    footer->addSpacing(10);
    footer->addWidget(iconLabel(0xE922, 15, look_.secondaryText, this));
    auto* length = new QLabel(historyMoveCountText(game_.moveCount, vi), this);
    length->setObjectName(QStringLiteral("moveCount"));
    length->setFont(AppFonts::textFont(12));
    inkWith(length, look_.secondaryText);
    footer->addWidget(length);
    footer->addStretch(1);
    auto* analysis = new HistoryButton(/*% "Detailed Analysis" */ qtTrId("app_detailed_analysis"), this);
    analysis_ = analysis;
    analysis_->setIcon(historyGlyphIcon(0xF092, look_.accent, 18));
    analysis_->setIconSize(QSize(18, 18));
    analysis_->setObjectName(QStringLiteral("detailedAnalysis"));
    analysis_->setCursor(Qt::PointingHandCursor);
    analysis_->setFont(AppFonts::textFont(13, QFont::DemiBold));
    analysis->setLook({look_.accent, QColor(), alpha(look_.accent, 0.45), alpha(look_.accent, 0.1), QColor(), 15,
                       QMargins(12, 5, 12, 5)});
    // Both ways into the analysis end in the same method. A push button consumes its own left
    // clicks, so one click does not also reach the card's release handler and start it twice.
    connect(analysis_, &QPushButton::clicked, this, &HistoryGameCard::openAnalysis);
    footer->addWidget(analysis_);
    auto* save = new HistoryButton(iconGlyph(0xE598), this);
    save_ = save;
    save_->setObjectName(QStringLiteral("saveToRecords"));
    save_->setToolTip(/*% "Save to Personal Game Records" */ qtTrId("app_save_personal_game_records"));
    save_->setCursor(Qt::PointingHandCursor);
    save_->setFont(AppFonts::iconFont(22));
    save_->setFixedSize(34, 34);
    save->setLook({look_.accent, QColor(), QColor(), alpha(look_.accent, 0.12), QColor(), 17, QMargins()});
    connect(save_, &QPushButton::clicked, this, &HistoryGameCard::saveToRecords);
    footer->addWidget(save_);
    column->addLayout(footer);
}

// Does nothing on a card without a chart. The floor of 96 keeps the curve readable at small
// scales: if sh(160) gives 80 the height is 96, and if it gives 128 it stays 128.
void HistoryGameCard::followScale() {
    if (chart_) chart_->setFixedHeight(qMax(96, qRound(sh(160))));
}

void HistoryGameCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Asked for at each paint and drawn in the free margin: the bar covers x 4 to 8, while the
    // contents start at 18.
    const QColor strip = historySideStripColor(game_.gameTypeId, game_.playerIsWhite(), look_.dark);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(4, 10, 4, height() - 20), 2, 2);
    p.fillPath(bar, strip);
    // Nearly white or nearly black strips get a thin outline, since they could merge with the card
    // behind them. A lightness of 0.9 is outlined, one of 0.5 is not.
    if (strip.lightnessF() > 0.85 || strip.lightnessF() < 0.15) {
        p.setPen(QPen(alpha(look_.text, 0.25), 0.8));
        p.drawPath(bar);
    }
}

// Catches releases that no child consumed, such as those over plain labels, which pass mouse
// events on to their parent. Letting go outside the card calls the click off.
void HistoryGameCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) openAnalysis();
}

void HistoryGameCard::snack(const QString& text, bool error) {
    AppNotice n = AppNotice::create(error ? NoticeLevel::error : NoticeLevel::info, text,
                                    error ? /*% "Error" */ qtTrId("common_error")
                                          : /*% "Notice" */ qtTrId("common_notice"));
    // Asks for the app's theme and not look_.dark, which is false on a parchment card even while
    // the app is dark.
    const bool dark = AppColors::of(this).isDark();
    n.fill = tone(dark, error ? ThemeToken::error : dark ? ThemeToken::border : ThemeToken::textPrimary);
    // The notice goes into the container's list, not into a child of the card, so it does not
    // depend on the card staying on screen.
    NoticeList::add(&container_, n);
}

// Calls then at once if the stored profile has settled, otherwise on its first settled value.
// Callers must therefore work both inside this call and long after it, and must not count on then
// being called at all: it is dropped if the card goes first.
void HistoryGameCard::withOwnName(std::function<void(const QString&)> then) {
    const auto take = [](const AsyncValue<std::optional<UserProfile>>& v) {
        const std::optional<UserProfile>* p = v.valueOrNull();
        // Two different gaps share one answer: no value at all, or a value that says there is no
        // profile. Both yield the fallback "Me".
        if (!p || !*p) return historyOwnName(std::nullopt, std::nullopt);
        return historyOwnName((*p)->displayName, (*p)->username);
    };
    const auto now = container_.read(storedProfileProvider);
    if (!now.isLoading()) {
        then(take(now));
        return;
    }
    // The callback holds this shared pointer, which keeps the subscription alive after the method
    // returns and lets the callback close it.
    auto sub = std::make_shared<ProviderSubscription>();
    QPointer<HistoryGameCard> self(this);
    *sub = container_.listen(storedProfileProvider, [sub, self, then, take](const AsyncValue<std::optional<UserProfile>>& v) {
        if (v.isLoading()) return;
        // Closed before then runs, so a later change of the profile cannot start the action a
        // second time.
        sub->close();
        if (self) then(take(v));
    });
}

void HistoryGameCard::openAnalysis() {
    const auto route = historyAnalysisRoute(game_.gameTypeId);
    if (!route) return;
    // The callbacks may run after the card is gone, so they carry a guarded pointer, the
    // container's address and their own copy of the game instead of reading members.
    QPointer<HistoryGameCard> self(this);
    ProviderContainer* c = &container_;
    const HistoryGame game = game_;
    withOwnName([self, c, route, game](const QString& ownName) {
        if (!self) return;
        auto api = c->read(userHistoryApiProvider);
        // The task: the moves request; its status decides whether the page opens
        // (the chess score sheet also takes its moves from the reply).
        auto task = [api, game] { return api->fetchMoves(game.gameId); };
        LoadingOptions options;
        options.message = /*% "Thinking..." */ qtTrId("app_thinking");
        QFuture<HistoryMovesReply> done = LoadingService::run<HistoryMovesReply>(self, task, options);
        // As a child of the card the watcher is destroyed with it, and the connection goes too, so
        // a reply that comes late finds no handler to run.
        auto* watcher = new QFutureWatcher<HistoryMovesReply>(self);
        QObject::connect(watcher, &QFutureWatcherBase::finished, self, [watcher, self, c, route, game, ownName] {
            // Deletion is put off to the event loop because the watcher is still sending the
            // signal this handler runs in.
            watcher->deleteLater();
            if (!self) return;  // the card left the screen: nothing is pushed or shown
            QFuture<HistoryMovesReply> f = watcher->future();
            try {
                // The future has finished, so this does not block; it is here to throw again
                // whatever exception the task ended with, which the handlers below turn into
                // notices.
                f.waitForFinished();
                // A cancelled future finishes without a result, and asking it for one would be
                // invalid, so the count is tested first. A status other than 200 ends here without
                // a notice.
                if (f.resultCount() == 0 || f.result().status != 200) return;
                c->read(routerProvider)->push(*route, historyAnalysisExtra(game, ownName, f.result().body));
            } catch (const HistoryRequestError& e) {
                self->snack(QStringLiteral("Error: ") + e.error.message, true);
            } catch (const OperationTimeout& e) {
                // The limit is counted in milliseconds and shown in seconds: 15000 becomes "15 s".
                self->snack(QStringLiteral("Unexpected error: TimeoutException after ") +
                                QString::number(e.limit().count() / 1000.0) + QStringLiteral(" s: ") +
                                QString::fromUtf8(e.what()),
                            true);
            } catch (const std::exception& e) {
                // Handlers are tried from top to bottom, so this general one has to stay last to
                // leave the two special cases their own texts.
                self->snack(QStringLiteral("Unexpected error: ") + QString::fromUtf8(e.what()), true);
            }
        });
        // Set only after the connection is made; a future that finishes at once could otherwise
        // signal before anyone listens.
        watcher->setFuture(done);
    });
}

void HistoryGameCard::saveToRecords() {
    QPointer<HistoryGameCard> self(this);
    ProviderContainer* c = &container_;
    // Copied for the same reason as in openAnalysis: the name may arrive after the card has been
    // destroyed.
    const HistoryGame game = game_;
    withOwnName([self, c, game](const QString& ownName) {
        if (!self) return;
        c->read(saveToPersonalRecordsSheetProvider)->show(self, historyRecordArgs(game, ownName));
    });
}

void HistoryGameCard::openOpponentProfile() {
    // An opponent without an id has no profile to ask for, so the tap does nothing.
    if (game_.opponent.id.isEmpty()) return;
    openPlayerProfileDialog(this, game_.opponent.id, gameKindFromId(game_.gameTypeId));
}

}  // namespace pelvaro

#include "moc_history_game_card.cpp"
