#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string_view>

#include "core/local_store.h"

namespace pelvaro::fuzz {

// A LocalStore on a directory of its own (in memory where /dev/shm exists),
// emptied for every input; `contents` become its settings file as they are.
inline std::shared_ptr<LocalStore> scratchStore(std::string_view contents = {}) {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/pelvaro-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + "/pelvaro-fuzz-XXXXXX");
    const QString path = dir.filePath(LocalStore::fileName());
    QFile::remove(path);
    if (!contents.empty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(contents.data(), static_cast<qint64>(contents.size()));
    }
    return std::make_shared<LocalStore>(dir.path());
}

}  // namespace pelvaro::fuzz
