#pragma once

#include "services/secure_storage.h"

namespace testfakes {

// A platform with no key store at all: every call fails the way QtKeychain
// reports a missing backend.
class AbsentKeyStore : public pelvaro::SecureStoreBackend {
public:
    int calls = 0;
    void read(const QString&, ReadDone done) override { ++calls, done(std::nullopt, kError); }
    void write(const QString&, const QString&, Done done) override { ++calls, done(kError); }
    void remove(const QString&, Done done) override { ++calls, done(kError); }

private:
    static inline const QString kError = QStringLiteral("QKeychain error 5: no backend");
};

// A key store that answers and keeps its values.
class WorkingKeyStore : public pelvaro::MemorySecureBackend {
public:
    bool persistent() const override { return true; }
};

}  // namespace testfakes
