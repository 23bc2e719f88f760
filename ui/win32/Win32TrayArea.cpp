#include "ui/win32/Win32TrayArea.h"

#include <algorithm>

#include "base/win32/WideText.h"
#include "ui/ControlIds.h"
#include "ui/win32/CommandMenu.h"
#include "ui/win32/ResourceIds.h"

#include <windowsx.h>

namespace {

// The text into a fixed field of the notification record, cut to fit with its terminator.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::string& text) {
    const std::wstring wide = Wide(text);
    const std::size_t length = std::min(wide.size(), N - 1);
    std::copy_n(wide.begin(), length, field);
    field[length] = L'\0';
}

HICON SmallIcon(HINSTANCE instance, int iconId) {
    // Shared: the system keeps the module's icons for as long as the module is loaded.
    return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                           ::GetSystemMetrics(SM_CXSMICON),
                                           ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

}  // namespace

CWin32TrayArea::CWin32TrayArea(HINSTANCE instance, HWND owner)
    : m_instance(instance),
      m_menu(::LoadMenuW(instance, MAKEINTRESOURCEW(IDR_TRAY_MENU))),
      m_taskbarCreated(::RegisterWindowMessageW(L"TaskbarCreated")) {
    m_nid.cbSize = sizeof m_nid;
    m_nid.hWnd = owner;
    m_nid.uID = kIconId;
    m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
}

CWin32TrayArea::~CWin32TrayArea() {
    ::KillTimer(m_nid.hWnd, kRetryTimer);
}

bool CWin32TrayArea::Available() {
    return ::FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

void CWin32TrayArea::Add(int iconId) {
    m_picture = iconId;
    m_nid.hIcon = SmallIcon(m_instance, iconId);
    m_bWanted = true;
    TryShow();
}

void CWin32TrayArea::TryShow() {
    m_bShown = false;
    m_nRetriesLeft = kRetries;
    if (!Show()) {
        ::SetTimer(m_nid.hWnd, kRetryTimer, kRetryPeriodMs, nullptr);
    }
}

bool CWin32TrayArea::Show() {
    m_nid.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    // An add that the shell carried out after its caller had stopped waiting leaves an icon that
    // refuses the next add: then it takes the record as a change.
    if (!::Shell_NotifyIconW(NIM_ADD, &m_nid) && !::Shell_NotifyIconW(NIM_MODIFY, &m_nid)) {
        return false;
    }
    m_bShown = true;
    ::KillTimer(m_nid.hWnd, kRetryTimer);
    m_nid.uVersion = NOTIFYICON_VERSION_4;
    m_bVersion4 = ::Shell_NotifyIconW(NIM_SETVERSION, &m_nid) != FALSE;
    return true;
}

void CWin32TrayArea::Modify(int iconId) {
    if (!m_bWanted || iconId == m_picture) {
        return;
    }
    m_picture = iconId;
    m_nid.hIcon = SmallIcon(m_instance, iconId);
    if (m_bShown) {
        m_nid.uFlags = NIF_ICON;
        ::Shell_NotifyIconW(NIM_MODIFY, &m_nid);
    }
}

void CWin32TrayArea::SetToolTip(const std::string& text) {
    // The record holds 127 characters and the terminator: a longer tip is cut.
    CopyField(m_nid.szTip, text);
    if (m_bShown) {
        m_nid.uFlags = NIF_TIP;
        ::Shell_NotifyIconW(NIM_MODIFY, &m_nid);
    }
}

void CWin32TrayArea::Remove() {
    ::KillTimer(m_nid.hWnd, kRetryTimer);
    if (m_bShown) {
        ::Shell_NotifyIconW(NIM_DELETE, &m_nid);
    }
    m_bWanted = false;
    m_bShown = false;
}

void CWin32TrayArea::Notify(const std::string& summary, const std::string& body) {
    if (!m_bShown) {
        return;
    }
    NOTIFYICONDATAW balloon = m_nid;
    balloon.uFlags = NIF_INFO;
    balloon.dwInfoFlags = NIIF_INFO;
    CopyField(balloon.szInfoTitle, summary);
    // A balloon needs a text: the summary stands alone when there is no more to say.
    CopyField(balloon.szInfo, body.empty() ? summary : body);
    ::Shell_NotifyIconW(NIM_MODIFY, &balloon);
}

bool CWin32TrayArea::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == m_taskbarCreated) {
        // Explorer started again, or for the first time since the program: its notification
        // area is empty.
        if (m_bWanted) {
            TryShow();
        } else if (m_window) {
            m_window->OnTrayAreaAppeared();
        }
        return true;
    }
    if (message == WM_TIMER && wParam == kRetryTimer) {
        // After the last try the icon waits for Explorer's next start.
        if (!m_bWanted || Show() || --m_nRetriesLeft <= 0) {
            ::KillTimer(m_nid.hWnd, kRetryTimer);
        }
        return true;
    }
    if (message != WM_TRAY_NOTIFY) {
        return false;
    }
    OnTrayNotify(wParam, lParam);
    return true;
}

void CWin32TrayArea::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    // Version 4: the event in the low word of lParam, the icon's id in the high word, and the
    // place the event refers to (the icon for the keyboard, the pointer for the mouse) in wParam.
    // Older shells: lParam is the mouse message itself, and the pointer tells the place.
    UINT event = static_cast<UINT>(lParam);
    POINT at{};
    if (m_bVersion4) {
        event = LOWORD(lParam);
        at = {GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)};
    } else {
        ::GetCursorPos(&at);
    }
    switch (event) {
        case WM_LBUTTONDBLCLK:
            if (m_window) {
                m_window->OnTrayNotify(WM_LBUTTONDBLCLK);
            }
            break;
        case NIN_KEYSELECT:  // Enter or Space on the icon chosen with the keyboard
            if (m_window) {
                m_window->OnCommand(ID_TRAY_SHOW);
            }
            break;
        case WM_CONTEXTMENU:  // version 4: the right button, Shift+F10 or the menu key
            ShowMenu(at);
            break;
        case WM_RBUTTONUP:
            if (!m_bVersion4) {  // version 4 follows it with WM_CONTEXTMENU
                ShowMenu(at);
            }
            break;
        default:
            break;  // a single click (NIN_SELECT in version 4) does nothing: the double click opens
    }
}

void CWin32TrayArea::ShowMenu(POINT at) {
    if (m_window) {
        CheckMenuCommands(m_menu.Get(), kTrayMenu,
                          [this](int id) { return m_window->IsCommandChecked(id); });
    }
    // The menu goes away when the user clicks elsewhere only if its owner is in front.
    ::SetForegroundWindow(m_nid.hWnd);
    const int command = static_cast<int>(
        ::TrackPopupMenu(::GetSubMenu(m_menu.Get(), 0),
                         TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | TPM_LEFTALIGN, at.x,
                         at.y, 0, m_nid.hWnd, nullptr));
    ::PostMessageW(m_nid.hWnd, WM_NULL, 0, 0);
    if (command != 0 && m_window) {
        m_window->OnCommand(command);
    }
}
