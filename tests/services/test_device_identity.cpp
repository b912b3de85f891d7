// Device id from the machine id or from secure storage, and the device descriptor.
#include "services/device_identity.h"

#include <QRegularExpression>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace pelvaro;

namespace {

// Checks where the device id comes from and what the device descriptor contains. A machine id read
// through the command runner goes first, then an id kept in secure storage, then a new UUID, which
// is stored for the next start. This helper turns the callback into a return value by running the
// event loop for up to five seconds; a callback that does not come gives "<timeout>", which then
// fails the comparison.
QString deviceIdOf(DeviceIdService& service) {
    std::optional<QString> id;
    service.getDeviceId([&](QString value) { id = value; });
    if (!QTest::qWaitFor([&] { return id.has_value(); }, 5000)) return "<timeout>";
    return *id;
}

// The fixed 4 is the UUID version (random), and 8, 9, a or b is its variant digit. Upper case
// digits do not match.
const QRegularExpression kWinUuid(QStringLiteral(
    "^win_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

}  // namespace

class DeviceIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void deviceId_data() {
        QTest::addColumn<QString>("regOutput");  // "-" = no machine id source; "!" = reg cannot run
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");   // "uuid" = a new "win_" UUID
        // The shape of a reg query answer: a key line, then name, type and value. The id is the
        // last column with "win_" in front.
        const QString guidOutput =
            "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography\r\n"
            "    MachineGuid    REG_SZ    5a1f3c2e-8b7d-4e6f-9a0b-1c2d3e4f5a6b\r\n\r\n";
        QTest::newRow("machine id") << guidOutput << "" << "win_5a1f3c2e-8b7d-4e6f-9a0b-1c2d3e4f5a6b";
        // The stored id is ignored as long as the machine id can be read.
        QTest::newRow("machine id beats a stored id") << guidOutput << "win_old"
                                                      << "win_5a1f3c2e-8b7d-4e6f-9a0b-1c2d3e4f5a6b";
        QTest::newRow("reg output without the value") << "ERROR: not found" << "" << "uuid";
        QTest::newRow("reg cannot run") << "!" << "" << "uuid";
        QTest::newRow("no machine id source (Linux)") << "-" << "" << "uuid";
        // An id from storage is returned as it stands; "win_" is not added to it.
        QTest::newRow("stored id without prefix is kept") << "-" << "abc-123" << "abc-123";
    }
    void deviceId() {
        QFETCH(QString, regOutput);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        auto storage = std::make_shared<MemorySecureBackend>();
        if (!stored.isEmpty()) storage->write(DeviceIdService::kStorageKey, stored, [](StorageError) {});
        QStringList invoked;
        // Left empty in the "-" rows, which is how the service is told that there is no machine id
        // source.
        CommandRunner runner;
        if (regOutput != "-") {
            // Stands in for running the program and records the call, so the arguments can be
            // checked below.
            runner = [&, regOutput](const QString& program, const QStringList& args) {
                invoked = QStringList{program} + args;
                CommandResult result;
                if (regOutput == "!")
                    result.error = "The system cannot find the file specified";
                else
                    result.standardOutput = regOutput;
                return result;
            };
        }
        DeviceIdService first(storage, runner);
        const QString id = deviceIdOf(first);
        if (expected == "uuid")
            QVERIFY2(kWinUuid.match(id).hasMatch(), qPrintable(id));
        else
            QCOMPARE(id, expected);
        // Program and arguments are compared as separate items, so the key path needs no shell
        // quoting. In the "-" rows there is no runner to record a call.
        if (regOutput != "-")
            QCOMPARE(invoked, QStringList({"reg", "query", "HKLM\\SOFTWARE\\Microsoft\\Cryptography", "/v", "MachineGuid"}));

        // The next start gives the same id.
        DeviceIdService next(storage, runner);
        // The second service shares just the storage and the runner with the first. A new UUID can
        // therefore come back only from storage.
        QCOMPARE(deviceIdOf(next), id);
        if (expected == "uuid") {
            std::optional<QString> kept;
            // The read has to call back before the next line runs; otherwise the empty default is
            // compared with the id and the test fails.
            storage->read(DeviceIdService::kStorageKey, [&](std::optional<QString> v, StorageError) { kept = v; });
            QCOMPARE(kept.value_or(""), id);
        }
    }

    void descriptor_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");  // "" = null
        QTest::addColumn<QString>("country");
        QTest::newRow("vi_VN") << "vi_VN" << "vi" << "VN";
        QTest::newRow("language only") << "vi" << "vi" << "";
        // The script part in the middle is skipped: zh-Hant-TW gives zh and TW.
        QTest::newRow("with script") << "zh-Hant-TW" << "zh" << "TW";
        // The C locale names neither, and both members are then null.
        QTest::newRow("C locale") << "C" << "" << "";
    }
    void descriptor() {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        QFETCH(QString, country);
        // Empty storage and no runner, so the id in the descriptor is a new UUID, as checked
        // below.
        DeviceIdService ids(std::make_shared<MemorySecureBackend>(), {});
        DescriptorSources sources;
        sources.localeName = locale;
        sources.appVersion = "1.4.2";
        // No token yields a null member; the key itself stays in the descriptor.
        sources.pushToken = [] { return std::optional<QString>(); };
        std::optional<nlohmann::ordered_json> d;
        buildDeviceDescriptor(ids, sources, [&](nlohmann::ordered_json value) { d = value; });
        QTRY_VERIFY(d.has_value());
        // An ordered JSON object keeps its members as inserted, so this list checks the order as
        // well as the names.
        QStringList keys;
        for (auto it = d->begin(); it != d->end(); ++it) keys << QString::fromStdString(it.key());
        QCOMPARE(keys, QStringList({"deviceId", "deviceLanguage", "deviceCountry", "deviceModel", "deviceRam",
                                    "deviceCpu", "fcmToken", "platform", "appVersion"}));
        // The expected platform is this fixed text, whatever system runs the test.
        QCOMPARE((*d)["platform"].get<std::string>(), std::string("android"));
        QCOMPARE((*d)["appVersion"].get<std::string>(), std::string("1.4.2"));
        QVERIFY((*d)["fcmToken"].is_null());
        // Either the member is null or it equals the text; both branches give a bool, which is
        // compared with true.
        QCOMPARE(language.isEmpty() ? (*d)["deviceLanguage"].is_null()
                                    : (*d)["deviceLanguage"] == language.toStdString(), true);
        QCOMPARE(country.isEmpty() ? (*d)["deviceCountry"].is_null() : (*d)["deviceCountry"] == country.toStdString(),
                 true);
        QVERIFY(kWinUuid.match(QString::fromStdString((*d)["deviceId"].get<std::string>())).hasMatch());
        const QString cpu = QString::fromStdString((*d)["deviceCpu"].get<std::string>());
        // Accepts "8 cores" as well as "8 cores, x86_64": the part after the comma may be absent.
        QVERIFY2(QRegularExpression("^\\d+ cores(, \\S+)?$").match(cpu).hasMatch(), qPrintable(cpu));
        QVERIFY(QString::fromStdString((*d)["deviceRam"].get<std::string>()).endsWith("MB"));
    }
};

QTEST_GUILESS_MAIN(DeviceIdentityTest)
#include "test_device_identity.moc"
