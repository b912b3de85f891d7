#pragma once

// Picks one image file from the disk. It hands back the file unchanged; what
// uploads it limits its size itself. Tests replace the entry.

#include "core/provider_container.h"

#include <QFuture>
#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace pelvaro {

class ImageFilePicker {
public:
    virtual ~ImageFilePicker() = default;
    // None when the user cancels.
    virtual QFuture<std::optional<QString>> pickImage(QWidget* parent);
};

// An image file dialog in the app's language: Qt's own dialog with the app's
// words (the system's native one speaks the system's language).
QFileDialog* newImageFileDialog(QWidget* parent);

// The same dialog run at once; empty when the user cancels.
QString pickImageFileNow(QWidget* parent);

inline const Provider<ImageFilePicker> imageFilePickerProvider{
    "imageFilePickerProvider", [](Ref&) { return std::make_shared<ImageFilePicker>(); }};

}  // namespace pelvaro
