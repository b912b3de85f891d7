#pragma once

// What the group screens share: snack bars, modal panels, the picture picker
// and encoder, the player-card opener and the letter/flag group avatar.

#include "core/provider_container.h"
#include "core/theme_tokens.h"
#include "core/visual_style.h"
#include "social/groups/group_models.h"

#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QPlainTextEdit;

namespace pelvaro {

class ModalLayer;

// Snack bars on the toast stack.
enum class SnackColour { green, red, blue };
void showGroupSnack(ProviderContainer& container, const QString& text, SnackColour colour, int durationMs);

// A panel as wide as a share of the window it is shown over, and as tall as
// its content, at most a share of the window's height.
class ModalPanel : public QWidget {
public:
    ModalPanel(qreal widthFraction, qreal heightFraction, int maxWidth, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The layer asks for a height per width only of panels that fit their content.
    bool hasHeightForWidth() const override { return false; }
    // Off: the whole share of the height whatever the content (a chat or a
    // search, whose rows come and go, keeps its height).
    void setHeightForContent(bool on) { heightForContent_ = on; }
    // A search: the rows shown set its height, from `minimum` (the empty and
    // searching states) up to its share, and it does not shrink while it
    // shows; centred, it opens with its top where its tallest would stand, so
    // rows arriving move only its foot.
    void setGrowsWithRows(int minimum) {
        heightForContent_ = true;
        rowsMinimum_ = minimum;
    }
    bool growsWithRows() const { return rowsMinimum_ > 0; }
    // Its share of the window's height, the most it takes.
    int tallestHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qreal widthFraction_, heightFraction_;
    int maxWidth_;
    bool heightForContent_ = true;
    int rowsMinimum_ = 0;
    mutable int tallestShown_ = 0;
};

// Opens `content` over `host`'s window: a centred dialog or a bottom sheet.
ModalLayer* openGroupModal(QWidget* host, QWidget* content, bool sheet, const QString& label);
// The modal layer holding a widget, if any.
ModalLayer* enclosingModal(QWidget* widget);

// A confirmation over the chat: title (in the sheet's ink unless given a
// role), text and a confirm button filled with a role, in white.
// The texts are asked again when the language changes while it is open.
using GroupText = std::function<QString()>;
void confirmGroupAction(QWidget* host, GroupText title, std::optional<ThemeToken> titleInk, GroupText text,
                        GroupText confirmLabel, ThemeToken confirmFill, std::function<void()> onConfirm);

// The file the picture picker returns (empty: nothing picked). Tests hand in a file.
using GroupPicturePicker = std::function<QString(QWidget* parent)>;
extern const StateProvider<GroupPicturePicker> groupPicturePickerProvider;

// The picked bytes as a JPEG data URL: decoded with its orientation, fitted
// into 800 x 800 without enlarging, flattened on white, quality 80. None when
// the bytes are no image.
std::optional<QString> groupPictureDataUrl(const QByteArray& bytes);

// Whether a key pressed in a chat field sends: Enter or keypad Enter without
// Shift (which breaks the line), and not while an input method composes.
bool isChatSendKey(const QPlainTextEdit* field, const QKeyEvent* key);

// The signed-in user's id, empty while none is known.
QString currentUserIdOf(ProviderContainer& container);

// The round picture of a group: the flag of a country group, else the
// picture, else a gradient circle with the first character of the name.
class GroupAvatar : public QWidget {
public:
    GroupAvatar(const GroupSummary& group, qreal size, QWidget* parent = nullptr);
    void setAvatarUrl(const std::optional<QString>& url);
    QSize sizeHint() const override { return {int(size_), int(size_)}; }
    QString kind() const { return kind_; }  // "flag", "picture", "letter"

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();
    GroupSummary group_;
    qreal size_;
    QImage image_;
    QString kind_;
};

// Colours the group screens take from the style, for both themes.
struct GroupLook {
    QColor sheet, card, accent, text, secondary, border, own, field, fieldText;
    bool dark = false;
    static GroupLook of(const QWidget* widget);
};

// The ink of a text field: Qt draws its placeholder at half this colour, so on
// the light theme's pale fields it is deeper than the sheet's text.
QColor fieldInk(const GroupLook& look);

// A role in the theme and style a group screen draws in (its container's).
QColor groupToken(const QWidget* widget, ThemeToken role);
QColor groupToken(ProviderContainer& container, ThemeToken role);

// The style the group screens draw in (the container's visual style).
AppVisualStyle groupStyleOf(const QWidget* widget);


// A label's or a button's font at a pixel size (0: the one it has) and weight.
void setGroupFont(QWidget* widget, int pixelSize, int weight = QFont::Normal);
// A member count's people sign for a rich-text line: the icon font's glyph in the
// line's ink, not an emoji the colour face paints blue.
QString membersSignHtml();

// A button drawn as its glyph or text alone, in an ink role, with no fill or frame.
void setGlyphButton(QWidget* button, ThemeToken ink, const QMargins& padding = {});

// A button filled with the accent while enabled and with the field, in the
// muted ink, while not.
void setAccentButton(QWidget* button, qreal radius, const QMargins& padding);
// The same with the accent running from light to deep while enabled, and the
// muted ink on a faint tint of it while not.
void setAccentRampButton(QWidget* button, qreal radius, const QMargins& padding);

// The kinds of text field of these screens (drawn by the application's style):
// corners and padding; "form" fields show their focus in the accent, and a
// "neutral" one lies on the app's plain card roles.
enum class SocialField { compact, box, form, search, chat, pill, neutral };
void setSocialField(QWidget* field, SocialField kind);

// Runs `apply` now and whenever the theme, the language or the scaling changes.
void followLook(QWidget* widget, std::function<void()> apply);

}  // namespace pelvaro
