#pragma once

// The Windows-only steps of the program's start, free of Qt so that they can
// be built and checked on their own (mingw-w64, under wine).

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
// 1 when the user's "AppsUseLightTheme" is 0, 0 when it is not, -1 when it cannot be read.
int prefersDarkTitleBar();
// Sets the dark or light title bar from the user's preference.
void applyTitleBarTheme(HWND window);

}  // namespace win32
#endif
