; The Windows installer of QP-715 Manager, built by scripts/package-windows with makensis, which
; defines:
;   VERSION    the version, as the project has it ("0.6")
;   PROGRAMS   the folder with qp715-manager.exe, qp715-cli.exe and qp715-remove-entry.exe
;   ICON       the program's icon (.ico), for the installer and the uninstaller
;   OUTFILE    the installer to write
;   SIGN       (optional) a command that signs the file named by %1 in place: the uninstaller
;              is signed before it goes into the installer
;
; Installed for the user alone (the user's programs folder, %LOCALAPPDATA%\Programs; no
; administrator rights asked for) unless the installer runs elevated, then for every user
; (Program Files); /CurrentUser installs for the user alone all the same. An install over an
; earlier one goes into the same folder and replaces the programs; the user's settings (the
; registry under HKCU\Software\Tolvane QP-715 Manager) and the traffic History
; (%LOCALAPPDATA%\qp715-manager) are left as they are. The uninstaller removes
; the programs, the Start menu shortcut, the "Apps & features" entry, the dial-up entry
; "QP-715" and the user's "Start with the desktop" value, and asks before it removes the settings and the History (a silent uninstall keeps
; them).

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "QP-715 Manager"
!define PUBLISHER "Tolvane"
; The shell's name for the program: the Start menu shortcut carries it, so that the taskbar
; keeps the program's windows and its pinned shortcut together.
!define APP_USER_MODEL_ID "Tolvane.QP715Manager"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SETTINGS_KEY "Software\Tolvane QP-715 Manager"
!define DATA_FOLDER "qp715-manager"
!define SHORTCUT "${PRODUCT}.lnk"
; "Start with the desktop" (ui/win32): the user's Run value, and Task Manager's switch for it.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define RUN_VALUE "QP-715 Manager"
; The running program holds this event (ui/win32/SingleInstance.cpp): its files cannot be
; replaced or removed while it runs.
!define RUNNING_EVENT "Local\QP-715"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=1033 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1033 FileDescription "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 LegalCopyright "MIT licence"

!ifdef SIGN
    !uninstfinalize '${SIGN} "%1"' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, the connection manager for the QP-715 USB LTE modem.$\r$\n$\r$\nAn earlier version is replaced; your settings and your traffic History stay.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\qp715-manager.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Stops the installer or the uninstaller while the program runs, until the user has ended it
; (a silent run ends with exit status 2).
!macro REFUSE_WHILE_RUNNING
    ${Do}
        System::Call 'kernel32::OpenEventW(i 0x00100000, i 0, w "${RUNNING_EVENT}") p.r0'
        ${If} $0 P= 0
            ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${PRODUCT} is running. End it with $\"Exit$\" in its tray icon's menu, then choose Retry." \
            /SD IDCANCEL IDRETRY +3
        SetErrorLevel 2
        Quit
    ${Loop}
!macroend

; Gives the shortcut the program's AppUserModelID (the shortcut's property store, through COM:
; NSIS has no instruction for it).
!macro SET_APP_USER_MODEL_ID LINK
    !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
    ${If} $0 P<> 0
        ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
        ${If} $1 P<> 0
            ${IPersistFile::Load} $1 '("${LINK}",${STGM_READWRITE}).r2'
            ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r3)'
            ${If} $2 = 0
            ${AndIf} $3 P<> 0
                System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r4'
                System::Call '*(&w64 "${APP_USER_MODEL_ID}")p.r5'
                System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,$5)p.r6'
                ${IPropertyStore::SetValue} $3 '($4,$6).r7'
                ${IPropertyStore::Commit} $3 ".r8"
                ${If} $7 = 0
                ${AndIf} $8 = 0
                    ${IPersistFile::Save} $1 '("${LINK}",1)'
                ${Else}
                    DetailPrint "The shortcut keeps no AppUserModelID here."
                ${EndIf}
                System::Free $4
                System::Free $5
                System::Free $6
            ${EndIf}
            ${If} $3 P<> 0
                ${IUnknown::Release} $3 ""
            ${EndIf}
            ${IUnknown::Release} $1 ""
        ${EndIf}
        ${IUnknown::Release} $0 ""
    ${EndIf}
!macroend

; 1 on the stack when the process runs with its token elevated (TokenElevation), else 0.
!macro ELEVATED_FUNCTION PREFIX
Function ${PREFIX}Elevated
    System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r1) i .r2' ; TOKEN_QUERY
    StrCpy $3 0
    ${If} $2 <> 0
        System::Call 'advapi32::GetTokenInformation(p r1, i 20, *i .r3, i 4, *i .r4) i .r2' ; TokenElevation
        System::Call 'kernel32::CloseHandle(p r1)'
        ${If} $2 = 0
            StrCpy $3 0
        ${EndIf}
    ${EndIf}
    Push $3
FunctionEnd
!macroend
!insertmacro ELEVATED_FUNCTION ""
!insertmacro ELEVATED_FUNCTION "un."

Function .onInit
    SetRegView 64
    ; Elevated (an administrator's full rights): for every user, unless /CurrentUser is given;
    ; otherwise for this user.
    Call Elevated
    Pop $0
    ${GetParameters} $2
    ClearErrors
    ${GetOptions} $2 "/CurrentUser" $3
    ${IfNot} ${Errors}
        StrCpy $0 0
    ${EndIf}
    ${If} $0 = 1
        SetShellVarContext all
        StrCpy $1 "$PROGRAMFILES64"
    ${Else}
        SetShellVarContext current
        GetKnownFolderPath $1 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB} ; FOLDERID_UserProgramFiles
        ${If} $1 == ""
            StrCpy $1 "$LOCALAPPDATA\Programs"
        ${EndIf}
    ${EndIf}
    ; /D= on the command line comes first, then the folder of an earlier install.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        StrCpy $INSTDIR "$1\${PRODUCT}"
    ${EndIf}
    !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    File "${PROGRAMS}\qp715-manager.exe"
    File "${PROGRAMS}\qp715-cli.exe"
    File "${PROGRAMS}\qp715-remove-entry.exe"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\qp715-manager.exe" "" \
        "$INSTDIR\qp715-manager.exe" 0 SW_SHOWNORMAL "" "${PRODUCT}"
    !insertmacro SET_APP_USER_MODEL_ID "$SMPROGRAMS\${SHORTCUT}"

    ; "Apps & features": per user under HKCU, for every user under HKLM.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\qp715-manager.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    SetRegView 64
    ; The uninstaller of an install for every user is the one that HKLM names.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        SetShellVarContext all
        Call un.Elevated
        Pop $1
        ${If} $1 <> 1
            MessageBox MB_OK|MB_ICONSTOP \
                "${PRODUCT} is installed for every user: uninstall it as an administrator." \
                /SD IDOK
            SetErrorLevel 5 ; ERROR_ACCESS_DENIED
            Quit
        ${EndIf}
    ${Else}
        SetShellVarContext current
    ${EndIf}
    !insertmacro REFUSE_WHILE_RUNNING
FunctionEnd

Section "Uninstall"
    ; The dial-up entry, while its helper is still there.
    nsExec::Exec '"$INSTDIR\qp715-remove-entry.exe"'
    Pop $0
    ${If} $0 != 0
        DetailPrint "The dial-up entry $\"QP-715$\" could not be removed (error $0)."
    ${EndIf}

    Delete "$SMPROGRAMS\${SHORTCUT}"
    Delete "$INSTDIR\qp715-manager.exe"
    Delete "$INSTDIR\qp715-cli.exe"
    Delete "$INSTDIR\qp715-remove-entry.exe"
    Delete "$INSTDIR\Uninstall.exe"
    ; Only when empty: the folder may hold files of the user's.
    RMDir "$INSTDIR"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; The desktop would start a program that is gone.
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    DeleteRegValue HKCU "${RUN_APPROVED_KEY}" "${RUN_VALUE}"

    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
        "Remove your ${PRODUCT} settings and your traffic History as well?$\r$\n$\r$\nChoose No to keep them for a later install." \
        /SD IDNO IDNO done
    ; They are the user's own, whichever way the program was installed.
    SetShellVarContext current
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    RMDir /r "$LOCALAPPDATA\${DATA_FOLDER}"
    done:
SectionEnd
