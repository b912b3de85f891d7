/* The generic entries of the user's credential store, as the uninstaller
 * and the program see them:
 *   credentials list          one target name a line
 *   credentials write NAME    an entry NAME (the value "test")
 * Exits 1 when the store refuses. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>
#include <wincred.h>

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && wcscmp(argv[1], L"list") == 0) {
        DWORD count = 0;
        PCREDENTIALW* entries = NULL;
        if (!CredEnumerateW(NULL, 0, &count, &entries)) return GetLastError() == ERROR_NOT_FOUND ? 0 : 1;
        for (DWORD i = 0; i < count; ++i)
            if (entries[i]->Type == CRED_TYPE_GENERIC) wprintf(L"%ls\n", entries[i]->TargetName);
        CredFree(entries);
        return 0;
    }
    if (argc == 3 && wcscmp(argv[1], L"write") == 0) {
        CREDENTIALW entry;
        memset(&entry, 0, sizeof entry);
        entry.Type = CRED_TYPE_GENERIC;
        entry.TargetName = argv[2];
        entry.CredentialBlob = (LPBYTE) "test";
        entry.CredentialBlobSize = 4;
        entry.Persist = CRED_PERSIST_ENTERPRISE;
        return CredWriteW(&entry, 0) ? 0 : 1;
    }
    return 2;
}
