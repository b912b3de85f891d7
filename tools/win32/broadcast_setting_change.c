/* Tells every top-level window that a setting changed, as Windows does when
 * the user changes it (wine's registry tool does not):
 *   broadcast_setting_change NAME   WM_SETTINGCHANGE naming NAME
 *                                   (ImmersiveColorSet: the light/dark theme)
 *   broadcast_setting_change --colorization
 *                                   WM_DWMCOLORIZATIONCOLORCHANGED
 * Exits 0 when the broadcast went out. */
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    DWORD_PTR answer = 0;
    LRESULT sent;
    if (wcscmp(argv[1], L"--colorization") == 0)
        sent = SendMessageTimeoutW(HWND_BROADCAST, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    else
        sent = SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, (LPARAM)argv[1], SMTO_ABORTIFHUNG, 5000, &answer);
    return sent ? 0 : 1;
}
