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
// main window, its picture one of the icons 131 to 147, a tooltip. A double click and the menu
// (resource 149) go to the window's behaviour. The icon comes back when Explorer starts again
// (the "TaskbarCreated" message), which also tells the window of a taskbar that was not there
// at its start. The desktop's notifications are the icon's balloons.
class CWin32TrayArea : public ITrayArea, public IDesktopNotifier {
  public:
    static constexpr UINT kIconId = 100;

    CWin32TrayArea(HINSTANCE instance, HWND owner);
    void SetWindow(IUmbrixWindow* window) { m_window = window; }

    bool Available() override;
    void Add(int iconId) override;
    void Modify(int iconId) override;
    void SetToolTip(const std::string& text) override;
    void Remove() override;
    // A balloon from the icon; nothing while there is no icon.
    void Notify(const std::string& summary, const std::string& body) override;

    // The owner's messages that belong to the icon; true when the message was one of them.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The picture shown (icon id); 0 while there is no icon.
    int Picture() const { return m_bAdded ? m_picture : 0; }

  private:
    void ShowMenu();

    HINSTANCE m_instance;
    IUmbrixWindow* m_window = nullptr;
    NOTIFYICONDATAW m_nid{};
    CMenuHandle m_menu;
    UINT m_taskbarCreated;
    int m_picture = 0;
    bool m_bAdded = false;
};
