#pragma once

#include "services/secure_storage.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace pelvaro {

struct CommandResult {
    int exitCode = 0;
    QString standardOutput;
    std::optional<QString> error;  // set when the program could not be run
};
// Runs a program with arguments and gives its exit code and output.
using CommandRunner = std::function<CommandResult(const QString& program, const QStringList& arguments)>;

// The machine id source: `reg` on Windows; none elsewhere.
CommandRunner defaultRegRunner();
// "win_" + the GUID of a `reg query ... /v MachineGuid` output, or none.
std::optional<QString> parseMachineGuid(const QString& regOutput);

// A stable id for this installation: the machine's id when it can be read,
// else a random one kept in secure storage.
class DeviceIdService {
public:
    static constexpr const char* kStorageKey = "persistent_device_id_v1";

    // `storage` is the platform secure store itself, not the queued service.
    DeviceIdService(std::shared_ptr<SecureStoreBackend> storage, CommandRunner regRunner = defaultRegRunner());

    void getDeviceId(std::function<void(QString)> done);

private:
    void readMachineGuid(std::function<void(QString)> done);
    void persistentId(const QString& prefix, std::function<void(QString)> done);

    std::shared_ptr<SecureStoreBackend> storage_;
    CommandRunner regRunner_;
    QString cached_;
};

// Language and country codes of a locale name; empty when missing.
std::pair<QString, QString> splitLocaleName(const QString& name);

struct DeviceSpecs {
    QString model;
    QString cpu;
    QString ram;
};
DeviceSpecs readDeviceSpecs();

struct DescriptorSources {
    std::function<std::optional<QString>()> pushToken;  // none when it cannot be obtained
    QString appVersion;                                  // version name without the build number
    QString localeName = QLocale::system().name();  // "vi_VN", "en-US", "vi"...
};

// The device fields of sign-in and registration, in their wire order.
void buildDeviceDescriptor(DeviceIdService& ids, const DescriptorSources& sources,
                           std::function<void(nlohmann::ordered_json)> done);

}  // namespace pelvaro
