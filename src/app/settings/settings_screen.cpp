#include "app/settings/settings_screen.h"

#include "account/current_user.h"
#include "core/app_localizations.h"
#include "core/localization.h"
#include "core/theme_controller.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_mode.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

QString developerOnlineGameLocation(const std::optional<CurrentUser>& user) {
    QString id = QStringLiteral("test_user"), name = QStringLiteral("TestPlayer");
    int elo = 1500;
    if (user) {
        if (!user->id.isEmpty()) id = user->id;
        if (!user->username.isEmpty()) name = user->username;
        for (const RatingEntry& r : user->ratings)
            if (r.gameKind == GameKind::xiangqi) {
                elo = r.elo;
                break;
            }
    }
    return buildLocation(QStringLiteral("/online-game-v2"),
                         {{QStringLiteral("odId"), id}, {QStringLiteral("username"), name},
                          {QStringLiteral("elo"), QString::number(elo)}});
}

SettingsScreen::SettingsScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("SettingsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    title_ = new QLabel(this);
    title_->setFont(AppFonts::textFont(24, QFont::Bold));
    column->addWidget(title_);
    themeHeader_ = new QLabel(this);
    themeHeader_->setFont(AppFonts::textFont(16, QFont::DemiBold));
    column->addWidget(themeHeader_);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    segments_ = new QButtonGroup(this);
    segments_->setExclusive(true);  // the selection cannot be emptied
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(this);
        b->setCheckable(true);
        b->setProperty("outlined", true);
        b->setObjectName(QStringLiteral("themeSegment%1").arg(i));
        segments_->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch(1);
    column->addLayout(row);
    connect(segments_, &QButtonGroup::idClicked, this, [this](int id) {
        const ThemeMode mode = id == 1 ? ThemeMode::light : id == 2 ? ThemeMode::dark : ThemeMode::system;
        auto notifier = container_.read(themeModeProvider);
        if (notifier->mode() != mode) notifier->setThemeMode(mode);
    });
    languageHeader_ = new QLabel(this);
    languageHeader_->setFont(AppFonts::textFont(16, QFont::DemiBold));
    column->addWidget(languageHeader_);
    language_ = new QComboBox(this);
    language_->setObjectName(QStringLiteral("languageBox"));
    language_->setMinimumWidth(240);
    column->addWidget(language_, 0, Qt::AlignLeft);
    connect(language_, &QComboBox::activated, this, [this](int index) {
        if (rebuilding_) return;
        const QString code = language_->itemData(index).toString();
        container_.read(localeProvider)->setLocale(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
    });

    auto* divider = new QFrame(this);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto* debug = new QLabel(QStringLiteral("Debug"), this);
    debug->setFont(AppFonts::textFont(16, QFont::DemiBold));
    column->addWidget(debug);
    struct Entry {
        const char* key;
        const char* title;
        const char* subtitle;
        const char* colour;
    };
    for (const Entry& e : {Entry{"engine", "Engine Test", "Test Pikafish engine on this device", "#FB8C00"},
                           Entry{"buttons", "Button Background Test", "Preview button backgrounds and ornate frames", "#795548"},
                           Entry{"online", "Online Game V2", "Test new online game UI", "#1E88E5"}}) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("developer_") + e.key);
        b->setProperty("flat", true);
        b->setText(QStringLiteral("●  %1 — %2   ›").arg(QString::fromUtf8(e.title), QString::fromUtf8(e.subtitle)));
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; } QPushButton::menu-indicator { }"
                                        "QPushButton { border-left: 4px solid %1; }").arg(e.colour));
        const QString key = QString::fromUtf8(e.key);
        connect(b, &QPushButton::clicked, this, [this, key] { openDeveloperEntry(key); });
        column->addWidget(b);
    }
    column->addStretch(1);

    connect(container_.read(themeModeProvider).get(), &ThemeModeNotifier::changed, this, &SettingsScreen::rebuild);
    connect(container_.read(localeProvider).get(), &LocaleNotifier::changed, this, &SettingsScreen::rebuild);
    container_.listen(appLocalizationsProvider, this, [this](const AppLocalizations* const&) { rebuild(); });
    connect(container_.read(themeControllerProvider).get(), &ThemeController::changed, this,
            qOverload<>(&QWidget::update));
    rebuild();
}

void SettingsScreen::rebuild() {
    rebuilding_ = true;
    title_->setText(pickText(QStringLiteral("Cài đặt"), QStringLiteral("Settings")));
    themeHeader_->setText(pickText(QStringLiteral("Giao diện"), QStringLiteral("Theme")));
    languageHeader_->setText(pickText(QStringLiteral("Ngôn ngữ"), QStringLiteral("Language")));
    const QStringList modes = {pickText(QStringLiteral("Theo hệ thống"), QStringLiteral("System")),
                               pickText(QStringLiteral("Sáng"), QStringLiteral("Light")),
                               pickText(QStringLiteral("Tối"), QStringLiteral("Dark"))};
    const ThemeMode mode = container_.read(themeModeProvider)->mode();
    const int selected = mode == ThemeMode::light ? 1 : mode == ThemeMode::dark ? 2 : 0;
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* b = segments_->button(i);
        b->setChecked(i == selected);
        b->setText((i == selected ? QStringLiteral("✓ ") : QString()) + modes[i]);
    }
    language_->clear();
    language_->addItem(pickText(QStringLiteral("Theo hệ thống"), QStringLiteral("System")), QString());
    language_->addItem(pickText(QStringLiteral("Tiếng Anh"), QStringLiteral("English")), QStringLiteral("en"));
    language_->addItem(pickText(QStringLiteral("Tiếng Việt"), QStringLiteral("Vietnamese")), QStringLiteral("vi"));
    const QString code = container_.read(localeProvider)->locale().value_or(QString()).left(2).toLower();
    language_->setCurrentIndex(code == QLatin1String("en") ? 1 : code == QLatin1String("vi") ? 2 : 0);
    rebuilding_ = false;
}

void SettingsScreen::openDeveloperEntry(const QString& entry) {
    AppRouter* router = container_.read(routerProvider).get();
    if (entry == QLatin1String("engine")) router->go(QStringLiteral("/engine-test"));
    else if (entry == QLatin1String("buttons")) router->go(QStringLiteral("/button-background-test"));
    else if (entry == QLatin1String("online"))
        router->go(developerOnlineGameLocation(container_.read(currentUserProvider).user()));
}

void SettingsScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), container_.read(themeControllerProvider)->colors().background());
}

}  // namespace pelvaro

#include "moc_settings_screen.cpp"
