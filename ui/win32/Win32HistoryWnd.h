#pragma once

#include <map>
#include <vector>

#include "ui/HistoryWindow.h"
#include "ui/win32/WindowHandles.h"

#include <windows.h>

// The traffic history window on Windows (dialog 150): two date pickers, the range's records in a
// virtual list view (rows made only when drawn, sorted by a click on a column's header), the two
// totals and a bar chart drawn with GDI, as the window's behaviour (CHistoryWindow) says;
// read-only. Not modal; closing it hides it. It has the program's icon and follows a change of
// the screen's resolution.
class CWin32HistoryWnd {
  public:
    // The chart's window class; before the first window is made.
    static bool Register(HINSTANCE instance);

    CWin32HistoryWnd(HINSTANCE instance, HWND owner);
    ~CWin32HistoryWnd();
    CWin32HistoryWnd(const CWin32HistoryWnd&) = delete;
    CWin32HistoryWnd& operator=(const CWin32HistoryWnd&) = delete;

    HWND Window() const { return m_dialog.Get(); }
    bool IsOpen() const { return ::IsWindowVisible(m_dialog.Get()) != FALSE; }
    const CHistoryWindow& Behaviour() const { return m_window; }
    // Spans every record (once the file is read), or shows the range again as it stands now.
    void ShowAll() { m_window.ShowAll(); }
    void Refresh() { m_window.Refresh(); }
    void BringToFront();
    // The dialog's keys; true when the message was one.
    bool IsDialogKey(MSG& message);

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND dialog);
    bool OnNotify(const NMHDR& header);
    // Draws what the behaviour says.
    void Show();
    // The list and the chart share what the window's height gives them.
    void Layout();
    // The screen's resolution changed (the window went to another monitor): the window takes the
    // rectangle the system suggests, and its controls, font and columns scale in proportion.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void Hide();

    // A length of the template's resolution at the window's resolution now.
    int Scaled(int length) const;
    RECT Scaled(const RECT& rect) const;

    HINSTANCE m_instance;
    // Before the dialog: its first message fills them in, at the resolution it was made for.
    UINT m_templateDpi = 96;
    UINT m_dpi = 96;
    SIZE m_initialClient{};
    std::map<int, RECT> m_origins;  // each control where the template put it
    std::vector<int> m_columnWidths;
    HFONT m_templateFont = nullptr;  // the dialog's own
    CGdiObject<HFONT> m_font;        // the template's face at another resolution
    bool m_bShowing = false;         // the pickers are being set: their notices are not the user's
    CWindowHandle m_dialog;
    CHistoryWindow m_window;  // after the dialog, which its reading reports to; ends first
};
