/*
 * Locates the running executable's folder, asking the system in a different way on Windows than
 * elsewhere, and builds the data, library and asset paths under it by plain joining.
 */
#include "program_paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace runner {

std::string programDirectory() {
    std::string path;
#ifdef _WIN32
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        // A count equal to the buffer size means the path was cut, so the buffer doubles and the
        // call repeats: 260, 520, 1040 characters.
        const DWORD n = GetModuleFileNameW(nullptr, wide.data(), DWORD(wide.size()));
        if (n == 0) return {};
        if (n < wide.size()) {
            wide.resize(n);
            break;
        }
        wide.resize(wide.size() * 2);
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return {};
    // With -1 as the input length, the measured size includes the terminator, which the string
    // must not count.
    path.resize(size_t(bytes - 1));
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, path.data(), bytes, nullptr, nullptr);
    const size_t slash = path.find_last_of("\\/");
#else
    char buffer[PATH_MAX];
    // readlink writes no terminator, so only n marks the path's end.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    path.assign(buffer, size_t(n));
    const size_t slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

ProgramLayout layoutBeside(const std::string& programDir) {
    ProgramLayout layout;
    layout.data = programDir + "/data";
    layout.library = layout.data + "/app.so";
    layout.assets = layout.data + "/assets";
    return layout;
}

std::vector<std::string> argumentsAfterProgram(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

}  // namespace runner
