// The dialog that creates or edits a record book.

#include "library/records/records_parts.h"

namespace pelvaro {

using namespace records_parts;

namespace {

// A cover colour to choose: a disc of the colour, ringed while chosen.
class Swatch : public QPushButton {
public:
    using QPushButton::QPushButton;
    // `faint`: the colour hardly stands apart from the dialog, so its disc gets a thin rim.
    void show(const QColor& fill, const QColor& ring, bool on, bool faint) {
        // Within this class the name hides QWidget::show(), so a plain show() on a Swatch pointer
        // needs the base class named.
        fill_ = fill;
        ring_ = ring;
        on_ = on;
        faint_ = faint;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF box(rect());
        // The ring is a full disc that the colour then partly covers. On a 36 pixel swatch a disc
        // of 30 remains on top, leaving 3 pixels of ring all round.
        if (on_) {
            p.setBrush(ring_);
            p.drawEllipse(box);
        }
        p.setBrush(fill_);
        // A chosen swatch already stands out by its ring, so the thin rim is drawn only on one
        // that is not chosen.
        if (faint_ && !on_) p.setPen(QPen(withOpacity(ring_, 0.45), 1));
        // The rimmed disc shrinks by half its 1 pixel pen so that the stroke stays inside the
        // widget; without ring or rim the disc fills the whole box.
        p.drawEllipse(on_ ? box.adjusted(3, 3, -3, -3) : faint_ ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box);
    }

private:
    QColor fill_, ring_;
    bool on_ = false;
    bool faint_ = false;
};

}  // namespace

// ---- create / edit dialog

const QStringList& CustomBookEditDialog::palette() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The order of the tokens is the order of the swatches in the dialog.
    static const QStringList colors = [] {
        QStringList texts;
        for (ThemeToken cover : {ThemeToken::recordsCoverBlue, ThemeToken::recordsCoverRed, ThemeToken::recordsCoverGreen,
                                 ThemeToken::recordsCoverAmber, ThemeToken::recordsCoverViolet, ThemeToken::recordsCoverPink,
                                 ThemeToken::recordsCoverSlate})
            texts << coverColorText(cover);
        return texts;
    }();
    return colors;
}

CustomBookEditDialog::CustomBookEditDialog(ProviderContainer& container, std::optional<CustomBook> book, QWidget* parent)
    : QFrame(parent), container_(container), book_(std::move(book)) {
    setObjectName(QStringLiteral("customBookEditDialog"));
    setProperty("recordsKind", QStringLiteral("editDialog"));
    setFixedWidth(460);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 22, 24, 20);
    col->setSpacing(8);
    auto* title = new QLabel(this);
    // Whether book_ holds a value decides between editing and creating, here as well as for the
    // prefilled fields, the Save label and the request in save().
    if (book_) keepText(title, /*% "Edit Record" */ QT_TRID_NOOP("library_edit_record"));
    else keepText(title, /*% "Create New Record" */ QT_TRID_NOOP("library_create_new_record_2"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    col->addWidget(title);
    QList<QLabel*> labels;
    // Each call appends its label to the column at once, so it has to come right before its field
    // is added.
    auto label = [this, col, &labels](const char* id) {
        auto* l = new QLabel(this);
        keepText(l, id);
        labels << l;
        col->addWidget(l);
    };
    label(/*% "Record name" */ QT_TRID_NOOP("library_record_name"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("recordName"));
    keepPlaceholder(name_, /*% "Example: Same-direction cannon opening" */ QT_TRID_NOOP("library_example_same_direction_cannon_opening"));
    col->addWidget(name_);
    label(/*% "Description (optional)" */ QT_TRID_NOOP("library_description_optional"));
    description_ = new QPlainTextEdit(this);
    description_->setObjectName(QStringLiteral("recordDescription"));
    keepPlaceholder(description_, /*% "Notes about this collection..." */ QT_TRID_NOOP("library_notes_about_collection"));
    // Three line spacings plus 24 pixels: a spacing of 17 gives a height of 75.
    description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 3 + 24);
    col->addWidget(description_);
    label(/*% "Cover color" */ QT_TRID_NOOP("library_cover_color"));
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(10);
    for (const QString& color : palette()) {
        auto* s = new Swatch(this);
        s->setObjectName(QStringLiteral("swatch"));
        // refresh() reads this property back and compares it with selected_ to find the chosen
        // swatch.
        s->setProperty("color", color);
        s->setFixedSize(36, 36);
        connect(s, &QPushButton::clicked, this, [this, color] { selectColor(color); });
        swatches_ << s;
        swatchRow->addWidget(s);
    }
    swatchRow->addStretch();
    col->addLayout(swatchRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = keptText(new QPushButton(this), /*% "Cancel" */ QT_TRID_NOOP("common_cancel"));
    cancel_->setObjectName(QStringLiteral("dialogCancel"));
    quietButton(cancel_);
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("dialogSave"));
    save_->setFixedHeight(48);
    ornateButton(save_);
    {
        // While saving the button shows a turning ring in place of its label.
        auto* inside = new QHBoxLayout(save_);
        inside->setContentsMargins(0, 0, 0, 0);
        // The brightness is fixed to dark, so the ring keeps one colour whichever theme is on.
        // refresh() finds it by its object name and shows it while saving_ is set.
        auto* ring = new ProgressRing(22, themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::recordsText), save_);
        ring->setObjectName(QStringLiteral("dialogSaving"));
        ring->hide();
        inside->addWidget(ring, 0, Qt::AlignCenter);
    }
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    col->addSpacing(8);
    col->addLayout(buttons);
    for (QLabel* l : labels) inkText(l, ThemeToken::recordsLabel, 14);
    // The casts give both fields one pointer type, which the braced list needs.
    for (QWidget* field : {static_cast<QWidget*>(name_), static_cast<QWidget*>(description_)}) {
        field->setProperty("recordsKind", QStringLiteral("field"));
        inkText(field, ThemeToken::recordsText, 15);
    }
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    if (book_) {
        name_->setText(book_->title);
        description_->setPlainText(book_->description.value_or(QString()));
        // A book's colour may match none of the swatches. Then none is ringed, and saving sends
        // the old colour again unless another is picked.
        selected_ = book_->coverColor;
    } else {
        selected_ = kDefaultCoverColor;
    }
    // The theme may change while the dialog is open: its surface and inks follow.
    followLookAndLanguage(this, container_, [this, title, labels] {
        setRecordsLook(this, container_.read(themeControllerProvider)->colors());
        applyStyledTitleTextStyle(title, 24, visualStyle(container_), darkTheme(container_));
        // The dialog's ground changes with the theme, so which swatches count as faint has to be
        // worked out again.
        refresh();
    });
}

// Replaces the constructor's width with one that fits the window, 32 pixels less but within 300 to
// 460: a window of 400 gives 368. The size is settled before openModal() receives the dialog.
CustomBookEditDialog* CustomBookEditDialog::open(ProviderContainer& container, QWidget* host, std::optional<CustomBook> book) {
    auto* dialog = new CustomBookEditDialog(container, std::move(book));
    dialog->setFixedWidth(qMin(460, qMax(300, host->window()->width() - 32)));
    dialog->adjustSize();
    openModal(host, dialog, false, QStringLiteral("custom_book_edit"));
    return dialog;
}

void CustomBookEditDialog::selectColor(const QString& color) {
    // Changes only the choice within the dialog; the book gets the colour through save().
    selected_ = color;
    refresh();
}

QColor CustomBookEditDialog::swatchRing() const {
    return themeToken(container_.read(themeControllerProvider)->colors().brightness(), kAppVisualStyle, ThemeToken::textStrong);
}

// Derives the swatches and the Save button from selected_, saving_ and the theme. Code that
// changes one of these calls it afterwards, and repeated calls do no harm.
void CustomBookEditDialog::refresh() {
    const QColor ground = recordsInk(container_).dialog;
    for (auto* s : swatches_) {
        const QString color = s->property("color").toString();
        const QColor fill = coverColorOr(color, kCoverFallback);
        const bool on = color == selected_;
        s->setProperty("selected", on);
        // The swatch is faint when its contrast with the dialog's ground is below 1.6; at exactly
        // 1.6 it gets no rim.
        static_cast<Swatch*>(s)->show(fill, swatchRing(), on, contrastRatio(fill, ground) < 1.6);
    }
    save_->setEnabled(!saving_);
    // Must come before the label is cleared: the current width becomes the minimum, so the button
    // does not shrink around the ring.
    if (saving_) save_->setMinimumWidth(save_->width());
    save_->setText(saving_ ? QString()
                           : book_ ? /*% "Update" */ qtTrId("library_update")
                                   : /*% "Create now" */ qtTrId("library_create_now"));
    if (auto* ring = save_->findChild<ProgressRing*>(QStringLiteral("dialogSaving"))) ring->setVisible(saving_);
}

// Closes the enclosing modal layer and not just this widget, unlike the QWidget::close() it hides.
// Outside a layer it does nothing.
void CustomBookEditDialog::close() {
    if (auto* layer = enclosingLayer(this)) layer->close();
}

void CustomBookEditDialog::save() {
    // A second click while a request runs is ignored. A blank name returns before saving_ is set,
    // so the dialog stays usable.
    if (saving_) return;
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) return;
    saving_ = true;
    refresh();
    const QString description = description_->toPlainText().trimmed();
    QPointer<CustomBookEditDialog> self(this);
    QPointer<QWidget> host(window());
    auto done = [self, host](RecordsOutcome<CustomBook> outcome) {
        // Cancel stays available while saving. Closing does not stop the request; its answer is
        // merely dropped once the layer is closing or gone.
        if (!self || !enclosingLayer(self) || enclosingLayer(self)->isClosing()) return;
        if (outcome.ok()) {
            self->close();
            return;
        }
        // The flag is reset before refresh() so that the label and the enabled button come back.
        // The fields keep their text for another try.
        self->saving_ = false;
        self->refresh();
        snack(self->window(), errorText(outcome.error), ThemeToken::recordsAlert);
    };
    auto books = container_.read(customBookListProvider);
    // The two calls take colour and description in opposite order. Both are strings, so a mix-up
    // could pass the compiler unnoticed.
    if (book_) books->updateBook(book_->id, name, description, selected_, done);
    else books->createBook(name, selected_, description, done);
}

}  // namespace pelvaro
