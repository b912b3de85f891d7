/*
 * Wraps the Windows calls of the program's start: console, COM, arguments, title bar, DPI, icon
 * and crash line. The functions keep no state of their own between calls. Arguments and the
 * manifest setting pass through utf8FromUtf16, the title bar takes its colour from
 * prefersDarkTitleBar, and the awareness queries for a window share awarenessOf.
 */
#include "win32_support.h"

#ifdef _WIN32
#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace win32 {

void createAndAttachConsole() {
    // AllocConsole fails when the process already has a console; the streams then stay as they
    // are.
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

Console attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) return Console::parent;
    if (!IsDebuggerPresent()) return Console::none;
    createAndAttachConsole();
    // createAndAttachConsole returns nothing, so the console window itself tells whether one was
    // made.
    return GetConsoleWindow() ? Console::created : Console::none;
}

const char* consoleName(Console console) {
    switch (console) {
    case Console::parent: return "the parent's";
    case Console::created: return "a new one";
    case Console::none: return "none";
    }
    // Reached only by a value outside the enumerators.
    return "none";
}

// A successful call, S_FALSE included, needs one uninitializeCom on the same thread.
HRESULT initializeCom() { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
void uninitializeCom() { CoUninitialize(); }

std::string utf8FromUtf16(const wchar_t* text) {
    if (!text) return {};
    // The flag makes a lone surrogate fail the call with 0 instead of becoming U+FFFD. A result of
    // 1 is the terminator alone, so both cases return an empty string.
    const int measured = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (measured <= 1) return {};
    std::string out(size_t(measured - 1), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), measured, nullptr, nullptr) == 0)
        return {};
    return out;
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (!argv) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8FromUtf16(argv[i]));
    // One block holds the pointer array and the texts, so it is freed once, after the copies are
    // made.
    LocalFree(argv);
    return arguments;
}

std::optional<bool> prefersDarkTitleBar() {
    DWORD value = 0;
    DWORD size = sizeof value;
    const wchar_t* const key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    // RRF_RT_REG_DWORD refuses a value of another type, so success means that value holds a real
    // DWORD.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value == 0;
}

std::optional<TitleBarTheme> applyTitleBarTheme(HWND window, SetWindowAttribute setAttribute) {
    const std::optional<bool> dark = prefersDarkTitleBar();
    if (!dark || !setAttribute) return std::nullopt;
    const BOOL enabled = *dark ? TRUE : FALSE;
    constexpr DWORD useImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE, not in older SDK headers
    return TitleBarTheme{*dark, setAttribute(window, useImmersiveDarkMode, &enabled, sizeof enabled)};
}

std::optional<TitleBarTheme> applyTitleBarTheme(HWND window) {
    return applyTitleBarTheme(window, &DwmSetWindowAttribute);
}

bool isColorSetChange(LPARAM lparam) {
    const auto* name = reinterpret_cast<const wchar_t*>(lparam);
    // The lparam can be null for other setting changes. The comparison is ordinal and
    // case-sensitive.
    return name && CompareStringOrdinal(name, -1, L"ImmersiveColorSet", -1, FALSE) == CSTR_EQUAL;
}

namespace {
DPI_AWARENESS_CONTEXT awarenessOf(HWND window) {
    return window ? GetWindowDpiAwarenessContext(window) : GetThreadDpiAwarenessContext();
}
}  // namespace

bool perMonitorV2DpiAware(HWND window) {
    // Contexts are opaque handles and must be compared through this call, not with ==.
    return AreDpiAwarenessContextsEqual(awarenessOf(window), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

// Versions 1 and 2 of per-monitor awareness both give 2 here; perMonitorV2DpiAware tells them
// apart.
int dpiAwareness(HWND window) { return int(GetAwarenessFromDpiAwarenessContext(awarenessOf(window))); }

bool knowsPerMonitorV2() {
    return GetAwarenessFromDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) != DPI_AWARENESS_INVALID;
}

std::string manifestDpiAwareness() {
    wchar_t setting[64] = L"";
    SIZE_T length = 0;
    // A setting too long for the 64 characters fails the call and reads as "".
    if (!QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
                              setting, 64, &length))
        return {};
    return utf8FromUtf16(setting);
}

unsigned windowDpi(HWND window) { return GetDpiForWindow(window); }

bool applyProgramIcon(HWND window) {
    const HINSTANCE program = GetModuleHandleW(nullptr);
    // Shared: the system keeps one copy per size for the process's life.
    auto load = [program](int metricX, int metricY) {
        return static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(101), IMAGE_ICON, GetSystemMetrics(metricX),
                                             GetSystemMetrics(metricY), LR_SHARED));
    };
    const HICON large = load(SM_CXICON, SM_CYICON);
    const HICON small = load(SM_CXSMICON, SM_CYSMICON);
    // Each size is set on its own, so one failed load still leaves the other icon applied, though
    // the result is false.
    if (large) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return large && small;
}

namespace {

// Runs inside the crashed process, so it uses a stack buffer and direct system calls instead of
// the heap or the C streams, which may be damaged or locked.
LONG WINAPI logUnhandled(EXCEPTION_POINTERS* info) {
    char line[96];
    const DWORD code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
    // The line takes 62 characters, within the 96 of the buffer; an access violation prints as
    // 0xC0000005.
    const int length = wsprintfA(line, "[AppLifecycle] Exit cause: fatal error (exception 0x%08lX)\n", code);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, DWORD(length), &written, nullptr);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// The filter is process-wide and replaces the one set before.
void logUnhandledExceptions() { SetUnhandledExceptionFilter(logUnhandled); }

}  // namespace win32
#endif
