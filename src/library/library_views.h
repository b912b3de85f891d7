#pragma once

// Pieces shared by the library's pages: header, covers, a board thumbnail,
// snack bars and the page style in both themes.

#include "board/board_thumbnail.h"
#include "core/app_colors.h"
#include "core/provider_container.h"
#include "core/theme_tokens.h"
#include "shared/widgets/prepared_art.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QPainter;
class QPainterPath;
class QPushButton;

namespace pelvaro {

// Builds the personal records list page; none until that page exists (a marked page stands in).
inline const StateProvider<std::function<QWidget*()>> personalRecordsPageBuilder{
    "personalRecordsPageBuilder", [](Ref&) { return std::function<QWidget*()>(); }};

// Red, amber, green, blue, violet by index modulo 5, as deep book cloths.
QColor libraryPaletteColor(int index);
// A cover colour as the cloth of a bound book: its hue, deepened so cream reads on it.
QColor bookCloth(const QColor& cover);
// The cloth of a cover over `shape`: lit from the top left, a faint weave, a gold rule.
void paintBookCloth(QPainter& painter, const QPainterPath& shape, const QColor& cloth);

class LibraryHeader : public QWidget {
    Q_OBJECT
public:
    LibraryHeader(std::function<void()> back, std::function<void()> settings, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QPushButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }

private:
    QPushButton* back_;
    QLabel* title_;
};

// A cover picture from a URL; the palette colour and the title until it has
// loaded, and for good when it fails.
class CoverImage : public QWidget {
    Q_OBJECT
public:
    CoverImage(QString url, QString title, int paletteIndex, QWidget* parent = nullptr);
    bool loaded() const { return !image_.isNull(); }
    bool failed() const { return failed_; }
    QSize pictureSize() const { return image_.size(); }
    // Nothing on its way: no picture asked for, or it came (or failed).
    bool settled() const { return url_.isEmpty() || loaded() || failed_; }

signals:
    void finished(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString artKey() const;
    void shown(const QImage& picture, size_t hash);
    PreparedArt::Maker artMaker() const;

    QString url_, title_;
    int paletteIndex_;
    QImage image_;
    size_t imageHash_ = 0;
    bool failed_ = false;
    // Kept by size and contents: the page visited again draws its covers at once.
    PreparedArt art_;
};

// A small board drawn from a FEN's board field (the start position when empty).
// Takes a widget out of its page now and deletes it later: the button whose
// click replaced it may still be running.
void retireWidget(QWidget* widget);

// A bar at the bottom of the page for 4 s.
void showLibrarySnack(QWidget* page, const QString& text, ThemeToken fill = ThemeToken::error, int durationMs = 4000);

}  // namespace pelvaro
