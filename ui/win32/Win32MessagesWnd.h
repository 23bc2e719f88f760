#pragma once

#include <vector>

#include "ui/MessagesWindow.h"
#include "ui/win32/WindowHandles.h"

#include <windows.h>

// The Messages window on Windows (dialog 160): the short messages in a list view (unread ones in
// bold), the chosen one's whole text, Delete, and the USSD field with Send, the answer and the
// reply row, as the window's behaviour (CMessagesWindow) says. Not modal; attached to the
// behaviour while it is open: closing it hides it and detaches it.
class CWin32MessagesWnd : public IMessagesView {
  public:
    CWin32MessagesWnd(HINSTANCE instance, HWND owner, CMessagesWindow& window);
    ~CWin32MessagesWnd() override;
    CWin32MessagesWnd(const CWin32MessagesWnd&) = delete;
    CWin32MessagesWnd& operator=(const CWin32MessagesWnd&) = delete;

    HWND Window() const { return m_dialog.Get(); }
    bool IsOpen() const { return ::IsWindowVisible(m_dialog.Get()) != FALSE; }
    // Shown (attached again if it was closed), restored and in front.
    void BringToFront();
    // The dialog's keys; true when the message was one.
    bool IsDialogKey(MSG& message);

    void ShowList(const std::vector<MessageRow>& rows, std::optional<std::size_t> chosen) override;
    void ShowMessageText(const std::string& text) override;
    void EnableDelete(bool enabled) override;
    void ShowUssdCodes(const std::vector<std::string>& codes) override;
    void ShowUssdAnswer(const std::string& text) override;
    void ShowReplyField(bool shown) override;
    void EnableSend(bool enabled) override;

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND dialog);
    bool OnNotify(const NMHDR& header);
    void OnSend();
    void Close();

    HINSTANCE m_instance;
    CMessagesWindow& m_window;
    bool m_bAttached = false;
    bool m_bFilling = false;       // the list is being filled: its selection is not the user's
    std::vector<bool> m_unread;    // per row, drawn in bold
    CGdiObject<HFONT> m_boldFont;  // the dialog's font in bold
    CWindowHandle m_dialog;
};
