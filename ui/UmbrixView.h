#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/AllowanceEntry.h"

// The main window as its behaviour (CMyUmbrixDlg) sees the toolkit: controls by their ids
// (ui/ControlIds.h), the window's geometry and visibility, timers, modal boxes and dialogs.
// A view only draws, forwards the user's actions and runs timers; every decision is the
// window's. One view per platform (Qt; Win32 later) and a fake one in the tests.

class CMessagesWindow;

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// How a custom text paints itself (a CCustomStatic): colour as 0xRRGGBB, the font's face, its
// height in pixels and weight (400 normal, 900 heavy). A text wraps at word boundaries and shows
// the lines that fit whole; with elide it is one line that ends in an ellipsis when it does not
// fit. Either way a text that is not shown whole is the control's tooltip.
struct TextStyle {
    std::uint32_t colour = 0x000000;
    std::string face = "Segoe UI";
    int height = 15;
    int weight = 400;
    bool italic = false;
    bool center = false;
    bool right = false;  // when not centred
    bool elide = false;
    bool operator==(const TextStyle&) const = default;
};

// What the user typed in the PUK dialog.
struct PukEntry {
    std::string puk;
    std::string newPin;
};

class IUmbrixView {
  public:
    virtual ~IUmbrixView() = default;

    // Texts: buttons, plain texts and edits take the text as their window text; custom texts
    // (CCustomStatic) paint it themselves, with nothing of an old text left behind. UTF-8.
    virtual void SetText(int id, const std::string& text) = 0;
    virtual std::string GetText(int id) = 0;
    virtual void SetTextStyle(int id, const TextStyle& style) = 0;
    virtual void ShowControl(int id, bool shown) = 0;
    virtual void EnableControl(int id, bool enabled) = 0;
    virtual bool IsChecked(int id) = 0;
    virtual void SetChecked(int id, bool checked) = 0;

    // The screen: its pixels per inch, and the area that panels and docks leave free as the
    // desktop reports it.
    virtual double DpiX() = 0;
    virtual double DpiY() = 0;
    virtual ScreenRect AvailableArea() = 0;
    // The taskbar's outer rectangle where the view sees one that the reported area may not leave
    // out yet (Windows' "Shell_TrayWnd"); nothing where the area has the panels left out.
    virtual std::optional<ScreenRect> Taskbar() = 0;
    // The window's outer rectangle (with its frame), in screen pixels.
    virtual ScreenRect WindowRect() = 0;
    // Resizes the outer rectangle, keeping the top left corner; moves it keeping the size.
    virtual void ResizeWindow(int width, int height) = 0;
    virtual void MoveWindow(int x, int y) = 0;
    virtual void ShowWindow(bool shown) = 0;
    virtual bool IsWindowShown() = 0;
    virtual bool IsMinimized() = 0;
    // Raises the window above others, gives it the focus and undoes a minimise.
    virtual void Activate() = 0;
    virtual void Restore() = 0;
    // Asks for a notice when the pointer leaves the window; false when none can be had.
    virtual bool TrackPointerLeave() = 0;
    // A normal window has a taskbar entry and the window manager's close and minimise boxes (for
    // a desktop without a notification area); otherwise it is a tool window without them. Set
    // before the window is first shown.
    virtual void SetNormalWindow(bool normal) = 0;

    // Timers by id (ui/ControlIds.h): setting one that runs starts its period again.
    virtual void SetTimer(int id, int periodMs) = 0;
    virtual void KillTimer(int id) = 0;

    // Modal boxes and dialogs; each returns when the user has closed it.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    // A question with Yes and No: true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // The PIN dialog (masked): the PIN typed (4 to 8 digits), or nothing on Cancel.
    // attemptsLeft is shown when the module told it; refused says that the last PIN sent was not
    // accepted.
    virtual std::optional<std::string> AskPin(std::optional<int> attemptsLeft, bool refused) = 0;
    // The PUK dialog (both masked): the PUK (8 digits) and a new PIN, or nothing on Cancel.
    virtual std::optional<PukEntry> AskPuk(std::optional<int> attemptsLeft) = 0;
    // The data allowance's settings dialog, filled in as given: what the user typed on OK, or
    // nothing on Cancel. The window checks it (CheckAllowanceEntry).
    virtual std::optional<AllowanceEntry> AskAllowance(const AllowanceEntry& shown) = 0;
    virtual void ShowAbout() = 0;
    // The traffic history window (not modal; a second call brings it to the front).
    virtual void ShowHistory() = 0;
    // The Messages window (not modal; a second call brings it to the front), its view attached
    // to the behaviour while it is open.
    virtual void ShowMessages(CMessagesWindow& window) = 0;
    // A box the user reads while the window goes on (not modal): it returns at once.
    virtual void ShowNotice(const std::string& text, const std::string& caption) = 0;

    // Ends the window's life (the program ends with it).
    virtual void EndDialog() = 0;
};

// The pointer's double click on the tray icon, as the notification area reports it to the
// window (OnTrayNotify).
#ifndef WM_LBUTTONDBLCLK  // windows.h has it as a macro of the same value
constexpr unsigned WM_LBUTTONDBLCLK = 0x203;
#endif

// The notification area as CTrayIcon uses it: one icon, its picture by icon id (131 to 146),
// a tooltip. Double clicks and the menu's commands go to the window (OnTrayNotify, OnCommand).
class ITrayArea {
  public:
    virtual ~ITrayArea() = default;
    // False when the desktop has no notification area: the window must then stay reachable.
    virtual bool Available() = 0;
    virtual void Add(int iconId) = 0;
    virtual void Modify(int iconId) = 0;
    virtual void SetToolTip(const std::string& text) = 0;
    virtual void Remove() = 0;
};
