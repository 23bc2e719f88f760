#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "ui/MessageLoop.h"
#include "ui/UmbrixView.h"
#include "ui/UmbrixWindow.h"
#include "ui/win32/WindowHandles.h"

#include <windows.h>
// windows.h's name for MessageBoxW; here it is the view's box. Call MessageBoxW by its name.
#undef MessageBox

class CWin32HistoryWnd;
class CWin32MessagesWnd;
class CWin32TrayArea;

// The message that wakes the window's thread for the message loop's messages.
constexpr UINT WM_LOOP_WAKE = WM_APP + 0x100;

// The main window (dialog 102) on Windows: a dialog made from the resource script, whose
// controls come from the same table as the Linux window's. It draws what the window's behaviour
// sets, routes the user's actions, the timers, the pointer's leaving, the system menu's About,
// the tray's notices and a second start's message to the behaviour's handlers, and hands the
// behaviour the message loop's messages whenever another thread posts one (PostMessageW, no
// polling). Its modal boxes and dialogs, the History window and the notices are its own.
class CWin32UmbrixView : public IUmbrixView {
  public:
    // Makes the dialog, hidden; the custom texts' window class must be registered.
    explicit CWin32UmbrixView(HINSTANCE instance);
    ~CWin32UmbrixView() override;
    CWin32UmbrixView(const CWin32UmbrixView&) = delete;
    CWin32UmbrixView& operator=(const CWin32UmbrixView&) = delete;

    HWND Window() const { return m_dialog.Get(); }
    // The loop's posts wake this window; before any other thread posts.
    void AttachLoop(CMessageLoop& loop);
    // The behaviour that handles the messages and actions; messages queued before wait for it.
    void SetWindow(IUmbrixWindow* window);
    void SetTrayArea(CWin32TrayArea* tray) { m_tray = tray; }
    // The message a second start of the program broadcasts.
    void SetActivateMessage(UINT message) { m_activateMessage = message; }

    // The thread's message loop until the window's life ends: the dialogs' keys, the pointer.
    int Run();
    bool IsEnded() const { return m_bEnded; }

    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) override;
    void SetTextStyle(int id, const TextStyle& style) override;
    void ShowControl(int id, bool shown) override;
    void EnableControl(int id, bool enabled) override;
    bool IsChecked(int id) override;
    void SetChecked(int id, bool checked) override;
    double DpiX() override;
    double DpiY() override;
    ScreenRect AvailableArea() override;
    std::optional<ScreenRect> Taskbar() override;
    ScreenRect WindowRect() override;
    void ResizeWindow(int width, int height) override;
    void MoveWindow(int x, int y) override;
    void ShowWindow(bool shown) override;
    bool IsWindowShown() override;
    bool IsMinimized() override;
    void Activate() override;
    void Restore() override;
    bool TrackPointerLeave() override;
    void SetNormalWindow(bool normal) override;
    void SetTimer(int id, int periodMs) override;
    void KillTimer(int id) override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    std::optional<std::string> AskPin(std::optional<int> attemptsLeft, bool refused) override;
    std::optional<PukEntry> AskPuk(std::optional<int> attemptsLeft) override;
    std::optional<AllowanceEntry> AskAllowance(const AllowanceEntry& shown) override;
    void ShowAbout() override;
    void ShowHistory() override;
    void ShowMessages(CMessagesWindow& window) override;
    void ShowNotice(const std::string& text, const std::string& caption) override;
    void EndDialog() override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog's messages; false for the dialog's default handling.
    bool OnDialogMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void OnInitDialog(HWND dialog);
    // Places the controls from the table in dialog units of the window's resolution, in a dialog
    // font whose units are no larger (a smaller size of its face where the template's is wider),
    // and sizes the custom texts so that the template's captions fit.
    void LayOut(HWND dialog);
    void OnCommand(int id, int notification);
    void ShowContextMenu(POINT at);
    void DispatchMessages();
    // The pointer over the window or one of its controls: moves and leaves of the whole window.
    void TrackPointer(const MSG& message);
    bool IsOurs(HWND window) const;
    HWND Control(int id) const;
    // Keys of a modeless dialog of ours; true when the message was one.
    bool IsDialogKey(MSG& message);

    HINSTANCE m_instance;
    CWindowHandle m_dialog;
    std::map<int, HWND> m_controls;
    CGdiObject<HFONT> m_dialogFont;  // when the template's does not fit the units
    IUmbrixWindow* m_window = nullptr;
    CMessageLoop* m_loop = nullptr;
    CWin32TrayArea* m_tray = nullptr;
    UINT m_activateMessage = 0;
    std::atomic<bool> m_bWakePending{false};
    HWND m_pointerWindow = nullptr;  // the window of ours whose leave notice is asked for
    bool m_bEnded = false;
    std::unique_ptr<CWin32HistoryWnd> m_history;
    std::unique_ptr<CWin32MessagesWnd> m_messages;
    std::vector<std::unique_ptr<CWindowHandle>> m_notices;
};
