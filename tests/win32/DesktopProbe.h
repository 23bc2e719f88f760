#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

// The desktop as a user meets it, seen from another process: a started program and its windows,
// their texts, the screen's pixels, the pointer and the keys (real input, as the user gives it).

// A program started for a test; it is ended with the test if it still runs.
class CStartedProgram {
  public:
    CStartedProgram(const std::wstring& program, const std::wstring& arguments);
    ~CStartedProgram();
    CStartedProgram(const CStartedProgram&) = delete;
    CStartedProgram& operator=(const CStartedProgram&) = delete;

    bool Started() const { return m_process.hProcess != nullptr; }
    // Waits for the program's end; its exit status, or nothing when it still runs.
    std::optional<DWORD> WaitForEnd(std::chrono::milliseconds timeout);
    // Ends it as a user's kill does (nothing of it runs on) and waits until it has gone; false
    // when it was not started.
    bool Kill();
    // A visible top-level window of the program with this caption; null when there is none.
    HWND VisibleWindow(const wchar_t* caption) const;
    // Any top-level window of the program with this class (a menu: "#32768").
    HWND WindowOfClass(const wchar_t* windowClass) const;

  private:
    PROCESS_INFORMATION m_process{};
};

// A window's text (sent across processes by the system).
std::string TextOf(HWND window);
// A control's text by its id in a dialog.
std::string ControlText(HWND dialog, int id);
// A cell of a list view of this process (row and column from 0).
std::wstring ListCellText(HWND list, int row, int column);
// A visible control anywhere within the window by its id (a wizard's pages are dialogs within it).
HWND ControlWithin(HWND window, int id);
RECT WindowRectOf(HWND window);
POINT Centre(const RECT& rect);

// A visible top-level window of any program with this class and text; null when there is none.
HWND FindVisibleWindow(const wchar_t* windowClass, const std::string& text);

// The work area of the primary monitor, and the visible taskbar's rectangle (empty without one).
RECT WorkArea();
RECT TaskbarRect();
// The screen's pixels within area, row by row from the top, each 0x00RRGGBB.
std::vector<std::uint32_t> ScreenPixels(const RECT& area);
// The screen's pixels in the rectangle as a 24-bit BMP file.
bool SaveScreenPicture(const RECT& area, const wchar_t* path);
// Where on the screen, within area, a pixel of this colour is; nothing when none is.
std::optional<POINT> FindColour(const RECT& area, COLORREF colour);

// The pointer moved there (real input), and a click of the left or right button there.
void MovePointer(POINT at);
void Click(POINT at, bool right = false);
void DoubleClick(POINT at);
// A key pressed and let go.
void PressKey(WORD key);

// Checks condition until it holds or the time is up, also pumping this thread's messages.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        ::Sleep(20);
    }
    return true;
}
