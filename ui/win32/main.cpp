// qp715-manager for Windows: the connection manager's window and tray icon.

#include <memory>
#include <string>
#include <vector>

#include "base/win32/WideText.h"
#include "ui/platform/ManagerProgram.h"
#include "ui/win32/CustomStatic.h"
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

// The program's Win32 part: the single-instance guard, the common controls and window classes,
// the view and the tray icon.
class CWin32Toolkit : public IManagerToolkit {
  public:
    explicit CWin32Toolkit(HINSTANCE instance) : m_instance(instance) {}

    void Tell(const std::string& text, bool error) override { ::Tell(text, error); }

    std::optional<int> Start() override {
        switch (m_single.Claim()) {
            case CSingleInstance::Role::Other:
                return 0;  // the running copy comes to the front
            case CSingleInstance::Role::Taken:
                Tell(
                    "qp715-manager: the name that makes sure only one copy runs in this session "
                    "is held by another program; not starting\n",
                    true);
                return 1;
            case CSingleInstance::Role::First:
                break;
        }
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                            ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
        ::InitCommonControlsEx(&controls);
        CCustomStatic::Register(m_instance);
        CWin32HistoryWnd::Register(m_instance);
        return std::nullopt;
    }

    bool MakeWindow(CMessageLoop& loop) override {
        m_view = std::make_unique<CWin32UmbrixView>(m_instance);
        if (m_view->Window() == nullptr) {
            Tell("qp715-manager: the window cannot be made\n", true);
            return false;
        }
        m_view->AttachLoop(loop);
        m_view->SetActivateMessage(m_single.ActivateMessage());
        m_tray = std::make_unique<CWin32TrayArea>(m_instance, m_view->Window());
        m_view->SetTrayArea(m_tray.get());
        return true;
    }
    IUmbrixView& View() override { return *m_view; }
    ITrayArea& Tray() override { return *m_tray; }

    void Attach(IUmbrixWindow* window) override {
        m_view->SetWindow(window);
        m_tray->SetWindow(window);
    }

    int Run() override { return m_view->IsEnded() ? 0 : m_view->Run(); }

    void EndWindow() override {
        if (m_view) {
            m_view->SetTrayArea(nullptr);
        }
        m_tray.reset();
        m_view.reset();
    }

  private:
    HINSTANCE m_instance;
    CSingleInstance m_single;
    std::unique_ptr<CWin32UmbrixView> m_view;
    std::unique_ptr<CWin32TrayArea> m_tray;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The options first: --help and --version need no window, only the console it came from.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        ::SetConsoleOutputCP(CP_UTF8);
    }
    CWin32Toolkit toolkit(instance);
    return RunManagerProgram(Arguments(), toolkit);
}
