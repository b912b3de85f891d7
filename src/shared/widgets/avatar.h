#pragma once

// Round player avatars: UserAvatar (lists, chats, cards) and PlayerAvatar (the
// signed-in user's large avatar), with the avatar URL rules they share.

#include "core/provider_container.h"
#include "core/value_support.h"
#include "shared/widgets/prepared_art.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

// The value an avatar upload returns.
struct AvatarUrl {
    QString value;
    PELVARO_VALUE(AvatarUrl, value)
};

// The prefix of built-in avatar references, shared with the server.
QString builtInAvatarPrefix();

bool isBuiltInAvatarUrl(const QString& url);
bool isLocalFileUrl(const QString& url);
// None for an empty URL; a built-in reference whose last point-separated part is
// 1…16 becomes "assets/images/avatar/avatar<n mod 16>.png"; anything else unchanged.
std::optional<QString> resolveAvatarUrl(const QString& url);
// "assets/images/avatar/avatar<n mod 16>.png".
QString builtInAvatarAssetPath(int number);

// A local file URL is shown only for a picture the user has just picked on this
// device; a "file://" URL coming from the server is never read.
void allowLocalAvatarFile(const QString& url);
bool isAllowedLocalAvatarFile(const QString& url);

// The decode size of an avatar picture: ceil(size × ratio) in 50…400.
int avatarDecodeSize(qreal size, qreal devicePixelRatio);

// A player's initials wherever a letter avatar stands for them, so one player
// reads the same on every screen: the name (the id when it is empty) without a
// blank gives its first three characters, otherwise the first character of each
// of its first three words; upper-cased.
QString userAvatarInitials(const QString& displayName, const QString& userId);
// `font` made smaller where `initials` would run wider than 78% of a circle of `diameter`.
QFont initialsFont(QFont font, const QString& initials, qreal diameter);

// The flag asset of a country: "images/flags/<code>.webp" for a two-letter code
// (lower-cased first); none for anything else, which shows the placeholder.
std::optional<QString> flagAssetPath(const QString& countryCode);

// The signed-in user as the avatars need it; the accounts feature keeps it up to date.
struct SignedInAvatar {
    QString userId;
    QString displayLabel;
    QString avatarUrl;
    QString countryCode;
    bool operator==(const SignedInAvatar&) const = default;
};
inline const StateProvider<std::optional<SignedInAvatar>> signedInAvatarProvider{
    "signedInAvatarProvider", [](Ref&) { return std::optional<SignedInAvatar>(); }};

// Loads web pictures (http and https only) with the browser user agent, cached by URL and size.
void loadWebAvatar(const QString& url, int decodeSize, QObject* context, std::function<void(const QImage&)> done);

// The picture an avatar URL names (after resolveAvatarUrl): a web picture later,
// a bundled one at once, never a local file. `done` gets only real images and
// only while `context` lives. False when the URL names no picture at all.
bool loadAvatarPicture(const QString& url, int decodeSize, QObject* context, std::function<void(const QImage&)> done);

class UserAvatar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> avatarUrl;
        QString userId;
        std::optional<QString> displayName;
        qreal size = 40;
        std::optional<QString> countryCode;
        bool showFlag = false;
    };

    // With a container the avatar of the signed-in user follows its changes.
    UserAvatar(Options options, ProviderContainer* container = nullptr, QWidget* parent = nullptr);

    const Options& options() const { return options_; }
    void setOptions(Options options);
    // The circle's side in pixels, as its holder's scaling now gives it; the
    // widget keeps the side it was built with otherwise.
    void setDiameter(qreal size);
    // What is shown: "logo", "asset", "file", "web" (once loaded) or "initials".
    QString contentKind() const { return kind_; }
    QString initials() const { return userAvatarInitials(options_.displayName.value_or(QString()), options_.userId); }
    // The URL in force (the signed-in user's for their own id).
    std::optional<QString> effectiveUrl() const;
    bool flagShown() const { return !flag_.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();

    Options options_;
    QPointer<ProviderContainer> container_;
    ProviderSubscription subscription_;
    QImage picture_;
    QImage flag_;
    QString kind_ = QStringLiteral("initials");
    int generation_ = 0;
};

class PlayerAvatar : public QWidget {
    Q_OBJECT
public:
    PlayerAvatar(std::optional<SignedInAvatar> user, std::function<void()> onTap, QWidget* parent = nullptr);
    // Shows the container's signed-in user and follows every change of it.
    PlayerAvatar(ProviderContainer* container, std::function<void()> onTap, QWidget* parent = nullptr);

    void setUser(std::optional<SignedInAvatar> user);
    const std::optional<SignedInAvatar>& user() const { return user_; }
    // "OS" when the user has neither a label nor an id.
    QString initials() const;
    QString contentKind() const { return kind_; }
    // The web address actually requested ("http://" made "https://").
    QString requestedUrl() const { return requested_; }
    QString flagCode() const;
    qreal diameter() const;
    // A diameter of the caller's instead of the scaled default (a bar with less room); none gives the default back.
    void setDiameter(std::optional<qreal> diameter);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void reload();
    void paintLook(QPainter& p);

    std::optional<SignedInAvatar> user_;
    std::function<void()> onTap_;
    ProviderSubscription subscription_;
    QImage picture_;
    QImage flag_;
    QString kind_;
    QString requested_;
    std::optional<qreal> diameter_;
    int generation_ = 0;
    PreparedArt look_;
};

}  // namespace pelvaro
