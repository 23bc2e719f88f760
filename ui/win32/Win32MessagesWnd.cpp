/*
 * Puts the Messages dialog on the screen for CMessagesWindow and carries the user's actions back
 * to it. The constructor makes the dialog with this object as its parameter, and DialogProc stores
 * that pointer in DWLP_USER at WM_INITDIALOG. Every later message goes through that pointer to
 * OnMessage and OnNotify. The behaviour fills the list, the text, the USSD codes and the buttons
 * through the Show and Enable methods. Clicks, Enter and a newly selected row go back to it as
 * OnSend, OnReply, OnDelete and OnChoose. BringToFront attaches the view to the behaviour and
 * Close detaches it; m_bAttached keeps the two calls paired, in the destructor as well.
 */
#include "ui/win32/Win32MessagesWnd.h"

#include <commctrl.h>

#include "base/win32/WideText.h"
#include "ui/win32/DialogWindows.h"
#include "ui/win32/ProgramIcon.h"
#include "ui/win32/ResourceIds.h"

namespace {

// A text of several lines as an edit control shows it: CR LF between the lines.
std::wstring EditText(const std::string& text) {
    std::wstring lines;
    for (const wchar_t c : Wide(text)) {
        // A CR goes in before each LF, so "a\nb" becomes "a\r\nb"; every other character is copied
        // as it is.
        if (c == L'\n') {
            lines += L'\r';
        }
        lines += c;
    }
    return lines;
}

}  // namespace

// CreateDialogParamW sends WM_INITDIALOG before it returns, so m_dialog is still empty while
// OnInitDialog runs. That is why OnInitDialog works only on the handle it is given.
CWin32MessagesWnd::CWin32MessagesWnd(HINSTANCE instance, HWND owner, CMessagesWindow& window)
    : m_instance(instance),
      m_window(window),
      m_dialog(::CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MESSAGES), owner, DialogProc,
                                    reinterpret_cast<LPARAM>(this))) {}

CWin32MessagesWnd::~CWin32MessagesWnd() {
    // Detach runs only when BringToFront attached the view and Close has not detached it since, so
    // each Attach is matched by exactly one Detach.
    if (m_bAttached) {
        m_window.Detach();
    }
    // The messages of its end find no window to report to, whose members are going.
    ::SetWindowLongPtrW(m_dialog.Get(), DWLP_USER, 0);
}

INT_PTR CALLBACK CWin32MessagesWnd::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<CWin32MessagesWnd*>(lParam)->OnInitDialog(dialog);
        return FALSE;  // the focus is set: in the list
    }
    auto* self = reinterpret_cast<CWin32MessagesWnd*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages that come before m_dialog holds the handle, or after the destructor has cleared
    // DWLP_USER, get the dialog's default handling.
    if (self == nullptr || self->m_dialog.Get() == nullptr) {
        return FALSE;
    }
    return self->OnMessage(message, wParam, lParam) ? TRUE : FALSE;
}

void CWin32MessagesWnd::OnInitDialog(HWND dialog) {
    SetProgramIcon(dialog, m_instance, ::GetDpiForWindow(dialog));
    const HWND list = ::GetDlgItem(dialog, IDC_MESSAGES_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    RECT client{};
    ::GetClientRect(list, &client);
    // Three tenths, three tenths and four tenths of the list's client width: at 400 pixels that is
    // 120, 120 and 160. The integer divisions can leave a pixel or two over.
    const int widths[] = {client.right * 3 / 10, client.right * 3 / 10, client.right * 4 / 10};
    const wchar_t* const titles[] = {L"From", L"Time", L"Message"};
    for (int column = 0; column < 3; ++column) {
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        info.cx = widths[column];
        info.pszText = const_cast<wchar_t*>(titles[column]);
        info.iSubItem = column;
        ListView_InsertColumn(list, column, &info);
    }
    // The bold font copies the dialog's own font and changes only its weight, so unread rows keep
    // the same face and size as the others.
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    font.lfWeight = FW_BOLD;
    m_boldFont = CGdiObject<HFONT>(::CreateFontIndirectW(&font));
    ::SetFocus(list);
}

void CWin32MessagesWnd::BringToFront() {
    // Attaches only on the first call after construction or after Close, so a second call while
    // the window is open does not attach it again.
    if (!m_bAttached) {
        m_bAttached = true;
        m_window.Attach(*this);
    }
    BringDialogToFront(m_dialog.Get());
}

bool CWin32MessagesWnd::IsDialogKey(MSG& message) {
    return IsDialogKeyOf(m_dialog.Get(), message);
}

// Hides the dialog rather than destroying it. The list and its columns stay, and the next
// BringToFront shows them again.
void CWin32MessagesWnd::Close() {
    ::ShowWindow(m_dialog.Get(), SW_HIDE);
    if (m_bAttached) {
        m_bAttached = false;
        m_window.Detach();
    }
}

void CWin32MessagesWnd::OnSend() {
    // Enter in the reply field answers the network; elsewhere it sends the code.
    const HWND focus = ::GetFocus();
    if (focus == ::GetDlgItem(m_dialog.Get(), IDC_USSD_REPLY) ||
        focus == ::GetDlgItem(m_dialog.Get(), IDC_USSD_REPLY_SEND)) {
        // The reply is read before the field is cleared; clearing it first would hand OnReply an
        // empty text.
        const std::string reply = DialogItemText(m_dialog.Get(), IDC_USSD_REPLY);
        ::SetDlgItemTextW(m_dialog.Get(), IDC_USSD_REPLY, L"");
        m_window.OnReply(reply);
    } else {
        m_window.OnSend(DialogItemText(m_dialog.Get(), IDC_USSD_CODE));
    }
}

bool CWin32MessagesWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:  // Enter: the default button
                case IDC_USSD_SEND:
                case IDC_USSD_REPLY_SEND:
                    OnSend();
                    return true;
                case IDC_MESSAGES_DELETE:
                    m_window.OnDelete();
                    return true;
                // Escape hides the window, the same as the close box.
                case IDCANCEL:
                    Close();
                    return true;
                default:
                    return false;
            }
        case WM_CLOSE:
            Close();
            return true;
        default:
            return false;
    }
}

bool CWin32MessagesWnd::OnNotify(const NMHDR& header) {
    if (header.idFrom != IDC_MESSAGES_LIST) {
        return false;
    }
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Reports only a row that gains the selection, and never while ShowList is filling the
        // list. Moving from row 2 to row 5 gives a loss on row 2, which is ignored, and a gain on
        // row 5, which is reported as OnChoose(5).
        if (!m_bFilling && change.iItem >= 0 && (change.uNewState & LVIS_SELECTED) != 0 &&
            (change.uOldState & LVIS_SELECTED) == 0) {
            m_window.OnChoose(static_cast<std::size_t>(change.iItem));
        }
        return true;
    }
    if (header.code == NM_CUSTOMDRAW) {
        auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
        LONG_PTR result = CDRF_DODEFAULT;
        // At the start of the paint, CDRF_NOTIFYITEMDRAW asks for a notice for each row. At each
        // row, an unread one gets the bold font and CDRF_NEWFONT so the list uses it. The bounds
        // check leaves any row beyond m_unread in the normal font.
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
            result = CDRF_NOTIFYITEMDRAW;
        } else if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
                   draw.nmcd.dwItemSpec < m_unread.size() && m_unread[draw.nmcd.dwItemSpec]) {
            ::SelectObject(draw.nmcd.hdc, m_boldFont.Get());
            result = CDRF_NEWFONT;
        }
        ::SetWindowLongPtrW(m_dialog.Get(), DWLP_MSGRESULT, result);
        return true;
    }
    return false;
}

void CWin32MessagesWnd::ShowList(const std::vector<MessageRow>& rows,
                                 std::optional<std::size_t> chosen) {
    const HWND list = ::GetDlgItem(m_dialog.Get(), IDC_MESSAGES_LIST);
    // Deleting, inserting and selecting the chosen row all send LVN_ITEMCHANGED. The flag keeps
    // these changes from being reported as the user's choice.
    m_bFilling = true;
    ListView_DeleteAllItems(list);
    m_unread.clear();
    for (const MessageRow& row : rows) {
        // The row's index is the count added so far, so m_unread stays parallel to the list's
        // rows.
        const int index = static_cast<int>(m_unread.size());
        m_unread.push_back(row.unread);
        std::wstring sender = Wide(row.sender);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        // The list view copies the text on insert, so pointing at the loop's local strings is
        // enough.
        item.pszText = sender.data();
        ListView_InsertItem(list, &item);
        std::wstring time = Wide(row.time);
        std::wstring first = Wide(row.firstLine);
        ListView_SetItemText(list, index, 1, time.data());
        ListView_SetItemText(list, index, 2, first.data());
    }
    // An index outside the rows leaves nothing selected: with 3 rows, a chosen index of 3 selects
    // none.
    if (chosen && *chosen < rows.size()) {
        const int index = static_cast<int>(*chosen);
        ListView_SetItemState(list, index, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_bFilling = false;
}

void CWin32MessagesWnd::ShowMessageText(const std::string& text) {
    ::SetDlgItemTextW(m_dialog.Get(), IDC_MESSAGES_TEXT, EditText(text).c_str());
}

void CWin32MessagesWnd::EnableDelete(bool enabled) {
    ::EnableWindow(::GetDlgItem(m_dialog.Get(), IDC_MESSAGES_DELETE), enabled ? TRUE : FALSE);
}

void CWin32MessagesWnd::ShowUssdCodes(const std::vector<std::string>& codes) {
    const HWND combo = ::GetDlgItem(m_dialog.Get(), IDC_USSD_CODE);
    // CB_RESETCONTENT empties the combo box's edit field as well as its list. The typed code is
    // kept here and put back once the list is refilled.
    const std::wstring typed = Wide(DialogItemText(m_dialog.Get(), IDC_USSD_CODE));
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& code : codes) {
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(code).c_str()));
    }
    ::SetWindowTextW(combo, typed.c_str());
}

void CWin32MessagesWnd::ShowUssdAnswer(const std::string& text) {
    ::SetDlgItemTextW(m_dialog.Get(), IDC_USSD_ANSWER, EditText(text).c_str());
}

void CWin32MessagesWnd::ShowReplyField(bool shown) {
    for (const int id : {IDC_USSD_REPLY_LABEL, IDC_USSD_REPLY, IDC_USSD_REPLY_SEND}) {
        ::ShowWindow(::GetDlgItem(m_dialog.Get(), id), shown ? SW_SHOW : SW_HIDE);
    }
    // With the focus in the reply field, OnSend takes Enter as a reply instead of a new code.
    if (shown) {
        ::SetFocus(::GetDlgItem(m_dialog.Get(), IDC_USSD_REPLY));
    }
}

void CWin32MessagesWnd::EnableSend(bool enabled) {
    ::EnableWindow(::GetDlgItem(m_dialog.Get(), IDC_USSD_SEND), enabled ? TRUE : FALSE);
}
