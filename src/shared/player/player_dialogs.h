#pragma once

// How any screen opens the report dialog and the player card of a user. The
// dialogs belong to features above this layer; they install themselves by
// overriding these entries. Until then a small placeholder shows what it got.

#include "core/enums.h"
#include "core/provider_container.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

struct ReportPlayerArgs {
    QString reportedUserId;
    QString reportedUsername;
    std::optional<QString> reportedAvatar;
    std::optional<QString> gameId;  // none when the report names no game
    std::optional<QString> roomId;
    bool operator==(const ReportPlayerArgs&) const = default;
};

struct ReportPlayerDialogLauncher {
    std::function<void(QWidget* context, const ReportPlayerArgs& args)> open;
};
struct PlayerProfileDialogLauncher {
    std::function<void(QWidget* context, const QString& userId)> open;
    // The card on one game type's statistics, for lists of one game type; unset: `open` serves.
    std::function<void(QWidget* context, const QString& userId, GameKind kind)> openOnGameKind;
};

// A centred dialog listing `lines`, closed by its button or a tap outside.
void showPlaceholderDialog(QWidget* context, const QString& name, const QStringList& lines);
QStringList reportPlayerArgLines(const ReportPlayerArgs& args);

inline const Provider<ReportPlayerDialogLauncher> reportPlayerDialogProvider{
    "reportPlayerDialogProvider", [](Ref&) {
        return std::make_shared<ReportPlayerDialogLauncher>(ReportPlayerDialogLauncher{
            [](QWidget* context, const ReportPlayerArgs& args) {
                showPlaceholderDialog(context, QStringLiteral("ReportPlayerDialog"), reportPlayerArgLines(args));
            }});
    }};

inline const Provider<PlayerProfileDialogLauncher> playerProfileDialogProvider{
    "playerProfileDialogProvider", [](Ref&) {
        return std::make_shared<PlayerProfileDialogLauncher>(PlayerProfileDialogLauncher{
            [](QWidget* context, const QString& userId) {
                showPlaceholderDialog(context, QStringLiteral("PlayerProfileDialog"),
                                      {QStringLiteral("userId: ") + userId});
            }});
    }};

// The entries of the container `context` belongs to (else the default scope's); nothing without one.
void openReportPlayerDialog(QWidget* context, const ReportPlayerArgs& args);
void openPlayerProfileDialog(QWidget* context, const QString& userId, std::optional<GameKind> kind = std::nullopt);

}  // namespace pelvaro
