#pragma once

// The Windows-only steps of the program's start, free of Qt so that they can
// be built and checked on their own (mingw-w64, under wine).

#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

namespace win32 {

enum class Console { parent, created, none };
// The parent's console when there is one, else a new one under a debugger;
// started from Explorer without a debugger the program has none.
Console attachConsole();
const char* consoleName(Console console);
void createAndAttachConsole();
// The single-threaded apartment; the result is only reported.
HRESULT initializeCom();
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
struct TitleBarTheme {
    bool dark;
    HRESULT result;  // of the attribute call
};
// The dark or light title bar from the user's preference; nothing changes
// (and nothing is returned) when the preference cannot be read.
std::optional<TitleBarTheme> applyTitleBarTheme(HWND window);
std::optional<TitleBarTheme> applyTitleBarTheme(HWND window, SetWindowAttribute setAttribute);
// Whether a WM_SETTINGCHANGE's lparam names the colour set, which Windows
// sends when the light or dark preference changes.
bool isColorSetChange(LPARAM lparam);

// True when the window (no window: the thread) is sized per monitor,
// version 2, what the manifest asks for; and its DPI_AWARENESS value.
bool perMonitorV2DpiAware(HWND window = nullptr);
int dpiAwareness(HWND window = nullptr);
// False on systems without the v2 context (wine 8): per monitor is the most
// they give.
bool knowsPerMonitorV2();
// The manifest's dpiAwareness setting as the loader took it ("" without one).
std::string manifestDpiAwareness();
// The window's DPI (96 is a scale of 1).
unsigned windowDpi(HWND window);

// The program's icon (resource 101) as the window's large and small icon,
// which Qt's own window class does not take from the program.
bool applyProgramIcon(HWND window);

// A crash names itself on standard output, as the exit's cause, before
// Windows ends the process.
void logUnhandledExceptions();

}  // namespace win32
#endif
