#pragma once

#include "core/provider_container.h"
#include "social/friends/chat/chat_models.h"
#include "social/groups/shared_game_card.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace pelvaro {

// What the chat asks of the desktop; tests replace the entry.
struct ChatPlatform {
    std::function<bool(const QUrl&)> openUrl;        // default: QDesktopServices::openUrl
    std::function<QString(QWidget* parent)> pickImage;  // a file path, empty when nothing was picked
};
extern const StateProvider<ChatPlatform> chatPlatformProvider;

// A piece of a linkified text: a plain stretch or a link.
struct TextPiece {
    QString text;
    bool link = false;
    bool operator==(const TextPiece&) const = default;
};
QList<TextPiece> linkPieces(const QString& text);
// The emoji before a phrase chip.
QString templateEmoji(const QString& key);
// The Base64 text of a picture message: what follows the last comma.
QString pictureBase64(const QString& messageText);
// Base64 texts above this are not sent (one socket frame must stay small).
constexpr int kMaxPictureBase64 = 1'048'576;

class MessageColumn;

// The one-to-one chat with a player, shown in a bottom sheet.
class DirectChatSheet : public QWidget {
    Q_OBJECT
public:
    DirectChatSheet(ProviderContainer& container, QString partnerId, QString partnerName, QString partnerAvatarUrl,
                    QWidget* parent = nullptr);
    ~DirectChatSheet() override;

    const QString& partnerId() const { return partnerId_; }
    bool partnerIsSystem() const { return isSystemAccount(partnerId_); }
    // The messages shown, oldest first.
    const QList<ChatMessage>& shownMessages() const { return shown_; }
    QString statusText() const;
    QPlainTextEdit* input() const { return input_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* inviteButton() const { return invite_; }
    QPushButton* templateToggle() const { return toggle_; }
    QPushButton* imageButton() const { return image_; }
    bool templatesShown() const { return showTemplates_; }
    QScrollArea* messageArea() const { return scroll_; }
    int decodedPictures() const { return decodes_; }
    // Rows built since the sheet opened (a rebuild makes only the new ones).
    int builtRows() const { return builtRows_; }

    void close();
    void sendText();
    void sendTemplate(const QString& text);
    void sendImage();
    void toggleTemplates();
    void openLink(const QString& url);
    void openSharedGame(const QString& payload);
    // Rebuilds the message area from both sources.
    void assemble();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void dropRows();
    qint64 instantOf(const ChatMessage& message);
    void onOpened();
    void buildHeader();
    void buildInputBar();
    void buildTemplatePanel();
    QString shownName() const;
    void restyle();
    void markVisibleRead(const QList<ChatMessage>& list, const QString& me, const QString& key);
    void scrollToEnd();
    QWidget* bubbleFor(const ChatMessage& message, const QString& me);
    QWidget* bodyFor(const ChatMessage& message, bool own, bool system, QWidget* parent);
    QWidget* pictureBody(const ChatMessage& message, const QString& mergeKey, QWidget* parent);
    void sendPictureBytes(const QByteArray& bytes);
    void snack(const QString& text);
    void setBubbleWidths();

    ProviderContainer& container_;
    QString partnerId_, partnerName_, partnerAvatarUrl_;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    MessageColumn* list_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* divider_ = nullptr;
    QWidget* templates_ = nullptr;
    QWidget* inputBar_ = nullptr;
    QPlainTextEdit* input_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* invite_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPushButton* image_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QLabel* title_ = nullptr;

    QList<ChatMessage> shown_;
    QStringList shownKeys_;
    QHash<QString, QWidget*> bubbles_;       // merge key -> row
    QHash<QString, ChatMessage> bubbleOf_;   // what each row was built from
    QHash<QString, qint64> instants_;        // a message's wall time and zone -> its instant
    QHash<QString, QPixmap> pictures_;       // decoded and scaled once while the sheet is open
    int decodes_ = 0;
    int builtRows_ = 0;
    std::optional<int> lastCount_;
    bool nearBottom_ = true;
    bool disposed_ = false;
    bool showTemplates_ = false;
    bool assembling_ = false;
    bool styledInWindow_ = false;
    QSet<QString> markedReadIds_;
    std::optional<qint64> lastReadUpToIndex_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Opens the sheet over host's window and returns at once.
DirectChatSheet* showDirectChatSheet(ProviderContainer& container, QWidget* host, const QString& partnerAvatarUrl,
                                     const QString& partnerId, const QString& partnerName);

}  // namespace pelvaro
