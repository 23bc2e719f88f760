// qp715-manager for Windows: the connection manager's window and tray icon.

#include <string>
#include <vector>

#include "base/win32/WideText.h"
#include "ui/ManagerOptions.h"
#include "ui/win32/CustomStatic.h"
#include "ui/win32/ManagerProgram.h"
#include "ui/win32/SingleInstance.h"
#include "ui/win32/Win32HistoryWnd.h"
#include "ui/win32/Win32TrayArea.h"
#include "ui/win32/Win32UmbrixView.h"

#include <commctrl.h>
#include <shellapi.h>

namespace {

// Says a line to whoever started the program: on the console or into the pipe it came from,
// else in a box (a program of the window subsystem has no console of its own).
void Tell(const std::string& text, bool error) {
    const HANDLE out = ::GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        if (::GetConsoleMode(out, &mode)) {
            const std::wstring wide = Wide(text);
            ::WriteConsoleW(out, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
            return;
        }
        if (::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            return;
        }
    }
    ::MessageBoxW(nullptr, Wide(text).c_str(), L"qp715-manager",
                  MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

std::vector<std::string> Arguments() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) {
        result.push_back(Narrow(arguments[i]));
    }
    ::LocalFree(arguments);
    return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The options first: --help and --version need no window.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        ::SetConsoleOutputCP(CP_UTF8);
    }
    const ManagerParse parsed = ParseManagerOptions(Arguments());
    if (!parsed.options) {
        Tell("qp715-manager: " + parsed.error + " (see qp715-manager --help)\n", true);
        return 2;
    }
    const ManagerOptions& options = *parsed.options;
    if (options.help) {
        Tell(kManagerHelp, false);
        return 0;
    }
    if (options.version) {
        Tell("qp715-manager " QP715_VERSION "\n", false);
        return 0;
    }

    CSingleInstance single;
    switch (single.Claim()) {
        case CSingleInstance::Role::Other:
            return 0;  // the running copy comes to the front
        case CSingleInstance::Role::Taken:
            Tell(
                "qp715-manager: the name that makes sure only one copy runs in this session is "
                "held by another program; not starting\n",
                true);
            return 1;
        case CSingleInstance::Role::First:
            break;
    }
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
    ::InitCommonControlsEx(&controls);
    CCustomStatic::Register(instance);
    CWin32HistoryWnd::Register(instance);

    // Built in the order they are needed and taken down in reverse: the window's behaviour
    // (which closes its modem object and removes its icon) and the platform's services inside
    // RunManager, before the tray, the view and the loop they report to.
    CMessageLoop loop;
    CWin32UmbrixView view(instance);
    if (view.Window() == nullptr) {
        Tell("qp715-manager: the window cannot be made\n", true);
        return 1;
    }
    view.AttachLoop(loop);
    view.SetActivateMessage(single.ActivateMessage());
    CWin32TrayArea tray(instance, view.Window());
    view.SetTrayArea(&tray);
    std::string error;
    const int status = RunManager(
        options, loop, view, tray,
        [&](IUmbrixWindow* window) {
            view.SetWindow(window);
            tray.SetWindow(window);
        },
        [&view] { return view.IsEnded() ? 0 : view.Run(); }, &error);
    if (!error.empty()) {
        Tell("qp715-manager: " + error + "\n", true);
    }
    return status;
}
