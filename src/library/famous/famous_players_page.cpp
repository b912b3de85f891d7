#include "library/famous/famous_players_page.h"

#include "core/app_localizations.h"
#include "core/theme_controller.h"
#include "library/library_models.h"
#include "library/library_repository.h"
#include "library/library_views.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/router.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace pelvaro {

namespace {

bool isDark(ProviderContainer& c) { return c.read(themeControllerProvider)->colors().isDark(); }
// Every card is cream in both themes, so one brown reads on all of them.
QString muted(bool) { return QStringLiteral("#6B5240"); }

}  // namespace

FamousPlayersPage::FamousPlayersPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("libraryPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    header_ = new LibraryHeader([this] { onBack(); }, [this] {
        if (auto open = container_.read(quickSettingsLauncherProvider).open) open(this);
    }, this);
    outer->addWidget(header_);
    searchRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(searchRow_);
    row->setContentsMargins(16, 0, 16, 0);
    search_ = new QLineEdit(searchRow_);
    search_->setObjectName(QStringLiteral("famousSearch"));
    auto* go = new QPushButton(QStringLiteral("🔍"), searchRow_);
    go->setObjectName(QStringLiteral("famousSearchButton"));
    connect(search_, &QLineEdit::returnPressed, this, &FamousPlayersPage::applySearch);
    connect(go, &QPushButton::clicked, this, &FamousPlayersPage::applySearch);
    row->addWidget(search_, 1);
    row->addWidget(go);
    outer->addWidget(searchRow_);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(16, 8, 16, 16);
    outer->addLayout(body_, 1);
    followThemeAndLanguage(this, container_, [this, go] {
        search_->setPlaceholderText(pickText(QStringLiteral("🔍 Tìm kiếm kỳ thủ..."), QStringLiteral("🔍 Search players...")));
        go->setToolTip(pickText(QStringLiteral("Tìm kiếm"), QStringLiteral("Search")));
        setStyleSheet(libraryStyleSheet(container_.read(themeControllerProvider)->colors()));
        show_();
    });
}

void FamousPlayersPage::applySearch() {
    const QString text = search_->text().trimmed();
    playersPage_ = 1;
    query_ = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    show_();
}

void FamousPlayersPage::choosePlayer(const QString& name) {
    selected_ = name;
    show_();
}

void FamousPlayersPage::onBack() {
    if (selected_) {
        selected_.reset();
        gamesPage_ = 1;
        show_();
        return;
    }
    container_.read(routerProvider)->go(QStringLiteral("/"));
}

void FamousPlayersPage::goToPage(int page) {
    if (selected_) gamesPage_ = page;
    else playersPage_ = page;
    show_();
}

void FamousPlayersPage::show_() {
    header_->setTitle(selected_ ? pickText(QStringLiteral("Ván đấu - "), QStringLiteral("Games - ")) + *selected_
                                : pickText(QStringLiteral("Kỳ thủ nổi tiếng"), QStringLiteral("Famous Players")));
    searchRow_->setVisible(!selected_);
    retireWidget(content_);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("famousContent"));
    body_->addWidget(content_, 1);
    if (selected_) showGames();
    else showPlayers();
}

QWidget* FamousPlayersPage::pagingRow(int page, int pages, qint64 total, const QString& unit) {
    auto* row = new QFrame(content_);
    row->setProperty("card", true);
    auto* h = new QHBoxLayout(row);
    auto button = [&](const QString& glyph, const QString& tip, const QString& englishTip, bool enabled, int target) {
        auto* b = new QPushButton(glyph, row);
        b->setToolTip(pickText(tip, englishTip));
        b->setObjectName(QStringLiteral("paging-") + tip);
        b->setEnabled(enabled);
        connect(b, &QPushButton::clicked, this, [this, target] { goToPage(target); });
        return b;
    };
    h->addWidget(button(QStringLiteral("⏮"), QStringLiteral("Trang đầu"), QStringLiteral("First page"), page > 1, 1));
    h->addWidget(button(QStringLiteral("‹"), QStringLiteral("Trang trước"), QStringLiteral("Previous page"), page > 1, qBound(1, page - 1, pages)));
    auto* text = new QLabel(famousPagingText(page, pages, total, unit), row);
    text->setObjectName(QStringLiteral("famousPagingText"));
    text->setStyleSheet(QStringLiteral("color:%1;").arg(muted(isDark(container_))));
    h->addWidget(text);
    h->addStretch(1);
    h->addWidget(button(QStringLiteral("›"), QStringLiteral("Trang sau"), QStringLiteral("Next page"), page < pages, qBound(1, page + 1, pages)));
    h->addWidget(button(QStringLiteral("⏭"), QStringLiteral("Trang cuối"), QStringLiteral("Last page"), page < pages, pages));
    return row;
}

QWidget* FamousPlayersPage::errorView(const QString& error, std::function<void()> retry) {
    auto* box = new QWidget(content_);
    box->setObjectName(QStringLiteral("famousError"));
    auto* col = new QVBoxLayout(box);
    const QString red = librarySnackRed(isDark(container_)).name();
    auto* icon = new QLabel(QStringLiteral("⚠"), box);
    icon->setStyleSheet(QStringLiteral("font-size:40px;color:%1;").arg(red));
    auto* text = new QLabel(libraryFailureText(error), box);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:%1;").arg(red));
    auto* again = new QPushButton(pickText(QStringLiteral("Thử lại"), QStringLiteral("Retry")), box);
    again->setObjectName(QStringLiteral("famousRetry"));
    again->setProperty("accent", true);
    connect(again, &QPushButton::clicked, this, [retry] { retry(); });
    col->addStretch(1);
    col->addWidget(icon, 0, Qt::AlignHCenter);
    col->addWidget(text, 0, Qt::AlignHCenter);
    col->addWidget(again, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return box;
}

void FamousPlayersPage::showPlayers() {
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    const auto& provider = famousPlayersPageProvider(FamousPlayersKey{playersPage_, query_.value_or(QString())});
    sub_ = container_.listen(provider, [this](const AsyncValue<FamousPlayersPageData>&) {
        QMetaObject::invokeMethod(this, [this] { show_(); }, Qt::QueuedConnection);
    });
    const auto value = container_.read(provider);
    const FamousPlayersPageData* shown = nullptr;
    if (value.hasValue()) {
        lastPlayers_ = value.value();
        shown = &value.value();
    } else if (lastPlayers_) {
        shown = &*lastPlayers_;
    }
    if (!shown) {
        if (value.hasError())
            col->addWidget(errorView(value.error(), [this, &provider] {
                container_.invalidate(provider);
                show_();
            }));
        else col->addWidget(new QLabel(QStringLiteral("…"), content_), 1, Qt::AlignCenter);
        return;
    }
    const int pages = famousPageCount(shown->total, kFamousPlayersPageSize);
    col->addWidget(pagingRow(playersPage_, pages, shown->total, pickText(QStringLiteral("kỳ thủ"), QStringLiteral("players"))));
    auto* list = new QFrame(content_);
    list->setProperty("card", true);
    auto* listCol = new QVBoxLayout(list);
    listCol->setSpacing(6);
    if (shown->players.isEmpty()) {
        auto* empty = new QLabel(pickText(QStringLiteral("Không có kỳ thủ nào"), QStringLiteral("No players")), list);
        empty->setObjectName(QStringLiteral("famousEmpty"));
        empty->setStyleSheet(QStringLiteral("color:%1;").arg(muted(isDark(container_))));
        listCol->addWidget(empty, 1, Qt::AlignCenter);
    }
    const bool dark = isDark(container_);
    for (const FamousPlayer& p : shown->players) {
        auto* rowButton = new QPushButton(list);
        rowButton->setObjectName(QStringLiteral("player-") + p.displayName());
        rowButton->setMinimumHeight(56);
        rowButton->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:8px 12px;}"));
        rowButton->setText(pickText(QStringLiteral("%1%2\n🎮 %3 ván đấu    ✔ %4   ＝ %5   ✖ %6   ›"),
                                    p.totalGames == 1 ? QStringLiteral("%1%2\n🎮 %3 game    ✔ %4   ＝ %5   ✖ %6   ›")
                                                      : QStringLiteral("%1%2\n🎮 %3 games    ✔ %4   ＝ %5   ✖ %6   ›"))
                               .arg(p.displayName())
                               .arg(p.rating ? QStringLiteral("   [%1]").arg(*p.rating) : QString())
                               .arg(p.totalGames)
                               .arg(p.totalWins)
                               .arg(p.totalDraws)
                               .arg(p.totalLosses));
        const QString name = p.name;
        connect(rowButton, &QPushButton::clicked, this, [this, name] { choosePlayer(name); });
        listCol->addWidget(rowButton);
    }
    listCol->addStretch(1);
    col->addWidget(list, 1);
    if (value.isLoading()) {
        list->setEnabled(false);  // the veil: rows take no taps while the next page loads
    } else if (value.hasError()) {
        QPointer<FamousPlayersPage> self(this);
        const QString error = value.error();
        QMetaObject::invokeMethod(this, [self, error, dark] {
            if (self) showLibrarySnack(self, libraryFailureText(error), librarySnackRed(dark));
        }, Qt::QueuedConnection);
    }
    (void)dark;
}

void FamousPlayersPage::showGames() {
    auto* col = new QVBoxLayout(content_);
    col->setContentsMargins(0, 0, 0, 0);
    const auto& provider = famousPlayerGamesProvider(FamousGamesKey{gamesPage_, *selected_});
    sub_ = container_.listen(provider, [this](const AsyncValue<FamousGamesPageData>&) {
        QMetaObject::invokeMethod(this, [this] { show_(); }, Qt::QueuedConnection);
    });
    const auto value = container_.read(provider);
    if (value.isLoading()) {
        col->addWidget(new QLabel(QStringLiteral("…"), content_), 1, Qt::AlignCenter);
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
    col->addWidget(pagingRow(gamesPage_, famousPageCount(games.total, kFamousGamesPageSize), games.total, pickText(QStringLiteral("ván"), QStringLiteral("games"))));
    auto* scroll = new QScrollArea(content_);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* listCol = new QVBoxLayout(list);
    const bool dark = isDark(container_);
    if (games.games.isEmpty()) {
        auto* empty = new QLabel(pickText(QStringLiteral("Không có ván đấu nào"), QStringLiteral("No games")), list);
        empty->setObjectName(QStringLiteral("famousGamesEmpty"));
        empty->setStyleSheet(QStringLiteral("color:%1;").arg(muted(dark)));
        listCol->addWidget(empty, 1, Qt::AlignCenter);
    }
    for (const FamousGame& g : games.games) {
        auto* card = new QPushButton(list);
        card->setObjectName(QStringLiteral("famousGame-") + g.id);
        card->setMinimumHeight(132);
        auto* grid = new QVBoxLayout(card);
        auto* top = new QHBoxLayout;
        auto* event = new QLabel(QStringLiteral("<b>%1</b><br><span style='color:%3'>%2</span>")
                                     .arg(g.event.value_or(QString()).toHtmlEscaped(), g.site.value_or(QString()).toHtmlEscaped(), muted(dark)),
                                 card);
        const FamousOutcome outcome = famousOutcomeFor(g, *selected_);
        auto* badge = new QLabel(outcome.text, card);
        badge->setObjectName(QStringLiteral("famousResult"));
        badge->setProperty("outcome", int(outcome.kind));
        const QColor c = famousOutcomeColor(outcome.kind, dark);
        badge->setStyleSheet(outcome.kind == FamousOutcome::Kind::unknown
                                 ? QStringLiteral("color:%1;font-weight:700;").arg(c.name())
                                 : dark ? QStringLiteral("color:white;font-weight:700;border:1px solid %1;border-radius:8px;"
                                                         "padding:2px 8px;background:%1;")
                                              .arg(c.name())
                                        : QStringLiteral("color:%1;font-weight:700;border:1px solid %1;border-radius:8px;"
                                                         "padding:2px 8px;background:rgba(%2,%3,%4,51);")
                                              .arg(c.name()).arg(c.red()).arg(c.green()).arg(c.blue()));
        top->addWidget(event, 1);
        top->addWidget(badge, 0, Qt::AlignTop);
        grid->addLayout(top);
        auto side = [](const QString& label, const std::optional<QString>& name, const std::optional<qint64>& rating) {
            return label + QStringLiteral(": ") + (name ? *name : label) +
                   (rating ? QStringLiteral(" (%1)").arg(*rating) : QString());
        };
        auto* players = new QLabel(side(pickText(QStringLiteral("Trắng"), QStringLiteral("White")), g.white, g.whiteRating) + "\n" +
                                         side(pickText(QStringLiteral("Đen"), QStringLiteral("Black")), g.black, g.blackRating), card);
        grid->addWidget(players);
        auto* chips = new QLabel(QStringLiteral("📅 %1/%2/%3%4%5")
                                     .arg(g.date.date().day()).arg(g.date.date().month()).arg(g.date.date().year())
                                     .arg(g.round && !g.round->isEmpty() ? pickText(QStringLiteral("   Ván "), QStringLiteral("   Round ")) + *g.round : QString())
                                     .arg(g.ecoCode && !g.ecoCode->isEmpty() ? QStringLiteral("   ") + *g.ecoCode : QString()),
                                 card);
        chips->setStyleSheet(QStringLiteral("color:%1;font-size:11px;").arg(muted(dark)));
        grid->addWidget(chips);
        for (auto* w : card->findChildren<QLabel*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(card, &QPushButton::clicked, this, [this, g] { openGame(g); });
        listCol->addWidget(card);
    }
    listCol->addStretch(1);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);
}

void FamousPlayersPage::openGame(const FamousGame& game) {
    QPointer<FamousPlayersPage> self(this);
    auto future = container_.read(famousPlayersRepositoryProvider)->getGameDetail(game.id);
    future
        .then(this, [self, game](const Json& reply) {
            if (!self) return;
            const Json* source = &reply;
            if (reply.contains("data") && !reply["data"].is_null()) {
                if (!reply["data"].is_object()) throw std::runtime_error("type error: data is no object");
                source = &reply["data"];
            }
            std::optional<QStringList> san;
            if (source->contains("moves") && !(*source)["moves"].is_null()) {
                if (!(*source)["moves"].is_string()) throw std::runtime_error("type error: moves is no text");
                san = sanMovesFromText(QString::fromStdString((*source)["moves"].get<std::string>()));
            }
            QVector<QPair<QString, QString>> query;
            if (game.openingFen) query.append({QStringLiteral("fen"), *game.openingFen});
            QVariantMap extra{{QStringLiteral("gameId"), game.id},
                              {QStringLiteral("openingName"), game.event ? QVariant(*game.event) : game.openingName ? QVariant(*game.openingName) : QVariant()},
                              {QStringLiteral("movesSan"), san ? QVariant(*san) : QVariant()}};
            // Pushed, so back finds the player's games as they were.
            self->container_.read(routerProvider)->push(buildLocation(QStringLiteral("/analytic/chess"), query), extra);
        })
        .onFailed(this, [self](const std::exception& e) {
            if (self)
                showLibrarySnack(self, pickText(QStringLiteral("Lỗi khi tải ván đấu: "), QStringLiteral("Error loading the game: ")) + libraryFailureText(QString::fromUtf8(e.what())),
                                 librarySnackRed(isDark(self->container_)));
        });
}

ChessGameRecordPage::ChessGameRecordPage(ProviderContainer& container, const NavigationState& state, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("libraryPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(libraryStyleSheet(container.read(themeControllerProvider)->colors()));
    const QVariantMap extra = state.extra.toMap();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto* header = new LibraryHeader([&container] {
        auto router = container.read(routerProvider);
        if (router->canPop()) router->pop();
        else router->go(QStringLiteral("/famous-players"));
    }, {}, this);
    const QString name = extra.value(QStringLiteral("openingName")).toString();
    header->setTitle(name.isEmpty() ? pickText(QStringLiteral("Ván đấu"), QStringLiteral("Game")) : name);
    col->addWidget(header);
    // The score sheet: a cream card of numbered rows, White and Black in
    // their own columns, as on a paper sheet.
    auto* holder = new QWidget(this);
    auto* holderCol = new QVBoxLayout(holder);
    holderCol->setContentsMargins(16, 8, 16, 16);
    auto* card = new QFrame(holder);
    card->setProperty("card", true);
    card->setMaximumWidth(560);
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(16, 12, 16, 12);
    const QStringList san = extra.value(QStringLiteral("movesSan")).toStringList();
    if (const auto fen = state.queryValue(QStringLiteral("fen"))) {
        auto* fenLine = new QLabel(QStringLiteral("FEN: ") + *fen, card);
        fenLine->setObjectName(QStringLiteral("chessScoreFen"));
        fenLine->setWordWrap(true);
        fenLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        fenLine->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(muted(false)));
        cardCol->addWidget(fenLine);
    }
    auto* body = new QLabel(card);
    body->setObjectName(QStringLiteral("chessScoreSheet"));
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    body->setTextFormat(Qt::RichText);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (san.isEmpty()) {
        body->setText(pickText(QStringLiteral("Không có nước đi nào"), QStringLiteral("No moves")).toHtmlEscaped());
    } else {
        QString rows;
        for (int i = 0; i < san.size(); i += 2) {
            const QString shade = (i / 2) % 2 ? QStringLiteral(" style=\"background:#EFE2CC;\"") : QString();
            rows += QStringLiteral("<tr%1><td align=right style=\"color:#8B6A4E;\">%2.&nbsp;</td><td width=130>%3</td><td width=130>%4</td></tr>")
                        .arg(shade)
                        .arg(i / 2 + 1)
                        .arg(san[i].toHtmlEscaped())
                        .arg(i + 1 < san.size() ? san[i + 1].toHtmlEscaped() : QString());
        }
        body->setText(QStringLiteral("<table cellspacing=0 cellpadding=4 style=\"font-size:15px;color:#3A2414;\">"
                                     "<tr><th></th><th align=left>%1</th><th align=left>%2</th></tr>%3</table>")
                          .arg(pickText(QStringLiteral("Trắng"), QStringLiteral("White")),
                               pickText(QStringLiteral("Đen"), QStringLiteral("Black")), rows));
    }
    cardCol->addWidget(body);
    holderCol->addWidget(card, 0, Qt::AlignHCenter);
    holderCol->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);
}

}  // namespace pelvaro

#include "moc_famous_players_page.cpp"
