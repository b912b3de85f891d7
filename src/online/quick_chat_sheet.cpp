/*
 * Builds the popup from which a player picks a ready-made chat message, with sticker tiles above a
 * divider and phrase chips below it. Tiles and chips are the same kind of tappable card, and a tap
 * on either ends in choose(), which reports the message text and then asks for the close. Each
 * card's object name carries its template's key, and retranslate() reads it back to reword the
 * phrases. showQuickChatSheet() puts the sheet in a slide-up layer and ties both its close
 * callback and the language changes to that layer.
 */
#include "online/quick_chat_sheet.h"

#include "core/theme_tokens.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/scaling.h"
#include "online/chat_template.h"
#include "shared/widgets/surface_box.h"
#include "shared/widgets/wrap_layout.h"
#include "shared/widgets/lottie_emote.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/drag_to_close_sheet.h"
#include "shell/popups/popup_controller.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// Layout units of these views in the app's design units.
qreal u(qreal v) { return sr(v * 2.2); }

// Set once at start-up, so it does not follow a later theme change; labels made with it that must
// follow get their ink set again afterwards.
const QColor kGold = fixedRole(ThemeToken::gold);

// A tappable card; paints its own rounded fill and border in the theme it is drawn in.
class ChoiceCard : public QWidget {
public:
    ChoiceCard(ThemeToken fill, ThemeToken border, qreal radius, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), fill_(fill), border_(border), radius_(radius), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the card as the pointer enters and leaves; without it the underMouse()
        // tint in paintEvent could appear late or linger.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so the inset of 1 leaves room for the outer half of a
        // border up to 2 pixels wide.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = themeTokenOf(this, fill_);
        if (underMouse()) fill = fill.lighter(106);
        p.setPen(QPen(themeTokenOf(this, border_), qMax<qreal>(1, u(1.2))));
        p.setBrush(fill);
        // The radius is capped at half the height: a chip asks for u(40) and, being lower than
        // u(80), becomes a pill, while a sticker tile of side u(68) keeps its u(14) corners.
        p.drawRoundedRect(r, qMin(radius_, r.height() / 2), qMin(radius_, r.height() / 2));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The tap can end in closing the sheet that owns this card, so nothing that uses the card
        // may follow the call.
        if (isTapInside(this, event) && onTap_) onTap_();
    }

private:
    // Kept as tokens rather than colours, since paintEvent looks them up afresh and a theme change
    // then needs only a repaint.
    ThemeToken fill_, border_;
    qreal radius_;
    std::function<void()> onTap_;
};

// With a null parent the label has no owner until the caller hands it on, as the sticker fallback
// and the header badge do.
QLabel* iconLabel(uint codePoint, qreal size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(iconGlyph(codePoint), parent);
    label->setFont(AppFonts::iconFont(size));
    setTextColour(label, color);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

QuickChatSheet::QuickChatSheet(std::function<void(const QString&)> onSelect, std::function<void()> onClose,
                               QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("quickChatSheet"));
    const AppLocalizations* table = AppLocalizations::current();
    // English stands in while no localization table is loaded; retranslate() falls back the same
    // way.
    const QString language = table ? table->languageCode() : QStringLiteral("en");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, int(u(8)));
    column->setSpacing(int(u(14)));

    auto* stickers = new QWidget(this);
    auto* stickerFlow = new WrapLayout(stickers, int(u(10)), int(u(10)));
    // Wrapped rows stand on the sheet's edges, as its title does.
    stickerFlow->setFillWrappedRows(true);
    for (const ChatTemplate* entry : chatStickers()) {
        // The tap handler keeps the pointer, not a copy, so the templates must outlive the sheet.
        // The same holds for the phrase chips.
        auto* tile = new ChoiceCard(ThemeToken::chatStickerTile, ThemeToken::gold, u(14), [this, entry] { choose(*entry); }, stickers);
        tile->setObjectName(QStringLiteral("quickChat:") + entry->key);
        tile->setFixedSize(int(u(68)), int(u(68)));
        tile->setToolTip(entry->key);
        auto* inner = new QVBoxLayout(tile);
        // Margins of 6 on both sides of the 68-unit tile leave 56 units, the size the emote is
        // built at.
        inner->setContentsMargins(int(u(6)), int(u(6)), int(u(6)), int(u(6)));
        inner->addWidget(buildLottieEmote(*Sticker::lottiePath(*entry), u(56), [] {
            auto* fallback = iconLabel(MaterialIcon::emojiEmotions, u(34), kGold, nullptr);
            setInk(fallback, ThemeToken::sheetHandle);
            return fallback;
        }),
                         0, Qt::AlignCenter);
        stickerFlow->addWidget(tile);
        choices_ << tile;
    }
    column->addWidget(stickers);

    // Painted by itself: the sheet around it makes every child's background transparent.
    auto* divider = new SurfaceBox({ThemeToken::gold, ThemeToken::gold, std::nullopt, 0, 0.3, 0}, this);
    // int() cuts a scaled height such as 0.8 to 0, which would make the divider vanish, hence the
    // floor of one pixel.
    divider->setFixedHeight(qMax(1, int(u(1))));
    column->addWidget(divider);

    auto* phrases = new QWidget(this);
    auto* phraseFlow = new WrapLayout(phrases, int(u(8)), int(u(8)));
    phraseFlow->setFillWrappedRows(true);
    const QFont textFont = AppFonts::textFont(u(13), QFont::DemiBold);
    for (const ChatTemplate* entry : chatPhrases()) {
        auto* chip = new ChoiceCard(ThemeToken::chatOtherBubble, ThemeToken::chatOtherBubbleEdge, u(40), [this, entry] { choose(*entry); },
                                    phrases);
        chip->setObjectName(QStringLiteral("quickChat:") + entry->key);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(int(u(12)), int(u(7)), int(u(14)), int(u(7)));
        row->setSpacing(int(u(6)));
        QLabel* emoji = nullptr;
        if (entry->key == QLatin1String("t_resign")) {
            // The white flag emoji is white on the cream chip: the icon font's flag in the chip's ink reads.
            emoji = iconLabel(MaterialIcon::flag, u(16), kGold, chip);
            setInk(emoji, ThemeToken::chatOtherBubbleInk);
        } else {
            emoji = new QLabel(ChatTemplate::emojiFor(entry->key), chip);
            emoji->setFont(AppFonts::textFont(u(14)));
        }
        emoji->setObjectName(QStringLiteral("emoji"));
        auto* text = new QLabel(ChatTemplate::textFor(*entry, language), chip);
        // retranslate() finds the label by this name, so the two must change together.
        text->setObjectName(QStringLiteral("phrase"));
        text->setFont(textFont);
        setInk(text, ThemeToken::chatOtherBubbleInk);
        // A chip widened to fill its row keeps its words in the middle.
        row->addStretch(1);
        row->addWidget(emoji);
        row->addWidget(text);
        row->addStretch(1);
        phraseFlow->addWidget(chip);
        choices_ << chip;
    }
    column->addWidget(phrases);
    column->addStretch(1);
}

// Rewords the chips in place, so the cards and their handlers stay. Cutting the prefix turns
// "quickChat:t_resign" into "t_resign", the key to look up. Sticker tiles have no "phrase" label
// and are passed over.
void QuickChatSheet::retranslate() {
    const AppLocalizations* table = AppLocalizations::current();
    const QString language = table ? table->languageCode() : QStringLiteral("en");
    for (QWidget* choice : std::as_const(choices_)) {
        auto* text = choice->findChild<QLabel*>(QStringLiteral("phrase"));
        const ChatTemplate* entry = ChatTemplate::byKey(choice->objectName().mid(QStringLiteral("quickChat:").size()));
        if (text && entry) text->setText(ChatTemplate::textFor(*entry, language));
    }
}

// A function rather than a constant, so that each call gives the title in the language loaded at
// that moment.
static QString quickChatTitle() { return /*% "Emotes & Phrases" */ qtTrId("online_emotes_phrases"); }

void QuickChatSheet::choose(const ChatTemplate& entry) {
    // Copies: the close may delete this sheet.
    auto onSelect = onSelect_;
    auto onClose = onClose_;
    // The choice is reported before the close. Either callback may be empty; without onClose_ the
    // sheet simply stays open.
    if (onSelect) onSelect(ChatTemplate::messageText(entry));
    if (onClose) onClose();
}

QuickChatSheet* showQuickChatSheet(ProviderContainer& container, QWidget* context,
                                   std::function<void(const QString&)> onSelect) {
    if (!context) return nullptr;
    // The close callback is needed to build the sheet, but the layer exists only once the sheet
    // has been shown. Both therefore share this slot, which is filled after the popup opens. The
    // QPointer inside turns null when the layer is deleted, so a late call closes nothing.
    auto holder = std::make_shared<QPointer<ModalLayer>>();
    auto* sheet = new QuickChatSheet(std::move(onSelect), [holder] {
        if (*holder) (*holder)->close();
    });
    auto controller = container.read(popupControllerProvider);
    // The callbacks below hold this plain pointer, so the container must outlive them.
    ProviderContainer* c = &container;
    controller->showSlideUpPopup(context, quickChatTitle(), sheet, true, [c](DragToCloseSheet* drag) {
        drag->setMaxHeightFraction(0.6);
        auto* badge = iconLabel(MaterialIcon::emojiEmotionsOutlined, sr(44), kGold, nullptr);
        // The side is twice the sr(38) corner radius given to the surface below, which makes the
        // badge a disc.
        badge->setFixedSize(int(sr(76)), int(sr(76)));
        drag->followTheme(*c);
        // The gold reads on the wood, not on the parchment: there its deep shade.
        followLookAndLanguage(drag, *c, [badge, drag] {
            const bool dark = drag->isDarkLook();
            setTextColour(badge, dark ? kGold : sheetLook(false).accentInk);
            setSurface(badge, {ThemeToken::gold, ThemeToken::gold, std::nullopt, qreal(int(sr(38))), dark ? 0.18 : 0.22, 0});
        });
        drag->header()->addLeadingWidget(badge);
        drag->header()->closeButton()->setAccessibleName(QStringLiteral("Close templates"));
    });
    *holder = controller->lastLayer();
    // The sheet may stay open while the player switches language.
    QPointer<QWidget> drag = (*holder) ? (*holder)->content() : nullptr;
    // The title belongs to the header around the sheet, out of retranslate()'s reach, so it is
    // renewed here. The cast yields null, and the title is left alone, when the layer is gone or
    // its content is of another type.
    container.listen(appLocalizationsProvider, sheet, [sheet, drag](const auto&) {
        sheet->retranslate();
        if (auto* d = qobject_cast<DragToCloseSheet*>(drag.data())) d->header()->setTitle(quickChatTitle());
    });
    return sheet;
}

}  // namespace pelvaro

#include "moc_quick_chat_sheet.cpp"
