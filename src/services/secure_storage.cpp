/*
 * Keeps text values by key in the OS key store, behind backends that share one callback interface
 * and can wrap one another. Backends report failures as text, which the helpers here classify by
 * its content to choose between falling back to memory, dropping a value and trying again.
 * SecureStorageService sits on top of a backend and starts a queued operation only after the one
 * before it has reported.
 */
#include "services/secure_storage.h"

#include "core/log_masking.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace pelvaro {

namespace {

// isUnavailableError matches this text from its start up to the colon, so the two formats must
// change together. The colon keeps code 1 from also matching code 10.
QString errorText(const QKeychain::Job& job) {
    return QStringLiteral("QKeychain error %1: %2").arg(int(job.error())).arg(job.errorString());
}

}  // namespace

KeychainBackend::KeychainBackend(QString service) : service_(std::move(service)) {}

// Tells "there is no key store" from a failure of a single call. A generic error counts only if
// its text also names the bus or the secrets service, since other failures share that code.
bool KeychainBackend::isUnavailableError(const QString& error) {
    auto coded = [&](QKeychain::Error code) { return error.startsWith(QStringLiteral("QKeychain error %1:").arg(int(code))); };
    if (coded(QKeychain::NoBackendAvailable) || coded(QKeychain::NotImplemented)) return true;
    // Without a session bus (no desktop session) QtKeychain reports a generic error.
    return coded(QKeychain::OtherError) &&
           (error.contains(QStringLiteral("D-Bus"), Qt::CaseInsensitive) ||
            error.contains(QStringLiteral("DBus"), Qt::CaseInsensitive) ||
            error.contains(QStringLiteral("org.freedesktop.secrets")));
}

void KeychainBackend::read(const QString& key, ReadDone done) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setInsecureFallback(false);
    // The job deletes itself once it has finished, so nothing here owns it. The callback holds
    // only `done`, not this backend.
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        auto* readJob = static_cast<QKeychain::ReadPasswordJob*>(j);
        // A missing entry is an answer, not a failure: both value and error are then empty, and
        // callers rely on that to tell it from a broken store.
        if (j->error() == QKeychain::NoError)
            done(readJob->textData(), std::nullopt);
        else if (j->error() == QKeychain::EntryNotFound)
            done(std::nullopt, std::nullopt);
        else
            done(std::nullopt, errorText(*j));
    });
    job->start();
}

void KeychainBackend::write(const QString& key, const QString& value, Done done) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        done(j->error() == QKeychain::NoError ? StorageError() : StorageError(errorText(*j)));
    });
    job->start();
}

void KeychainBackend::remove(const QString& key, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
        // Removing an entry that does not exist counts as success, so a removal can be repeated.
        const bool gone = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        done(gone ? StorageError() : StorageError(errorText(*j)));
    });
    job->start();
}

NamePrefixedBackend::NamePrefixedBackend(std::shared_ptr<SecureStoreBackend> inner, QString prefix)
    : inner_(std::move(inner)), prefix_(std::move(prefix)) {}

QString NamePrefixedBackend::platformPrefix() {
#ifdef Q_OS_WIN
    return QStringLiteral("Pelvaro/");
#else
    return QString();
#endif
}

// Looks under the prefixed name first and tries the bare key only when that gives neither value
// nor error. A bare entry is written under the new name before it is removed, so a failure between
// the two steps loses nothing. If the bare key cannot be read, the result is "no entry".
void NamePrefixedBackend::read(const QString& key, ReadDone done) {
    if (prefix_.isEmpty()) return inner_->read(key, std::move(done));
    // The callbacks hold their own reference to the inner store, so the chain of calls can finish
    // after this wrapper is gone.
    auto inner = inner_;
    const QString named = prefix_ + key;
    inner->read(named, [inner, key, named, done](std::optional<QString> value, StorageError error) {
        if (value || error) return done(std::move(value), std::move(error));
        inner->read(key, [inner, key, named, done](std::optional<QString> legacy, StorageError legacyError) {
            if (!legacy || legacyError) return done(std::nullopt, std::nullopt);
            // Moved, not copied: the bare entry goes only once the named one is written.
            inner->write(named, *legacy, [inner, key, legacy, done](StorageError writeError) {
                // The value was read, so the caller gets it even though the move failed; the bare
                // entry stays and the next read tries the move again.
                if (writeError) return done(legacy, std::nullopt);
                inner->remove(key, [legacy, done](StorageError) { done(legacy, std::nullopt); });
            });
        });
    });
}

void NamePrefixedBackend::write(const QString& key, const QString& value, Done done) {
    // With an empty prefix both names are the same entry, and the removal that follows the write
    // below would delete the value just written.
    if (prefix_.isEmpty()) return inner_->write(key, value, std::move(done));
    auto inner = inner_;
    inner->write(prefix_ + key, value, [inner, key, done](StorageError error) {
        if (error) return done(std::move(error));
        // The new value is already stored, so a failure to remove the bare entry is not reported.
        inner->remove(key, [done](StorageError) { done(std::nullopt); });
    });
}

void NamePrefixedBackend::remove(const QString& key, Done done) {
    if (prefix_.isEmpty()) return inner_->remove(key, std::move(done));
    auto inner = inner_;
    // The bare entry is removed even if the prefixed one could not be, because a later read would
    // otherwise bring the old value back. The first error takes precedence over the second.
    inner->remove(prefix_ + key, [inner, key, done](StorageError error) {
        inner->remove(key, [error, done](StorageError legacyError) { done(error ? error : legacyError); });
    });
}

// The memory backend calls `done` before it returns, unlike a key store job, which answers later.
void MemorySecureBackend::read(const QString& key, ReadDone done) {
    const auto it = values_.constFind(key);
    done(it == values_.constEnd() ? std::nullopt : std::optional<QString>(*it), std::nullopt);
}

void MemorySecureBackend::write(const QString& key, const QString& value, Done done) {
    values_.insert(key, value);
    done(std::nullopt);
}

void MemorySecureBackend::remove(const QString& key, Done done) {
    values_.remove(key);
    done(std::nullopt);
}

FallbackSecureBackend::FallbackSecureBackend(std::shared_ptr<SecureStoreBackend> primary,
                                             std::function<void()> onUnavailable)
    : primary_(std::move(primary)), onUnavailable_(std::move(onUnavailable)) {}

// Returns true when the operation has to be repeated in memory. The switch is one-way and is
// announced once, but operations already under way at that moment still get true for their own
// errors.
bool FallbackSecureBackend::fallBackOn(const StorageError& error) {
    if (!error || !KeychainBackend::isUnavailableError(*error)) return false;
    if (!fallenBack_) {
        fallenBack_ = true;
        qWarning().noquote() << "[SecureStorage] No key store answers; signed-in state is kept for this session only";
        if (onUnavailable_) onUnavailable_();
    }
    return true;
}

// The timer and the key store's reply share one flag, and whichever comes first sets it, so `done`
// is not called by both. `timers_` is the timer's context: when this backend is destroyed, pending
// timeouts are dropped with it.
std::shared_ptr<bool> FallbackSecureBackend::startAnswerLimit(std::function<void()> onTimeout) {
    auto answered = std::make_shared<bool>(false);
    QTimer::singleShot(answerLimitMs_, &timers_, [answered, onTimeout = std::move(onTimeout)] {
        if (*answered) return;
        *answered = true;
        onTimeout();
    });
    return answered;
}

namespace {
// Carries the code for a missing backend so that isUnavailableError accepts it and a silent store
// takes the same path as an absent one.
StorageError silentStoreError(int ms) {
    return QStringLiteral("QKeychain error %1: the key store did not answer within %2 ms")
        .arg(int(QKeychain::NoBackendAvailable))
        .arg(ms);
}
}  // namespace

// Once fallen back, the key store is not asked again. Until then the call goes to the key store
// with a time limit, and a timeout or an "unavailable" error repeats it in memory; other errors go
// to the caller unchanged. write and remove follow the same pattern.
void FallbackSecureBackend::read(const QString& key, ReadDone done) {
    if (fallenBack_) return memory_.read(key, std::move(done));
    auto answered = startAnswerLimit([this, key, done] {
        fallBackOn(silentStoreError(answerLimitMs_));
        memory_.read(key, done);
    });
    primary_->read(key, [this, key, done, answered](std::optional<QString> value, StorageError error) {
        // A reply after the timeout is dropped, because memory has already answered this call.
        if (*answered) return;
        *answered = true;
        if (fallBackOn(error)) return memory_.read(key, done);
        done(std::move(value), std::move(error));
    });
}

// The value is captured so that the same write can be repeated in memory. Values stored earlier in
// the key store are not copied over, so after the switch a read finds only what was written to
// memory.
void FallbackSecureBackend::write(const QString& key, const QString& value, Done done) {
    if (fallenBack_) return memory_.write(key, value, std::move(done));
    auto answered = startAnswerLimit([this, key, value, done] {
        fallBackOn(silentStoreError(answerLimitMs_));
        memory_.write(key, value, done);
    });
    primary_->write(key, value, [this, key, value, done, answered](StorageError error) {
        if (*answered) return;
        *answered = true;
        if (fallBackOn(error)) return memory_.write(key, value, done);
        done(std::move(error));
    });
}

void FallbackSecureBackend::remove(const QString& key, Done done) {
    if (fallenBack_) return memory_.remove(key, std::move(done));
    auto answered = startAnswerLimit([this, key, done] {
        fallBackOn(silentStoreError(answerLimitMs_));
        memory_.remove(key, done);
    });
    primary_->remove(key, [this, key, done, answered](StorageError error) {
        if (*answered) return;
        *answered = true;
        if (fallBackOn(error)) return memory_.remove(key, done);
        done(std::move(error));
    });
}

// Matches error texts of Java's crypto layer, with case respected. A match makes the service's
// read delete the entry, so a text added here must not also fit a passing failure.
bool isDecryptionError(const QString& error) {
    return error.contains("BadPaddingException") || error.contains("BAD_DECRYPT") || error.contains("javax.crypto");
}

// These errors are worth another try because the file or key may be free a moment later. attempt()
// tests for decryption errors first, so a text that fits both is not retried.
bool isFileSharingError(const QString& error) {
    return error.contains("errno = 32") || error.contains("being used by another process") ||
           error.contains("CryptUnprotectData") || error.contains("PathAccessException");
}

SecureStorageService::SecureStorageService(std::shared_ptr<SecureStoreBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {}

void SecureStorageService::read(const QString& key, ReadDone done) {
    auto backend = backend_;
    enqueue(
        [backend, key](ReadDone finish) {
            backend->read(key, [backend, key, finish](std::optional<QString> value, StorageError error) {
                // `finish` waits for the removal, so the next queued operation starts after the
                // entry has been dealt with. The caller sees "no entry" whether or not the removal
                // worked.
                if (error && isDecryptionError(*error)) {
                    // A value that no longer decrypts is dropped rather than breaking the sign-in.
                    backend->remove(key, [finish](StorageError) { finish(std::nullopt, std::nullopt); });
                    return;
                }
                // What the key store keeps is a credential wherever it is logged.
                if (value) registerStoredSecret(*value);
                finish(std::move(value), std::move(error));
            });
        },
        std::move(done));
}

void SecureStorageService::write(const QString& key, const QString& value, Done done) {
    // Registered before the write is queued, so the registration depends neither on the wait nor
    // on the write's success.
    registerStoredSecret(value);
    auto backend = backend_;
    enqueue([backend, key, value](ReadDone finish) {
                // Writes and removals have no value to report; they pass an empty one so that all
                // operations fit the queue's single completion type.
                backend->write(key, value, [finish](StorageError error) { finish(std::nullopt, error); });
            },
            [done](std::optional<QString>, StorageError error) {
                if (done) done(error);
            });
}

void SecureStorageService::remove(const QString& key, Done done) {
    auto backend = backend_;
    enqueue([backend, key](ReadDone finish) {
                backend->remove(key, [finish](StorageError error) { finish(std::nullopt, error); });
            },
            [done](std::optional<QString>, StorageError error) {
                if (done) done(error);
            });
}

// `busy_` stays true from the start of the first operation until runNext finds the queue empty. An
// operation queued from inside a `done` callback therefore waits its turn instead of starting at
// once.
void SecureStorageService::enqueue(Operation op, ReadDone done) {
    queue_.emplace_back(std::move(op), std::move(done));
    if (!busy_) runNext();
}

void SecureStorageService::runNext() {
    if (queue_.empty()) {
        busy_ = false;
        return;
    }
    busy_ = true;
    // Named members, not a structured binding: clang 14 (the fuzz build) cannot capture those.
    auto next = std::move(queue_.front());
    queue_.pop_front();
    auto& op = next.first;
    auto done = std::move(next.second);
    // `done` may destroy the service, and a reply may come after its end. The guarded pointer
    // turns null then: the caller still gets the result, but no further operation starts.
    QPointer<SecureStorageService> self(this);
    // Without this flag a second answer would call runNext again, and two operations could run at
    // the same time.
    auto settled = std::make_shared<bool>(false);
    attempt(std::make_shared<Operation>(std::move(op)), 0,
            [self, done, settled](std::optional<QString> value, StorageError error) {
                if (*settled) return;  // a backend that answers twice is not trusted twice
                *settled = true;
                if (done) done(std::move(value), std::move(error));
                // Continue on the event loop so a long queue never deepens the stack.
                if (self) QTimer::singleShot(0, self, [self] { if (self) self->runNext(); });
            });
}

// The operation is shared because its callback may have to run it again after this call has
// returned.
void SecureStorageService::attempt(std::shared_ptr<Operation> op, int retriesMade, ReadDone finish) {
    QPointer<SecureStorageService> self(this);
    (*op)([self, op, retriesMade, finish](std::optional<QString> value, StorageError error) {
        // With a 50 ms step, retriesMade 0 waits 50 * 1 = 50 ms and 1 waits 50 * 2 = 100 ms; at 2
        // the error is passed on. The queue does not move during the wait, since `finish` has not
        // run yet.
        if (error && !isDecryptionError(*error) && isFileSharingError(*error) && retriesMade < 2 && self) {
            QTimer::singleShot(self->retryStepMs_ * (retriesMade + 1), self,
                               [self, op, retriesMade, finish] { self->attempt(op, retriesMade + 1, finish); });
            return;
        }
        finish(std::move(value), std::move(error));
    });
}

}  // namespace pelvaro

#include "moc_secure_storage.cpp"
