/*
 * Draws round player avatars and finds the picture for each. An avatar URL is first sorted into
 * built-in, local-file or web; bundled pictures are decoded at once, while web pictures arrive
 * later through a callback. Both widgets follow the same path: a change of input runs reload(),
 * which picks a fallback kind, starts the picture and calls update(), and painting then draws from
 * the stored images. A generation counter drops web answers that belong to an earlier reload. The
 * picked-file set, the network manager and the web cache are shared by all avatars and have no
 * lock, so they belong to the GUI thread.
 */
#include "shared/widgets/avatar.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"

#include "core/app_colors.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "shared/widgets/ornate_decorations.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"

#include <QCache>
#include <QImageReader>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QPainterPath>
#include <QStringList>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QHostAddress>
#include <QUrl>

#include <cmath>

namespace pelvaro {

namespace {

// Holds whole URL strings, so a lookup succeeds only for exactly the spelling that was inserted.
// Nothing removes an entry; a picked file stays allowed until the program ends.
QSet<QString>& pickedFiles() {
    static QSet<QString> files;
    return files;
}

// Splits at what a reader sees as one character, so a letter with a combining accent or an emoji
// built of several code points stays whole. Empty text gives an empty list.
QStringList graphemes(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

// Asks the reader to scale while it decodes, so that the shorter side becomes `side` and the
// longer one still covers the circle: 1000 × 500 with side 100 has scale 0.2 and gives 200 × 100.
// The cap of 1.0 keeps small pictures from being enlarged. When the size can't be read from the
// header, the picture is decoded unscaled.
QImage decodeFile(const QString& path, int side) {
    QImageReader reader(path);
    const QSize original = reader.size();
    if (original.isValid()) {
        const qreal scale = std::min(1.0, qreal(side) / std::min(original.width(), original.height()));
        reader.setScaledSize(QSize(qMax(1, qRound(original.width() * scale)), qMax(1, qRound(original.height() * scale))));
    }
    return reader.read();
}

// The same shorter-side rule for downloaded bytes, but applied after a full decode. Bytes that are
// no picture give a null image, which has to return early because its zero sides would end up as
// the divisor.
QImage decodeBytes(const QByteArray& bytes, int side) {
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) return image;
    const int shorter = std::min(image.width(), image.height());
    if (shorter > side) image = image.scaled(image.size() * (qreal(side) / shorter), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Created at the first request and owned by the application object, which therefore has to exist
// by then.
QNetworkAccessManager& network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager(qApp);
    return *manager;
}

// Costs are counted in KiB, so the limit of 16 * 1024 means 16 MiB of pixels.
QCache<QString, QImage>& webCache() {
    static QCache<QString, QImage> cache(16 * 1024);
    return cache;
}

// Fills the whole rectangle without distortion by taking the larger of the two scales. A 200 × 100
// image in a 50 × 50 rectangle gets 0.5, is drawn 100 × 50 and sticks out 25 on the left and
// right, so the caller must set a clip first. The image must not be null, as its sides are
// divisors.
void paintCover(QPainter& p, const QRectF& rect, const QImage& image) {
    const qreal s = std::max(rect.width() / image.width(), rect.height() / image.height());
    const QSizeF size(image.width() * s, image.height() * s);
    p.drawImage(QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), image);
}

QColor argb(quint32 v) { return QColor::fromRgba(v); }

}  // namespace

QString builtInAvatarPrefix() { return QStringLiteral("pelvaro-avatar://avatar."); }
bool isBuiltInAvatarUrl(const QString& url) { return !url.isEmpty() && url.startsWith(builtInAvatarPrefix()); }
// Three slashes mean a URL without a host, so cutting the first seven characters leaves an
// absolute path.
bool isLocalFileUrl(const QString& url) { return !url.isEmpty() && url.startsWith(QLatin1String("file:///")); }

// A reference ending in "avatar.7" gives avatar7.png and one ending in "avatar.16" gives
// avatar0.png. A built-in reference with a number outside the range, or with no number, comes back
// as it was, so a result is no proof that such a picture exists.
std::optional<QString> resolveAvatarUrl(const QString& url) {
    if (url.isEmpty()) return std::nullopt;
    if (!isBuiltInAvatarUrl(url)) return url;
    const QStringList parts = url.split(u'.');
    if (parts.size() < 2) return url;
    bool ok = false;
    const int n = parts.last().toInt(&ok);
    if (!ok || n < 1 || n > 16) return url;
    return builtInAvatarAssetPath(n);
}

// The second modulo is for negative numbers, whose remainder is negative in C++: -1 gives -1, then
// 15, and so avatar15.png.
QString builtInAvatarAssetPath(int number) {
    return QStringLiteral("assets/images/avatar/avatar") + QString::number(((number % 16) + 16) % 16) +
           QStringLiteral(".png");
}

void allowLocalAvatarFile(const QString& url) { pickedFiles().insert(url); }
bool isAllowedLocalAvatarFile(const QString& url) { return pickedFiles().contains(url); }

// The lower bound wins for small avatars and the upper one for large ones: 24 at ratio 1 gives 50,
// 40 at ratio 1.5 gives 60, and 300 at ratio 2 gives 400.
int avatarDecodeSize(qreal size, qreal devicePixelRatio) {
    return std::clamp(static_cast<int>(std::ceil(size * devicePixelRatio)), 50, 400);
}

// "Madonna" gives "MAD" and "Anna van der Berg" gives "AVD". A name of blanks only isn't empty, so
// the id doesn't replace it and the result is empty.
QString userAvatarInitials(const QString& displayName, const QString& userId) {
    const QString name = displayName.isEmpty() ? userId : displayName;
    static const QRegularExpression blank(QStringLiteral("\\s"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString initials;
    if (!name.contains(blank)) {
        initials = graphemes(name).mid(0, 3).join(QString());
    } else {
        const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
        for (const QString& w : words.mid(0, 3)) initials += graphemes(w).value(0);
    }
    return initials.toUpper();
}

// Scales the size by room over width: at diameter 100 the room is 78, so initials 104 wide at 40
// pixels come down to 30. The font must be sized in pixels, because pixelSize() is -1 for one
// sized in points.
QFont initialsFont(QFont font, const QString& initials, qreal diameter) {
    const qreal wide = QFontMetricsF(font).horizontalAdvance(initials);
    const qreal room = diameter * 0.78;
    if (wide > room) font.setPixelSize(qMax(1, int(font.pixelSize() * room / wide)));
    return font;
}

std::optional<QString> flagAssetPath(const QString& countryCode) {
    static const QRegularExpression twoLetters(QStringLiteral("^[a-z]{2}$"));
    const QString code = countryCode.toLower();
    if (!twoLetters.match(code).hasMatch()) return std::nullopt;
    return QStringLiteral("images/flags/") + code + QStringLiteral(".webp");
}

// True means that the URL names something, not that `done` will run: a local file, a picture that
// can't be decoded and a failed download all end without a call. A bundled picture calls `done`
// before this returns, so the caller's state must be ready by then.
bool loadAvatarPicture(const QString& url, int decodeSize, QObject* context, std::function<void(const QImage&)> done) {
    const std::optional<QString> resolved = resolveAvatarUrl(url);
    if (!resolved) return false;
    if (resolved->startsWith(QLatin1String("http://")) || resolved->startsWith(QLatin1String("https://"))) {
        QPointer<QObject> guard(context);
        // loadWebAvatar reports failure as a null image; it is filtered out here so that `done`
        // sees real pictures only.
        loadWebAvatar(*resolved, decodeSize, context, [guard, done = std::move(done)](const QImage& image) {
            if (guard && !image.isNull()) done(image);
        });
    } else if (!isLocalFileUrl(*resolved)) {
        const QImage image = decodedImage(*resolved, QSize(decodeSize, decodeSize));
        if (!image.isNull()) done(image);
    }
    return true;
}

// Unlike loadAvatarPicture, this reports failures too, as a null image. `context` has to be a live
// object: its end cancels the delivery.
void loadWebAvatar(const QString& url, int decodeSize, QObject* context, std::function<void(const QImage&)> done) {
    const QUrl target(url);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Queued even though the answer is known, so that `done` doesn't run inside the caller's
        // own call. The cache hit below does the same.
        QMetaObject::invokeMethod(context, [done] { done(QImage()); }, Qt::QueuedConnection);
        return;
    }
    // The size is part of the key because the cached picture is already scaled; one URL shown at
    // 60 and at 120 takes two entries.
    const QString key = url + u'@' + QString::number(decodeSize);
    if (QImage* hit = webCache().object(key)) {
        // Copied because the cache owns the object and may delete it on a later insert, before the
        // queued call runs. QImage shares its pixels, so the copy is cheap.
        const QImage copy = *hit;
        QMetaObject::invokeMethod(context, [done, copy] { done(copy); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(target);
    request.setRawHeader("User-Agent",
                         "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                         "Chrome/115.0.0.0 Safari/537.36");
    // A transfer that stalls for 15 seconds is aborted and ends in the finished handler as an
    // error, so `done` gets its null image.
    request.setTransferTimeout(15000);
    QNetworkReply* reply = network().get(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done, key, decodeSize] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError) image = decodeBytes(reply->readAll(), decodeSize);
        // Only decoded pictures are kept, so a failed download is tried again at the next load.
        // The cost is at least 1, otherwise a picture under 1 KiB would count as nothing against
        // the limit.
        if (!image.isNull()) webCache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
        done(image);
    });
}

// ---------------------------------------------------------------- UserAvatar

UserAvatar::UserAvatar(Options options, ProviderContainer* container, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), container_(container) {
    if (container_)
        subscription_ = container_->listen(signedInAvatarProvider, [this](const std::optional<SignedInAvatar>& user) {
            // Only a change to the user this avatar stands for matters; avatars of other players
            // skip the decoding.
            if (user && user->userId == options_.userId) reload();
        });
    reload();
}

void UserAvatar::setOptions(Options options) {
    options_ = std::move(options);
    reload();
}

void UserAvatar::setDiameter(qreal size) {
    if (qFuzzyCompare(size, options_.size)) return;
    options_.size = size;
    // The picture is decoded at the side it is drawn at.
    reload();
}

// The container's value goes before the URL given in the options, so the signed-in user's avatar
// shows a new picture even where its holder still has the old URL. An empty URL there counts as
// well and leads to initials.
std::optional<QString> UserAvatar::effectiveUrl() const {
    if (container_) {
        const auto user = container_->read(signedInAvatarProvider);
        if (user && user->userId == options_.userId) return user->avatarUrl;
    }
    return options_.avatarUrl;
}

// The two extra pixels at the right and bottom are where the flag badge reaches past the circle.
QSize UserAvatar::sizeHint() const {
    const int side = qCeil(options_.size) + 2;
    return QSize(side, side);
}

// Starts from "initials" and changes the kind only once a picture is there, so each failing branch
// falls back to letters. The logo is the exception: its kind is set even without a picture, and
// painting then draws an icon.
void UserAvatar::reload() {
    ++generation_;
    picture_ = QImage();
    kind_ = QStringLiteral("initials");
    setFixedSize(sizeHint());
    const int side = avatarDecodeSize(options_.size, devicePixelRatioOf(this));
    if (options_.userId == QLatin1String("SYSTEM_ADMIN") || options_.userId == QLatin1String("SYSTEM")) {
        picture_ = decodedImage(QStringLiteral("images/Icons/logo.webp"), QSize(side, side));
        kind_ = QStringLiteral("logo");
    } else if (const auto url = effectiveUrl(); url && !url->isEmpty()) {
        const auto resolved = resolveAvatarUrl(*url);
        if (isBuiltInAvatarUrl(*url)) {
            picture_ = resolved ? decodedImage(*resolved, QSize(side, side)) : QImage();
            if (!picture_.isNull()) kind_ = QStringLiteral("asset");
        } else if (isLocalFileUrl(*url)) {
            // A local path that wasn't picked on this device is not opened, and the avatar keeps
            // its initials.
            if (isAllowedLocalAvatarFile(*url)) {
                picture_ = decodeFile(url->mid(7), side);
                if (!picture_.isNull()) kind_ = QStringLiteral("file");
            }
        } else if (resolved) {
            const int generation = generation_;
            loadWebAvatar(*resolved, side, this, [this, generation](const QImage& image) {
                // If setOptions() runs while a request started as generation 3 is under way, the
                // counter stands at 4 when the answer comes, and the old player's picture is
                // dropped.
                if (generation != generation_ || image.isNull()) return;
                picture_ = image;
                kind_ = QStringLiteral("web");
                update();
            });
        }
    }
    flag_ = QImage();
    if (options_.showFlag && options_.countryCode && !options_.countryCode->isEmpty()) {
        if (const auto path = flagAssetPath(*options_.countryCode))
            flag_ = decodedImage(*path, QSize(avatarDecodeSize(options_.size * 0.5, devicePixelRatioOf(this)), 0));
    }
    update();
}

void UserAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const AppColors colors = AppColors::of(this);
    // The app's own primary (crimson on the light grounds, gold on the dark
    // wood): the colour theme's green, teal or blue clashed with both.
    const QColor circleColor = appPrimaryColor(colors);
    const qreal s = options_.size;
    const QRectF circle(0, 0, s, s);
    QPainterPath clip;
    clip.addEllipse(circle);
    // Filled before the picture too, so the colour shows through transparent parts and serves as
    // the ground for the initials.
    p.fillPath(clip, circleColor);
    p.save();
    p.setClipPath(clip);
    if (!picture_.isNull()) {
        paintCover(p, circle, picture_);
    } else if (kind_ == QLatin1String("logo")) {
        p.setPen(Qt::white);
        p.setFont(kitIconFont(s * 0.55));
        p.drawText(circle, Qt::AlignCenter, kitIconGlyph(0xE7FD));
    } else {
        p.setPen(readableTextColor(colors, circleColor));
        p.setFont(initialsFont(kitTextFont(s * 0.4, QFont::Bold), initials(), s));
        p.drawText(circle, Qt::AlignCenter, initials());
    }
    // The clip must end here, because the badge lies partly outside the circle.
    p.restore();
    if (!(options_.showFlag && options_.countryCode && !options_.countryCode->isEmpty())) return;
    // At size 40 the badge starts at (22, 28) and measures 20 × 14, so it ends at 42, the widget's
    // edge.
    const QRectF badge(s + 2 - 0.5 * s, s + 2 - 0.35 * s, 0.5 * s, 0.35 * s);
    BoxDecoration d;
    d.radius = std::min(12.0, badge.height() / 2);
    d.fill = colors.isDark() ? argb(0xFF2B3440) : argb(0xFFEDEDED);
    d.borderWidth = 2.4;
    d.borderColor = withOpacity(circleColor, 0.3);
    d.shadows = {{fixedRole(ThemeToken::shadow, 50 / 255.), QPointF(0, 1), 3, 0}};
    paintBoxDecoration(p, badge, d);
    QPainterPath inner;
    // The inset equals the border width, which keeps the flag from painting over the border.
    const QRectF flagRect = badge.adjusted(2.4, 2.4, -2.4, -2.4);
    inner.addRoundedRect(flagRect, std::min(10.0, flagRect.height() / 2), std::min(10.0, flagRect.height() / 2));
    p.save();
    p.setClipPath(inner);
    // A country code without a usable flag still gets a badge, with a placeholder icon.
    if (!flag_.isNull()) {
        paintCover(p, flagRect, flag_);
    } else {
        p.fillRect(flagRect, fixedRole(ThemeToken::midGrey, 40 / 255.));
        p.setPen(fixedRole(ThemeToken::midGrey));
        p.setFont(kitIconFont(0.18 * s));
        p.drawText(flagRect, Qt::AlignCenter, kitIconGlyph(0xE153));
    }
    p.restore();
}

// ---------------------------------------------------------------- PlayerAvatar

PlayerAvatar::PlayerAvatar(std::optional<SignedInAvatar> user, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), user_(std::move(user)), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    reload();
}

// Reads the current user first and then listens, so the widget has content from the start. Signing
// out arrives as an empty user and is passed on as well. A null container gives an avatar that
// shows no user.
PlayerAvatar::PlayerAvatar(ProviderContainer* container, std::function<void()> onTap, QWidget* parent)
    : PlayerAvatar(container ? container->read(signedInAvatarProvider) : std::nullopt, std::move(onTap), parent) {
    if (container)
        subscription_ = container->listen(signedInAvatarProvider,
                                          [this](const std::optional<SignedInAvatar>& user) { setUser(user); });
}

void PlayerAvatar::setUser(std::optional<SignedInAvatar> user) {
    user_ = std::move(user);
    reload();
}

qreal PlayerAvatar::diameter() const { return diameter_.value_or(ScreenScale::current().w(256)); }

void PlayerAvatar::setDiameter(std::optional<qreal> diameter) {
    if (diameter == diameter_) return;
    diameter_ = diameter;
    setFixedSize(sizeHint());
    update();
}

// The fallback also catches a label made of blanks only, whose initials come out empty.
QString PlayerAvatar::initials() const {
    const QString letters = user_ ? userAvatarInitials(user_->displayLabel, user_->userId) : QString();
    return letters.isEmpty() ? QStringLiteral("OS") : letters;
}

QString PlayerAvatar::flagCode() const {
    if (!user_ || user_->countryCode.isEmpty()) return QStringLiteral("vn");
    return user_->countryCode.toLower();
}

// Room for what paintLook() draws outside the ring: 4 pixels on each side and 8 below for the
// shadow, plus the badge's overhang at the right. With w() returning its argument, a diameter of
// 256 needs 256 + 16 + 8 = 280 by 264. A change to those offsets has to be made in both places.
QSize PlayerAvatar::sizeHint() const {
    const qreal d = diameter();
    const ScreenScale& s = ScreenScale::current();
    return QSize(qCeil(d + s.w(16) * d / s.w(256) + 8), qCeil(d + 8));
}

void PlayerAvatar::reload() {
    ++generation_;
    picture_ = QImage();
    requested_.clear();
    setFixedSize(sizeHint());
    const int side = avatarDecodeSize(diameter(), devicePixelRatioOf(this));
    if (!user_) {
        kind_ = QStringLiteral("empty");
    } else if (user_->avatarUrl.isEmpty()) {
        kind_ = QStringLiteral("initials");
    } else if (isBuiltInAvatarUrl(user_->avatarUrl)) {
        const auto resolved = resolveAvatarUrl(user_->avatarUrl);
        kind_ = QStringLiteral("initials");
        if (resolved) {
            picture_ = decodedImage(*resolved, QSize(side, side));
            // Here a picture that can't be decoded gets its own look, while a failed web picture
            // leaves the initials standing.
            kind_ = picture_.isNull() ? QStringLiteral("broken") : QStringLiteral("asset");
        }
    } else {
        // Everything that isn't built-in goes this way, local file URLs included; loadWebAvatar
        // answers those with a null image, so the initials stay.
        QString url = user_->avatarUrl;
        const qsizetype http = url.indexOf(QLatin1String("http://"));
        // A host on this machine (the development image host) has no TLS to upgrade to.
        const QString host = QUrl(url).host();
        const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
        if (http >= 0 && !loopback) url.replace(http, 7, QStringLiteral("https://"));
        requested_ = url;
        kind_ = QStringLiteral("initials");
        const int generation = generation_;
        loadWebAvatar(url, side, this, [this, generation](const QImage& image) {
            if (generation != generation_ || image.isNull()) return;
            picture_ = image;
            kind_ = QStringLiteral("web");
            update();
        });
    }
    flag_ = QImage();
    // The flag's decode width doesn't depend on the diameter, so setDiameter() needn't load it
    // again.
    if (const auto path = flagAssetPath(flagCode())) flag_ = decodedImage(*path, QSize(160, 0));
    update();
}

void PlayerAvatar::paintEvent(QPaintEvent*) {
    // The ring's shadow, the clipped picture and the flag cost about a
    // millisecond a paint; Home repaints them whole under every fading popup.
    const ScreenScale& sc = ScreenScale::current();
    // The key gathers the values the look depends on. The kind is among them because a web picture
    // arrives under an unchanged URL: the step from "initials" to "web" is what makes the key
    // differ. Whether the diameter is the caller's counts too, since it decides the badge's
    // height. Anything new that paintLook() depends on belongs here as well.
    const QString key = QStringList{QStringLiteral("playerAvatar"), kind_, user_ ? user_->avatarUrl : QString(), flagCode(),
                                    initials(), QString::number(diameter()), QString::number(diameter_.has_value()),
                                    QString::number(sc.w(256)), QString::number(sc.h(256))}
                            .join(QLatin1Char('|'));
    QPainter p(this);
    paintKeptLook(p, look_, this, key, [this](QPainter& into) { paintLook(into); });
}

void PlayerAvatar::paintLook(QPainter& p) {
    const ScreenScale& sc = ScreenScale::current();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const qreal d = diameter();
    const QRectF outer(4, 0, d, d);
    const QColor parchment = argb(0xFFF5E6C8), brown = argb(0xFF6D4724), darkRed = argb(0xFF5C0F10);
    BoxDecoration ring;
    ring.radius = d / 2;
    ring.fill = parchment;
    ring.borderWidth = 6;
    ring.borderColor = brown;
    ring.shadows = {{fixedRole(ThemeToken::shadow, 90 / 255.), QPointF(0, 4), 12, 0}};
    paintBoxDecoration(p, outer, ring);
    // 6 for the border and 8 for a band of parchment inside it; a diameter of 256 leaves a picture
    // 228 wide.
    const QRectF inner = outer.adjusted(8 + 6, 8 + 6, -8 - 6, -8 - 6);
    QPainterPath clip;
    clip.addEllipse(inner);
    p.save();
    p.setClipPath(clip);
    if (kind_ == QLatin1String("empty")) {
        p.fillRect(inner, darkRed);
    } else if (!picture_.isNull()) {
        paintCover(p, inner, picture_);
    } else if (kind_ == QLatin1String("broken")) {
        p.fillRect(inner, fixedRole(ThemeToken::brokenPicture));
        p.setPen(brown);
        p.setFont(kitIconFont(inner.width() * 0.3));
        p.drawText(inner, Qt::AlignCenter, kitIconGlyph(0xE3F4));  // broken image
    } else {
        QLinearGradient g(inner.topLeft(), inner.topRight());
        g.setColorAt(0, darkRed);
        g.setColorAt(1, argb(0xFF3A0708));
        p.fillRect(inner, g);
        p.setPen(parchment);
        p.setFont(initialsFont(kitTextFont(d * 0.32, QFont::ExtraBold), initials(), inner.width()));
        p.drawText(inner, Qt::AlignCenter, initials());
    }
    p.restore();
    // The flag badge keeps its proportion to the ring when the diameter is the caller's.
    const qreal k = d / sc.w(256);
    const QSizeF badgeSize(sc.w(112) * k, (diameter_ ? sc.w(80) : sc.h(80)) * k);
    // Placed from its right and bottom edges: it passes the ring by the scaled 16 at the right and
    // ends 4 above the ring's lowest point.
    const QRectF badge(outer.right() + sc.w(16) * k - badgeSize.width(), outer.bottom() - 4 - badgeSize.height(),
                       badgeSize.width(), badgeSize.height());
    BoxDecoration b;
    b.radius = 8;
    b.fill = darkRed;
    b.borderWidth = 1.5;
    b.borderColor = parchment;
    b.shadows = {{fixedRole(ThemeToken::shadow, 80 / 255.), QPointF(0, 2), 6, 0}};
    paintBoxDecoration(p, badge, b);
    const QRectF flagRect = badge.adjusted(4, 4, -4, -4);
    QPainterPath flagClip;
    flagClip.addRoundedRect(flagRect, 6, 6);
    p.save();
    p.setClipPath(flagClip);
    if (!flag_.isNull()) {
        paintCover(p, flagRect, flag_);
    } else {
        p.setPen(Qt::white);
        p.setFont(kitIconFont(flagRect.height() * 0.7));
        p.drawText(flagRect, Qt::AlignCenter, kitIconGlyph(0xE153));
    }
    p.restore();
}

void PlayerAvatar::mouseReleaseEvent(QMouseEvent* event) {
    // The callback may be empty, and calling an empty std::function throws, so it is tested first.
    if (isTapInside(this, event) && onTap_) onTap_();
}

}  // namespace pelvaro

#include "moc_avatar.cpp"
