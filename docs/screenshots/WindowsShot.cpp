// Draws the pictures of the Windows window (scripts/screenshot-windows): starts
// qp715-manager.exe on its simulator, waits for the modem's fields, opens the full form and
// writes what the screen shows of the window into a BMP file. With a scenario, the simulator
// plays it and the picture is the window's short form beside the note it opens (the user
// guide's: the modem's driver missing).
// Arguments: the program, the picture's path, and the scenario's.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/win32/DesktopProbe.h"
#include "ui/ControlIds.h"
#include "ui/MainDialogTable.h"

using namespace std::chrono_literals;

namespace {

// The screen's pixels in the rectangle as a 24-bit BMP file.
bool SaveScreenArea(const RECT& area, const wchar_t* path) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const std::vector<std::uint32_t> pixels = ScreenPixels(area);
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> rows(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        // The file keeps its rows from the bottom, each pixel blue, green, red.
        char* row = rows.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
            row[3 * x] = static_cast<char>(pixel & 0xFF);
            row[3 * x + 1] = static_cast<char>((pixel >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<char>((pixel >> 16) & 0xFF);
        }
    }
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(rows.size());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(reinterpret_cast<const char*>(&info), sizeof info);
    file.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    return !pixels.empty() && file.good();
}

}  // namespace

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
        return SaveScreenArea(both, arguments[2]) ? 0 : 1;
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
    return SaveScreenArea(WindowRectOf(window), arguments[2]) ? 0 : 1;
}
