; The per-user installer: no administrator rights, into the user's programs
; folder, with a Start menu entry, the pelvaro: link scheme and an uninstaller.
; makensis -DVERSION=<v> -DVERSION_NUMBERS=<a.b.c.d> -DSOURCE=<laid-out folder>
;   -DFILES=<its top-level entries as Delete/RMDir lines> -DICON=<ico> -DOUTFILE=<exe> pelvaro.nsi
; A 64-bit installer for the 64-bit program (and for 64-bit-only wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "Pelvaro"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Pelvaro"
InstallDirRegKey HKCU "Software\Pelvaro" "InstallDir"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey "ProductName" "Pelvaro"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Pelvaro installer"
VIAddVersionKey "LegalCopyright" "Pelvaro"

!include "MUI2.nsh"
!define MUI_FINISHPAGE_RUN "$INSTDIR\pelvaro.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Vietnamese"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelvaro"

Section "Pelvaro"
  SetShellVarContext current
  ; An update replaces the program's own files: nothing of an older version stays.
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Pelvaro.lnk" "$INSTDIR\pelvaro.exe"
  WriteRegStr HKCU "Software\Pelvaro" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "Software\Classes\pelvaro" "" "URL:Pelvaro"
  WriteRegStr HKCU "Software\Classes\pelvaro" "URL Protocol" ""
  WriteRegStr HKCU "Software\Classes\pelvaro\DefaultIcon" "" "$INSTDIR\pelvaro.exe,0"
  WriteRegStr HKCU "Software\Classes\pelvaro\shell\open\command" "" '"$INSTDIR\pelvaro.exe" "%1"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Pelvaro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Pelvaro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pelvaro.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Pelvaro.lnk"
  ; Only what the installer wrote (the folder may have been chosen with other
  ; files in it); the player's settings and saved sign-in (in the credential
  ; store) stay for a later install.
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "Software\Classes\pelvaro"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Pelvaro"
SectionEnd
