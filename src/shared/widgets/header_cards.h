#pragma once

// Header and list cards of the tab pages, in the cream-and-brown home look.

#include <QAbstractButton>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

class AppRouter;

// Bold title of the header and title cards (weight 800), in the bundled text face.
QFont homeCardTitleStyle(qreal size);

// A real button, so keyboard, accessibility and overlays that keep clear of
// the page's controls (the tours' Skip) see it as one.
class HeaderSettingsButton : public QAbstractButton {
    Q_OBJECT
public:
    HeaderSettingsButton(uint icon, std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint icon_;
};

// Titles are text ids (QT_TRID_NOOP with their //% source text), read with
// qtTrId when drawn, so a card follows a language switch.

// A cream header with a round badge, the title and a settings button.
class TabHeaderCard : public QWidget {
    Q_OBJECT
public:
    TabHeaderCard(const char* titleId, uint badgeIcon, std::function<void()> action,
                  QWidget* parent = nullptr);
    QString title() const;
    HeaderSettingsButton* button() const { return button_; }
    QSize sizeHint() const override;
    // The room between the widget's side and its card: a column below lines up with it.
    int cardSideInset() const;

protected:
    TabHeaderCard(const char* titleId, uint badgeIcon, std::function<void()> action, qreal sideInset,
                  qreal titleSize, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF cardRect() const;
    void placeButton();

    const char* titleId_;
    uint badgeIcon_;
    qreal sideInset_;
    qreal titleSize_;
    HeaderSettingsButton* button_ = nullptr;
};

class LearnHeaderCard : public TabHeaderCard {
    Q_OBJECT
public:
    LearnHeaderCard(const char* titleId, std::function<void()> action, QWidget* parent = nullptr);
};

// The cream entry card of the personal game records; the page that places
// it decides what a tap opens.
class PersonalRecordsCard : public QWidget {
    Q_OBJECT
public:
    explicit PersonalRecordsCard(std::function<void()> onTap, QWidget* parent = nullptr);
    // The same card for another list (the famous players): its texts and badge glyph.
    void setTexts(const char* titleId, const char* subtitleId);
    void setBadgeGlyph(int codepoint);
    QString title() const;
    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    //% "Personal Game Records"
    const char* titleId_ = QT_TRID_NOOP("library_personal_game_records");
    //% "Create your own chess collection"
    const char* subtitleId_ = QT_TRID_NOOP("shared_records_card_subtitle");
    int glyph_ = 0xe865;  // book
};

// A cream pill heading a section: an emoji or icon text in dark red, then the text.
class LibrarySectionTitle : public QWidget {
    Q_OBJECT
public:
    LibrarySectionTitle(QString icon, const char* textId, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    const char* textId_;
};

// An icon in a faint golden box, then light cream text taking the free width.
class PromoFeatureLine : public QWidget {
    Q_OBJECT
public:
    PromoFeatureLine(uint icon, const char* textId, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect(qreal width) const;
    uint icon_;
    const char* textId_;
};

struct CollectionSummary {
    int id = 0;
    QString title;
    std::optional<QString> coverUrl;
};

// "/book/xiangqi/collections/<id>?lang=vi&title=<title encoded>&category=<category>".
QString collectionRoute(const CollectionSummary& collection, const QString& category);

class CollectionCoverCard : public QWidget {
    Q_OBJECT
public:
    CollectionCoverCard(CollectionSummary collection, QString category, AppRouter* router, QWidget* parent = nullptr);
    bool showsPlaceholder() const { return cover_.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CollectionSummary collection_;
    QString category_;
    QPointer<AppRouter> router_;
    QImage cover_;
};

// A leaderboard rank: medals for 1 to 3, plain text above, "--" for 0.
class RankBadge : public QWidget {
    Q_OBJECT
public:
    enum class Look { gold, silver, bronze, plain, none };
    explicit RankBadge(int rank, std::optional<qreal> size = std::nullopt, QWidget* parent = nullptr);
    static Look lookFor(int rank);
    static QString textFor(int rank);
    QSize sizeHint() const override;
    // The ink of a plain rank and of "--", for a card that is not dark wood (unset: the light ink).
    void setNumberInk(const QColor& ink) { numberInk_ = ink; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rank_;
    qreal size_;
    qreal unit_;
    QColor numberInk_;
};

// A country's flag from flagAssetPath; nothing drawn when there is none.
class CountryFlag : public QWidget {
    Q_OBJECT
public:
    explicit CountryFlag(const QString& countryCode, QWidget* parent = nullptr);
    std::optional<QString> path() const { return path_; }
    bool loaded() const { return !image_.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> path_;
    QImage image_;
};

}  // namespace pelvaro
