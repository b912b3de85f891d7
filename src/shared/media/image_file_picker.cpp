#include "shared/media/image_file_picker.h"

#include "core/app_localizations.h"

#include <QFileDialog>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

namespace pelvaro {

QFileDialog* newImageFileDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent, pickText(QStringLiteral("Chọn ảnh"), QStringLiteral("Choose an image")),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   pickText(QStringLiteral("Ảnh"), QStringLiteral("Images")) +
                                       QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::LookIn, pickText(QStringLiteral("Tìm trong:"), QStringLiteral("Look in:")));
    dialog->setLabelText(QFileDialog::FileName, pickText(QStringLiteral("Tên tệp:"), QStringLiteral("File name:")));
    dialog->setLabelText(QFileDialog::FileType, pickText(QStringLiteral("Loại tệp:"), QStringLiteral("Files of type:")));
    dialog->setLabelText(QFileDialog::Accept, pickText(QStringLiteral("Mở"), QStringLiteral("Open")));
    dialog->setLabelText(QFileDialog::Reject, pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel")));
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
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFileDialog* dialog = newImageFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Answered once, whether a file was chosen or the dialog went away.
    auto answer = [promise](std::optional<QString> value) {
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
