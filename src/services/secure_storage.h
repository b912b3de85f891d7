#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

// Error texts of a failed storage call; the queue classifies them by substrings.
using StorageError = std::optional<QString>;

// The platform's secure store of text values by key.
class SecureStoreBackend {
public:
    virtual ~SecureStoreBackend() = default;
    using ReadDone = std::function<void(std::optional<QString> value, StorageError error)>;
    using Done = std::function<void(StorageError error)>;
    virtual void read(const QString& key, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& value, Done done) = 0;
    virtual void remove(const QString& key, Done done) = 0;
    // False once values live only in this process's memory.
    virtual bool persistent() const { return true; }
};

// The OS key store through QtKeychain (Secret Service, Windows credential store),
// never with QtKeychain's plain-text fallback.
class KeychainBackend : public SecureStoreBackend {
public:
    explicit KeychainBackend(QString service = QStringLiteral("Pelvaro"));
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, Done done) override;
    void remove(const QString& key, Done done) override;
    static bool isUnavailableError(const QString& error);

private:
    QString service_;
};

// Files every key under a product-named prefix in a store whose entries
// carry no service of their own (Windows' credential store names an entry
// by its key alone). An entry under the bare key, as earlier versions wrote
// it, is moved under the prefix when first read, and goes when its key is
// written or removed.
class NamePrefixedBackend : public SecureStoreBackend {
public:
    NamePrefixedBackend(std::shared_ptr<SecureStoreBackend> inner, QString prefix);
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, Done done) override;
    void remove(const QString& key, Done done) override;
    bool persistent() const override { return inner_->persistent(); }
    // The prefix this platform's key store needs ("" where entries have a service).
    static QString platformPrefix();

private:
    std::shared_ptr<SecureStoreBackend> inner_;
    QString prefix_;
};

class MemorySecureBackend : public SecureStoreBackend {
public:
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, Done done) override;
    void remove(const QString& key, Done done) override;
    bool persistent() const override { return false; }

private:
    QHash<QString, QString> values_;
};

// The key store while it answers; once it reports that there is none, values
// are kept for this process only and `onUnavailable` runs once. A key store
// that does not answer within the answer limit counts as none (a locked
// keyring whose prompt cannot be shown never answers).
class FallbackSecureBackend : public SecureStoreBackend {
public:
    FallbackSecureBackend(std::shared_ptr<SecureStoreBackend> primary, std::function<void()> onUnavailable = {});
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, Done done) override;
    void remove(const QString& key, Done done) override;
    bool persistent() const override { return !fallenBack_; }
    void setOnUnavailable(std::function<void()> callback) { onUnavailable_ = std::move(callback); }
    void setAnswerLimitMs(int ms) { answerLimitMs_ = ms; }

private:
    bool fallBackOn(const StorageError& error);
    // Runs `onTimeout` unless the returned answer flag is set first.
    std::shared_ptr<bool> startAnswerLimit(std::function<void()> onTimeout);
    std::shared_ptr<SecureStoreBackend> primary_;
    QObject timers_;
    int answerLimitMs_ = 4000;
    MemorySecureBackend memory_;
    std::function<void()> onUnavailable_;
    bool fallenBack_ = false;
};

bool isDecryptionError(const QString& error);
bool isFileSharingError(const QString& error);

// Runs every operation strictly after the previous one, retries file-sharing
// errors twice (50 ms, then 100 ms) and drops values that no longer decrypt.
class SecureStorageService : public QObject {
    Q_OBJECT
public:
    explicit SecureStorageService(std::shared_ptr<SecureStoreBackend> backend, QObject* parent = nullptr);

    using ReadDone = std::function<void(std::optional<QString> value, StorageError error)>;
    using Done = std::function<void(StorageError error)>;

    void read(const QString& key, ReadDone done = {});
    void write(const QString& key, const QString& value, Done done = {});
    void remove(const QString& key, Done done = {});

    bool persistent() const { return backend_->persistent(); }
    // Tells the service that its backend has lost the key store (see FallbackSecureBackend).
    void reportUnavailable() { emit persistenceUnavailable(); }

signals:
    // Values now live in memory only: staying signed in across restarts is unavailable.
    void persistenceUnavailable();

public:
    SecureStoreBackend& backend() { return *backend_; }

private:
    // An operation reports (value, error) to its completion.
    using Operation = std::function<void(ReadDone)>;
    void enqueue(Operation op, ReadDone done);
    void runNext();
    void attempt(std::shared_ptr<Operation> op, int retriesMade, ReadDone finish);

    std::shared_ptr<SecureStoreBackend> backend_;
    std::deque<std::pair<Operation, ReadDone>> queue_;
    bool busy_ = false;
    int retryStepMs_ = 50;
};

}  // namespace pelvaro
