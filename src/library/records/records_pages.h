#pragma once

// The personal records' screens: the records list, one record's games, the
// create/edit dialog, the save sheet and the add-game sheet.

#include "core/provider_container.h"
#include "library/records/custom_book_models.h"
#include "shell/neighbour_dialogs.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace pelvaro {

enum class AppVisualStyle;
class CustomBookEntriesNotifier;
class CustomBookListNotifier;
class ModalLayer;

// Title styles coloured by visual style. Each style's colour was drawn for one ground;
// where it would not read on the surface the theme draws, the theme's ink stands in.
QColor styledTitleColor(AppVisualStyle style, bool dark);
QColor sheetTitleColor(AppVisualStyle style, bool dark);
// Royal titles also carry a black shadow, 2 down and blur 2.
void applyStyledTitleTextStyle(QLabel* label, int px, AppVisualStyle style, bool dark);
void applySheetTitleTextStyle(QLabel* label, int px, AppVisualStyle style, bool dark);

// A cover colour as drawn; `fallback` when the text cannot be read.
QColor coverColorOr(const QString& text, const QColor& fallback);
inline const QColor kCoverFallback = themeToken(Brightness::light, kAppVisualStyle, ThemeToken::recordsCoverFallback);

class CustomBookEditDialog : public QFrame {
    Q_OBJECT
public:
    static const QStringList& palette();
    CustomBookEditDialog(ProviderContainer& container, std::optional<CustomBook> book, QWidget* parent = nullptr);
    static CustomBookEditDialog* open(ProviderContainer& container, QWidget* host, std::optional<CustomBook> book);

    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString selectedColor() const { return selected_; }
    bool saving() const { return saving_; }
    // The width it is given, not the narrower one its layout asks for.
    QSize sizeHint() const override { return {minimumWidth(), QFrame::sizeHint().height()}; }
    void selectColor(const QString& color);
    void save();
    // The chosen swatch's ring: #F6F7F8 in the dark theme, #22272D in the light.
    QColor swatchRing() const;

private:
    void refresh();
    void close();
    ProviderContainer& container_;
    std::optional<CustomBook> book_;
    QLineEdit* name_;
    QPlainTextEdit* description_;
    QPushButton* save_;
    QPushButton* cancel_;
    QList<QPushButton*> swatches_;
    QString selected_;
    bool saving_ = false;
};

struct SaveToRecordsInput {
    CustomBookSourceType sourceType = CustomBookSourceType::xiangqiBook;
    QString sourceGameId;
    std::optional<QString> customTitle, customRed, customBlack;
    // When set, asked for the source once a record is picked (the two above are then unused).
    RecordSourceMaker sourceMaker;
};

class SaveToCustomBookSheet : public QFrame {
    Q_OBJECT
public:
    SaveToCustomBookSheet(ProviderContainer& container, SaveToRecordsInput input, QWidget* parent = nullptr);
    static SaveToCustomBookSheet* open(ProviderContainer& container, QWidget* host, SaveToRecordsInput input);
    // Its height is what it holds (sizeHint), not what its wrapped texts would ask for.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    bool saving() const { return saving_; }
    void saveTo(const CustomBook& book);
    void openCreateDialog();

private:
    void rebuild();
    void applyLook();
    ProviderContainer& container_;
    SaveToRecordsInput input_;
    QLabel* heading_ = nullptr;
    QLabel* gameTitle_ = nullptr;
    QFrame* divider_ = nullptr;
    QPushButton* create_ = nullptr;
    std::shared_ptr<CustomBookListNotifier> books_;
    QVBoxLayout* listArea_;
    QPointer<QWidget> listContent_;
    bool saving_ = false;
    std::optional<qint64> savingBookId_;
};

class AddGameSheet : public QFrame {
    Q_OBJECT
public:
    AddGameSheet(ProviderContainer& container, qint64 bookId, QWidget* parent = nullptr);
    static AddGameSheet* open(ProviderContainer& container, QWidget* host, qint64 bookId);
    QSize sizeHint() const override;
    void selectTab(int index);
    void addSampleGame(CustomBookSourceType type, const QString& sourceGameId);
    // A game of the player's history, under the title its row shows.
    void addHistoryGame(const QString& gameId, const QString& title);
    void createBlankGame();

private:
    void build();
    QWidget* sampleList(CustomBookSourceType type);
    QWidget* historyList();
    QWidget* gameTile(QWidget* list, const QString& title, const QString& subtitle, std::function<void()> onAdd);
    void addEntry(CustomBookSourceType type, const QString& sourceGameId, const QString& title);
    ProviderContainer& container_;
    qint64 bookId_;
    QWidget* frame_;
    QStackedWidget* pages_ = nullptr;
    QList<QPushButton*> tabs_;
};

class CustomBookListPage : public QWidget {
    Q_OBJECT
public:
    explicit CustomBookListPage(ProviderContainer& container, QWidget* parent = nullptr);
    void deleteBook(const CustomBook& book);

private:
    void rebuild();
    ProviderContainer& container_;
    std::shared_ptr<CustomBookListNotifier> books_;
    QVBoxLayout* body_;
    QPointer<QWidget> content_;
};

class CustomBookDetailPage : public QWidget {
    Q_OBJECT
public:
    CustomBookDetailPage(ProviderContainer& container, qint64 bookId, QString title, QWidget* parent = nullptr);
    qint64 bookId() const { return bookId_; }
    void openEntry(const CustomBookEntry& entry);
    void renameEntry(const CustomBookEntry& entry);
    void deleteEntry(const CustomBookEntry& entry);
    void openAddSheet();
    QScrollArea* grid() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Entry cards keep the shape of the cell they are in, whatever the width
    // was when they were made.
    void fitEntryCards();
    // As many cards of the library's least card width as the list's width holds, two at the least.
    int entryColumns() const;
    void rebuild();
    void rebuildCover();
    ProviderContainer& container_;
    qint64 bookId_;
    QString title_;
    std::shared_ptr<CustomBookListNotifier> books_;
    std::shared_ptr<CustomBookEntriesNotifier> entries_;
    QWidget* cover_;
    QLabel* chip_;
    QScrollArea* scroll_;
    QWidget* gridHost_;
    QGridLayout* gridLayout_;
    int columns_ = 2;
};

// Fills the learn page's records card and the save sheet's entry.
void installPersonalRecords(ProviderContainer& container);

// Opens the save sheet for the arguments other features hand over.
void showSaveToPersonalRecordsSheet(ProviderContainer& container, QWidget* context, const QString& blackName,
                                    const QString& title, const QString& redName, const QString& sourceGameId,
                                    CustomBookSourceType sourceType);
// The same with a source made once a record is picked.
void showSaveToPersonalRecordsSheet(ProviderContainer& container, QWidget* context, const SaveToRecordsArgs& args,
                                    RecordSourceMaker maker);

}  // namespace pelvaro
