// Draws the pictures of the Windows window (scripts/screenshot-windows): starts
// qp715-manager.exe on its simulator, waits for the modem's fields, opens the full form and
// writes what the screen shows of the window into a BMP file. With a scenario, the simulator
// plays it and the picture is the window's short form beside the note it opens (the user
// guide's: the modem's driver missing).
// Arguments: the program, the picture's path, and the scenario's.

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/win32/DesktopProbe.h"
#include "ui/ControlIds.h"
#include "ui/MainDialogTable.h"

using namespace std::chrono_literals;

int wmain(int count, wchar_t** arguments) {
    if (count != 3 && count != 4) {
        std::fputs("usage: windows-shot PROGRAM PICTURE.bmp [SCENARIO]\n", stderr);
        return 2;
    }
    const bool withNote = count == 4;
    CStartedProgram program(arguments[1], withNote ? L"--simulate=\"" + std::wstring(arguments[3]) +
                                                         L"\" --profile screenshot-note"
                                                   : L"--simulate --profile screenshot");
    HWND window = nullptr;
    const bool ready =
        WaitUntil([&] { return (window = program.VisibleWindow(L"" QP715_MAIN_DIALOG_CAPTION)); },
                  60s) &&
        WaitUntil([&] { return !ControlText(window, IDC_APN).empty(); }, 90s);
    if (!ready) {
        std::fputs("windows-shot: the window did not show the modem\n", stderr);
        return 1;
    }
    if (withNote) {
        // The pointer rests on a caption, so that the window stays beside its note.
        MovePointer(Centre(WindowRectOf(::GetDlgItem(window, IDC_DURATION_CAPTION))));
        HWND note = nullptr;
        if (!WaitUntil([&] { return (note = program.VisibleWindow(L"QP-715")); }, 20s)) {
            std::fputs("windows-shot: the window opened no note\n", stderr);
            return 1;
        }
        ::RedrawWindow(note, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ::SendMessageW(note, WM_NULL, 0, 0);  // once it has painted
        RECT both{};
        const RECT windowRect = WindowRectOf(window);
        const RECT noteRect = WindowRectOf(note);
        ::UnionRect(&both, &windowRect, &noteRect);
        return SaveScreenPicture(both, arguments[2]) ? 0 : 1;
    }
    // The pointer rests on a caption, so that the window stays and no button is lit.
    MovePointer(Centre(WindowRectOf(::GetDlgItem(window, IDC_MODEL_CAPTION))));
    Click(Centre(WindowRectOf(::GetDlgItem(window, IDC_ADVANCE))));
    MovePointer(Centre(WindowRectOf(::GetDlgItem(window, IDC_MODEL_CAPTION))));
    if (!WaitUntil([&] { return ControlText(window, IDC_ADVANCE) == "Hide Detail"; }, 20s)) {
        std::fputs("windows-shot: the full form did not open\n", stderr);
        return 1;
    }
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::SendMessageW(window, WM_NULL, 0, 0);  // once it has painted
    return SaveScreenPicture(WindowRectOf(window), arguments[2]) ? 0 : 1;
}
