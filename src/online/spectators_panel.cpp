/*
 * Fetches the list of people watching a room and shows it in a modal box. The dialog function puts
 * a panel in a modal layer; the panel starts with a spinner and queues its load for the next turn
 * of the event loop. The reply is turned into rows of plain text, and the load ends either in a
 * list or in one message. Both endings remove the spinner and emit finished, on which the dialog
 * fits the box again. The state, the rows and the message label are kept so that a theme or
 * language change can rewrite the texts.
 */
#include "online/spectators_panel.h"

#include "core/theme_tokens.h"

#include "core/app_localizations.h"
#include "core/app_colors.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "services/http_client.h"
#include "services/network_providers.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/one_line_label.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/content_height.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace pelvaro {

namespace {

// Layout units of these views in the app's design units.
qreal u(qreal v) { return sr(v * 2.2); }

// Read once at start-up, so what is painted with it keeps the same gold when the theme changes.
const QColor kGold = fixedRole(ThemeToken::gold);
// A function, not a constant: the translation is looked up on each call, so a language change gets
// the new text.
QString loadErrorText() {
    return /*% "Could not load the viewers" */ qtTrId("online_could_not_load_viewers");
}


// A turning arc while the list loads.
class Spinner : public QWidget {
public:
    // Six degrees every 16 ms make a full turn in 60 ticks, a little under a second. The timer
    // stops only with the widget, so the panel deletes the spinner rather than hiding it.
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(int(u(36)), int(u(36)));
        timer_ = startTimer(16);
    }

protected:
    void timerEvent(QTimerEvent*) override {
        angle_ = (angle_ + 6) % 360;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = u(3.5);
        // The pen straddles the outline, so the circle is inset by a whole stroke width to keep
        // the ring from being cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
        p.setPen(QPen(withOpacity(kGold, 0.2), w));
        p.drawEllipse(r);
        p.setPen(QPen(kGold, w, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The minus sign makes the arc turn clockwise: at angle_ 90 it starts at six o'clock and
        // spans 100 degrees.
        p.drawArc(r, -angle_ * 16, 100 * 16);
    }

private:
    int timer_ = 0;
    int angle_ = 0;
};

// The round avatar of a viewer row: the picture, else the person icon.
class ViewerAvatar : public QWidget {
public:
    ViewerAvatar(const std::optional<QString>& url, QWidget* parent) : QWidget(parent) {
        const int side = int(u(40));
        setFixedSize(side, side);
        if (!url) return;
        if (!resolveAvatarUrl(*url)) return;
        // Set before the picture arrives, so the circle stays empty while it loads. Without a URL,
        // or with one that does not resolve, it stays false and the person icon is drawn.
        hasUrl_ = true;
        // The picture may arrive after the row is gone; the guarded pointer is then null and the
        // image is dropped.
        QPointer<ViewerAvatar> guard(this);
        const auto show = [guard](const QImage& image) {
            if (!guard) return;
            guard->picture_ = image;
            guard->update();
        };
        loadAvatarPicture(*url, avatarDecodeSize(side, devicePixelRatioOf(this)), this, show);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(kGold, 0.2));
        p.drawEllipse(r);
        if (!picture_.isNull()) {
            QPainterPath clip;
            clip.addEllipse(r);
            // The clip cuts the square picture to the circle painted beneath it.
            p.setClipPath(clip);
            p.drawImage(r, picture_);
            return;
        }
        if (hasUrl_) return;  // a failing picture leaves the circle empty
        p.setPen(themeTokenOf(this, ThemeToken::sheetMutedInk));
        p.setFont(AppFonts::iconFont(u(24)));
        p.drawText(r, Qt::AlignCenter, iconGlyph(MaterialIcon::person));
    }

private:
    QImage picture_;
    bool hasUrl_ = false;
};

}  // namespace

// Gives no path for an id that cannot stand as one path segment. Percent-encoding leaves dots
// alone, so "." and ".." would still be read as steps within the path and must be refused here.
// Other ids are encoded whole: "a/b" becomes "/api/spectator/room/a%2Fb/spectators", so a slash
// cannot add a segment.
std::optional<QString> spectatorsPath(const QString& roomId) {
    if (roomId.isEmpty() || roomId == QLatin1String(".") || roomId == QLatin1String("..")) return std::nullopt;
    const QByteArray segment = QUrl::toPercentEncoding(roomId);
    return QStringLiteral("/api/spectator/room/") + QString::fromLatin1(segment) + QStringLiteral("/spectators");
}

// Accepts a record with any field absent, so one poor entry does not fail the list. A missing or
// null username becomes the guest title, an empty string stays empty, and a value of another type
// is shown as its JSON text, so the number 42 reads "42". An empty object gives a guest with "ELO:
// 1000" and no avatar.
SpectatorRow spectatorRowOf(const Json& record) {
    SpectatorRow row;
    const auto name = record.find("username");
    if (name == record.end() || name->is_null())
        row.title = /*% "Guest" */ qtTrId("common_guest");
    else
        row.title = name->is_string() ? QString::fromStdString(name->get<std::string>())
                                      : QString::fromStdString(name->dump());
    const auto elo = record.find("elo");
    QString eloText = QStringLiteral("1000");
    if (elo != record.end() && !elo->is_null())
        eloText = elo->is_string() ? QString::fromStdString(elo->get<std::string>()) : QString::fromStdString(elo->dump());
    row.subtitle = QStringLiteral("ELO: ") + eloText;
    // Anything but a non-empty string leaves the URL unset, which makes the avatar fall back to
    // the icon.
    const auto avatar = record.find("avatar");
    if (avatar != record.end() && avatar->is_string() && !avatar->get<std::string>().empty())
        row.avatarUrl = QString::fromStdString(avatar->get<std::string>());
    return row;
}

// Zero is a known count and gives "(0)" after the title; only an absent count leaves the bare
// word.
QString spectatorsTitle(std::optional<int> count) {
    // No count while none is known: a dash would read as a value.
    const QString title = /*% "Viewers" */ qtTrId("online_viewers");
    return count ? title + QStringLiteral(" (") + QString::number(*count) + u')' : title;
}

SpectatorsPanel::SpectatorsPanel(const QString& roomId, QWidget* parent) : QWidget(parent), roomId_(roomId) {
    setObjectName(QStringLiteral("spectatorsPanel"));
    // The panel paints its own rounded ground, so the corners outside it must let the backdrop
    // show through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(u(20)), int(u(16)), int(u(14)), int(u(18)));
    column->setSpacing(int(u(10)));

    auto* header = new QHBoxLayout();
    header->setSpacing(int(u(10)));
    auto* eye = new QLabel(iconGlyph(MaterialIcon::visibility), this);
    eye->setFont(AppFonts::iconFont(u(22)));
    setInk(eye, ThemeToken::sheetTitle);
    title_ = new QLabel(spectatorsTitle(std::nullopt), this);
    title_->setObjectName(QStringLiteral("spectatorsTitle"));
    title_->setFont(AppFonts::textFont(u(17), QFont::Bold));
    setInk(title_, ThemeToken::sheetTitle);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("spectatorsClose"));
    close->setText(iconGlyph(MaterialIcon::close));
    close->setFont(AppFonts::iconFont(u(22)));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(QStringLiteral("Close"));
    setInk(close, ThemeToken::sheetMutedInk);
    // The handler is looked up at the click, so it may be set after construction; with none set
    // the button does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    header->addWidget(eye);
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(close);
    column->addLayout(header);

    auto* divider = new QFrame(this);
    // At a small scale the height would truncate to 0 and the line would vanish, hence the minimum
    // of one pixel.
    divider->setFixedHeight(qMax(1, int(u(1))));
    setSurface(divider, {ThemeToken::gold, ThemeToken::gold, std::nullopt, 0, 0.2, 0});
    column->addWidget(divider);

    // Holds the spinner first, then the message or the list in its place, and takes all height
    // left under the header.
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, int(u(8)), 0, int(u(4)));
    spinner_ = new Spinner(body_);
    bodyLayout_->addWidget(spinner_, 0, Qt::AlignCenter);
    column->addWidget(body_, 1);
    // After construction, so a dialog's layer is already the parent whose container is asked.
    QTimer::singleShot(0, this, &SpectatorsPanel::load);
    // Labels keep the text they were given, so the title and message are fetched again here. The
    // count is passed only once loaded; otherwise a failed load would claim zero viewers.
    followLookAndLanguage(this, [this] {
        update();  // the panel's ground follows the theme
        title_->setText(spectatorsTitle(state_ == State::loaded ? std::optional<int>(int(rows_.size())) : std::nullopt));
        if (!message_) return;
        if (state_ == State::failed) message_->setText(loadErrorText());
        else if (state_ == State::loaded && rows_.isEmpty())
            message_->setText(/*% "No one is watching right now." */ qtTrId("online_no_one_watching_right_now"));
    });
}

QString SpectatorsPanel::titleText() const { return title_->text(); }
QString SpectatorsPanel::bodyText() const { return message_ ? message_->text() : QString(); }
bool SpectatorsPanel::spinnerShown() const { return spinner_ != nullptr; }

void SpectatorsPanel::load() {
    ProviderContainer* container = containerOf(this);
    if (!container) container = defaultContainer();
    const std::optional<QString> path = spectatorsPath(roomId_);
    // Fails without sending a request. Because load is queued by the constructor, the dialog has
    // already connected to finished when this path emits it.
    if (!container || !path) {
        state_ = State::failed;
        showMessage(loadErrorText(), ThemeToken::sheetErrorInk);
        return;
    }
    QPointer<SpectatorsPanel> guard(this);
    container->read(apiClientProvider)->get(*path, [guard](const ApiOutcome& outcome) {
        if (!guard) return;  // closed before the reply: dropped
        // Stays null when the request failed or the body has no "data" array, and both show the
        // error. An empty array is a successful load with nobody watching. It points into the
        // outcome, so it is used only inside this callback.
        const Json* viewers = nullptr;
        if (outcome.ok()) {
            const Json& body = outcome.response().data;
            if (body.is_object() && body.contains("data") && body["data"].is_array()) viewers = &body["data"];
        }
        if (!viewers) {
            guard->state_ = State::failed;
            guard->showMessage(loadErrorText(), ThemeToken::sheetErrorInk);
            return;
        }
        guard->rows_.clear();
        for (const Json& record : *viewers)
            guard->rows_ << spectatorRowOf(record.is_object() ? record : Json::object());
        // Set before the rows are shown, so whoever reacts to finished finds the final state.
        guard->state_ = State::loaded;
        guard->showRows();
    });
}

// Ends a load with text instead of a list: the error, or the notice that nobody is watching.
// Deleting the spinner also takes it out of the layout, and the null pointer is what spinnerShown
// reads.
void SpectatorsPanel::showMessage(const QString& text, ThemeToken ink) {
    delete spinner_;
    spinner_ = nullptr;
    message_ = new QLabel(text, body_);
    message_->setObjectName(QStringLiteral("spectatorsMessage"));
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    message_->setFont(AppFonts::textFont(u(14)));
    setInk(message_, ink);
    const int pad = int(u(12));
    message_->setContentsMargins(pad, pad, pad, pad);
    bodyLayout_->addWidget(message_);
    bodyLayout_->setContentsMargins(0, int(u(8)), 0, int(u(10)));
    // Drops the cached sizes, which were measured with the spinner. This comes before finished,
    // since the dialog fits the box on that signal.
    layout()->invalidate();
    updateGeometry();
    emit finished();
}

void SpectatorsPanel::showRows() {
    title_->setText(spectatorsTitle(int(rows_.size())));
    // showMessage removes the spinner and emits finished itself, so this branch must return or
    // both would happen twice.
    if (rows_.isEmpty()) {
        showMessage(/*% "No one is watching right now." */ qtTrId("online_no_one_watching_right_now"), ThemeToken::sheetMutedInk);
        return;
    }
    delete spinner_;
    spinner_ = nullptr;
    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("spectatorsList"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width. With the horizontal bar off, long names have to
    // shorten instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBars(scroll);
    // Created without a parent because setWidget below hands it to the scroll area.
    auto* list = new QWidget();
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, int(u(6)), 0);
    rows->setSpacing(int(u(6)));
    for (const SpectatorRow& r : std::as_const(rows_)) {
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("spectatorRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(int(u(4)), int(u(4)), int(u(4)), int(u(4)));
        line->setSpacing(int(u(12)));
        line->addWidget(new ViewerAvatar(r.avatarUrl, row));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(int(u(2)));
        // A long name ends in an ellipsis rather than widening the box.
        auto* name = new OneLineLabel(r.title, row);
        name->setObjectName(QStringLiteral("spectatorName"));
        name->setFont(AppFonts::textFont(u(15), QFont::DemiBold));
        setInk(name, ThemeToken::sheetTitle);
        auto* elo = new QLabel(r.subtitle, row);
        elo->setObjectName(QStringLiteral("spectatorElo"));
        elo->setFont(AppFonts::textFont(u(12.5)));
        setInk(elo, ThemeToken::sheetMutedInk);
        texts->addWidget(name);
        texts->addWidget(elo);
        line->addLayout(texts, 1);
        rows->addWidget(row);
    }
    // Takes up spare height, so a few rows stay together at the top instead of spreading out.
    rows->addStretch(1);
    scroll->setWidget(list);
    bodyLayout_->addWidget(scroll);
    layout()->invalidate();
    updateGeometry();
    emit finished();
}

// Sized from the parent. A parent of 800 by 600 allows at most 680 by 420; the width is also
// capped by the design width, and the height shrinks to the content.
QSize SpectatorsPanel::sizeHint() const {
    const QWidget* host = parentWidget() ? parentWidget() : window();
    const QSize area = host ? host->size() : QSize(800, 600);
    // Three short rows need no more than this; the window's 85 % stays the bound on a narrow one.
    const int width = std::min(int(area.width() * 0.85), int(u(360)));
    // As high as its rows (the list counted whole), scrolling past 70 % of the window.
    return QSize(width, fittedHeight(this, width, int(area.height() * 0.7)));
}

void SpectatorsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = u(24);
    // The half-pixel inset puts a one-pixel outline on pixel centres, so it stays sharp and inside
    // the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(kGold, 0.3), qMax<qreal>(1, u(1))));
    // Parchment in the light theme, the darkest wood in the dark one, as the other sheets.
    p.setBrush(themeTokenOf(this, ThemeToken::sheetPanel));
    p.drawRoundedRect(r, radius, radius);
}

// Returns null without a widget to open over. Otherwise it returns at once with the spinner
// showing, as the load starts only when the event loop runs again.
SpectatorsPanel* showSpectatorsDialog(QWidget* context, const QString& roomId) {
    if (!context) return nullptr;
    auto* panel = new SpectatorsPanel(roomId);
    ModalLayer::Options options;
    options.barrier = fixedRole(ThemeToken::shadow, 128 / 255.);
    options.durationMs = 200;
    options.transition = ModalLayer::Transition::fadeScale;
    options.label = QStringLiteral("Spectators");
    auto* layer = new ModalLayer(context, panel, options);
    // The panel keeps the close handler, so it holds the layer through a guarded pointer and does
    // nothing once the layer is gone.
    QPointer<ModalLayer> guard(layer);
    panel->setOnClose([guard] {
        if (guard) guard->close();
    });
    // The box grows to its list once the reply is in.
    QObject::connect(panel, &SpectatorsPanel::finished, layer, [guard] {
        if (guard) guard->setContentOffset(0);
    });
    layer->open();
    return panel;
}

}  // namespace pelvaro

#include "moc_spectators_panel.cpp"
