// Stands in for pelvaro.exe under wine: a GUI program with the program's
// resources that runs the same start steps (console, COM, arguments) and the
// title-bar request, then writes what it saw as "key value" lines to the
// file named by PELVARO_PROBE_REPORT for win32_self_test to judge.

#include "program_paths.h"
#include "win32/win32_support.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct AttributeCall {
    int calls = 0;
    DWORD attribute = 0;
    DWORD size = 0;
    long value = -1;
};
AttributeCall recorded;

HRESULT WINAPI recordAttribute(HWND, DWORD attribute, LPCVOID data, DWORD size) {
    ++recorded.calls;
    recorded.attribute = attribute;
    recorded.size = size;
    BOOL value = 0;
    if (data && size == sizeof value) {
        std::memcpy(&value, data, sizeof value);
        recorded.value = value;
    }
    return S_OK;
}

// Hex, so that the judge sees every byte the conversion produced.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

bool hasConsole() {
    // A console without a window (wine's) still lists this process.
    DWORD processes[4];
    return GetConsoleWindow() != nullptr || GetConsoleProcessList(processes, 4) > 0;
}

// Whether the console's screen shows a text (what the user would see there).
bool consoleShows(const std::wstring& text) {
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return false;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    bool found = false;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        std::wstring row(size_t(info.dwSize.X), L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y && !found; ++y) {
            DWORD read = 0;
            if (ReadConsoleOutputCharacterW(screen, row.data(), DWORD(row.size()), COORD{0, y}, &read))
                found = row.compare(0, text.size(), text) == 0;
        }
    }
    CloseHandle(screen);
    return found;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    win32::attachConsole();
    win32::initializeCom();
    const std::vector<std::string> arguments = win32::commandLineArguments();

    std::string report;
    auto line = [&report](const std::string& key, const std::string& value) { report += key + " " + value + "\n"; };
    const bool console = hasConsole();
    line("console", console ? "yes" : "no");
    if (console) {
        // The app's log lines go to standard output and standard error.
        std::fputs("probe: standard output\n", stdout);
        std::fflush(stdout);
        std::fputs("probe: standard error\n", stderr);
        std::fflush(stderr);
        line("console_shows_stdout", consoleShows(L"probe: standard output") ? "yes" : "no");
        line("console_shows_stderr", consoleShows(L"probe: standard error") ? "yes" : "no");
    }
    line("args", std::to_string(arguments.size()));
    for (const std::string& argument : arguments) line("arg", hex(argument));
    line("program_dir", hex(runner::programDirectory()));

    const DPI_AWARENESS_CONTEXT context = GetThreadDpiAwarenessContext();
    line("dpi_awareness", std::to_string(int(GetAwarenessFromDpiAwarenessContext(context))));
    line("dpi_per_monitor_v2",
         AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ? "yes" : "no");
    // What the loader took from the manifest: the setting the system sizes windows by.
    wchar_t setting[64] = L"";
    SIZE_T settingLength = 0;
    const bool hasSetting = QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                                 L"dpiAwareness", setting, 64, &settingLength);
    line("manifest_dpi_awareness", hasSetting ? win32::utf8FromUtf16(setting) : "(none)");
    line("icon_101", LoadIconW(instance, MAKEINTRESOURCEW(101)) ? "yes" : "no");

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"PelvaroProbeWindow";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Pelvaro", WS_OVERLAPPEDWINDOW, 10, 10, 1280,
                                        720, nullptr, nullptr, instance, nullptr);
    line("window", window ? "yes" : "no");
    if (window) {
        const bool applied = win32::applyProgramIcon(window);
        line("window_icons", applied && SendMessageW(window, WM_GETICON, ICON_BIG, 0) &&
                                     SendMessageW(window, WM_GETICON, ICON_SMALL, 0)
                                 ? "yes"
                                 : "no");
        win32::applyTitleBarTheme(window, recordAttribute);
        // The real call too: it must not fail on a system without the attribute.
        win32::applyTitleBarTheme(window);
        DestroyWindow(window);
    }
    line("title_bar_calls", std::to_string(recorded.calls));
    line("title_bar_attribute", std::to_string(recorded.attribute));
    line("title_bar_size", std::to_string(recorded.size));
    line("title_bar_value", std::to_string(recorded.value));
    win32::uninitializeCom();

    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"PELVARO_PROBE_REPORT", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 2;
    FILE* out = _wfopen(path, L"wb");
    if (!out) return 3;
    const bool written = std::fwrite(report.data(), 1, report.size(), out) == report.size();
    return std::fclose(out) == 0 && written ? 0 : 4;
}
