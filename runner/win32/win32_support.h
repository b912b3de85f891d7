#pragma once

// The Windows-only steps of the program's start, free of Qt so that they can
// be built and checked on their own (mingw-w64, under wine).

#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

namespace win32 {

// The parent's console when there is one, else a new one under a debugger;
// started from Explorer without a debugger the program has none.
void attachConsole();
void createAndAttachConsole();
void initializeCom();
void uninitializeCom();
// The process's arguments without the program name, as UTF-8; an argument
// that is not valid UTF-16 becomes "" at its place.
std::vector<std::string> commandLineArguments();
std::string utf8FromUtf16(const wchar_t* text);
// True when the user's "AppsUseLightTheme" is 0, false when it is another
// value, nothing when it cannot be read.
std::optional<bool> prefersDarkTitleBar();

// DwmSetWindowAttribute's shape; the checks hand in a recorder.
using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
// The dark or light title bar from the user's preference; nothing changes
// when the preference cannot be read.
void applyTitleBarTheme(HWND window);
void applyTitleBarTheme(HWND window, SetWindowAttribute setAttribute);

// The program's icon (resource 101) as the window's large and small icon,
// which Qt's own window class does not take from the program.
bool applyProgramIcon(HWND window);

}  // namespace win32
#endif
