#pragma once
// Windows build only, first in every precompiled header. Qt declares
// `QDebug << MSG` with MSG incomplete; nlohmann::json's checks of what it
// converts from then stop on it wherever a signal carries a json value. The
// definition of MSG makes it complete; the rest of <windows.h> stays out.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOGDI
#define NOGDI
#endif
#include <windows.h>
