#include "ui/win32/Win32TrayArea.h"

#include <algorithm>

#include "base/win32/WideText.h"
#include "ui/win32/CommandMenu.h"
#include "ui/win32/ResourceIds.h"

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

bool CWin32TrayArea::Available() {
    return ::FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

void CWin32TrayArea::Add(int iconId) {
    m_picture = iconId;
    m_nid.hIcon = SmallIcon(m_instance, iconId);
    m_nid.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    // A failing add is not fatal: the icon comes with the taskbar's next start.
    ::Shell_NotifyIconW(NIM_ADD, &m_nid);
    m_bAdded = true;
}

void CWin32TrayArea::Modify(int iconId) {
    if (!m_bAdded || iconId == m_picture) {
        return;
    }
    m_picture = iconId;
    m_nid.hIcon = SmallIcon(m_instance, iconId);
    m_nid.uFlags = NIF_ICON;
    ::Shell_NotifyIconW(NIM_MODIFY, &m_nid);
}

void CWin32TrayArea::SetToolTip(const std::string& text) {
    // The record holds 127 characters and the terminator: a longer tip is cut.
    CopyField(m_nid.szTip, text);
    if (m_bAdded) {
        m_nid.uFlags = NIF_TIP;
        ::Shell_NotifyIconW(NIM_MODIFY, &m_nid);
    }
}

void CWin32TrayArea::Remove() {
    if (m_bAdded) {
        ::Shell_NotifyIconW(NIM_DELETE, &m_nid);
        m_bAdded = false;
    }
}

void CWin32TrayArea::Notify(const std::string& summary, const std::string& body) {
    if (!m_bAdded) {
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

bool CWin32TrayArea::OnMessage(UINT message, WPARAM, LPARAM lParam) {
    if (message == m_taskbarCreated) {
        // Explorer started again, or for the first time since the program: its notification
        // area is empty.
        if (m_bAdded) {
            m_nid.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
            ::Shell_NotifyIconW(NIM_ADD, &m_nid);
        } else if (m_window) {
            m_window->OnTrayAreaAppeared();
        }
        return true;
    }
    if (message != WM_TRAY_NOTIFY) {
        return false;
    }
    switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDBLCLK:
            if (m_window) {
                m_window->OnTrayNotify(WM_LBUTTONDBLCLK);
            }
            break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            ShowMenu();
            break;
        default:
            break;  // a single click does nothing
    }
    return true;
}

void CWin32TrayArea::ShowMenu() {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (m_window) {
        CheckMenuCommands(m_menu.Get(), kTrayMenu,
                          [this](int id) { return m_window->IsCommandChecked(id); });
    }
    // The menu goes away when the user clicks elsewhere only if its owner is in front.
    ::SetForegroundWindow(m_nid.hWnd);
    const int command = static_cast<int>(
        ::TrackPopupMenu(::GetSubMenu(m_menu.Get(), 0),
                         TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | TPM_LEFTALIGN,
                         cursor.x, cursor.y, 0, m_nid.hWnd, nullptr));
    ::PostMessageW(m_nid.hWnd, WM_NULL, 0, 0);
    if (command != 0 && m_window) {
        m_window->OnCommand(command);
    }
}
