// Checks the program's Windows parts under wine: the UTF-16 → UTF-8 path of
// the arguments, the console steps, the title-bar preference, the version
// block, icon 101 and the DPI awareness of the manifest. The start-up checks
// run win32_probe (built beside this program with the program's resources)
// as a separate process, as Explorer or a console would start the program.
// Ends with "N passed, N failed"; the exit code is 1 when anything failed.

#include "win32/win32_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs a fixed sequence of checks whose results end up in two shared counters, which main turns
// into the summary line and the exit code. Start-up behaviour is observed indirectly: runProbe
// starts a child process, passes it a report path through the environment and parses the file it
// leaves into a multimap that later checks query by key. The title bar checks work in this process
// instead, by rewriting a registry value and catching the attribute call in a recording function.
// The version and resource checks read the probe's executable as data, without running it. The
// order in main matters, because the start-up checks rely on a registry value that the title bar
// checks replace.
int passed = 0;
// Anything above zero turns the exit code into 1; a skipped check changes neither counter.
int failed = 0;

// Records a result and carries on: a failed check does not end the run, so a caller whose later
// steps depend on the result has to test it itself, as checkVersionBlock does. The detail is
// printed only on failure, so callers may build it from values that mean nothing when the check
// passes.
void check(bool ok, const std::string& what, const std::string& detail = {}) {
    if (ok) {
        ++passed;
        std::printf("ok   %s\n", what.c_str());
    } else {
        ++failed;
        std::printf("FAIL %s%s%s\n", what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
    // Redirected output may be buffered, so flushing after each line keeps the results so far
    // visible if a later check crashes or hangs.
    std::fflush(stdout);
}

void skip(const std::string& what, const std::string& why) {
    std::printf("skip %s: %s\n", what.c_str(), why.c_str());
    std::fflush(stdout);
}

// Gives two lower-case digits a byte, so "plain" becomes 706c61696e, and "-" for an empty string,
// so that an empty argument still leaves a visible token. The format has to stay the same as the
// probe's own hex, because the two texts are compared directly.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned matters here: where char is signed, 0xc3 would be negative and c >> 4 would index
    // in front of the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// Cuts at the last separator of either kind and drops it. Without a separator find_last_of gives
// npos, and the path comes back whole.
std::wstring directoryOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }

std::wstring ownPath() {
    wchar_t buffer[MAX_PATH];
    // A null module handle means the executable of the calling process. The returned length, which
    // leaves out the terminator, sets the length of the string.
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::wstring(buffer, n);
}

// ---------------------------------------------------------------------------

void checkUtf8Conversion() {
    struct Case {
        const char* name;
        const wchar_t* text;
        std::string utf8;
    };
    const wchar_t loneHigh[] = {0xD800, L'x', 0};
    const wchar_t loneLow[] = {L'a', 0xDC00, 0};
    // The expected texts are spelled as UTF-8 bytes, so the encoding of this source file has no
    // influence. U+1F600 takes two UTF-16 units on Windows and four bytes in UTF-8. One unpaired
    // surrogate is expected to empty the whole result, even though both such texts also hold an
    // ordinary letter.
    const Case cases[] = {
        {"ascii", L"plain", "plain"},
        {"latin with a space", L"\u00fc \u00f1", "\xc3\xbc \xc3\xb1"},
        {"empty", L"", ""},
        {"missing text", nullptr, ""},
        {"CJK", L"\u5e25", "\xe5\xb8\xa5"},
        {"surrogate pair", L"\U0001F600", "\xf0\x9f\x98\x80"},
        {"unpaired high surrogate", loneHigh, ""},
        {"unpaired low surrogate", loneLow, ""},
    };
    for (const Case& c : cases) {
        const std::string got = win32::utf8FromUtf16(c.text);
        check(got == c.utf8, std::string("utf8FromUtf16: ") + c.name, "got " + hex(got) + ", want " + hex(c.utf8));
    }
}

// ---------------------------------------------------------------------------

using Report = std::multimap<std::string, std::string>;

// For a key that occurs several times, find may return any of its entries, so this suits the keys
// that the probe writes once. The text for a missing key equals no expected value, so an empty
// report makes the comparisons fail instead of passing unnoticed.
std::string first(const Report& report, const std::string& key) {
    const auto it = report.find(key);
    return it == report.end() ? "(missing)" : it->second;
}

// A multimap keeps entries with equal keys in insertion order, which here is the order of the
// lines in the report. The check on the order of the arguments depends on this.
std::vector<std::string> all(const Report& report, const std::string& key) {
    std::vector<std::string> values;
    for (auto [it, end] = report.equal_range(key); it != end; ++it) values.push_back(it->second);
    return values;
}

// Under this program as its debugger: answers the debug events until the
// probe ends; false when it does not end in time.
bool debugUntilExit(const PROCESS_INFORMATION& process, DWORD& code) {
    for (;;) {
        DEBUG_EVENT event{};
        // The 30 seconds apply to each wait, not to the whole run: every event that arrives starts
        // the limit afresh.
        if (!WaitForDebugEvent(&event, 30000)) {
            // The false result leaves waited at WAIT_TIMEOUT in runProbe, which is then reported
            // as a time-out.
            TerminateProcess(process.hProcess, 1);
            return false;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                // The event hands over an open handle to the image file, and closing it is the
                // debugger's task. The process and thread handles in the same event are closed by
                // the system.
                if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXCEPTION_DEBUG_EVENT:
                // The loader's breakpoint is the debugger's; anything else is the probe's own.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                    status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                // The process stays suspended until this last event is continued, so the order is
                // fixed: take the code, continue, then wait. Waiting first would only run into the
                // time-out.
                code = event.u.ExitProcess.dwExitCode;
                ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
                WaitForSingleObject(process.hProcess, 30000);
                return true;
            // Other events, such as threads starting or DLLs unloading, need no action, but they
            // must still be continued below or the probe would stay stopped.
            default:
                break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
}

// Starts the probe with the given arguments (already quoted) in the given
// working directory and reads its report; empty when it did not finish.
Report runProbe(const std::wstring& arguments, const std::wstring& workingDirectory, const std::string& label,
                bool underDebugger = false) {
    const std::wstring dir = directoryOf(ownPath());
    const std::wstring probe = dir + L"\\win32_probe.exe";
    const std::wstring reportPath = dir + L"\\probe_report.txt";
    // Removes the report of an earlier run. If the probe ends before it writes one, opening the
    // file below fails and the result stays empty instead of showing old values.
    DeleteFileW(reportPath.c_str());
    // Set in this process because CreateProcessW gets a null environment block below, which makes
    // the child start with a copy of this environment.
    SetEnvironmentVariableW(L"PELVARO_PROBE_REPORT", reportPath.c_str());

    // The quotes keep a directory with spaces in one piece. CreateProcessW may write into the
    // command line, so it has to be a modifiable string and not a literal.
    std::wstring commandLine = L"\"" + probe + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // wine's C runtime will not reopen a stream that was never open, as a GUI
    // program's streams are when it is started without handles (Windows'
    // runtime does): under the debugger the probe gets open ones, on NUL.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // Stays invalid in the ordinary case, which also tells the code below that there is nothing to
    // close.
    HANDLE nul = INVALID_HANDLE_VALUE;
    if (underDebugger) {
        // A child receives a handle only if the handle is marked inheritable and CreateProcessW is
        // told to inherit, so both depend on underDebugger.
        nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                          OPEN_EXISTING, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    }
    PROCESS_INFORMATION process{};
    // DEBUG_ONLY_THIS_PROCESS makes the calling thread the debugger. Debug events reach only the
    // thread that created the process, so debugUntilExit has to run on this same thread.
    const BOOL started =
        CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, underDebugger,
                       underDebugger ? DEBUG_ONLY_THIS_PROCESS : 0, nullptr, workingDirectory.c_str(), &startup,
                       &process);
    // The child has its own inherited handle by now, so this one is no longer needed, whether or
    // not the start succeeded.
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) {
        check(false, label + ": the probe starts", "CreateProcessW error " + std::to_string(GetLastError()));
        return {};
    }
    // Both start with failing values, so nothing further has to be set when debugUntilExit gives
    // up.
    DWORD code = 1;
    DWORD waited = WAIT_TIMEOUT;
    if (underDebugger) {
        if (debugUntilExit(process, code)) waited = WAIT_OBJECT_0;
    } else {
        waited = WaitForSingleObject(process.hProcess, 30000);
        // After a time-out this reads STILL_ACTIVE, but then waited alone fails the check below
        // and the code is not shown.
        GetExitCodeProcess(process.hProcess, &code);
        if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    check(waited == WAIT_OBJECT_0 && code == 0, label + ": the probe finishes with exit code 0",
          waited == WAIT_OBJECT_0 ? "exit code " + std::to_string(code) : "timed out");

    Report report;
    std::ifstream in(reportPath.c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first space only: the key is a single word, while the value may hold
        // further spaces. Lines without a space are dropped.
        const size_t space = line.find(' ');
        if (space != std::string::npos) report.emplace(line.substr(0, space), line.substr(space + 1));
    }
    return report;
}

// Compares in hex, encoding the expected texts here because the probe's values arrive encoded.
// Each value is followed by a space, which hex never contains, so boundaries stay visible: "a" and
// "b" give "61 62 ", while a single "ab" gives "6162 ".
void checkArguments(const Report& report, const std::string& label, const std::vector<std::string>& expected) {
    const std::vector<std::string> got = all(report, "arg");
    std::string want;
    std::string seen;
    for (const std::string& a : expected) want += hex(a) + " ";
    for (const std::string& a : got) seen += a + " ";
    check(first(report, "args") == std::to_string(expected.size()) && seen == want,
          label + ": the arguments arrive in order as UTF-8", "got [" + seen + "], want [" + want + "]");
}

// Runs the probe four times and changes this process's own console in between, because a child can
// only attach to a console that its parent has. The report of the run without a console is kept
// for the DPI, icon and title bar checks at the end, which therefore need no run of their own.
void checkStartSteps() {
    const std::wstring dir = directoryOf(ownPath());
    wchar_t system[MAX_PATH];
    // Serves as the working directory of each run. It differs from the probe's own directory, so a
    // program directory taken from the working directory would show up as wrong.
    GetSystemDirectoryW(system, MAX_PATH);
    const std::string programDir = hex(win32::utf8FromUtf16(dir.c_str()));

    // Started from a console (a new one of this program's): the probe joins
    // it. wine gives a program started from a Unix shell a console handle
    // without a console, which AllocConsole refuses: drop it first.
    FreeConsole();
    const bool ownConsole = AllocConsole() && GetConsoleWindow() != nullptr;
    check(ownConsole, "the self test has a console to hand on", "error " + std::to_string(GetLastError()));
    // 0xDC01 is an unpaired low surrogate, so this argument is expected to arrive empty, yet not
    // to vanish. The CJK character after it shows that later arguments keep their places.
    const wchar_t badArgument[] = {L'"', 0xDC01, L'"', L' ', L'\u5e25', 0};
    const Report fromConsole =
        runProbe(std::wstring(L"--window-size=800,600 ") + badArgument, system, "from a console");
    check(first(fromConsole, "console") == "yes", "from a console: the program attaches to its console",
          "console " + first(fromConsole, "console"));
    checkArguments(fromConsole, "from a console", {"--window-size=800,600", "", "\xe5\xb8\xa5"});

    // Started as Explorer starts it: no console to attach to, no debugger.
    FreeConsole();
    // The quotes keep the space inside the first argument and make the second an empty argument
    // instead of nothing, so three are expected.
    const Report fromExplorer = runProbe(L"\"\u00fc \u00f1\" \"\" plain", system, "without a console");
    check(first(fromExplorer, "console") == "no", "without a console: the program has none",
          "console " + first(fromExplorer, "console"));
    checkArguments(fromExplorer, "without a console", {"\xc3\xbc \xc3\xb1", "", "plain"});
    check(first(fromExplorer, "program_dir") == programDir,
          "started from another working directory, the program directory is its own",
          "got " + first(fromExplorer, "program_dir") + ", want " + programDir);

    // Under a debugger without a console: a new one, showing both streams.
    const Report underDebugger = runProbe(L"plain", system, "under a debugger", true);
    // This process has had no console since the second FreeConsole, so a console seen here can
    // only be one that the probe made.
    check(first(underDebugger, "console") == "yes", "under a debugger: the program makes a console",
          "console " + first(underDebugger, "console"));
    // The probe writes these two keys only when it has a console. Otherwise first gives
    // "(missing)" and this check fails together with the one above.
    check(first(underDebugger, "console_shows_stdout") == "yes" &&
              first(underDebugger, "console_shows_stderr") == "yes",
          "under a debugger: standard output and standard error reach the new console",
          "stdout " + first(underDebugger, "console_shows_stdout") + ", stderr " +
              first(underDebugger, "console_shows_stderr"));

    // Only a space follows the quoted program name here, which has to yield no argument at all,
    // not one empty argument.
    const Report noArguments = runProbe(L"", system, "no arguments");
    checkArguments(noArguments, "no arguments", {});

    // The manifest's awareness, in effect before any window exists.
    check(first(fromExplorer, "manifest_dpi_awareness") == "PerMonitorV2",
          "the process runs with the manifest's per-monitor v2 setting",
          "setting " + first(fromExplorer, "manifest_dpi_awareness"));
    check(first(fromExplorer, "dpi_awareness") == std::to_string(int(DPI_AWARENESS_PER_MONITOR_AWARE)),
          "the process is per-monitor DPI aware", "awareness " + first(fromExplorer, "dpi_awareness"));
    // wine 8 knows no v2 context (the manifest check covers the request).
    if (GetAwarenessFromDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) == DPI_AWARENESS_INVALID)
        skip("the awareness context is per-monitor v2", "this system has no per-monitor v2 context");
    else
        check(first(fromExplorer, "dpi_per_monitor_v2") == "yes", "the awareness context is per-monitor v2");
    check(first(fromExplorer, "icon_101") == "yes", "the program loads its icon 101");
    check(first(fromExplorer, "window_icons") == "yes", "the window shows icon 101 as its large and small icon");

    // The script sets AppsUseLightTheme to 0 before anything starts.
    check(first(fromExplorer, "window") == "yes", "the probe's window is created");
    // Exactly one call is expected although the probe applies the theme twice: only its first
    // request goes through the recording function, the second one goes to the system. The size 4
    // is that of a BOOL.
    check(first(fromExplorer, "title_bar_calls") == "1" && first(fromExplorer, "title_bar_attribute") == "20" &&
              first(fromExplorer, "title_bar_size") == "4" && first(fromExplorer, "title_bar_value") == "1",
          "AppsUseLightTheme 0 asks for the dark title bar (attribute 20, TRUE)",
          "calls " + first(fromExplorer, "title_bar_calls") + ", attribute " +
              first(fromExplorer, "title_bar_attribute") + ", size " + first(fromExplorer, "title_bar_size") +
              ", value " + first(fromExplorer, "title_bar_value"));
}

// ---------------------------------------------------------------------------

const wchar_t* const personalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Holds what the latest caught call carried. value starts at -1, which is neither TRUE nor FALSE,
// so a call without usable data can be told from a request for the light title bar.
struct AttributeCall {
    int calls = 0;
    DWORD attribute = 0;
    long value = -1;
};
// Global because the signature of recordAttribute has no parameter through which a caller could
// pass its own state.
AttributeCall recorded;

// Stands in for the system's attribute function. It copies the value only when the size is exactly
// that of a BOOL, and returns S_OK, which the caller finds again in applied->result.
HRESULT WINAPI recordAttribute(HWND, DWORD attribute, LPCVOID data, DWORD size) {
    ++recorded.calls;
    recorded.attribute = attribute;
    BOOL value = 0;
    if (data && size == sizeof value) {
        std::memcpy(&value, data, sizeof value);
        recorded.value = value;
    }
    return S_OK;
}

void checkTitleBarPreference() {
    struct Case {
        const char* name;
        enum { dword, text, absent } kind;
        DWORD value;
        int calls;
        long dark;
    };
    // The column calls also tells whether a preference is expected: with 0 calls, neither
    // applyTitleBarTheme nor prefersDarkTitleBar may return a value. Only the number 0 means dark,
    // so 2 counts as light like 1, and the text "0" must not be read as the number 0.
    const Case cases[] = {
        {"AppsUseLightTheme 0: dark", Case::dword, 0, 1, TRUE},
        {"AppsUseLightTheme 1: light", Case::dword, 1, 1, FALSE},
        {"AppsUseLightTheme 2: light", Case::dword, 2, 1, FALSE},
        {"AppsUseLightTheme as text: unchanged", Case::text, 0, 0, -1},
        {"no AppsUseLightTheme: unchanged", Case::absent, 0, 0, -1},
    };
    // The user's value is put back afterwards.
    DWORD original = 0;
    // Goes in as the size of the buffer and comes back as the size of the data.
    DWORD originalSize = sizeof original;
    const bool hadOriginal = RegGetValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                                          nullptr, &original, &originalSize) == ERROR_SUCCESS;
    const HWND window = CreateWindowExW(0, L"STATIC", L"theme", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    for (const Case& c : cases) {
        // Deleting first means that nothing of the previous case's type or value is left. For the
        // absent case this is the whole set-up.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
        if (c.kind == Case::dword)
            RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_DWORD, &c.value,
                            sizeof c.value);
        if (c.kind == Case::text)
            RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_SZ, L"0", 2 * sizeof(wchar_t));
        // Back to 0 calls and value -1, so that each case is judged by its own request alone.
        recorded = {};
        const std::optional<win32::TitleBarTheme> applied = win32::applyTitleBarTheme(window, recordAttribute);
        const std::optional<bool> preference = win32::prefersDarkTitleBar();
        const bool expectedPreference = c.calls == 1;
        // What the window reports having asked for is what it asked for.
        const bool reported = applied.has_value() == expectedPreference &&
                              (!applied || (applied->dark == (c.dark == TRUE) && applied->result == S_OK));
        // For value 0 this needs one call with attribute 20 and TRUE, and a preference that holds
        // true. For the absent value the first part needs 0 calls and ignores attribute and value,
        // and both optionals must be empty.
        check(recorded.calls == c.calls && (c.calls == 0 || (recorded.attribute == 20 && recorded.value == c.dark)) &&
                  preference.has_value() == expectedPreference && (!preference || *preference == (c.dark == TRUE)) &&
                  reported,
              std::string("title bar: ") + c.name,
              "calls " + std::to_string(recorded.calls) + ", value " + std::to_string(recorded.value));
    }
    // Removes the last case's value first, so a user without the setting ends up without it again.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
    if (hadOriginal)
        RegSetKeyValueW(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_DWORD, &original, sizeof original);
    if (window) DestroyWindow(window);
}

// ---------------------------------------------------------------------------

// Only the change of the colour set (light/dark) asks the title bar again.
void checkColorSetChange() {
    struct Case {
        const wchar_t* setting;
        bool expected;
        const char* name;
    };
    // The name has to match exactly, in case and in length. A setting-change message may also
    // arrive without a name, so a null pointer has to give false and must not be read.
    const Case cases[] = {
        {L"ImmersiveColorSet", true, "ImmersiveColorSet"},
        {L"immersivecolorset", false, "another case"},
        {L"ImmersiveColorSetX", false, "a longer name"},
        {L"WindowsThemeElement", false, "another setting"},
        {L"", false, "an empty name"},
        {nullptr, false, "no name"},
    };
    for (const Case& c : cases)
        check(win32::isColorSetChange(reinterpret_cast<LPARAM>(c.setting)) == c.expected,
              std::string("setting change: ") + c.name);
}

// Reads the binary part of the block first, then its texts under the language that the block
// itself names. It returns early where the next step would have nothing to read from.
void checkVersionBlock() {
    const std::wstring probe = directoryOf(ownPath()) + L"\\win32_probe.exe";
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(probe.c_str(), &ignored);
    std::vector<char> block(size);
    // A size of 0 means that the file has no version information, and the second call is then not
    // made.
    const bool read = size > 0 && GetFileVersionInfoW(probe.c_str(), 0, size, block.data());
    check(read, "the program has a version block");
    if (!read) return;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // VerQueryValueW returns a pointer into block, not a copy, so block has to live as long as
    // fixed. Until this holds, fixed may still be null, which is why the checks below test
    // hasFixed before they read any number.
    const bool hasFixed = VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) &&
                          fixedSize >= sizeof *fixed && fixed->dwSignature == 0xFEEF04BD;
    auto numbers = [](DWORD ms, DWORD ls) {
        return std::to_string(HIWORD(ms)) + "." + std::to_string(LOWORD(ms)) + "." + std::to_string(HIWORD(ls)) +
               "." + std::to_string(LOWORD(ls));
    };
    check(hasFixed && numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS) == "1.0.12.55",
          "file version 1.0.12.55", hasFixed ? numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS) : "none");
    check(hasFixed && numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS) == "1.0.12.55",
          "product version 1.0.12.55",
          hasFixed ? numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS) : "none");
    check(hasFixed && fixed->dwFileType == VFT_APP, "the block describes an application");

    // Mirrors one entry of the translation list, two WORDs and so four bytes. The list may hold
    // several entries; only the first is used.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT translationSize = 0;
    const bool hasTranslation = VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                                               reinterpret_cast<void**>(&translations), &translationSize) &&
                                translationSize >= sizeof *translations;
    check(hasTranslation, "the block names its language");
    if (!hasTranslation) return;
    wchar_t prefix[64];
    // The name of the string table is made of both numbers, each as four hex digits. Language
    // 0x0409 with code page 0x04b0, for example, gives 040904b0.
    std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translations->language, translations->codePage);
    auto text = [&](const wchar_t* name) -> std::string {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring query = std::wstring(prefix) + name;
        if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
            return "(missing)";
        return win32::utf8FromUtf16(value);
    };
    // The texts put the last number behind a plus sign, while the binary part above holds four
    // plain numbers, so the two forms are checked separately.
    check(text(L"FileVersion") == "1.0.12+55", "FileVersion reads \"1.0.12+55\"", text(L"FileVersion"));
    check(text(L"ProductVersion") == "1.0.12+55", "ProductVersion reads \"1.0.12+55\"", text(L"ProductVersion"));
    check(text(L"ProductName") == "Pelvaro", "ProductName reads \"Pelvaro\"", text(L"ProductName"));
}

void checkResources() {
    const std::wstring probe = directoryOf(ownPath()) + L"\\win32_probe.exe";
    // Mapped as data: none of the probe's code runs, but the handle still works with the resource
    // functions.
    const HMODULE module =
        LoadLibraryExW(probe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    check(module != nullptr, "the program's resources load");
    if (!module) return;
    // The small sizes the title bar and taskbar take, and Explorer's large one.
    for (int size : {16, 32, 48, 256}) {
        const HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        // Stays 0 when any of the steps below fails, so the check then reports width 0.
        int width = 0;
        ICONINFO info{};
        // GetIconInfo creates new bitmaps that belong to the caller. Without the deletes below,
        // each size would leave them behind.
        if (icon && GetIconInfo(icon, &info)) {
            BITMAP bitmap{};
            // A black-and-white icon has no colour bitmap, so the width then comes from the mask.
            if (GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap))
                width = bitmap.bmWidth;
            if (info.hbmColor) DeleteObject(info.hbmColor);
            if (info.hbmMask) DeleteObject(info.hbmMask);
        }
        if (icon) DestroyIcon(icon);
        check(width == size, "icon 101 at " + std::to_string(size) + " px", "width " + std::to_string(width));
    }

    // The manifest the loader reads at start: resource 1 of type RT_MANIFEST.
    std::string manifest;
    // Resource data carries no terminator, so the length has to come from SizeofResource. The copy
    // in manifest stays valid after the module is freed.
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
        if (const HGLOBAL loaded = LoadResource(module, found))
            manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
    struct Setting {
        const char* name;
        const char* text;
    };
    // These are searched as plain text and not as parsed XML, so the order of attributes and the
    // spacing in the manifest have to match exactly.
    const Setting settings[] = {
        {"per-monitor v2 DPI awareness", ">PerMonitorV2</dpiAwareness>"},
        {"the invoker's execution level", "level=\"asInvoker\" uiAccess=\"false\""},
        {"Windows 10 as supported system", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
    };
    for (const Setting& setting : settings)
        check(manifest.find(setting.text) != std::string::npos, std::string("the manifest asks for ") + setting.name,
              manifest.empty() ? "no manifest" : "not found");
    FreeLibrary(module);
}

}  // namespace

int main() {
    checkUtf8Conversion();
    // First, while the preference is still the one the script set.
    checkStartSteps();
    checkTitleBarPreference();
    checkColorSetChange();
    checkVersionBlock();
    checkResources();
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
