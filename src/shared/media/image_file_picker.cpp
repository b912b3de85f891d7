#include "shared/media/image_file_picker.h"

#include "core/app_localizations.h"

#include <QFileDialog>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

namespace pelvaro {

QFuture<std::optional<QString>> ImageFilePicker::pickImage(QWidget* parent) {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto* dialog = new QFileDialog(parent, pickText(QStringLiteral("Chọn ảnh"), QStringLiteral("Choose an image")),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   pickText(QStringLiteral("Ảnh"), QStringLiteral("Images")) +
                                       QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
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
