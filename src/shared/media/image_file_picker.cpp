/*
 * Builds an image file dialog with translated labels and offers two ways to run it. One blocks the
 * caller in a nested event loop and returns a path; the other opens the dialog, returns a future
 * at once and answers it from the dialog's signals. Both take their dialog from the same builder
 * and see to its deletion.
 */
#include "shared/media/image_file_picker.h"

#include "core/app_localizations.h"

#include <QFileDialog>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

namespace pelvaro {

QFileDialog* newImageFileDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent, /*% "Choose an image" */ qtTrId("shared_choose_image"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   /*% "Images" */ qtTrId("shared_images") +
                                       QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::LookIn, /*% "Look in:" */ qtTrId("shared_look"));
    dialog->setLabelText(QFileDialog::FileName, /*% "File name:" */ qtTrId("shared_file_name"));
    dialog->setLabelText(QFileDialog::FileType, /*% "Files of type:" */ qtTrId("shared_files_type"));
    dialog->setLabelText(QFileDialog::Accept, /*% "Open" */ qtTrId("shared_open"));
    dialog->setLabelText(QFileDialog::Reject, /*% "Cancel" */ qtTrId("common_cancel"));
    return dialog;
}

QString pickImageFileNow(QWidget* parent) {
    QFileDialog* dialog = newImageFileDialog(parent);
    const QString file = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
                             ? dialog->selectedFiles().first()
                             : QString();
    delete dialog;
    return file;
}

QFuture<std::optional<QString>> ImageFilePicker::pickImage(QWidget* parent) {
    // Shared because a QPromise cannot be copied, while the callback that holds it is copied into
    // two connections.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFileDialog* dialog = newImageFileDialog(parent);
    // Cancelling emits no fileSelected; it is the deletion on close that then answers the future
    // with none.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Answered once, whether a file was chosen or the dialog went away.
    auto answer = [promise](std::optional<QString> value) {
        // A choice fires fileSelected and later destroyed; this check keeps the second call from
        // adding another result.
        if (promise->future().isFinished()) return;
        promise->addResult(std::move(value));
        promise->finish();
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& file) { answer(file); });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
    dialog->open();
    return promise->future();
}

}  // namespace pelvaro
