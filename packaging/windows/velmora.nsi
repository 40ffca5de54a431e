; The Windows installer: velmora.exe into Program Files, "Open Velmora here" on a folder's
; background menu, a Start menu entry that starts in the user's profile, and an uninstaller
; that takes all of it away again.
; makensis -DVERSION=x.y.z -DEXE=velmora.exe -DREADME=README.txt -DLICENSE=LICENSE -DICON=velmora.ico
;           -DSIDE=side.bmp -DOUTFILE=setup.exe  (SIDE: the welcome and finish pages' picture)
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

Name "Velmora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velmora"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
; Velmora's own name at the foot of every page, not the installer system's.
BrandingText "Velmora ${VERSION}"
; The captions in full. Each page of the interface appends its subcaption, a blank, to them; a
; page's show function puts the caption back whole (CaptionOfPage, below).
Caption "Velmora ${VERSION} Setup"
UninstallCaption "Velmora ${VERSION} Uninstall"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
; Explorer starts a folder background verb in that folder, so Velmora needs no argument.
!define FOLDER_VERB "Directory\Background\shell\Velmora"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE}"
!define MUI_WELCOMEPAGE_TEXT "Velmora turns a flat folder of numbered test files into one folder per test.$\r$\n$\r$\nAfter the installation, right-click the empty space of a folder of test files in Explorer and choose $\"Open Velmora here$\": Velmora then works in that folder.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the README"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

; Every page shows its caption without the blank its subcaption adds.
!macro CaptionOfPage
    !define MUI_PAGE_CUSTOMFUNCTION_SHOW CaptionWhole
!macroend
!macro CaptionOfUninstallPage
    !define MUI_PAGE_CUSTOMFUNCTION_SHOW un.CaptionWhole
!macroend
!insertmacro CaptionOfPage
!insertmacro MUI_PAGE_WELCOME
!insertmacro CaptionOfPage
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro CaptionOfPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro CaptionOfPage
!insertmacro MUI_PAGE_INSTFILES
!insertmacro CaptionOfPage
!insertmacro MUI_PAGE_FINISH
!insertmacro CaptionOfUninstallPage
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro CaptionOfUninstallPage
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function CaptionWhole
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:Velmora ${VERSION} Setup"
FunctionEnd
Function un.CaptionWhole
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:Velmora ${VERSION} Uninstall"
FunctionEnd

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Velmora"
VIAddVersionKey "FileDescription" "Velmora installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

Section "Velmora"
    SetRegView 64
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "/oname=velmora.exe" "${EXE}"
    File "/oname=README.txt" "${README}"
    File "/oname=LICENSE.txt" "${LICENSE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The Start menu entry starts in the profile of whoever starts it (the shell expands the
    ; variable), never in Program Files, where a Create would put test folders.
    StrCpy $OUTDIR "%USERPROFILE%"
    CreateShortcut "$SMPROGRAMS\Velmora.lnk" "$INSTDIR\velmora.exe" "" "$INSTDIR\velmora.exe" 0
    SetOutPath "$INSTDIR"

    WriteRegStr HKCR "${FOLDER_VERB}" "" "Open Velmora here"
    WriteRegStr HKCR "${FOLDER_VERB}" "Icon" '"$INSTDIR\velmora.exe",0'
    WriteRegStr HKCR "${FOLDER_VERB}\command" "" '"$INSTDIR\velmora.exe"'

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Velmora"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmora.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMajor" ${VERSION_MAJOR}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "VersionMinor" ${VERSION_MINOR}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; What the files take on disk, in KiB, as Programs and Features shows it.
    SectionGetSize 0 $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    Delete "$SMPROGRAMS\Velmora.lnk"
    DeleteRegKey HKCR "${FOLDER_VERB}"
    Delete "$INSTDIR\velmora.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The uninstaller runs from a copy of itself in a folder of the user's Temp (~nsu*.tmp), a copy
; left to be deleted at the next restart, and its folder for good: a hidden command removes
; the folder with the copy a moment after the uninstaller has ended. Only that folder: it lies
; in Temp and its name is the uninstaller's own.
Function un.onUninstSuccess
    ${GetParent} "$EXEDIR" $0
    ${GetFileName} "$EXEDIR" $1
    StrCpy $2 $1 4
    StrCmp $0 $TEMP 0 done
    StrCmp $2 "~nsu" 0 done
    SetOutPath "$TEMP"
    ExecShell "" "$SYSDIR\cmd.exe" '/c ping -n 3 127.0.0.1 > nul & rd /s /q "$EXEDIR"' SW_HIDE
done:
FunctionEnd
