/*
 * Carries out the main window's view on Windows: a modeless dialog whose controls are placed from
 * MainDialogTemplate, and the thread's message loop. The constructor creates the dialog with this
 * object in DWLP_USER. DialogProc passes each message through OnDialogMessage, which offers it
 * first to the tray icon, then checks for the other-instance message, then turns commands, timers,
 * sizing and session end into calls on the IUmbrixWindow behaviour. The behaviour drives the
 * window back through the control, geometry, timer and box methods, all keyed by template ids
 * through m_controls. The program's own queued messages arrive through AttachLoop's wake-up post
 * and DispatchMessages. EndDialog marks the view ended, drops its other windows and posts the quit
 * that Run returns on.
 */
#include "ui/win32/Win32UmbrixView.h"

#include <algorithm>

#include "base/win32/WideText.h"
#include "ui/DialogTemplate.h"
#include "ui/WindowPlace.h"
#include "ui/win32/AboutBox.h"
#include "ui/win32/AllowanceDialog.h"
#include "ui/win32/CodeDialogs.h"
#include "ui/win32/CommandMenu.h"
#include "ui/win32/CustomStatic.h"
#include "ui/win32/DialogWindows.h"
#include "ui/win32/NoticeBox.h"
#include "ui/win32/ProgramIcon.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/Win32HistoryWnd.h"
#include "ui/win32/Win32MessagesWnd.h"
#include "ui/win32/Win32TrayArea.h"

namespace {

// Casting to short keeps the sign of coordinates on monitors left of or above the primary one:
// 0xFFF6 becomes -10. It also keeps the (-1, -1) that marks a menu opened from the keyboard.
POINT PointOf(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// Turns edges into an origin and a size: {10, 20, 110, 70} becomes x 10, y 20, width 100, height
// 50.
ScreenRect ScreenRectOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

// m_dialog gets the handle only after CreateDialogParamW returns, so OnInitDialog and LayOut work
// on the handle passed to them.
CWin32UmbrixView::CWin32UmbrixView(HINSTANCE instance) : m_instance(instance) {
    m_dialog.Reset(::CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, DialogProc,
                                        reinterpret_cast<LPARAM>(this)));
}

CWin32UmbrixView::~CWin32UmbrixView() {
    // The wake-up is cleared first, since its lambda captures this and posts to the dialog. The
    // history, messages and notice windows then go before the main dialog.
    if (m_loop) {
        m_loop->SetWakeUp(nullptr);
    }
    m_history.reset();
    m_messages.reset();
    m_notices.clear();
}

INT_PTR CALLBACK CWin32UmbrixView::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<CWin32UmbrixView*>(lParam)->OnInitDialog(dialog);
        return FALSE;  // the window's behaviour sets the focus when it shows the window
    }
    auto* self = reinterpret_cast<CWin32UmbrixView*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    LRESULT result = 0;
    // Anything OnDialogMessage does not take gets the dialog's default handling. What it does take
    // returns its result through DWLP_MSGRESULT.
    if (self == nullptr || !self->OnDialogMessage(message, wParam, lParam, &result)) {
        return FALSE;
    }
    ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

void CWin32UmbrixView::OnInitDialog(HWND dialog) {
    // The controls in template order: the table's ids, also those the template has none for.
    const auto& controls = MainDialogTemplate().controls;
    // Pairs the table's entries with the dialog's children in their creation order. Once the
    // children run out, every later id maps to null, and Control then returns null for it.
    HWND child = ::GetWindow(dialog, GW_CHILD);
    for (const TemplateControl& control : controls) {
        m_controls[control.id] = child;
        child = child ? ::GetWindow(child, GW_HWNDNEXT) : nullptr;
    }
    // The group boxes frame what lies in their area: beneath it.
    for (const TemplateControl& control : controls) {
        // The group boxes are sent to the bottom only after the pairing loop, because an earlier
        // move would change the GW_HWNDNEXT order that the pairing walks.
        if (control.kind == TemplateControl::Kind::GroupBox) {
            ::SetWindowPos(m_controls[control.id], HWND_BOTTOM, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    LayOut(dialog);
    // The About box on the system menu.
    if (HMENU system = ::GetSystemMenu(dialog, FALSE)) {
        wchar_t about[64];
        // Without the string, LoadStringW returns 0 and the system menu gets neither the separator
        // nor the item. A longer text is cut to the 64-character buffer.
        if (::LoadStringW(m_instance, IDS_ABOUTBOX, about, 64) > 0) {
            ::AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(system, MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetProgramIcon(dialog, m_instance, ::GetDpiForWindow(dialog));
}

// Sizes every control from the template's dialog units at the window's DPI. If the template font
// does not fit those units, LayOut takes the largest smaller size of the same face that does, down
// to 6 pixels. With lfHeight -12 it tries -11, -10 and so on to -6; if none fits, the template
// font stays.
void CWin32UmbrixView::LayOut(HWND dialog) {
    const auto dpi = static_cast<double>(::GetDpiForWindow(dialog));
    const DialogUnits units = DialogUnits::ForDpi(dpi, dpi);
    // One device context serves every measurement in the lambda; it is released only after the
    // font search ends.
    const HDC dc = ::GetDC(dialog);
    const auto covers = [&](HFONT font) {
        const CSelection selected(dc, font);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        SIZE letters{};
        ::GetTextExtentPoint32W(dc, Wide(DialogUnits::kLetters).c_str(), 52, &letters);
        return units.Covers(letters.cx, metrics.tmHeight);
    };
    const auto templateFont = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    HFONT font = templateFont;
    if (!covers(templateFont)) {
        LOGFONTW face{};
        ::GetObjectW(templateFont, sizeof face, &face);
        for (int height = std::abs(face.lfHeight) - 1; height >= 6; --height) {
            face.lfHeight = -height;
            CGdiObject<HFONT> smaller(::CreateFontIndirectW(&face));
            if (covers(smaller.Get())) {
                m_dialogFont = std::move(smaller);
                font = m_dialogFont.Get();
                break;
            }
        }
    }
    ::ReleaseDC(dialog, dc);
    std::vector<std::pair<HWND, std::string>> captions;
    for (const TemplateControl& control : MainDialogTemplate().controls) {
        // The control's template position and size are converted to pixels through the units for
        // the window's DPI.
        const HWND window = m_controls[control.id];
        ::SetWindowPos(window, nullptr, units.X(control.x), units.Y(control.y),
                       units.X(control.width), units.Y(control.height),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        // Custom text controls draw their own captions and take no WM_SETFONT. Their non-empty
        // captions are gathered so that a single scale factor fits all of them.
        if (control.kind == TemplateControl::Kind::CustomText) {
            if (!control.text.empty()) {
                captions.emplace_back(window, control.text);
            }
        } else {
            ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    }
    // The common factor goes to every custom static among the controls, including those whose
    // caption was empty.
    const double factor = CCustomStatic::CaptionFactor(dialog, captions);
    for (const auto& [id, window] : m_controls) {
        if (CCustomStatic* custom = CCustomStatic::Of(window)) {
            custom->SetSizeFactor(factor);
        }
    }
}

void CWin32UmbrixView::AttachLoop(CMessageLoop& loop) {
    m_loop = &loop;
    const HWND dialog = m_dialog.Get();
    // If three wake-ups come before the dialog handles the first, only one WM_LOOP_WAKE is posted.
    // DispatchMessages clears the flag and takes all three queued messages.
    loop.SetWakeUp([this, dialog] {
        // One wake-up at a time: it takes every message queued when it is handled.
        if (!m_bWakePending.exchange(true)) {
            ::PostMessageW(dialog, WM_LOOP_WAKE, 0, 0);
        }
    });
}

void CWin32UmbrixView::SetWindow(IUmbrixWindow* window) {
    m_window = window;
    if (!window) {
        // Messages are queued while no window is set, and DispatchMessages takes none of them
        // until there is one.
        m_messages.reset();  // its behaviour is the window's, which goes
    }
    if (m_loop && window) {
        // Setting the flag before the post keeps the loop's wake-up from posting a second message
        // for the same dispatch.
        m_bWakePending = true;
        ::PostMessageW(m_dialog.Get(), WM_LOOP_WAKE, 0, 0);
    }
}

void CWin32UmbrixView::DispatchMessages() {
    m_bWakePending = false;  // before taking the queue: a later post wakes the window again
    if (m_loop && m_window) {
        m_loop->DispatchPending([this](const WindowMessage& message) {
            // The window is checked again for each message, so messages taken after it is cleared
            // are dropped, not handled.
            if (m_window) {
                m_window->OnMessage(message);
            }
        });
    }
}

bool CWin32UmbrixView::OnDialogMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT* result) {
    // The tray icon comes first, even before a window is set, so its retry timer and the
    // TaskbarCreated message are always handled.
    if (m_tray && m_tray->OnMessage(message, wParam, lParam)) {
        return true;
    }
    // The check for zero matters because the tray menu posts WM_NULL, which is message 0. Without
    // it, an unregistered activation message would turn that post into an activation.
    if (message == m_activateMessage && m_activateMessage != 0) {
        if (m_window && !m_bEnded) {
            m_window->OnActivateOtherInstance();
        }
        return true;
    }
    // Without a behaviour, only the tray and activation messages above are handled.
    if (m_window == nullptr) {
        return false;
    }
    switch (message) {
        case WM_LOOP_WAKE:
            DispatchMessages();
            return true;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return true;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of wParam, so they are masked off before the
            // comparison.
            if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
                m_window->OnCommand(ID_TRAY_ABOUT);
                return true;
            }
            return false;
        case WM_CLOSE:
            // The close box and Alt+F4: the behaviour decides (it ends only through EndDialog).
            m_window->OnCloseBox();
            return true;
        case WM_TIMER:
            m_window->OnTimer(static_cast<int>(wParam));
            return true;
        case WM_SIZE:
            m_window->OnSize();
            // Returns false so the dialog's default sizing still runs after the behaviour hears of
            // the new size.
            return false;
        case WM_CONTEXTMENU:
            ShowContextMenu(PointOf(lParam));
            return true;
        case WM_DPICHANGED: {
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(m_dialog.Get(), nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            LayOut(m_dialog.Get());
            // The low word of wParam carries the new DPI, which the icon is loaded for.
            SetProgramIcon(m_dialog.Get(), m_instance, LOWORD(wParam));
            return true;
        }
        case WM_ENDSESSION:
            // The user logs off: the connection is hung up and the program ends as with Exit.
            if (wParam && !m_bEnded) {
                m_window->OnEndSession();
            }
            *result = 0;
            return true;
        default:
            return false;
    }
}

void CWin32UmbrixView::OnCommand(int id, int notification) {
    switch (id) {
        case IDC_CONNECT:
        case IDC_ADVANCE:
        case IDC_APPLY:
        case IDC_AUTO_START:
            // Other notices from these buttons, such as focus changes, are ignored.
            if (notification != BN_CLICKED) {
                return;
            }
            if (id == IDC_CONNECT) {
                m_window->OnBnClickedConnect();
            } else if (id == IDC_ADVANCE) {
                m_window->OnBnClickedAdvance();
            } else if (id == IDC_APPLY) {
                m_window->OnBnClickedApply();
            } else {
                m_window->OnBnClickedAutoStart();
            }
            break;
        case IDCANCEL:  // Escape
            m_window->OnEscape();
            break;
        case IDOK:  // Enter ends nothing
            break;
        default:
            // A notification code of 0 marks a menu as the source; an accelerator sends 1 and a
            // control sends its own code.
            if (notification == 0 && IsMenuCommand(id)) {
                m_window->OnCommand(id);
            }
            break;
    }
}

void CWin32UmbrixView::ShowContextMenu(POINT at) {
    if (at.x == -1 && at.y == -1) {  // from the keyboard: at the window's corner
        RECT window{};
        ::GetWindowRect(m_dialog.Get(), &window);
        at = {window.left + 10, window.top + 10};
    }
    const CMenuHandle menu(MakeCommandMenu(kContextMenu));
    CheckMenuCommands(menu.Get(), kContextMenu,
                      [this](int id) { return m_window->IsCommandChecked(id); });
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, so it reaches the
    // behaviour directly. The return is 0 when the menu is dismissed.
    const int command = static_cast<int>(::TrackPopupMenu(
        menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, m_dialog.Get(), nullptr));
    if (command != 0) {
        m_window->OnCommand(command);
    }
}

int CWin32UmbrixView::Run() {
    MSG message{};
    // GetMessageW returns 0 on WM_QUIT and -1 on failure, and either one ends the loop. The exit
    // code is the wParam that PostQuitMessage gave WM_QUIT.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The pointer is followed for every message, including those a dialog then takes as a key.
        TrackPointer(message);
        if (!IsDialogKey(message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

bool CWin32UmbrixView::IsOurs(HWND window) const {
    return window != nullptr &&
           (window == m_dialog.Get() || ::IsChild(m_dialog.Get(), window) != FALSE);
}

void CWin32UmbrixView::TrackPointer(const MSG& message) {
    if (m_window == nullptr || m_bEnded || !IsOurs(message.hwnd)) {
        return;
    }
    // Only the window's own controls count: a move over another program's window is ignored.
    if (message.message == WM_MOUSEMOVE) {
        m_pointerWindow = message.hwnd;
        m_window->OnMouseMove();
    } else if (message.message == WM_MOUSELEAVE && message.hwnd == m_pointerWindow) {
        // Onto another control of the window is no leaving: the notice moves with the pointer.
        POINT cursor{};
        ::GetCursorPos(&cursor);
        const HWND under = ::WindowFromPoint(cursor);
        // When the pointer moves from one of the window's controls onto another, leave tracking is
        // set on the new control and the behaviour hears no leave.
        if (IsOurs(under) && under != message.hwnd) {
            m_pointerWindow = under;
            TrackPointerLeave();
        } else {
            m_pointerWindow = nullptr;
            m_window->OnMouseLeave();
        }
    }
}

bool CWin32UmbrixView::TrackPointerLeave() {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    // With no control under the pointer, the whole dialog is tracked.
    track.hwndTrack = m_pointerWindow ? m_pointerWindow : m_dialog.Get();
    return ::TrackMouseEvent(&track) != FALSE;
}

// Offers the message to the main dialog, then the history, then the messages window, then each
// notice box. Each IsDialogMessageW takes only what belongs to its own dialog.
bool CWin32UmbrixView::IsDialogKey(MSG& message) {
    if (::IsDialogMessageW(m_dialog.Get(), &message)) {
        return true;
    }
    if (m_history && m_history->IsDialogKey(message)) {
        return true;
    }
    if (m_messages && m_messages->IsDialogKey(message)) {
        return true;
    }
    return std::any_of(m_notices.begin(), m_notices.end(), [&](const auto& notice) {
        // Closed notice boxes keep their entries until the next ShowNotice prunes them; IsWindow
        // skips them until then.
        return ::IsWindow(notice->Get()) && ::IsDialogMessageW(notice->Get(), &message);
    });
}

HWND CWin32UmbrixView::Control(int id) const {
    const auto found = m_controls.find(id);
    // An id that is not in the template gives null, which every setter below checks for or passes
    // on.
    return found == m_controls.end() ? nullptr : found->second;
}

void CWin32UmbrixView::SetText(int id, const std::string& text) {
    const HWND control = Control(id);
    // A custom static keeps and draws its own text, so its window text is not used.
    if (CCustomStatic* custom = CCustomStatic::Of(control)) {
        custom->SetText(text);
    } else if (control) {
        ::SetWindowTextW(control, Wide(text).c_str());
    }
}

std::string CWin32UmbrixView::GetText(int id) {
    const HWND control = Control(id);
    if (const CCustomStatic* custom = CCustomStatic::Of(control)) {
        return custom->Text();
    }
    return control ? Narrow(WindowText(control)) : std::string();
}

void CWin32UmbrixView::SetTextStyle(int id, const TextStyle& style) {
    if (CCustomStatic* custom = CCustomStatic::Of(Control(id))) {
        custom->SetStyle(style);
    }
}

void CWin32UmbrixView::ShowControl(int id, bool shown) {
    if (const HWND control = Control(id)) {
        ::ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    }
}

void CWin32UmbrixView::EnableControl(int id, bool enabled) {
    if (const HWND control = Control(id)) {
        ::EnableWindow(control, enabled);
    }
}

bool CWin32UmbrixView::IsChecked(int id) {
    const HWND control = Control(id);
    return control && ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CWin32UmbrixView::SetChecked(int id, bool checked) {
    if (const HWND control = Control(id)) {
        ::SendMessageW(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// GetDpiForWindow gives one value for both axes, so DpiX and DpiY always agree.
double CWin32UmbrixView::DpiX() {
    return ::GetDpiForWindow(m_dialog.Get());
}

double CWin32UmbrixView::DpiY() {
    return ::GetDpiForWindow(m_dialog.Get());
}

ScreenRect CWin32UmbrixView::AvailableArea() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(m_dialog.Get(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    return ScreenRectOf(monitor.rcWork);
}

std::optional<ScreenRect> CWin32UmbrixView::Taskbar() {
    const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    RECT bar{};
    // A missing or hidden taskbar gives nullopt, and FreeArea then works from the work area alone.
    if (!taskbar || !::IsWindowVisible(taskbar) || !::GetWindowRect(taskbar, &bar)) {
        return std::nullopt;
    }
    return ScreenRectOf(bar);
}

ScreenRect CWin32UmbrixView::WindowRect() {
    RECT window{};
    ::GetWindowRect(m_dialog.Get(), &window);
    return ScreenRectOf(window);
}

void CWin32UmbrixView::ResizeWindow(int width, int height) {
    ::SetWindowPos(m_dialog.Get(), nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32UmbrixView::MoveWindow(int x, int y) {
    ::SetWindowPos(m_dialog.Get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32UmbrixView::ShowWindow(bool shown) {
    ::ShowWindow(m_dialog.Get(), shown ? SW_SHOW : SW_HIDE);
}

bool CWin32UmbrixView::IsWindowShown() {
    return ::IsWindowVisible(m_dialog.Get()) != FALSE;
}

bool CWin32UmbrixView::IsMinimized() {
    return ::IsIconic(m_dialog.Get()) != FALSE;
}

void CWin32UmbrixView::Activate() {
    ::SetForegroundWindow(m_dialog.Get());
}

void CWin32UmbrixView::Restore() {
    if (::IsIconic(m_dialog.Get())) {
        ::ShowWindow(m_dialog.Get(), SW_RESTORE);
    }
}

void CWin32UmbrixView::SetNormalWindow(bool normal) {
    const HWND dialog = m_dialog.Get();
    auto style = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    // A normal window has a minimize box and a taskbar button. Otherwise it becomes a tool window
    // with neither.
    if (normal) {
        style |= WS_MINIMIZEBOX;
        exStyle = (exStyle & ~static_cast<DWORD>(WS_EX_TOOLWINDOW)) | WS_EX_APPWINDOW;
    } else {
        style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
        exStyle = (exStyle & ~static_cast<DWORD>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW;
    }
    ::SetWindowLongPtrW(dialog, GWL_STYLE, static_cast<LONG_PTR>(style));
    ::SetWindowLongPtrW(dialog, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
    ::SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The tray's retry timer shares this window, and the tray sees WM_TIMER first. An id equal to
// CWin32TrayArea::kRetryTimer would therefore never reach the behaviour.
void CWin32UmbrixView::SetTimer(int id, int periodMs) {
    ::SetTimer(m_dialog.Get(), static_cast<UINT_PTR>(id), static_cast<UINT>(periodMs), nullptr);
}

void CWin32UmbrixView::KillTimer(int id) {
    ::KillTimer(m_dialog.Get(), static_cast<UINT_PTR>(id));
}

void CWin32UmbrixView::MessageBox(const std::string& text, const std::string& caption) {
    ::MessageBoxW(m_dialog.Get(), Wide(text).c_str(), Wide(caption).c_str(), MB_OK);
}

bool CWin32UmbrixView::AskYesNo(const std::string& text, const std::string& caption) {
    // No is the default button, and any answer but Yes gives false.
    return ::MessageBoxW(m_dialog.Get(), Wide(text).c_str(), Wide(caption).c_str(),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

std::optional<std::string> CWin32UmbrixView::AskPin(std::optional<int> attemptsLeft, bool refused) {
    return RunPinDialog(m_instance, m_dialog.Get(), attemptsLeft, refused);
}

std::optional<PukEntry> CWin32UmbrixView::AskPuk(std::optional<int> attemptsLeft) {
    return RunPukDialog(m_instance, m_dialog.Get(), attemptsLeft);
}

std::optional<AllowanceEntry> CWin32UmbrixView::AskAllowance(const AllowanceEntry& shown) {
    return RunAllowanceDialog(m_instance, m_dialog.Get(), shown);
}

void CWin32UmbrixView::ShowAbout() {
    RunAboutBox(m_instance, m_dialog.Get());
}

void CWin32UmbrixView::ShowHistory() {
    // An open history window is only refreshed. A closed one, or none at all, is made anew and
    // spans every record.
    if (m_history && m_history->IsOpen()) {
        m_history->Refresh();
    } else {
        m_history = std::make_unique<CWin32HistoryWnd>(m_instance, m_dialog.Get());
        m_history->ShowAll();
    }
    m_history->BringToFront();
}

void CWin32UmbrixView::ShowMessages(CMessagesWindow& window) {
    // The dialog is made once and kept after it is closed. Only the first call's behaviour is
    // used, and later calls just bring it to the front.
    if (!m_messages) {
        m_messages = std::make_unique<CWin32MessagesWnd>(m_instance, m_dialog.Get(), window);
    }
    m_messages->BringToFront();
}

void CWin32UmbrixView::ShowNotice(const std::string& text, const std::string& caption) {
    // Entries for closed boxes are dropped first, so the list holds only open notices.
    std::erase_if(m_notices, [](const auto& notice) { return !::IsWindow(notice->Get()); });
    RECT window{};
    ::GetWindowRect(m_dialog.Get(), &window);
    // The new box is placed against the main window, within the work area left free by the
    // taskbar.
    const ScreenRect area = FreeArea(AvailableArea(), Taskbar());
    m_notices.push_back(std::make_unique<CWindowHandle>(
        OpenNoticeBox(m_instance, m_dialog.Get(), text, caption, window,
                      RECT{area.x, area.y, area.x + area.width, area.y + area.height})));
}

void CWin32UmbrixView::EndDialog() {
    // Once the view is ended, activation, session end and pointer tracking are all ignored.
    m_bEnded = true;
    ::KillTimer(m_dialog.Get(), TIMER_AUTOHIDE);
    ::KillTimer(m_dialog.Get(), TIMER_RECONNECT);
    m_history.reset();
    m_messages.reset();  // detached from the behaviour before the window goes
    m_notices.clear();
    ::ShowWindow(m_dialog.Get(), SW_HIDE);
    // Ends the thread's loop, and with it any box still open (the window was ended from outside
    // while it waited for the user), so that the handler that opened it returns.
    ::PostQuitMessage(0);
}
