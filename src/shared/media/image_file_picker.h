#pragma once

// Picks one image file from the disk. It hands back the file unchanged; what
// uploads it limits its size itself. Tests replace the entry.

#include "core/provider_container.h"

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace pelvaro {

class ImageFilePicker {
public:
    virtual ~ImageFilePicker() = default;
    // None when the user cancels.
    virtual QFuture<std::optional<QString>> pickImage(QWidget* parent);
};

inline const Provider<ImageFilePicker> imageFilePickerProvider{
    "imageFilePickerProvider", [](Ref&) { return std::make_shared<ImageFilePicker>(); }};

}  // namespace pelvaro
