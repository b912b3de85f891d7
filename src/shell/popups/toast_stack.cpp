/*
 * Shows pending notices as a column of cards that fade in, wait, fade out and are then removed
 * from the list. NoticePresenter passes the notice list to ToastStack, which keeps one slot per
 * serial with the card, its timers and its fade. A timeout or a tap on the close control only
 * starts the fade-out; when that ends, the stack reports the serial, the presenter removes the
 * notice, and the list's change signal leads back to setNotices, which deletes the card. The
 * host's rectangle has to be known before cards can be laid out, so the presenter places the stack
 * before handing over notices.
 */
#include "shell/popups/toast_stack.h"

#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "core/visual_style.h"
#include "shell/popups/box_painter.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace pelvaro {

namespace {

QFont titleFont() { return AppFonts::textFont(sr(28), QFont::DemiBold); }
QFont messageFont() { return AppFonts::textFont(sr(24)); }
}  // namespace

ToastLook toastLook(NoticeLevel level) {
    switch (level) {
    case NoticeLevel::info: return {fixedRole(ThemeToken::gold), 0xE33D, fixedRole(ThemeToken::noticeInfoInk)};
    case NoticeLevel::success:
        return {fixedRole(ThemeToken::noticeSuccess), 0xE15A, fixedRole(ThemeToken::noticeSuccess)};
    case NoticeLevel::warning:
        return {fixedRole(ThemeToken::noticeWarning), 0xF02A0, fixedRole(ThemeToken::noticeWarning)};
    // Error leaves the switch for the return at the end, so a value outside the enum also gets the
    // error look.
    case NoticeLevel::error: break;
    }
    return {fixedRole(ThemeToken::noticeError), 0xE238, fixedRole(ThemeToken::noticeError)};
}

ToastCard::ToastCard(const AppNotice& notice, QWidget* parent) : QWidget(parent), notice_(notice) {
    setObjectName(QStringLiteral("toast:") + notice.id);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
}

void ToastCard::setOpacity(qreal opacity) {
    opacity_ = opacity;
    update();
}

int ToastCard::heightForWidth(int) const {
    // The width plays no part because title and message are each elided to one line. The height is
    // the taller of the two text lines and the icon or close button, plus padding; at a scale of 1
    // the latter two are both 36, so the card is at least 36 + 2 * 12 = 60 high.
    const int text = QFontMetrics(titleFont()).height() + int(sh(4)) + QFontMetrics(messageFont()).height();
    const int inner = qMax<int>(text, int(qMax(sr(36), sr(28) + 2 * sr(4))));
    return inner + 2 * int(sh(12));
}

QSize ToastCard::sizeHint() const { return QSize(int(sr(900)), heightForWidth(0)); }

QRect ToastCard::closeRect() const {
    // The side must match the close button term in heightForWidth, or the button could outgrow the
    // card. At a scale of 1 and a width of 900 it is 36 wide and starts at 900 - 16 - 36 = 848.
    // Painting and hit testing both use this rectangle.
    const int side = int(sr(28) + 2 * sr(4));
    return QRect(width() - int(sw(16)) - side, (height() - side) / 2, side, side);
}

void ToastCard::paintEvent(QPaintEvent*) {
    const ToastLook look = toastLook(notice_.level);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Applies to everything drawn below, so border, fill, texts and icons fade as one.
    p.setOpacity(opacity_);
    // Opaque: a dark page showing through would take the message below a readable contrast.
    BoxDecoration d = styleCardDecoration(1.0, std::nullopt, 1.5);
    d.borderColor = withOpacity(look.main, 0.8);
    d.borderWidth = 1.5;
    // The light styles' parchment card reads as a hole in the dark theme: the dark sheets' wood there.
    const SheetLook sheet = sheetLook(this);
    if (sheet.dark && d.fill && relativeLuminance(*d.fill) > 0.4) d.fill = sheet.fill;
    // Set after the dark theme's replacement so that a caller's fill wins over it. The ink colours
    // further down are measured against this final fill, so they have to be chosen after it.
    if (notice_.fill.isValid()) d.fill = notice_.fill;
    paintBoxDecoration(p, QRectF(rect()).adjusted(1, 1, -1, -1), d);

    // The card texts are light, made for dark cards; on a light card (the
    // classic and jade styles) they would vanish, so the style's own text
    // colours take over there.
    const QColor fill = d.fill.value_or(fixedRole(ThemeToken::woodGround));
    const QColor lightTitle = fixedRole(ThemeToken::ivoryInk), lightMessage = fixedRole(ThemeToken::sandInk);
    // Judged from the final fill and not from the theme, because a caller's fill can be light in
    // the dark theme too.
    const bool lightCard = contrastRatio(lightTitle, fill) < 3.0;
    // A fill of the caller's (an amber warning) may suit neither: the ink is made to read on it.
    const QColor titleColor = legibleOn(lightCard ? stylePrimaryTextColor(kAppVisualStyle) : lightTitle, fill, 4.5);
    // On a caller's fill the muted ink, made to read by its opaque value, lost that under its own veil: the
    // message takes the title's ink there.
    const QColor messageColor = notice_.fill.isValid()
                                    ? titleColor
                                    : legibleOn(lightCard ? styleSecondaryTextColor() : withOpacity(lightMessage, 0.9), fill, 4.5);
    const QColor closeColor = lightCard ? styleAccentColor() : lightMessage;
    const QColor closeFill = lightCard ? withOpacity(styleAccentColor(), 0.1) : withOpacity(Qt::white, 0.1);
    const qreal left = sw(16);
    // The level's mark on a fill of its own colour (the amber warning) would vanish: it takes the title's ink.
    p.setPen(contrastRatio(look.accent, fill) >= 3.0 ? look.accent : titleColor);
    p.setFont(AppFonts::iconFont(sr(36)));
    const QRectF icon(left, (height() - sr(36)) / 2, sr(36), sr(36));
    p.drawText(icon, Qt::AlignCenter, iconGlyph(look.icon));

    const QRect close = closeRect();
    // At a scale of 1 on a card 900 wide, the icon ends at 16 + 36 = 52, the text starts at 64 and
    // stops at 848 - 8 = 840, which leaves 776 for each line before it is elided.
    const qreal textLeft = icon.right() + sw(12);
    const qreal textRight = close.left() - sw(8);
    const QFontMetrics tm(titleFont()), mm(messageFont());
    const qreal top = (height() - (tm.height() + sh(4) + mm.height())) / 2;
    p.setFont(titleFont());
    p.setPen(titleColor);
    p.drawText(QRectF(textLeft, top, textRight - textLeft, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(noticeCardTitle(notice_.titleKey), Qt::ElideRight, int(textRight - textLeft)));
    p.setFont(messageFont());
    p.setPen(messageColor);
    // The message is drawn as it stands, whereas the title above goes through noticeCardTitle
    // first.
    p.drawText(QRectF(textLeft, top + tm.height() + sh(4), textRight - textLeft, mm.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               mm.elidedText(notice_.messageKey, Qt::ElideRight, int(textRight - textLeft)));

    QPainterPath button;
    button.addRoundedRect(QRectF(close), sr(6), sr(6));
    p.fillPath(button, closeFill);
    p.setPen(closeColor);
    p.setFont(AppFonts::iconFont(sr(28)));
    p.drawText(close, Qt::AlignCenter, iconGlyph(MaterialIcon::close));
}

void ToastCard::mousePressEvent(QMouseEvent* event) {
    if (closeRect().contains(event->position().toPoint())) emit closeTapped();
    // Accepted wherever the press lands, so it does not travel on to the parent widget.
    event->accept();
}

ToastStack::ToastStack(QWidget* parent, ToastTiming timing) : QWidget(parent), timing_(timing) {
    setObjectName(QStringLiteral("toastStack"));
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

QList<ToastCard*> ToastStack::cards() const {
    QList<ToastCard*> out;
    // Walks the list backwards, which puts its last notice on top. A notice without a slot is left
    // out.
    for (int i = notices_.size() - 1; i >= 0; --i)
        if (ToastCard* c = cardFor(notices_[i].serial)) out.append(c);
    return out;
}

ToastCard* ToastStack::cardFor(quint64 serial) const {
    const auto it = slots_.constFind(serial);
    return it == slots_.cend() ? nullptr : it->card.data();
}

void ToastStack::setNotices(const QVector<AppNotice>& notices) {
    QSet<quint64> present;
    for (const AppNotice& n : notices) present.insert(n.serial);
    // Cards whose notice is gone go first. Slots that remain are not touched, so their timers and
    // fades run on.
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (!present.contains(it.key())) {
            delete it->card.data();  // its timers and animation are its children
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
    int arriving = 0;
    for (const AppNotice& n : notices) {
        if (slots_.contains(n.serial)) continue;
        Slot slot;
        slot.card = new ToastCard(n, this);
        connect(slot.card, &ToastCard::closeTapped, this, [this, serial = n.serial] { dismiss(serial); });
        // Shown at once but with an opacity of 0, so the card takes its place in the column before
        // its entrance makes it visible.
        slot.card->show();
        const quint64 serial = n.serial;
        slot.entrance = new QTimer(slot.card);
        slot.entrance->setObjectName(QStringLiteral("entrance"));
        slot.entrance->setSingleShot(true);
        slot.life = new QTimer(slot.card);
        slot.life->setObjectName(QStringLiteral("life"));
        slot.life->setSingleShot(true);
        connect(slot.entrance, &QTimer::timeout, this, [this, serial, life = n.lifeMs] {
            auto it = slots_.find(serial);
            if (it == slots_.end()) return;
            fadeTo(*it, 1, {});
            // The life starts together with the fade-in and so includes it. With the default
            // timing a card begins to fade out 4000 ms after its entrance and is reported
            // dismissed about 300 ms later. A positive lifeMs of the notice replaces the default.
            it->life->start(life > 0 ? life : timing_.lifeMs);
        });
        connect(slot.life, &QTimer::timeout, this, [this, serial] { dismiss(serial); });
        // Only new cards count towards the delay: three arriving together start at 0, 100 and 200
        // ms. Even a delay of 0 fires from the event loop, by which time the slot has been
        // inserted below.
        slot.entrance->start(arriving * timing_.staggerMs);
        ++arriving;
        slots_.insert(serial, slot);
    }
    // Has to precede relayout, which gets its cards by walking notices_.
    notices_ = notices;
    setVisible(!notices_.isEmpty());
    relayout();
}

void ToastStack::fadeTo(Slot& slot, qreal target, std::function<void()> done) {
    // Stopping a running fade midway does not emit finished, so its callback is dropped with it. A
    // finished fade is kept until it is replaced here or its card is deleted, which keeps the
    // slot's pointer valid.
    if (slot.fade) {
        slot.fade->stop();
        slot.fade->deleteLater();
    }
    auto* fade = new QVariantAnimation(slot.card);
    slot.fade = fade;
    // Starting from the present opacity avoids a jump: a card dismissed at 0.4 during its fade-in
    // goes from 0.4 to 0.
    fade->setStartValue(slot.card->opacity());
    fade->setEndValue(target);
    fade->setDuration(timing_.fadeMs);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    fade->setEasingCurve(curve);
    QPointer<ToastCard> card = slot.card;
    connect(fade, &QVariantAnimation::valueChanged, fade, [card](const QVariant& v) {
        if (card) card->setOpacity(v.toReal());
    });
    if (done) connect(fade, &QVariantAnimation::finished, this, done);
    fade->start();
}

void ToastStack::dismiss(quint64 serial) {
    auto it = slots_.find(serial);
    // A further tap during the fade-out would otherwise start it anew and put off the report.
    if (it == slots_.end() || it->leaving) return;
    it->leaving = true;
    it->life->stop();
    // A card closed before its entrance would otherwise fade in again and restart its life timer.
    it->entrance->stop();
    fadeTo(*it, 0, [this, serial] {
        // The slot stays in place after the report; it goes when setNotices receives a list
        // without this serial.
        if (slots_.contains(serial)) emit dismissed(serial);
    });
}

void ToastStack::placeIn(const QRect& hostRect) {
    host_ = hostRect;
    relayout();
}

void ToastStack::relayout() {
    if (host_.isEmpty()) return;
    const int margin = int(sw(20));
    const int below = int(sh(8));
    const int cardWidth = qMax(0, host_.width() - 2 * margin);
    int total = 0;
    const QList<ToastCard*> column = cards();
    for (ToastCard* c : column) total += c->heightForWidth(cardWidth) + below;
    // QRect::bottom() is one less than the true edge, hence the + 1. For a host from 0 to 800 at a
    // scale of 1 the column ends at 760, and its lowest card at 752 because of the gap below every
    // card.
    int bottom = host_.bottom() + 1 - int(sh(40));
    // Above a navigation bar at the window's foot, whose labels it would hide.
    if (QWidget* parent = parentWidget())
        for (const QWidget* bar : parent->window()->findChildren<QWidget*>())
            if (bar->property("navigationBar").toBool() && bar->isVisible()) {
                const QRect box(parent->mapFrom(bar->window(), bar->mapTo(bar->window(), QPoint(0, 0))), bar->size());
                // Only a bar that the column would cover moves it. With the bar's top at 740, the
                // column's end goes from 760 to 732.
                if (box.intersects(QRect(host_.left(), bottom - total, host_.width(), total)))
                    bottom = std::min(bottom, box.top() - below);
            }
    setGeometry(host_.left(), bottom - total, host_.width(), total);
    int y = 0;
    for (ToastCard* c : column) {
        const int h = c->heightForWidth(cardWidth);
        c->setGeometry(margin, y, cardWidth, h);
        y += h + below;
    }
    raise();
    // Dialogs open on the same window keep clear of the column.
    if (QWidget* parent = parentWidget())
        for (ModalLayer* layer : parent->findChildren<ModalLayer*>(Qt::FindDirectChildrenOnly)) layer->refit();
}

NoticePresenter::NoticePresenter(QWidget* host, std::shared_ptr<NoticeListNotifier> notices, ToastTiming timing)
    : QObject(host), host_(host), notices_(std::move(notices)), stack_(new ToastStack(host, timing)) {
    host->installEventFilter(this);
    connect(notices_.get(), &NoticeListNotifier::changed, this, &NoticePresenter::sync);
    connect(stack_.data(), &ToastStack::dismissed, this, [this](quint64 serial) {
        const QVector<AppNotice>& list = notices_->notices();
        // The stack reports a serial but the list removes by index, so the index is looked up now,
        // as earlier removals may have shifted it. The loop returns right after the removal
        // because the list it walks has changed.
        for (int i = 0; i < list.size(); ++i)
            if (list[i].serial == serial) {
                LogChannel(QStringLiteral("NoticePresenter")).info("Notice dismissed at index: " + QString::number(i));
                notices_->dismiss(i);
                return;
            }
    });
    if (ProviderContainer* container = containerOf(host))
        container->listen(screenScaleProvider, this, [this](const ScreenScale&) {
            place();
        });
    // Picks up notices that were pending before the presenter connected.
    sync();
}

NoticePresenter::~NoticePresenter() {
    // The stack may live on the window rather than on the host.
    delete stack_.data();
}

void NoticePresenter::place() {
    if (!host_ || !stack_) return;
    // Modal layers are children of the top-level window: the snack bars sit
    // there too, over the host's place, so a new one shows above an open sheet.
    QWidget* top = host_->window();
    if (stack_->parentWidget() != top) {
        stack_->setParent(top);
        // setParent hides a widget, so it has to be shown again; in sync, setNotices then hides it
        // if the list is empty.
        stack_->show();
    }
    stack_->placeIn(QRect(host_->mapTo(top, QPoint(0, 0)), host_->size()));
}

bool NoticePresenter::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base class's result lets the host handle its resize as
    // usual.
    if (watched == host_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

void NoticePresenter::sync() {
    if (!stack_) return;
    place();
    stack_->setNotices(notices_->notices());
}

}  // namespace pelvaro

#include "moc_toast_stack.cpp"
