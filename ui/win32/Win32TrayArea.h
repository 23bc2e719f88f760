#pragma once

#include <string>

#include "ui/DesktopNotifier.h"
#include "ui/UmbrixView.h"
#include "ui/UmbrixWindow.h"
#include "ui/win32/WindowHandles.h"

#include <windows.h>

#include <shellapi.h>

// The notification icon's callback message to the main window.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 9002;

// The taskbar's notification area through Shell_NotifyIconW: one icon (id 100) owned by the
// main window, its picture one of the icons 131 to 147, a tooltip. The icon speaks the shell's
// version 4, so that it is reached from the keyboard as well (Win+B and the arrows; Enter or
// Space shows the window, Shift+F10 or the menu key opens the menu). A double click and the menu
// (resource 149: Show, History, Exit) go to the window's behaviour. An add that the shell refuses
// (Explorer not ready yet at logon) is tried again on a timer of the owner window for a few
// minutes, and whenever Explorer starts (again) and says so ("TaskbarCreated"), which also tells
// the window of a taskbar that was not there at its start. The desktop's notifications are the
// icon's balloons.
class CWin32TrayArea : public ITrayArea, public IDesktopNotifier {
  public:
    static constexpr UINT kIconId = 100;
    // The owner window's timer for another try, apart from the window's own timers.
    static constexpr UINT_PTR kRetryTimer = 0x7100;
    static constexpr UINT kRetryPeriodMs = 2000;
    static constexpr int kRetries = 90;

    CWin32TrayArea(HINSTANCE instance, HWND owner);
    ~CWin32TrayArea() override;
    CWin32TrayArea(const CWin32TrayArea&) = delete;
    CWin32TrayArea& operator=(const CWin32TrayArea&) = delete;
    void SetWindow(IUmbrixWindow* window) { m_window = window; }

    bool Available() override;
    void Add(int iconId) override;
    void Modify(int iconId) override;
    void SetToolTip(const std::string& text) override;
    void Remove() override;
    // A balloon from the icon; nothing while the shell has no icon.
    void Notify(const std::string& summary, const std::string& body) override;

    // The owner's messages that belong to the icon; true when the message was one of them.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The picture shown (icon id); 0 while there is no icon.
    int Picture() const { return m_bWanted ? m_picture : 0; }

  private:
    // Hands the icon to the shell; true once the shell shows it. Otherwise the timer tries again.
    bool Show();
    // Shows the icon, or starts the timer's tries when the shell refuses it.
    void TryShow();
    void OnTrayNotify(WPARAM wParam, LPARAM lParam);
    void ShowMenu(POINT at);

    HINSTANCE m_instance;
    IUmbrixWindow* m_window = nullptr;
    NOTIFYICONDATAW m_nid{};
    CMenuHandle m_menu;
    UINT m_taskbarCreated;
    int m_picture = 0;
    bool m_bWanted = false;    // added, and not removed since
    bool m_bShown = false;     // the shell has the icon
    bool m_bVersion4 = false;  // the shell speaks version 4 to the icon
    int m_nRetriesLeft = 0;
};
