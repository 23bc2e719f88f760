#pragma once

#include "ui/MessageLoop.h"

// The window's behaviour (CMyUmbrixDlg) as a view calls it: the user's actions, the timers, the
// window manager's and the notification area's notices, and the message loop's messages. A view
// needs no more of the behaviour than this; the Windows view cannot see more, as the core's time
// types and windows.h's share their names.
class IUmbrixWindow {
  public:
    virtual ~IUmbrixWindow() = default;

    // Every message of the message loop, on the window's thread.
    virtual void OnMessage(const WindowMessage& message) = 0;
    virtual void OnTimer(int id) = 0;
    virtual void OnMouseMove() = 0;
    virtual void OnMouseLeave() = 0;
    // The window was minimised or restored.
    virtual void OnSize() = 0;
    // A mouse message of the tray icon (WM_LBUTTONDBLCLK).
    virtual void OnTrayNotify(unsigned mouseMessage) = 0;
    // The tray menu's and the context menu's commands (ui/MainDialogTable.h).
    virtual void OnCommand(int id) = 0;
    // Whether a check box of the menus is checked, asked each time a menu opens.
    virtual bool IsCommandChecked(int id) = 0;
    // A notification area has come to a desktop that had none (a panel that starts after the
    // program): the tray icon can be added now.
    virtual void OnTrayAreaAppeared() = 0;
    virtual void OnBnClickedConnect() = 0;
    virtual void OnBnClickedAdvance() = 0;
    virtual void OnBnClickedAutoStart() = 0;
    virtual void OnBnClickedApply() = 0;
    virtual void OnEscape() = 0;
    // The window manager's close (the close box, Alt+F4).
    virtual void OnCloseBox() = 0;
    // A second start of the program asks this one to come to the front.
    virtual void OnActivateOtherInstance() = 0;
    // Ends the program (hanging up first), as "Exit" does.
    virtual void OnClose() = 0;
    // The user's session ends: as OnClose, returning only once the hang-up has had the port
    // released, since the process may be ended as soon as this returns.
    virtual void OnEndSession() = 0;
};
