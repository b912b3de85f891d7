/* Prints a file's version resource as Explorer's properties show it:
 *   read_version FILE   one "Name: value" line per field, then the type
 * Exits 1 when the file has no version resource. */
#include <stdio.h>
#include <windows.h>

static void field(const void* block, const wchar_t* name) {
    wchar_t query[96];
    wchar_t* value = NULL;
    UINT length = 0;
    swprintf(query, 96, L"\\StringFileInfo\\040904b0\\%ls", name);
    if (VerQueryValueW(block, query, (void**)&value, &length) && value)
        wprintf(L"%ls: %ls\n", name, value);
    else
        wprintf(L"%ls: (none)\n", name);
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
    if (!size) return 1;
    void* block = HeapAlloc(GetProcessHeap(), 0, size);
    if (!block || !GetFileVersionInfoW(argv[1], 0, size, block)) return 1;
    const wchar_t* names[] = {L"ProductName", L"ProductVersion", L"FileDescription", L"FileVersion",
                              L"CompanyName", L"OriginalFilename"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) field(block, names[i]);
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT fixedSize = 0;
    if (VerQueryValueW(block, L"\\", (void**)&fixed, &fixedSize) && fixed)
        wprintf(L"Type: %ls\n", fixed->dwFileType == VFT_DLL ? L"library" : fixed->dwFileType == VFT_APP ? L"program" : L"other");
    return 0;
}
