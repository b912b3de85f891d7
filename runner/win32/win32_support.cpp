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
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

void attachConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) createAndAttachConsole();
}

void initializeCom() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
void uninitializeCom() { CoUninitialize(); }

std::string utf8FromUtf16(const wchar_t* text) {
    if (!text) return {};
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
    LocalFree(argv);
    return arguments;
}

std::optional<bool> prefersDarkTitleBar() {
    DWORD value = 0;
    DWORD size = sizeof value;
    const wchar_t* const key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value == 0;
}

void applyTitleBarTheme(HWND window, SetWindowAttribute setAttribute) {
    const std::optional<bool> dark = prefersDarkTitleBar();
    if (!dark || !setAttribute) return;
    const BOOL enabled = *dark ? TRUE : FALSE;
    constexpr DWORD useImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE, not in older SDK headers
    setAttribute(window, useImmersiveDarkMode, &enabled, sizeof enabled);
}

void applyTitleBarTheme(HWND window) { applyTitleBarTheme(window, &DwmSetWindowAttribute); }

bool applyProgramIcon(HWND window) {
    const HINSTANCE program = GetModuleHandleW(nullptr);
    // Shared: the system keeps one copy per size for the process's life.
    auto load = [program](int metricX, int metricY) {
        return static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(101), IMAGE_ICON, GetSystemMetrics(metricX),
                                             GetSystemMetrics(metricY), LR_SHARED));
    };
    const HICON large = load(SM_CXICON, SM_CYICON);
    const HICON small = load(SM_CXSMICON, SM_CYSMICON);
    if (large) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return large && small;
}

}  // namespace win32
#endif
