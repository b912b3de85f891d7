/*
 * Builds a test page for the review prompt: a card showing the service's stored state, and buttons
 * that alter this state or open the dialogs. Each button carries a number that picks its texts
 * from a table and its branch in runAction(). That branch works on the review service taken from
 * the container, then reload() reads the state back and rebuilds the card. Branches that open a
 * dialog reload only once its future has finished, by which time the page may be gone.
 */
#include "telemetry/review_debug_page.h"
#include "support/future_callbacks.h"

#include "core/visual_style.h"
#include "shared/widgets/prepared_art.h"
#include "shell/theme.h"
#include "shell/review/review_dialogs.h"
#include "shell/review/review_prompt_service.h"
#include "shell/router.h"

#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelvaro {

namespace {

// What one button shows. The icon is UTF-8 text and is decoded when the row is built.
struct ActionSpec {
    int number;
    const char* icon;
    QString title;
    QString subtitle;
    QColor color;
};

// The order matters: addSection() takes entry number - 1, so action 7 must stand at index 6. A new
// action needs an entry here, a place in one of the constructor's sections and a case in
// runAction().
QList<ActionSpec> actionSpecs() {
    return {
        {1, "🗑", QStringLiteral("Reset tất cả review data"), QStringLiteral("status → none, count → 0, cooldown → cleared"), QColor(0xE53935)},
        {2, "🎮", QStringLiteral("Fake: games played = 10"), QStringLiteral("Thỏa điều kiện min 5 ván"), QColor(0x1E88E5)},
        {3, "⭐", QStringLiteral("Fake: status = \"rated\""), QStringLiteral("Giả lập user đã đánh giá → không hiện lại"), QColor(0xFB8C00)},
        {4, "💬", QStringLiteral("Fake: status = \"gave_feedback\""), QStringLiteral("Giả lập user đã góp ý → không hiện lại"), QColor(0x8E24AA)},
        {5, "⏳", QStringLiteral("Fake: cooldown expired (7 ngày trước)"), QStringLiteral("Đặt last prompt = 8 ngày trước"), QColor(0x00897B)},
        {6, "🆕", QStringLiteral("Fake: version mới (reset count)"), QStringLiteral("Đặt lastVersion = \"0.0.0\" → count sẽ reset khi check"), QColor(0x3949AB)},
        {7, "▶", QStringLiteral("▶ Force show: Survey Dialog"), QStringLiteral("Hiện popup khảo sát (bypass eligibility)"), QColor(0x43A047)},
        {8, "▶", QStringLiteral("▶ Force show: Feedback Form"), QStringLiteral("Hiện form góp ý trực tiếp"), QColor(0x43A047)},
        {9, "▶", QStringLiteral("▶ Force show: Mock Native Review"), QStringLiteral("Giả lập giao diện Google Play In-App Review"), QColor(0x43A047)},
        {10, "🔄", QStringLiteral("🔄 Full flow (bypass eligibility)"),
         QStringLiteral("Survey → Positive: Mock Native Review\nSurvey → Negative: Feedback Form\nKhông ghi dữ liệu vào storage"), QColor(0x5E35B1)},
        {11, "✅", QStringLiteral("✅ Full flow (với eligibility check)"),
         QStringLiteral("Chỉ chạy nếu đủ điều kiện thật\nGhi dữ liệu vào storage như thật"), QColor(0x2E7D32)},
        {12, "🏆", QStringLiteral("🏆 Scenario: Thắng AI lần đầu đủ điều kiện"),
         QStringLiteral("Games=10, status=none, cooldown=clear → trigger AI win"), QColor(0xF9A825)},
        {13, "🚫", QStringLiteral("🚫 Scenario: User đã rate → không hiện lại"),
         QStringLiteral("Set status=rated, kiểm tra check() trả về false"), QColor(0xC62828)},
        {14, "⏰", QStringLiteral("⏰ Scenario: Cooldown 7 ngày chưa hết"),
         QStringLiteral("Set last prompt = 3 ngày trước → check() = false"), QColor(0x6D4C41)},
        {15, "🔢", QStringLiteral("🔢 Scenario: Đã hiện 3 lần (max exceeded)"),
         QStringLiteral("Set count=3, same version → check() = false"), QColor(0x546E7A)},
    };
}

// Cards and round icons paint their own fill, and labels take their colour
// from the palette: no widget of the page resolves a style sheet while it is built.
class CardFrame : public QFrame {
public:
    CardFrame(const QColor& fill, QWidget* parent) : QFrame(parent), fill_(fill) {}

protected:
    // Nothing is painted outside the rounded corners, so the page's background shows there.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    QColor fill_;
};

// Its glyphs are colour emoji, a bitmap face scaled on every draw (about a
// millisecond each): the look is kept, made as the page is laid out ahead.
class RoundIcon : public QWidget {
public:
    RoundIcon(const QString& glyph, const QColor& colour, QWidget* parent)
        : QWidget(parent), glyph_(glyph), ink_(colour), fill_(colour) {
        // Only the disc becomes translucent, 46 of 255 or about 18 percent; the glyph's ink keeps
        // the colour as given.
        fill_.setAlpha(46);
    }

protected:
    // The result is dropped because the call is made to have the look ready before the first
    // paint. It must use the same key and drawing as paintEvent(), or the two would ask for
    // different looks.
    void resizeEvent(QResizeEvent*) override { (void)keptLook(look_, this, key(), [this](QPainter& p) { draw(p); }); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintKeptLook(p, look_, this, key(), [this](QPainter& into) { draw(into); });
    }

private:
    // Names what the drawing depends on besides the widget's size: glyph, ink and font. The fill
    // is left out because it follows from the ink. Anything new that draw() comes to use belongs
    // in the key too, otherwise an outdated look could pass for a current one.
    QString key() const {
        return QStringLiteral("reviewIcon|%1|%2|%3").arg(glyph_, ink_.name(QColor::HexArgb), font().key());
    }
    // The disc goes first so that the glyph lies on top. The font is set explicitly, since the
    // painter handed in need not have been opened on this widget.
    void draw(QPainter& p) const {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        p.drawEllipse(QRectF(rect()));
        p.setPen(ink_);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, glyph_);
    }

    QString glyph_;
    QColor ink_, fill_;
    PreparedArt look_;
};

}  // namespace

// The order of building counts: the status card and the message label must exist before reload()
// runs, and the page is laid out for the window only once its content is complete.
ReviewPromptDebugPage::ReviewPromptDebugPage(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : QWidget(parent), container_(container), service_(container.read(reviewPromptServiceProvider)) {
    setObjectName(QStringLiteral("ReviewPromptDebugPage"));
    // Without this a plain child widget would not paint the window colour set in the palette
    // below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, styleSheetBackground());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(12, 10, 12, 10);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("reviewBack"));
    back->setText(QStringLiteral("←"));
    back->setAutoRaise(true);
    // The router is not owned here and may be null or go away first; the back button then does
    // nothing.
    QPointer<AppRouter> r(router);
    connect(back, &QToolButton::clicked, this, [r] {
        if (r) r->go(QStringLiteral("/settings"));
    });
    bar->addWidget(back);
    auto* title = new QLabel(QStringLiteral("🧪 Review Feature Test"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    bar->addWidget(title, 1);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("reviewRefresh"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("Refresh state"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, &ReviewPromptDebugPage::reload);
    bar->addWidget(refresh);
    outer->addLayout(bar);

    // Every widget is made in its place: under the application's style sheet a widget moved to another
    // parent, with all under it, resolves its rules again.
    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the view instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 4, 16, 16);
    col->setSpacing(10);
    statusCard_ = new CardFrame(styleCardColor(0.9), body);
    statusCard_->setObjectName(QStringLiteral("reviewStatusCard"));
    col->addWidget(statusCard_);
    // These numbers are the actions' numbers, not positions within the section.
    addSection(col, QStringLiteral("Quản lý dữ liệu (Storage)"), {1, 2, 3, 4, 5, 6});
    addSection(col, QStringLiteral("Test UI Dialogs"), {7, 8, 9});
    addSection(col, QStringLiteral("Test Full Flow"), {10, 11});
    addSection(col, QStringLiteral("Test Scenarios (Kịch bản cụ thể)"), {12, 13, 14, 15});
    // Takes up the spare height, so the cards stay together at the top of a tall window.
    col->addStretch();
    outer->addWidget(scroll, 1);

    // Sits below the scroll area rather than inside it, so a message is visible wherever the page
    // is scrolled.
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("reviewMessage"));
    message_->setWordWrap(true);
    message_->setAutoFillBackground(true);
    {
        QPalette messageColours = message_->palette();
        // 0xE6 is 230, so the fill is about 90 percent opaque.
        messageColours.setColor(QPalette::Window, fixedRole(ThemeToken::recordsSnack, 0xE6 / 255.));
        messageColours.setColor(QPalette::WindowText, Qt::white);
        message_->setPalette(messageColours);
    }
    message_->setContentsMargins(18, 12, 18, 12);
    message_->hide();
    outer->addWidget(message_);
    messageTimer_.setSingleShot(true);
    messageTimer_.setInterval(kMessageMs);
    connect(&messageTimer_, &QTimer::timeout, message_, &QLabel::hide);
    // Fills the status card before the layout below, so that its rows are counted in.
    reload();
    layOutForWindow(this, container_);
}

// The column must already be installed on a widget, because that widget becomes the parent of the
// heading and the card. The numbers must lie between 1 and the size of the action table, as they
// are used as indexes unchecked.
void ReviewPromptDebugPage::addSection(QVBoxLayout* column, const QString& title, const QList<int>& actions) {
    QWidget* body = column->parentWidget();
    auto* heading = new QLabel(title, body);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    column->addSpacing(6);
    column->addWidget(heading);
    auto* card = new CardFrame(styleCardColor(0.9), body);
    card->setObjectName(QStringLiteral("reviewSection"));
    auto* list = new QVBoxLayout(card);
    list->setContentsMargins(6, 6, 6, 6);
    list->setSpacing(2);
    const QList<ActionSpec> specs = actionSpecs();
    for (int number : actions) {
        const ActionSpec& spec = specs[number - 1];
        auto* button = new QPushButton(card);
        button->setObjectName(QStringLiteral("action%1").arg(number));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(52);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(10, 6, 10, 6);
        auto* icon = new RoundIcon(QString::fromUtf8(spec.icon), spec.color, button);
        icon->setFixedSize(34, 34);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        // Labels and plain widgets ignore mouse presses by default, so a click on the icon or the
        // texts still reaches the button.
        auto* t = new QLabel(spec.title, button);
        QFont bf = t->font();
        bf.setBold(true);
        t->setFont(bf);
        auto* s = new QLabel(spec.subtitle, button);
        // Cards keep the style's card colours whatever the brightness: their texts follow them.
        setInk(t, ThemeToken::styleText);
        setInk(s, ThemeToken::styleSecondaryText);
        texts->addWidget(t);
        texts->addWidget(s);
        row->addLayout(texts, 1);
        // A push button works out its size from its own text and icon, which are empty here, and
        // not from a layout placed inside it. The height is therefore taken from the row; action
        // 10, with three lines of subtitle, needs more than the one-line rows.
        button->setMinimumHeight(row->sizeHint().height());
        // The number is captured by value, since the lambda runs long after this loop and its
        // table are gone.
        connect(button, &QPushButton::clicked, this, [this, number] { runAction(number); });
        list->addWidget(button);
    }
    column->addWidget(card);
}

// Rebuilds the card from rows_. The old layout must go first, because a widget accepts no second
// one, and deleting a layout leaves its widgets alive, so the labels are deleted separately.
// Deleting at once is possible because no label here starts a reload; a clickable child would be
// destroyed inside its own signal. On the first call there is no layout, and deleting null does
// nothing.
void ReviewPromptDebugPage::buildStatusCard() {
    delete statusCard_->layout();
    for (QWidget* w : statusCard_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
    auto* grid = new QGridLayout(statusCard_);
    grid->setContentsMargins(14, 12, 14, 12);
    auto* heading = new QLabel(QStringLiteral("Trạng thái hiện tại"), statusCard_);
    setInk(heading, ThemeToken::styleText);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    grid->addWidget(heading, 0, 0, 1, 2);
    // Row 0 belongs to the heading, which spans both columns.
    int line = 1;
    for (const auto& [label, value] : rows_) {
        auto* l = new QLabel(label, statusCard_);
        setInk(l, ThemeToken::styleText);
        l->setFixedWidth(120);
        auto* v = new QLabel(value, statusCard_);
        setInk(v, ThemeToken::styleText);
        v->setObjectName(QStringLiteral("statusValue"));
        // Relies on the exact label and on the word YES as reload() writes them; changing either
        // text there would lose the row's emphasis or its colour.
        if (label == QLatin1String("Eligible now")) {
            setInk(v, value.contains(QLatin1String("YES")) ? ThemeToken::schemeTertiary : ThemeToken::schemeError);
            QFont bold = v->font();
            bold.setBold(true);
            v->setFont(bold);
        }
        grid->addWidget(l, line, 0);
        grid->addWidget(v, line, 1);
        ++line;
    }
}

// Takes a fresh snapshot of the service into rows_ and redraws the card from it. Nothing here
// watches the store, so a change made elsewhere shows only after another call, for instance from
// the refresh button.
void ReviewPromptDebugPage::reload() {
    const QString status = service_->getStatus();
    const int count = service_->getPromptCount();
    const int games = service_->getGamesPlayed();
    const auto last = service_->getLastPromptDate();
    const auto version = service_->getLastVersion();
    // Read after the others: it may write, which shows at the next load.
    const bool eligible = service_->isEligible();
    // The limits 3 and 5 are plain text here, not read from the service, and have to be kept in
    // step with it by hand. A missing date shows as "never" and a missing version as "none".
    rows_ = {
        {QStringLiteral("Status"), status},
        {QStringLiteral("Prompt count"), QString::number(count) + QStringLiteral(" / 3")},
        {QStringLiteral("Games played"), QString::number(games) + QStringLiteral(" (min: 5)")},
        {QStringLiteral("Last prompt"), last ? last->toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("never")},
        {QStringLiteral("Last version"), version.value_or(QStringLiteral("none"))},
        {QStringLiteral("Eligible now"), eligible ? QStringLiteral("✅ YES") : QStringLiteral("❌ NO")},
    };
    buildStatusCard();
}

// Starting a running timer restarts it, so a new message gets its full time even when it replaces
// one about to vanish.
void ReviewPromptDebugPage::showMessage(const QString& text) {
    message_->setText(text);
    message_->show();
    messageTimer_.start();
}

// Two ways out: cases that set state break and reach the reload() at the end, while cases that
// open a dialog return and reload from their callback, after the user has answered.
void ReviewPromptDebugPage::runAction(int number) {
    ReviewPromptService& s = *service_;
    const QDateTime now = s.now();
    // Counts back in spans of 24 hours from one reading of the service's clock, so daysAgo(3) is
    // 259200 seconds earlier. The qint64 keeps the product out of int range limits.
    auto daysAgo = [now](int days) { return now.addSecs(-qint64(days) * 24 * 3600); };
    // The callbacks can run after the page is deleted, so they check this guarded pointer before
    // touching it.
    QPointer<ReviewPromptDebugPage> self(this);
    switch (number) {
    case 1:
        s.setStatus(QStringLiteral("none"));
        s.setPromptCount(0);
        s.setLastVersion(QString());
        s.store().setInt(QString::fromLatin1(ReviewPromptService::kGamesKey), 0);
        // The cooldown is cleared by dating the last prompt far back, not by erasing it; the card
        // therefore shows a date 100 days ago instead of "never".
        s.setLastPromptDate(daysAgo(100));
        showMessage(QStringLiteral("✅ Reset xong! Status = none, count = 0, games = 0, cooldown cleared"));
        break;
    case 2:
        // Written straight to the service's store under its own key.
        s.store().setInt(QString::fromLatin1(ReviewPromptService::kGamesKey), 10);
        showMessage(QStringLiteral("Games played → 10"));
        break;
    case 3:
        s.setStatus(QStringLiteral("rated"));
        showMessage(QStringLiteral("Status → rated"));
        break;
    case 4:
        s.setStatus(QStringLiteral("gave_feedback"));
        showMessage(QStringLiteral("Status → gave_feedback"));
        break;
    case 5:
        s.setLastPromptDate(daysAgo(8));
        showMessage(QStringLiteral("Last prompt → 8 ngày trước"));
        break;
    case 6:
        // reload() reads the count before it asks isEligible(), so the card still shows 3 / 3
        // right after this action. What the check changes appears at the next refresh.
        s.setLastVersion(QStringLiteral("0.0.0"));
        s.setPromptCount(3);
        showMessage(QStringLiteral("lastVersion → 0.0.0, count → 3 (sẽ reset khi check)"));
        break;
    case 7:
        // An empty answer means the survey was closed without a choice.
        whenResult(showReviewSurveyDialog(this), this, [self](const std::optional<ReviewSurveyResult>& answer) {
            if (!self) return;
            self->showMessage(QStringLiteral("Survey result: ") +
                              (answer ? enumName(*answer) : QStringLiteral("dismissed")));
            self->reload();
        });
        return;
    case 8:
        whenResult(showReviewSuggestionDialog(this), this, [self](const QVariant&) {
            if (self) self->reload();
        });
        return;
    case 9:
        whenDone(s.openStoreReview(this), this, [self] {
            if (self) self->reload();
        });
        return;
    case 10:
        // Called without asking isEligible() first, unlike the next action.
        whenDone(s.showPrompt(this, true), this, [self] {
            if (self) self->reload();
        });
        return;
    case 11:
        // Checked here as well so that the tester is told why nothing opens. This way out skips
        // the reload, as the action itself has set nothing.
        if (!s.isEligible()) {
            showMessage(QStringLiteral("❌ Không đủ điều kiện! Dùng nút \"Fake\" ở trên để setup dữ liệu trước."));
            return;
        }
        whenDone(s.maybeShowAfterGame(this, 20), this, [self] {
            if (self) self->reload();
        });
        return;
    case 12:
        // Sets status, count, date and games together, so the outcome does not hang on what
        // earlier actions left behind.
        s.setStatus(QStringLiteral("none"));
        s.setPromptCount(0);
        s.setLastPromptDate(daysAgo(100));
        s.store().setInt(QString::fromLatin1(ReviewPromptService::kGamesKey), 10);
        showMessage(QStringLiteral("Setup xong! Chạy full flow..."));
        // The break below reloads at once, so the card shows the prepared state during the delay;
        // the inner callback reloads again when the prompt is over. With the page as context, the
        // timer's call is dropped if the page is deleted first.
        QTimer::singleShot(scenarioDelayMs_, this, [self] {
            if (!self) return;
            whenDone(self->service_->maybeShowAfterGame(self, 20, 20), self, [self] {
                if (self) self->reload();
            });
        });
        break;
    case 13:
        // The service is asked right after the write, and a refusal counts as a pass. The values
        // stay in the store after this and the next two scenarios; action 1 sets them back.
        s.setStatus(QStringLiteral("rated"));
        showMessage(s.isEligible() ? QStringLiteral("❌ BUG: vẫn eligible dù đã rated!")
                                   : QStringLiteral("✅ PASS: Không hiện lại (đã rated)"));
        break;
    case 14:
        s.setStatus(QStringLiteral("none"));
        s.setPromptCount(0);
        // Status, count and games are given values that allow a prompt, which leaves the date to
        // decide: 3 days is short of the 7 named in the message.
        s.setLastPromptDate(daysAgo(3));
        s.store().setInt(QString::fromLatin1(ReviewPromptService::kGamesKey), 10);
        showMessage(s.isEligible() ? QStringLiteral("❌ BUG: vẫn eligible dù cooldown chưa hết!")
                                   : QStringLiteral("✅ PASS: Cooldown hoạt động đúng (3 ngày < 7 ngày)"));
        break;
    case 15:
        s.setStatus(QStringLiteral("none"));
        s.setPromptCount(3);
        // Ten days lies beyond the 7-day cooldown, so that the count of 3 is put to the test and
        // not the date.
        s.setLastPromptDate(daysAgo(10));
        showMessage(s.isEligible() ? QStringLiteral("❌ BUG: vẫn eligible dù count=3!")
                                   : QStringLiteral("✅ PASS: Max prompt count hoạt động đúng"));
        break;
    // An unknown number changes nothing, so there is nothing to reload.
    default: return;
    }
    reload();
}

}  // namespace pelvaro

#include "moc_review_debug_page.cpp"
