#pragma once

// The C entry table through which the native program (runner/) drives the
// app library it loads from its "data" folder. Plain C types only: the
// program and the library agree on Qt, nothing else. Pointers typed void*
// are a QApplication* (application) and QWidget* (view, host window).

#ifdef __cplusplus
extern "C" {
#endif

#define PELVARO_APP_ENTRY_VERSION 2
#define PELVARO_APP_ENTRY_SYMBOL "pelvaro_app_entry"

typedef struct PelvaroProject {
    const char* assetsPath;   // data/assets beside the program (absolute)
    const char* libraryPath;  // data/app.so (absolute)
    int argc;                 // entry arguments: the program's, without its name
    const char* const* argv;  // UTF-8
} PelvaroProject;

// Why the program is ending, as the program learns it (noteExitCause).
enum {
    PELVARO_EXIT_WINDOW_CLOSED = 1,
    PELVARO_EXIT_SIGNAL = 2,
    PELVARO_EXIT_FATAL_ERROR = 3,
    PELVARO_EXIT_SESSION_END = 4
};

typedef struct PelvaroAppEntry {
    unsigned version;
    // The application object; argc and argv must outlive it.
    void* (*createApplication)(int* argc, char** argv);
    // Before any window: 1 when a running instance took this launch's link
    // (the program then leaves with 0).
    int (*handOverToRunningInstance)(const PelvaroProject* project);
    // The view at a client size; null when the app cannot run from these
    // assets (no bundled fonts).
    void* (*createView)(int width, int height, const PelvaroProject* project);
    // Registers one native plugin by name; writes one line about it into
    // message (at most size bytes, zero-terminated) and returns 0 on success.
    int (*registerPlugin)(void* view, void* hostWindow, const char* name, char* message, int size);
    void (*reloadFonts)(void* view);
    // Called once, after the view's first frame.
    void (*setFirstFrameCallback)(void* view, void (*callback)(void* context), void* context);
    void (*destroyView)(void* view);
    void (*destroyApplication)(void* application);
    // Logs the exit's cause (a PELVARO_EXIT_ value; detail may be null)
    // before the program starts ending; only the first cause counts.
    void (*noteExitCause)(int cause, const char* detail);
} PelvaroAppEntry;

typedef const PelvaroAppEntry* (*PelvaroAppEntryFunction)(void);

const PelvaroAppEntry* pelvaro_app_entry(void);

#ifdef __cplusplus
}
#endif
