#pragma once

// The "/settings" page: theme mode, language and the developer entries.

#include "core/provider_container.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;

namespace pelvaro {

struct CurrentUser;

// "/online-game-v2?odId=…&username=…&elo=…" for the user (or the test player),
// every value encoded once.
QString developerOnlineGameLocation(const std::optional<CurrentUser>& user);

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QButtonGroup* themeSegments() const { return segments_; }  // ids: 0 system, 1 light, 2 dark
    QComboBox* languageBox() const { return language_; }
    // Runs a developer entry: "engine", "buttons" or "online".
    void openDeveloperEntry(const QString& entry);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    QLabel* themeHeader_ = nullptr;
    QLabel* languageHeader_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    QComboBox* language_ = nullptr;
    bool rebuilding_ = false;
};

}  // namespace pelvaro
