/*
 * Drives and inspects the desktop from a test process. CStartedProgram owns the handles of a
 * program it starts with CreateProcessW, and finds that program's top-level windows by walking
 * EnumWindows with a WindowSearch whose filters FindWindowOf applies in turn. Window and control
 * texts come through WM_GETTEXT messages. ScreenPixels copies part of the screen into a top-down
 * 32-bit DIB, which FindColour scans and SaveScreenPicture turns into a BMP file. Pointer and key
 * input goes through SendInput, so the system treats it as a user's.
 */
#include "tests/win32/DesktopProbe.h"

#include <fstream>
#include <vector>

#include "base/win32/WideText.h"

#include <commctrl.h>

namespace {

// A filter left null is skipped; found must start null, because FindWindowOf writes it only on a
// match, and process counts only while anyProcess is false.
struct WindowSearch {
    DWORD process;
    const wchar_t* caption;
    const wchar_t* windowClass;
    bool visibleOnly;
    HWND found;
    bool anyProcess = false;
    const std::string* text = nullptr;  // the window's text, when it matters
};

// Returning TRUE moves on to the next window and FALSE ends the walk at the first match. The
// caption is compared exactly and the class without regard to case, each read into 256 characters.
BOOL CALLBACK FindWindowOf(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if ((!search->anyProcess && process != search->process) ||
        (search->visibleOnly && !::IsWindowVisible(window))) {
        return TRUE;
    }
    wchar_t text[256] = {};
    if (search->caption) {
        ::GetWindowTextW(window, text, 256);
        if (::lstrcmpW(text, search->caption) != 0) {
            return TRUE;
        }
    }
    if (search->windowClass) {
        ::GetClassNameW(window, text, 256);
        if (::lstrcmpiW(text, search->windowClass) != 0) {
            return TRUE;
        }
    }
    // The whole UTF-8 text is compared last, after the cheaper filters have passed.
    if (search->text && TextOf(window) != *search->text) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

// SendInput inserts the whole batch without other input between its events, so a click's move,
// press and release stay together.
void Send(std::vector<INPUT> inputs) {
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT MouseInput(POINT at, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute positions count 0 to 65535 across the primary screen.
    input.mi.dx = MulDiv(at.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    // MOVE is set on every event, so each button event also puts the pointer at its point.
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    return input;
}

}  // namespace

CStartedProgram::CStartedProgram(const std::wstring& program, const std::wstring& arguments) {
    // The quotes keep a program path with spaces as one argument; CreateProcessW may write into
    // the command line, which is why it gets a buffer it can change.
    std::wstring line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &m_process)) {
        // A null hProcess marks "not started", which Started, Kill, WaitForEnd and the destructor
        // each check.
        m_process = {};
    }
}

CStartedProgram::~CStartedProgram() {
    if (m_process.hProcess == nullptr) {
        return;
    }
    // A program the test left running (the test has failed): it must not outlive the test.
    Kill();
    ::CloseHandle(m_process.hThread);
    ::CloseHandle(m_process.hProcess);
}

bool CStartedProgram::Kill() {
    if (m_process.hProcess == nullptr) {
        return false;
    }
    ::TerminateProcess(m_process.hProcess, 1);  // refused for one that has ended already
    return ::WaitForSingleObject(m_process.hProcess, 30000) == WAIT_OBJECT_0;
}

std::optional<DWORD> CStartedProgram::WaitForEnd(std::chrono::milliseconds timeout) {
    if (m_process.hProcess == nullptr ||
        ::WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(timeout.count())) !=
            WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD status = 0;
    ::GetExitCodeProcess(m_process.hProcess, &status);
    return status;
}

HWND CStartedProgram::VisibleWindow(const wchar_t* caption) const {
    // Fields in order: process, caption, class, visible only, found; anyProcess and text keep
    // their defaults.
    WindowSearch search{m_process.dwProcessId, caption, nullptr, true, nullptr};
    ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND CStartedProgram::WindowOfClass(const wchar_t* windowClass) const {
    WindowSearch search{m_process.dwProcessId, nullptr, windowClass, true, nullptr};
    ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        // Menus belong to the desktop's thread under some window managers: any process's.
        search.process = 0;
        search.anyProcess = true;
        ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

HWND FindVisibleWindow(const wchar_t* windowClass, const std::string& text) {
    // Any process's window, matched by class and text but not by caption.
    WindowSearch search{0, nullptr, windowClass, true, nullptr, true, &text};
    ::EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextOf(HWND window) {
    // One more character holds the terminating null. The string is then cut to lstrlenW, since the
    // length first reported can be larger than the text actually copied.
    const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(::lstrlenW(text.c_str())));
    return Narrow(text);
}

std::string ControlText(HWND dialog, int id) {
    const HWND control = ::GetDlgItem(dialog, id);
    return control ? TextOf(control) : std::string();
}

std::wstring ListCellText(HWND list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
    return text;
}

RECT WindowRectOf(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

POINT Centre(const RECT& rect) {
    // Integer division rounds toward zero: {0, 0, 101, 51} gives (50, 25).
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

RECT WorkArea() {
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

RECT TaskbarRect() {
    const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    return taskbar && ::IsWindowVisible(taskbar) ? WindowRectOf(taskbar) : RECT{};
}

std::vector<std::uint32_t> ScreenPixels(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        return {};
    }
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, the order the returned vector keeps.
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ::GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> result(pixels, pixels + static_cast<std::size_t>(width) * height);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return result;
}

std::optional<POINT> FindColour(const RECT& area, COLORREF colour) {
    const int width = area.right - area.left;
    const std::vector<std::uint32_t> pixels = ScreenPixels(area);
    // A COLORREF holds 0x00BBGGRR; it is rebuilt as 0x00RRGGBB to match the pixels, so RGB(255, 0,
    // 0) becomes 0xFF0000. The pixels' top byte is masked off below.
    const std::uint32_t wanted =
        (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if ((pixels[i] & 0xFFFFFF) == wanted) {
            // The first match in row order from the top left wins: with width 100, i = 250 gives
            // (left + 50, top + 2).
            return POINT{area.left + static_cast<LONG>(i % width),
                         area.top + static_cast<LONG>(i / width)};
        }
    }
    return std::nullopt;
}

void MovePointer(POINT at) {
    Send({MouseInput(at, 0)});
}

void Click(POINT at, bool right) {
    Send({MouseInput(at, 0), MouseInput(at, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
          MouseInput(at, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)});
}

void DoubleClick(POINT at) {
    Send({MouseInput(at, 0), MouseInput(at, MOUSEEVENTF_LEFTDOWN),
          MouseInput(at, MOUSEEVENTF_LEFTUP), MouseInput(at, MOUSEEVENTF_LEFTDOWN),
          MouseInput(at, MOUSEEVENTF_LEFTUP)});
}

void PressKey(WORD key) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    Send({down, up});
}

bool SaveScreenPicture(const RECT& area, const wchar_t* path) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const std::vector<std::uint32_t> pixels = ScreenPixels(area);
    // Each row is padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> rows(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        // The file keeps its rows from the bottom, each pixel blue, green, red.
        char* row = rows.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y) * width + x];
            row[3 * x] = static_cast<char>(pixel & 0xFF);
            row[3 * x + 1] = static_cast<char>((pixel >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<char>((pixel >> 16) & 0xFF);
        }
    }
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;  // "BM"
    // A 24-bit file has no palette, so the pixel rows start right after the two headers.
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(rows.size());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(reinterpret_cast<const char*>(&info), sizeof info);
    file.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    // An empty area still writes both headers with no rows, but reports false.
    return !pixels.empty() && file.good();
}

HWND ControlWithin(HWND window, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(parameter);
            // Controls with the same id on hidden pages are skipped; EnumChildWindows also visits
            // children of children.
            if (::GetDlgCtrlID(child) == wanted->id && ::IsWindowVisible(child)) {
                wanted->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
