// Draws the user guide's pictures of the installer (scripts/screenshot-windows): runs it through
// its pages (welcome, folder, finish) and the uninstaller to its question about the settings and
// the History, which it answers No, writing each into a BMP file in the folder given.
// Arguments: the installer, the folder of the pictures.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <shlobj.h>

#include "tests/win32/DesktopProbe.h"

using namespace std::chrono_literals;

namespace {

constexpr int kDefaultButton = 1;  // Next, Install, Finish, Uninstall, Close
constexpr int kFolderField = 1019;
constexpr int kStartProgram = 1203;

bool Picture(HWND window, const std::filesystem::path& folder, const wchar_t* name) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::SendMessageW(window, WM_NULL, 0, 0);  // once it has painted
    return SaveScreenPicture(WindowRectOf(window), (folder / name).c_str());
}

void Press(HWND window, int id) {
    HWND control = nullptr;
    WaitUntil([&] { return (control = ControlWithin(window, id)) && ::IsWindowEnabled(control); },
              20s);
    Click(Centre(WindowRectOf(control)));
}

bool Fail(const char* what) {
    std::fprintf(stderr, "installer-shot: %s\n", what);
    return false;
}

bool Draw(const wchar_t* installer, const std::filesystem::path& folder) {
    CStartedProgram setup(installer, L"");
    HWND wizard = nullptr;
    if (!WaitUntil([&] { return (wizard = setup.VisibleWindow(L"QP-715 Manager Setup")); }, 60s)) {
        return Fail("the installer did not open");
    }
    Picture(wizard, folder, L"installer-welcome.bmp");
    Press(wizard, kDefaultButton);
    if (!WaitUntil([&] { return ControlWithin(wizard, kFolderField) != nullptr; }, 20s)) {
        return Fail("no folder page");
    }
    Picture(wizard, folder, L"installer-folder.bmp");
    Press(wizard, kDefaultButton);
    if (!WaitUntil([&] { return ControlText(wizard, kDefaultButton) == "&Finish"; }, 120s)) {
        return Fail("no finish page");
    }
    Picture(wizard, folder, L"installer-finish.bmp");
    Press(wizard, kStartProgram);  // the program would only say that there is no modem
    Press(wizard, kDefaultButton);
    setup.WaitForEnd(60s);

    wchar_t* programs = nullptr;
    ::SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &programs);
    const auto uninstaller = std::filesystem::path(programs) / "QP-715 Manager" / "Uninstall.exe";
    ::CoTaskMemFree(programs);
    CStartedProgram uninstall(uninstaller.wstring(), L"");
    // It runs on as a copy of itself: its windows are found by their captions.
    if (!WaitUntil(
            [&] { return (wizard = FindVisibleWindow(L"#32770", "QP-715 Manager Uninstall ")); },
            60s)) {
        return Fail("the uninstaller did not open");
    }
    Press(wizard, kDefaultButton);
    HWND question = nullptr;
    if (!WaitUntil(
            [&] { return (question = FindVisibleWindow(L"#32770", "QP-715 Manager Uninstall")); },
            60s)) {
        return Fail("the uninstaller did not ask");
    }
    Picture(question, folder, L"uninstaller-question.bmp");
    Press(question, IDNO);
    if (!WaitUntil([&] { return ControlText(wizard, kDefaultButton) == "&Close"; }, 60s)) {
        return Fail("the uninstaller did not end");
    }
    Press(wizard, kDefaultButton);
    return true;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count != 3) {
        std::fputs("usage: installer-shot INSTALLER FOLDER\n", stderr);
        return 2;
    }
    return Draw(arguments[1], arguments[2]) ? 0 : 1;
}
