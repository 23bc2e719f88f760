/*
 * The History window as a modeless dialog over m_window, which holds the rows, the range, the
 * sort, the totals and the chart data. The dialog feeds it the user's range, sort clicks and
 * activation. Each change that m_window reports calls Show, which copies its state into the date
 * pickers, the virtual list, the header arrows, the totals and the chart. The reading callback
 * only posts WM_HISTORY_READ, so OnReadingDone runs on the dialog's thread. The chart control
 * finds its data through GWLP_USERDATA and draws off screen in the dialog's current font. Layout
 * and resolution changes both start from the control rectangles recorded at WM_INITDIALOG, scaled
 * from the template's DPI to the current one.
 */
#include "ui/win32/Win32HistoryWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <commctrl.h>

#include "base/win32/WideText.h"
#include "ui/win32/DialogWindows.h"
#include "ui/win32/PaintedControls.h"
#include "ui/win32/ProgramIcon.h"
#include "ui/win32/ResourceIds.h"

namespace {

// The reading thread's wake-up.
constexpr UINT WM_HISTORY_READ = WM_APP + 0x101;
// L"" joined to the macro's narrow literal makes the whole literal wide, so the class name is
// written once for the resource script and the code.
constexpr wchar_t kChartClass[] = L"" QP715_HISTORY_CHART_CLASS;
constexpr COLORREF kReceivedColour = RGB(0, 166, 81);
constexpr COLORREF kSentColour = RGB(0, 91, 171);
constexpr COLORREF kGridColour = RGB(220, 220, 220);

// Only year, month and day are set; the time fields and the day of the week stay zero.
SYSTEMTIME SystemTimeOf(const CalendarDay& day) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(day.year);
    time.wMonth = static_cast<WORD>(day.month);
    time.wDay = static_cast<WORD>(day.day);
    return time;
}

// Only the date is kept; the picker's time of day is dropped.
CalendarDay DayOf(HWND picker) {
    SYSTEMTIME time{};
    ::SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    return {time.wYear, time.wMonth, time.wDay};
}

// Always single-line, with '&' drawn as itself; area is a copy, so the caller's rectangle stays as
// it was.
void DrawText(HDC dc, const std::wstring& text, RECT area, UINT format) {
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
                format | DT_SINGLELINE | DT_NOPREFIX);
}

// Right and bottom are exclusive, as FillRect's are: a fill from y to y + 1 is a single pixel row.
void FillRect(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    const CGdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
    const RECT rect{left, top, right, bottom};
    ::FillRect(dc, &rect, brush.Get());
}

// The chart: its title on top, the value axis on the left in its round steps, a pair of bars
// (received, sent) per day, month or year, the labels the behaviour gives below their bars, the
// legend at the bottom.
void PaintChart(HDC dc, const RECT& client, HFONT font, const HistoryChart& chart) {
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
    // The font the whole chart is measured and drawn in.
    const CSelection selected(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // The font's full height, the unit of every vertical gap below.
    const int line = metrics.tmHeight;
    DrawText(dc, Wide(chart.title),
             {client.left, client.top + 4, client.right, client.top + 4 + line}, DT_CENTER);

    // Each tick value printed with the chart's decimals; e.g. 12.5 gives "12.5" with one decimal
    // and "12.50" with two.
    const auto label = [&chart](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", chart.decimals, value);
        return Wide(text);
    };
    // The widest tick label sets how far from the left edge the plot begins.
    int axisWidth = 0;
    for (int tick = 0; tick < chart.Ticks(); ++tick) {
        axisWidth = std::max(axisWidth, TextWidth(dc, label(tick * chart.step)));
    }
    const RECT plot{client.left + axisWidth + 10, client.top + 2 * line + 8, client.right - 12,
                    client.bottom - 3 * line - 12};
    // A window too small for a plot shows the title only.
    if (plot.right <= plot.left || plot.bottom <= plot.top) {
        return;
    }
    const double height = plot.bottom - plot.top;
    // chart.max lands on plot.top and 0 on plot.bottom; e.g. height 200, max 50 and value 20 give
    // plot.bottom - 80.
    const auto yOf = [&](double value) {
        return plot.bottom - static_cast<int>(std::lround(value / chart.max * height));
    };
    for (int tick = 0; tick < chart.Ticks(); ++tick) {
        const int y = yOf(tick * chart.step);
        FillRect(dc, plot.left, y, plot.right, y + 1, kGridColour);
        // The box starts half a line above the grid line, so the top-aligned text is centred on
        // it.
        DrawText(dc, label(tick * chart.step), {client.left, y - line / 2, plot.left - 6, y + line},
                 DT_RIGHT);
    }
    // The axes are drawn after the grid, so they lie over its zero line.
    FillRect(dc, plot.left, plot.top, plot.left + 1, plot.bottom + 1, RGB(0, 0, 0));
    FillRect(dc, plot.left, plot.bottom, plot.right, plot.bottom + 1, RGB(0, 0, 0));

    const auto count = static_cast<int>(chart.bars.size());
    // With no bars only the grid, the axes and the legend are drawn.
    if (count > 0) {
        // The pair takes 70% of its slot, starting 15% in, so it is centred; e.g. 400 pixels and
        // 10 bars give slot 40, bars 14 wide and the first pair at plot.left + 6.
        const double slot = static_cast<double>(plot.right - plot.left) / count;
        const int barWidth = std::max(1, static_cast<int>(slot * 0.35));
        for (int i = 0; i < count; ++i) {
            const HistoryChart::Bar& bar = chart.bars[static_cast<std::size_t>(i)];
            const int left = plot.left + static_cast<int>(i * slot + slot * 0.15);
            // Received on the left of each pair, sent on its right, both rising from the axis.
            FillRect(dc, left, yOf(bar.received), left + barWidth, plot.bottom, kReceivedColour);
            FillRect(dc, left + barWidth, yOf(bar.sent), left + 2 * barWidth, plot.bottom,
                     kSentColour);
            if (!bar.label.empty()) {
                // The labelled bars stand far enough apart for their labels (HistoryChart).
                const int middle = plot.left + static_cast<int>((i + 0.5) * slot);
                const std::wstring text = Wide(bar.label);
                // Half the label's width plus one pixel, so that rounding does not clip it; the
                // box is centred under the slot's middle.
                const int half = TextWidth(dc, text) / 2 + 1;
                DrawText(dc, text,
                         {middle - half, plot.bottom + 4, middle + half, plot.bottom + 4 + line},
                         DT_CENTER);
            }
        }
    }
    // The legend.
    int x = (client.left + client.right) / 2 - 80;
    // The legend's row, one line high and six pixels above the bottom; the entries start 80 pixels
    // left of the middle.
    const int y = client.bottom - line - 6;
    for (const auto& [name, colour] :
         {std::pair{L"Received", kReceivedColour}, {L"Sent", kSentColour}}) {
        // A swatch a little smaller than the line; each entry takes line + 80 pixels.
        FillRect(dc, x, y + 2, x + line - 4, y + line - 2, colour);
        DrawText(dc, name, {x + line, y, x + line + 80, y + line}, DT_LEFT);
        x += line + 80;
    }
}

// Handles only painting and background erasing; every other message gets the default handling.
LRESULT CALLBACK ChartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        // Nonzero reports the background as erased, so nothing is filled before WM_PAINT; the
        // painting covers every pixel itself.
        return 1;
    }
    if (message != WM_PAINT) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    CPaint paint(window);
    // Null until the constructor stores the chart's address; a plain window-coloured area is
    // painted then.
    const auto* chart =
        reinterpret_cast<const HistoryChart*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    RECT client{};
    ::GetClientRect(window, &client);
    // Drawn off the screen first, so that a new range does not flicker.
    const HDC memory = ::CreateCompatibleDC(paint.Dc());
    {
        // Client rectangles start at zero, so right and bottom are the width and the height.
        const CGdiObject<HBITMAP> bitmap(
            ::CreateCompatibleBitmap(paint.Dc(), client.right, client.bottom));
        const CSelection target(memory, bitmap.Get());
        // The dialog's answer to WM_GETFONT, which DialogProc gives as the scaled font after a
        // resolution change.
        const auto font =
            reinterpret_cast<HFONT>(::SendMessageW(::GetParent(window), WM_GETFONT, 0, 0));
        if (chart) {
            PaintChart(memory, client, font, *chart);
        } else {
            ::FillRect(memory, &client, ::GetSysColorBrush(COLOR_WINDOW));
        }
        ::BitBlt(paint.Dc(), 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    }
    ::DeleteDC(memory);
    return 0;
}

}  // namespace

// The chart control's window class; it must be registered before a dialog holding such a control
// is made.
bool CWin32HistoryWnd::Register(HINSTANCE instance) {
    return RegisterPaintedClass(instance, ChartProc, kChartClass);
}

// WM_INITDIALOG arrives inside CreateDialogParamW with this as its lParam. The read callback only
// posts WM_HISTORY_READ, so the work it starts is done on the dialog's thread; each reported
// change calls Show.
CWin32HistoryWnd::CWin32HistoryWnd(HINSTANCE instance, HWND owner)
    : m_instance(instance),
      m_dialog(::CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_HISTORY), owner, DialogProc,
                                    reinterpret_cast<LPARAM>(this))),
      m_window([dialog = m_dialog.Get()] { ::PostMessageW(dialog, WM_HISTORY_READ, 0, 0); },
               [this](CHistoryWindow::Change) { Show(); }) {
    ::SetWindowLongPtrW(::GetDlgItem(m_dialog.Get(), IDC_HISTORY_CHART), GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(&m_window.Chart()));
    // The first Show fills the controls from m_window's starting state.
    Show();
}

CWin32HistoryWnd::~CWin32HistoryWnd() {
    // The messages of its end find no window to report to, whose members are going.
    ::SetWindowLongPtrW(m_dialog.Get(), DWLP_USER, 0);
}

// The object's address travels in DWLP_USER: it is set at WM_INITDIALOG from the creation
// parameter and read on every later message.
INT_PTR CALLBACK CWin32HistoryWnd::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<CWin32HistoryWnd*>(lParam)->OnInitDialog(dialog);
        return FALSE;  // the focus is set: in the list
    }
    auto* self = reinterpret_cast<CWin32HistoryWnd*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages before WM_INITDIALOG, those after the destructor, and those sent while
    // CreateDialogParamW has not yet returned into m_dialog all get the default handling.
    if (self == nullptr || self->m_dialog.Get() == nullptr) {
        return FALSE;
    }
    // At the template's resolution m_font is empty, and the default answer, the template's font,
    // applies.
    if (message == WM_GETFONT && self->m_font.Get()) {
        // The font the controls have now, which the chart paints with too.
        ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(self->m_font.Get()));
        return TRUE;
    }
    // True from OnMessage means handled; false leaves the message to the dialog's default
    // handling.
    return self->OnMessage(message, wParam, lParam) ? TRUE : FALSE;
}

// Records the state at creation: the DPI, the font, the client size and each control's rectangle
// by id, which Layout and OnDpiChanged scale from later.
void CWin32HistoryWnd::OnInitDialog(HWND dialog) {
    // Both start equal, so Scaled changes nothing until the first WM_DPICHANGED.
    m_templateDpi = m_dpi = ::GetDpiForWindow(dialog);
    SetProgramIcon(dialog, m_instance, m_dpi);
    // The font the template's controls were made with, from which every scaled font is derived.
    m_templateFont = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    RECT client{};
    ::GetClientRect(dialog, &client);
    // The client size at creation: the smallest the window may be, and the base from which Layout
    // measures growth.
    m_initialClient = {client.right, client.bottom};
    // Each child's rectangle in the dialog's client coordinates, keyed by its control id.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&rect), 2);
        m_origins[::GetDlgCtrlID(child)] = rect;
    }
    const HWND list = ::GetDlgItem(dialog, IDC_HISTORY_LIST);
    // Full-row selection, and double buffering so that repainting rows does not flicker.
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // Each column as wide as its longest text, measured once, not over the rows.
    const HDC dc = ::GetDC(list);
    const HGDIOBJ previous =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(list, WM_GETFONT, 0, 0)));
    const wchar_t* const widest[CHistoryWindow::kColumns] = {L"0000-00-00 00:00:00",
                                                             L"0000-00-00 00:00:00", L"0000:00:00",
                                                             L"000000.00 MB", L"000000.00 MB"};
    for (int column = 0; column < CHistoryWindow::kColumns; ++column) {
        std::wstring title = Wide(CHistoryWindow::Title(column));
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // Numbers and their headers stand at the right; the first column is always left.
        info.fmt = CHistoryWindow::IsNumber(column) ? LVCFMT_RIGHT : LVCFMT_LEFT;
        // 24 pixels beyond the wider of the sample and the title, at the template's resolution;
        // OnDpiChanged scales these stored widths.
        info.cx = std::max(TextWidth(dc, widest[column]), TextWidth(dc, title)) + 24;
        m_columnWidths.push_back(info.cx);
        // title lives until the insert that reads pszText has run.
        info.pszText = title.data();
        info.iSubItem = column;
        ListView_InsertColumn(list, column, &info);
    }
    ::SelectObject(dc, previous);
    ::ReleaseDC(list, dc);
    // Both pickers show year-month-day dates and accept only days from kFirstShownDay to
    // kLastShownDay.
    for (const int id : {IDC_HISTORY_FROM, IDC_HISTORY_TO}) {
        const HWND picker = ::GetDlgItem(dialog, id);
        ::SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(L"yyyy'-'MM'-'dd"));
        const SYSTEMTIME range[2] = {SystemTimeOf(kFirstShownDay), SystemTimeOf(kLastShownDay)};
        ::SendMessageW(picker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
    }
    // The list, which shows no cursor: a date field's would blink for as long as the window is
    // open.
    ::SetFocus(list);
}

void CWin32HistoryWnd::BringToFront() {
    BringDialogToFront(m_dialog.Get());
}

bool CWin32HistoryWnd::IsDialogKey(MSG& message) {
    return IsDialogKeyOf(m_dialog.Get(), message);
}

// Closing only hides: the dialog and m_window's state last until this object ends.
void CWin32HistoryWnd::Hide() {
    ::ShowWindow(m_dialog.Get(), SW_HIDE);
}

bool CWin32HistoryWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Posted by the read callback; OnReadingDone runs here, on the dialog's thread.
        case WM_HISTORY_READ:
            m_window.OnReadingDone();
            return true;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                m_window.OnActivated();  // reads the file again if another program changed it
            }
            // Left unhandled, so the dialog's default activation still restores the focus.
            return false;
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_COMMAND:
            // OK, Cancel and Escape, which the dialog manager turns into IDCANCEL, all only hide
            // the window.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                Hide();
                return true;
            }
            return false;
        case WM_CLOSE:
            Hide();
            return true;
        case WM_SIZE:
            Layout();
            return true;
        case WM_DPICHANGED:
            // LOWORD of wParam is the new DPI on the x axis; lParam points to the window rectangle
            // the system suggests.
            OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return true;
        case WM_GETMINMAXINFO: {
            // Not smaller than the template.
            RECT outer{0, 0, Scaled(m_initialClient.cx), Scaled(m_initialClient.cy)};
            ::AdjustWindowRectExForDpi(
                &outer, static_cast<DWORD>(::GetWindowLongPtrW(m_dialog.Get(), GWL_STYLE)), FALSE,
                static_cast<DWORD>(::GetWindowLongPtrW(m_dialog.Get(), GWL_EXSTYLE)), m_dpi);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            // E.g. a 400-pixel-wide template made at 96 DPI, now at 144, gives a 600-pixel client
            // plus the frame as the least width.
            limits->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
            return true;
        }
        default:
            return false;
    }
}

bool CWin32HistoryWnd::OnNotify(const NMHDR& header) {
    if (header.idFrom == IDC_HISTORY_LIST && header.code == LVN_GETDISPINFOW) {
        // The list holds only a count (ListView_SetItemCountEx in Show), so it asks for each
        // cell's text as it draws it.
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
        if ((item.mask & LVIF_TEXT) && item.cchTextMax > 0) {
            const std::wstring text =
                Wide(m_window.Cell(static_cast<std::size_t>(item.iItem), item.iSubItem));
            // Cut to the buffer, keeping room for the terminator; e.g. cchTextMax 260 copies at
            // most 259 characters.
            const std::size_t length =
                std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
            std::copy_n(text.begin(), length, item.pszText);
            item.pszText[length] = L'\0';
        }
        // Handled even when no text was asked for.
        return true;
    }
    if (header.idFrom == IDC_HISTORY_LIST && header.code == LVN_COLUMNCLICK) {
        const int column = reinterpret_cast<const NMLISTVIEW*>(&header)->iSubItem;
        // The same column again turns its order round.
        m_window.Sort(column, column == m_window.SortColumn() && !m_window.SortDescending());
        return true;
    }
    if ((header.idFrom == IDC_HISTORY_FROM || header.idFrom == IDC_HISTORY_TO) &&
        header.code == DTN_DATETIMECHANGE && !m_bShowing) {
        // Both ends are read again, whichever picker changed.
        m_window.SetRange(DayOf(::GetDlgItem(m_dialog.Get(), IDC_HISTORY_FROM)),
                          DayOf(::GetDlgItem(m_dialog.Get(), IDC_HISTORY_TO)));
        return true;
    }
    return false;
}

// Copies m_window's state into the controls; run at construction and on each change m_window
// reports.
void CWin32HistoryWnd::Show() {
    const HWND dialog = m_dialog.Get();
    // Raised only while the pickers are set, for OnNotify to tell these changes from the user's.
    m_bShowing = true;
    for (const auto& [id, day] :
         {std::pair{IDC_HISTORY_FROM, m_window.From()}, {IDC_HISTORY_TO, m_window.To()}}) {
        SYSTEMTIME time = SystemTimeOf(day);
        ::SendDlgItemMessageW(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID,
                              reinterpret_cast<LPARAM>(&time));
    }
    m_bShowing = false;
    const HWND list = ::GetDlgItem(dialog, IDC_HISTORY_LIST);
    // Only the count changes; the rows' texts come through LVN_GETDISPINFOW. LVSICF_NOSCROLL keeps
    // the scroll position, and the invalidation redraws rows whose texts changed.
    ListView_SetItemCountEx(list, static_cast<int>(m_window.RowCount()), LVSICF_NOSCROLL);
    ::InvalidateRect(list, nullptr, FALSE);
    // The sort column's arrow in its header.
    const HWND header = ListView_GetHeader(list);
    for (int column = 0; column < CHistoryWindow::kColumns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        Header_GetItem(header, column, &item);
        // Every header's arrow is cleared first, so only the sort column shows one.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == m_window.SortColumn()) {
            item.fmt |= m_window.SortDescending() ? HDF_SORTDOWN : HDF_SORTUP;
        }
        Header_SetItem(header, column, &item);
    }
    ::SetDlgItemTextW(dialog, IDC_HISTORY_DOWNLOADED, Wide(m_window.TotalDownloaded()).c_str());
    ::SetDlgItemTextW(dialog, IDC_HISTORY_UPLOADED, Wide(m_window.TotalUploaded()).c_str());
    ::ShowWindow(::GetDlgItem(dialog, IDC_HISTORY_LOADING), m_window.Loading() ? SW_SHOW : SW_HIDE);
    ::InvalidateRect(::GetDlgItem(dialog, IDC_HISTORY_CHART), nullptr, FALSE);
}

void CWin32HistoryWnd::Layout() {
    const HWND dialog = m_dialog.Get();
    RECT client{};
    ::GetClientRect(dialog, &client);
    if (client.right == 0 || m_origins.empty()) {
        return;  // minimised, or not made yet
    }
    // From where the template put each control: the list takes half of the height gained, the
    // totals and the chart move down by that and the chart takes the other half; the button
    // stays in the corner.
    const int grow = client.bottom - Scaled(m_initialClient.cy);
    // E.g. a client 100 pixels taller and 60 wider than the scaled template: the list grows 50
    // down and 60 wide, the totals move 50 down, the chart moves 50 down and grows 50, and OK
    // moves 60 right and 100 down.
    const int widen = client.right - Scaled(m_initialClient.cx);
    // With an odd grow the extra pixel goes to the chart: 101 gives the list 50 and the chart 51.
    const int half = grow / 2;
    const auto place = [&](int id, int dx, int dy, int dw, int dh) {
        // Each placed id must be one of the recorded children; at throws for any other.
        const RECT origin = Scaled(m_origins.at(id));
        ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, origin.left + dx, origin.top + dy,
                       origin.right - origin.left + dw, origin.bottom - origin.top + dh,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(IDC_HISTORY_LIST, 0, 0, widen, half);
    for (const int id : {IDC_HISTORY_LOADING, IDC_HISTORY_DOWNLOADED, IDC_HISTORY_UPLOADED}) {
        place(id, 0, half, 0, 0);
    }
    place(IDC_HISTORY_CHART, 0, half, widen, grow - half);
    place(IDOK, widen, grow, 0, 0);
    ::InvalidateRect(dialog, nullptr, TRUE);
}

// Template pixels at the current DPI, rounded by MulDiv; e.g. 100 with the template at 96 and the
// window at 144 gives 150.
int CWin32HistoryWnd::Scaled(int length) const {
    return ::MulDiv(length, static_cast<int>(m_dpi), static_cast<int>(m_templateDpi));
}

// Each edge is scaled on its own, so a scaled width may differ by a pixel from the width scaled.
RECT CWin32HistoryWnd::Scaled(const RECT& rect) const {
    return {Scaled(rect.left), Scaled(rect.top), Scaled(rect.right), Scaled(rect.bottom)};
}

void CWin32HistoryWnd::OnDpiChanged(UINT dpi, const RECT& suggested) {
    const HWND dialog = m_dialog.Get();
    // A zero DPI is ignored, since Scaled would then make every length zero.
    if (dpi == 0) {
        return;
    }
    // Always from the template's lengths, so that a way there and back ends where it began.
    m_dpi = dpi;
    CGdiObject<HFONT> font;
    // At the template's own DPI the template's font serves again, and no font is made.
    if (dpi != m_templateDpi) {
        LOGFONTW face{};
        ::GetObjectW(m_templateFont, sizeof face, &face);
        // MulDiv keeps the height's sign, so a negative character height stays one.
        face.lfHeight = Scaled(face.lfHeight);
        font = CGdiObject<HFONT>(::CreateFontIndirectW(&face));
    }
    // The font the controls get; m_font still holds the previous one until they have switched.
    const HFONT shown = font.Get() ? font.Get() : m_templateFont;
    // Every control at its scaled place; those that move with the window's size move again once
    // the window has its new size.
    for (const auto& [id, origin] : m_origins) {
        const HWND control = ::GetDlgItem(dialog, id);
        const RECT place = Scaled(origin);
        ::SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                       place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(shown), TRUE);
    }
    // An empty font leaves m_font empty, so WM_GETFONT falls back to the template's font.
    m_font = std::move(font);  // after the controls have let the one before go
    const HWND list = ::GetDlgItem(dialog, IDC_HISTORY_LIST);
    // The stored widths scaled again, replacing any width the user has dragged.
    for (std::size_t column = 0; column < m_columnWidths.size(); ++column) {
        ListView_SetColumnWidth(list, static_cast<int>(column), Scaled(m_columnWidths[column]));
    }
    // The icons in the sizes of the new DPI.
    SetProgramIcon(dialog, m_instance, dpi);
    ::SetWindowPos(dialog, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // A suggested size equal to the old one brings no WM_SIZE, so the controls are laid out here
    // for the new scale.
    Layout();
}
