/*
 * Supplies the version and build number fixed at compile time and compares the build number with
 * the configured minimum. Build text that is not a whole number counts as build 0.
 */
#include "services/app_version.h"

#include "services/app_config_service.h"

#include <QFuture>

#ifndef PELVARO_APP_VERSION
// Used when the build passes no definition of its own.
#define PELVARO_APP_VERSION "0.0.0"
#endif
#ifndef PELVARO_BUILD_NUMBER
#define PELVARO_BUILD_NUMBER "1"
#endif

namespace pelvaro {

PackageInfo PackageInfo::current() {
    return PackageInfo{QStringLiteral(PELVARO_APP_VERSION), QStringLiteral(PELVARO_BUILD_NUMBER)};
}

// The future is already finished, since the values are compile-time constants and nothing has to
// be loaded.
const FutureProvider<PackageInfo> appVersionProvider{
    "appVersionProvider", [](Ref&) { return QtFuture::makeReadyFuture(PackageInfo::current()); }};

int AppVersionCheck::buildNumberOf(const PackageInfo& package) {
    bool ok = false;
    const int number = package.buildNumber.trimmed().toInt(&ok);
    // " 42 " gives 42, while "42-beta" gives 0 and so fails any minimum of 1 or more.
    return ok ? number : 0;
}

bool AppVersionCheck::isSupported(const AppConfigService& config, const PackageInfo& package) {
    // The minimum itself is still supported: build 42 passes a minimum of 42 and fails 43. With
    // the initial minimum of 0, unreadable build text passes too.
    return !config.isBuildOutdated(buildNumberOf(package));
}

}  // namespace pelvaro
