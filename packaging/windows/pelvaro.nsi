; The per-user installer: no administrator rights, into the user's programs
; folder, with a Start menu entry, the pelvaro: link scheme, an Apps &
; features entry and an uninstaller.
; makensis -INPUTCHARSET UTF8 -DVERSION=<v> -DVERSION_NUMBERS=<a.b.c.d> -DSOURCE=<laid-out folder>
;   -DFILES=<its top-level entries as Delete/RMDir lines> -DICON=<ico> -DOUTFILE=<exe> pelvaro.nsi
; The uninstaller asks whether the player's settings and saved sign-in go
; too (No unless answered); a silent run (/S) keeps them unless /REMOVEDATA
; is given.
; A 64-bit installer for the 64-bit program (and for 64-bit-only wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "Pelvaro"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Pelvaro"
InstallDirRegKey HKCU "Software\Pelvaro" "InstallDir"
BrandingText "Pelvaro ${VERSION}"
VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey "ProductName" "Pelvaro"
VIAddVersionKey "CompanyName" "Pelvaro"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Pelvaro installer"
VIAddVersionKey "LegalCopyright" "Copyright (C) Pelvaro. All rights reserved."

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

; The pictures (beside this script: makensis reads from its folder) come
; from tools/assets/make_installer_art.cpp.
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "header.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "wizard.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "wizard.bmp"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "licence.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The player starts it when they choose to.
!define MUI_FINISHPAGE_RUN "$INSTDIR\pelvaro.exe"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_WELCOME
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Vietnamese"

LangString RemoveDataQuestion ${LANG_ENGLISH} "Also remove your Pelvaro settings and saved sign-in from this computer?$\r$\n$\r$\nChoose No to keep them for a later installation."
LangString RemoveDataQuestion ${LANG_VIETNAMESE} "Xoá luôn cài đặt Pelvaro và thông tin đăng nhập đã lưu trên máy tính này?$\r$\n$\r$\nChọn Không để giữ lại cho lần cài đặt sau."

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
  ; Apps & features shows the size in KB as the installed files take it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; The player's own data: the settings (roaming application data), and the
; saved sign-in in the credential store, under the product's names and the
; bare names earlier versions used.
!macro RemoveCredential NAME
  System::Call 'advapi32::CredDeleteW(w "${NAME}", i 1, i 0) i .r0'
!macroend

Function un.RemovePlayerData
  RMDir /r "$APPDATA\Pelvaro"
  !insertmacro RemoveCredential "Pelvaro/saved_auth_credentials"
  !insertmacro RemoveCredential "Pelvaro/secure.auth_access_token"
  !insertmacro RemoveCredential "Pelvaro/secure.auth_refresh_token"
  !insertmacro RemoveCredential "saved_auth_credentials"
  !insertmacro RemoveCredential "secure.auth_access_token"
  !insertmacro RemoveCredential "secure.auth_refresh_token"
  DetailPrint "Removed the settings and the saved sign-in"
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Pelvaro.lnk"
  ; Only what the installer wrote (the folder may have been chosen with other
  ; files in it).
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "Software\Classes\pelvaro"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Pelvaro"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVEDATA" $R1
  ${If} ${Errors}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(RemoveDataQuestion)" /SD IDNO IDNO keep
  ${EndIf}
  Call un.RemovePlayerData
  keep:
SectionEnd
