#pragma once

// The home's Profile tab: the user's card (avatar with flag, name, e-mail, id)
// over three sections kept alive side by side: Overview, History (per rule
// set) and Settings. Other screens pick the section through
// profileRequestedTabProvider and focusDisplayNameRequest.

#include "account/current_user.h"
#include "core/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace pelvaro {

class AnalyticsOverview;
class CoachClock;
class EasedProgress;
class ProfileSectionPages;
class ScreenTitleBar;
class PlayerAvatar;
class ProfileSettingsTab;
class UserGameHistoryPage;

// The parchment colours of the profile.
struct ProfilePalette {
    QColor secondaryText, gold, brown, lightCard, lightCardTranslucent;
    static ProfilePalette standard();
};

// A pill-shaped bar of tabs in the parchment style; the selection indicator
// slides to a new tab on the section switch's curve.
class ProfileTabBar : public QWidget {
    Q_OBJECT
public:
    // Labels are text ids; none names the hidden variant (hiddenVariantName()).
    ProfileTabBar(std::shared_ptr<CoachClock> clock, QList<const char*> labelIds, QWidget* parent = nullptr);
    ~ProfileTabBar() override;
    int currentIndex() const { return index_; }
    void setCurrentIndex(int index);
    QPushButton* button(int index) const { return buttons_.value(index); }
    void retranslate();
    // Where the indicator is drawn now.
    QRectF indicatorRect() const;
    // How much a tab's label is drawn as selected (0…1).
    qreal selection(int index) const;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF tabRect(int index) const;
    QList<const char*> labels_;
    QList<QPushButton*> buttons_;
    int index_ = 0;
    QRectF slideFrom_;
    std::unique_ptr<EasedProgress> slide_;
};

class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileScreen(ProviderContainer& container, QWidget* parent = nullptr);

    ScreenTitleBar* titleBar() const { return title_; }
    int sectionIndex() const;
    void setSectionIndex(int index);
    void setSelectedGameKind(int kind);
    // The coach marks point at these.
    QPushButton* overviewTabButton() const;
    QPushButton* historyTabButton() const;
    QScrollArea* overviewScrollArea() const { return overviewScroll_; }
    ProfileTabBar* sectionTabs() const { return sections_; }
    ProfileSectionPages* sectionPages() const { return pages_; }
    QWidget* userCard() const { return card_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* emailLabel() const { return email_; }
    QLabel* idLabel() const { return id_; }
    QToolButton* copyIdButton() const { return copy_; }
    PlayerAvatar* avatar() const { return avatar_; }
    QLabel* errorLabel() const { return error_; }
    AnalyticsOverview* analyticsOverview() const { return overview_; }
    // Opens "/analytics".
    QPushButton* statisticsButton() const { return statisticsButton_; }
    UserGameHistoryPage* historyPage() const { return history_; }
    ProfileSettingsTab* settingsTab() const { return settings_; }
    bool loadingShown() const;
    // The player's profile is on screen (loaded, not failed).
    bool profileShown() const;
    void copyId();
    void openAvatarPicker();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A short window gives the history list the user card's room while it shows.
    void fitToHeight();
    void follow(const CurrentUserState& state);
    void applyRequests();
    void rebuildHistory();
    void retranslate();
    void applyInk();
    QWidget* buildOverview();
    QWidget* buildHistory();

    ProviderContainer& container_;
    int gameKind_ = 0;
    QWidget* column_ = nullptr;
    ScreenTitleBar* title_ = nullptr;
    QWidget* card_ = nullptr;
    bool cardWanted_ = false;  // a user to show
    QWidget* cardGap_ = nullptr;
    PlayerAvatar* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* email_ = nullptr;
    QLabel* id_ = nullptr;
    QToolButton* copy_ = nullptr;
    ProfileTabBar* sections_ = nullptr;
    ProfileSectionPages* pages_ = nullptr;
    QScrollArea* overviewScroll_ = nullptr;
    AnalyticsOverview* overview_ = nullptr;
    QPushButton* statisticsButton_ = nullptr;
    ProfileTabBar* overviewKinds_ = nullptr;
    ProfileTabBar* historyKinds_ = nullptr;
    QVBoxLayout* historyColumn_ = nullptr;
    UserGameHistoryPage* history_ = nullptr;
    ProfileSettingsTab* settings_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* error_ = nullptr;
    std::optional<QString> loadError_;  // the failure's description, shown as its kind's message
    QWidget* body_ = nullptr;
    bool requestScheduled_ = false;
};

}  // namespace pelvaro
