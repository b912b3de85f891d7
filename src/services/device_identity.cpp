/*
 * Finds a stable device id and gathers the hardware, locale and app details sent to the server as
 * one JSON object. The id comes from memory, else from the Windows registry through the reg
 * program, else from storage, where a random one is created if none is kept.
 * buildDeviceDescriptor() waits for the id and then reads the remaining details, replacing unknown
 * ones with null or a fallback text. The service must outlive a lookup in progress, since its
 * callback writes the cached id.
 */
#include "services/device_identity.h"

#include "core/log_masking.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <nlohmann/json.hpp>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace pelvaro {

// Gives an empty function on other platforms, which readMachineGuid() takes as "no registry" and
// goes straight to the stored id.
CommandRunner defaultRegRunner() {
#ifdef Q_OS_WIN
    return [](const QString& program, const QStringList& arguments) {
        CommandResult result;
        QProcess process;
        process.start(program, arguments);
        // Blocks the calling thread, for up to 5 seconds to start and 10 to finish. After a
        // timeout the QProcess destructor kills the program.
        if (!process.waitForStarted(5000) || !process.waitForFinished(10000)) {
            result.error = process.errorString();
            return result;
        }
        result.exitCode = process.exitCode();
        result.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
        return result;
    };
#else
    return {};
#endif
}

// Picks the value out of the table that reg prints: "MachineGuid REG_SZ 12ab-34cd" gives
// "win_12ab-34cd". The exit code is not consulted; output without such a line simply gives none.
std::optional<QString> parseMachineGuid(const QString& regOutput) {
    static const QRegularExpression re(QStringLiteral(R"(MachineGuid\s+REG_SZ\s+(\S+))"));
    const auto match = re.match(regOutput);
    if (!match.hasMatch()) return std::nullopt;
    return QStringLiteral("win_") + match.captured(1);
}

DeviceIdService::DeviceIdService(std::shared_ptr<SecureStoreBackend> storage, CommandRunner regRunner)
    : storage_(std::move(storage)), regRunner_(std::move(regRunner)) {}

void DeviceIdService::getDeviceId(std::function<void(QString)> done) {
    // Once found, the id is fixed for the life of this object, and done runs before the call
    // returns.
    if (!cached_.isEmpty()) {
        done(cached_);
        return;
    }
    readMachineGuid([this, done](QString id) {
        cached_ = id;
        // A guest signs in with it: no log line may show it, nor its first part.
        registerSecretValue(cached_);
        qInfo().noquote() << "[DeviceIdService] ✅ DeviceId obtained";
        done(cached_);
    });
}

void DeviceIdService::readMachineGuid(std::function<void(QString)> done) {
    if (regRunner_) {
        const CommandResult result =
            regRunner_(QStringLiteral("reg"), {QStringLiteral("query"),
                                               QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Cryptography"),
                                               QStringLiteral("/v"), QStringLiteral("MachineGuid")});
        if (result.error) {
            qWarning().noquote() << "⚠️ [DeviceIdService] Failed to get Windows MachineGuid: " + *result.error;
        } else if (auto id = parseMachineGuid(result.standardOutput)) {
            done(*id);
            return;
        }
    }
    // Reached with no runner, a failed command or output without the value, so the caller still
    // gets an id.
    persistentId(QStringLiteral("win_"), std::move(done));
}

void DeviceIdService::persistentId(const QString& prefix, std::function<void(QString)> done) {
    // The callback holds its own reference to the backend, so storage stays alive until the read
    // and write have been issued.
    auto storage = storage_;
    storage->read(kStorageKey, [storage, prefix, done](std::optional<QString> stored, StorageError) {
        if (stored && !stored->isEmpty()) {
            // A stored id is returned unchanged; prefix goes only into a new one.
            done(*stored);
            return;
        }
        const QString fresh = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage->write(kStorageKey, fresh, [](StorageError) {});  // a failed write only costs stability
        // Does not wait for the write: the id is usable at once.
        done(fresh);
    });
}

namespace {

QString productName() {
#ifdef Q_OS_WIN
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        wchar_t buffer[256];
        DWORD size = sizeof(buffer);
        DWORD type = 0;
        QString name;
        // A registry string need not end in a terminator: its length is the size read.
        if (RegQueryValueExW(key, L"ProductName", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            // The size is in bytes, so it is divided down to characters: "Pro" with its terminator
            // reads as 8 bytes, 4 characters, then 3 after trimming.
            qsizetype length = qsizetype(size / sizeof(wchar_t));
            while (length > 0 && buffer[length - 1] == L'\0') --length;
            name = QString::fromWCharArray(buffer, length);
        }
        // Closes the key whether or not the value was read; a failed read returns an empty name.
        RegCloseKey(key);
        return name;
    }
    return {};
#else
    return QSysInfo::prettyProductName();
#endif
}

qint64 totalMemoryBytes() {
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status;
    // Windows requires the structure's size to be filled in before the call, which otherwise
    // fails.
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status)) return qint64(status.ullTotalPhys);
    return 0;
#else
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly)) return 0;
    const QString text = QString::fromLatin1(meminfo.readAll());
    static const QRegularExpression re(QStringLiteral(R"(MemTotal:\s+(\d+)\s*kB)"));
    const auto match = re.match(text);
    // The kernel reports units of 1024 bytes: 16384 kB gives 16777216 bytes. 0 stands for unknown.
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : 0;
#endif
}

}  // namespace

// Splits names such as "en_US.UTF-8" into "en" and "US". A missing country stays empty, and the
// "C" and "POSIX" locales give two empty parts because they name no language.
std::pair<QString, QString> splitLocaleName(const QString& name) {
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[-_.@]")));
    QString language = parts.value(0).toLower();
    if (language == QLatin1String("c") || language == QLatin1String("posix")) return {};
    // Two letters or three digits mark a region, so "zh_Hant_TW" skips the script "Hant" and
    // yields "TW", and "es_419" yields "419".
    static const QRegularExpression region(QStringLiteral("^([A-Za-z]{2}|\\d{3})$"));
    QString country;
    for (int i = 1; i < parts.size(); ++i) {
        if (region.match(parts[i]).hasMatch()) {
            country = parts[i].toUpper();
            break;
        }
    }
    return {language, country};
}

DeviceSpecs readDeviceSpecs() {
    DeviceSpecs specs;
    specs.model = productName();
    // The model always gets some text, which is why the descriptor writes it without a null check.
    if (specs.model.isEmpty() || specs.model == QLatin1String("Unknown")) specs.model = QStringLiteral("windows");
    const int cores = QThread::idealThreadCount();
    const QString arch = QSysInfo::currentCpuArchitecture().toUpper().replace('-', '_');
    // Reads like "8 cores, X86_64"; without a known architecture only the count is given, at least
    // 1.
    specs.cpu = cores > 0 && !arch.isEmpty() ? QStringLiteral("%1 cores, %2").arg(cores).arg(arch)
                                              : QStringLiteral("%1 cores").arg(std::max(cores, 1));
    // Whole division by 1024 * 1024 drops the remainder, so both a failed reading and less than
    // one megabyte end as "Unknown".
    const qint64 mb = totalMemoryBytes() / 1048576;
    specs.ram = mb < 1 ? QStringLiteral("Unknown") : QStringLiteral("%1MB").arg(mb);
    return specs;
}

void buildDeviceDescriptor(DeviceIdService& ids, const DescriptorSources& sources,
                           std::function<void(nlohmann::ordered_json)> done) {
    // sources is captured by copy because the id may arrive after the caller's object is gone.
    ids.getDeviceId([sources, done](QString deviceId) {
        const DeviceSpecs specs = readDeviceSpecs();
        std::optional<QString> pushToken;
        try {
            if (sources.pushToken) pushToken = sources.pushToken();
        } catch (...) {
        }
        // Empty text becomes an explicit null, so the object has the same keys on every device and
        // the server can tell unknown from blank.
        auto textOrNull = [](const QString& text) -> nlohmann::ordered_json {
            return text.isEmpty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text.toStdString());
        };
        const auto [language, country] = splitLocaleName(sources.localeName);
        nlohmann::ordered_json d = nlohmann::ordered_json::object();
        d["deviceId"] = textOrNull(deviceId);
        d["deviceLanguage"] = textOrNull(language);
        d["deviceCountry"] = textOrNull(country);
        d["deviceModel"] = specs.model.toStdString();
        d["deviceRam"] = specs.ram.toStdString();
        d["deviceCpu"] = specs.cpu.toStdString();
        d["fcmToken"] = pushToken && !pushToken->isEmpty() ? textOrNull(*pushToken) : nullptr;
        d["platform"] = "android";  // the server knows desktop clients under this platform
        d["appVersion"] = textOrNull(sources.appVersion);
        done(d);
    });
}

}  // namespace pelvaro
