/*
 * Opens the report dialog and the player card without knowing their classes: each open function
 * picks a container, reads a launcher from it and calls the function stored there. The default
 * launchers lead back here, to a plain dialog that lists its arguments as text.
 */
#include "shared/player/player_dialogs.h"

#include "core/container_scope.h"
#include "core/scaling.h"
#include "shell/keep_translated.h"
#include "shell/popups/modal_layer.h"
#include "shell/theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelvaro {

QStringList reportPlayerArgLines(const ReportPlayerArgs& args) {
    // A missing value is written out, so it can be told from one that is present but empty.
    auto opt = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("(none)"); };
    return {QStringLiteral("reportedUserId: ") + args.reportedUserId,
            QStringLiteral("reportedUsername: ") + args.reportedUsername,
            QStringLiteral("reportedAvatar: ") + opt(args.reportedAvatar),
            QStringLiteral("gameId: ") + opt(args.gameId), QStringLiteral("roomId: ") + opt(args.roomId)};
}

void showPlaceholderDialog(QWidget* context, const QString& name, const QStringList& lines) {
    if (!context) return;
    // Made without a parent, since the ModalLayer below receives it as its content.
    auto* box = new QFrame();
    box->setObjectName(QStringLiteral("placeholderDialog"));
    // Dark wood with a faint gold rim and ivory text, in either theme.
    setSurface(box, {ThemeToken::darkBrownGround, ThemeToken::gold, std::nullopt, qreal(int(sr(24))), -1, 0.5});
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(int(sr(40)), int(sr(32)), int(sr(40)), int(sr(32)));
    auto* title = new QLabel(name, box);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setFont(AppFonts::textFont(sr(30), QFont::Bold));
    setInk(title, ThemeToken::ivoryInk);
    column->addWidget(title);
    auto* body = new QLabel(lines.join(u'\n'), box);
    body->setObjectName(QStringLiteral("placeholderArgs"));
    body->setFont(AppFonts::textFont(sr(24)));
    setInk(body, ThemeToken::ivoryInk);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);
    auto* ok = keptText(new QPushButton(box), /*% "OK" */ QT_TRID_NOOP("common_ok"));
    ok->setProperty("filled", true);
    column->addWidget(ok, 0, Qt::AlignRight);
    ModalLayer::Options options;
    // Black at about half opacity behind the dialog.
    options.barrier = fixedRole(ThemeToken::shadow, 128 / 255.);
    options.label = QStringLiteral("placeholder_dialog");
    auto* layer = new ModalLayer(context, box, options);
    // The guard turns a click that comes after the layer is gone into nothing.
    QPointer<ModalLayer> guard(layer);
    QObject::connect(ok, &QPushButton::clicked, layer, [guard] {
        if (guard) guard->close();
    });
    // Opened last, once the content and the button's connection are in place.
    layer->open();
}

namespace {
// A null context, or one that belongs to no container, falls back to the default container. That
// can be null too, so both callers test the result.
ProviderContainer* containerFor(QWidget* context) {
    ProviderContainer* c = context ? containerOf(context) : nullptr;
    return c ? c : defaultContainer();
}
}  // namespace

void openReportPlayerDialog(QWidget* context, const ReportPlayerArgs& args) {
    if (ProviderContainer* c = containerFor(context)) c->read(reportPlayerDialogProvider)->open(context, args);
}

void openPlayerProfileDialog(QWidget* context, const QString& userId, std::optional<GameKind> kind) {
    ProviderContainer* c = containerFor(context);
    if (!c) return;
    const auto launcher = c->read(playerProfileDialogProvider);
    // The game type is used only when the caller gives one and the launcher can show it. The
    // default launcher leaves openOnGameKind unset, so there the type is dropped and only the user
    // id is passed on.
    if (kind && launcher->openOnGameKind) launcher->openOnGameKind(context, userId, *kind);
    else launcher->open(context, userId);
}

}  // namespace pelvaro
