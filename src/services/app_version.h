#pragma once

// The installed build as the package information tells it, and whether the
// server still supports it.

#include "core/provider_container.h"

#include <QString>

namespace pelvaro {

class AppConfigService;

struct PackageInfo {
    QString version;      // "0.1.0"
    QString buildNumber;  // the text the build was given, normally a whole number

    // This program's version and build number (fixed when it was built).
    static PackageInfo current();
    bool operator==(const PackageInfo&) const = default;
};

// The package information for the version line and the version check.
extern const FutureProvider<PackageInfo> appVersionProvider;

class AppVersionCheck {
public:
    // True when the build number (0 when it is not a whole number) is not below
    // the configured minimum build.
    static bool isSupported(const AppConfigService& config, const PackageInfo& package = PackageInfo::current());
    // The build number as a whole number; 0 when it does not read as one.
    static int buildNumberOf(const PackageInfo& package);
};

}  // namespace pelvaro
