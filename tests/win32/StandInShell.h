#pragma once

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <windows.h>

// Explorer's notification area as Wine's Shell_NotifyIconW reaches it: the first window of class
// "Shell_TrayWnd", which takes each call as WM_COPYDATA with the NIM_ message in dwData. This one
// stands in front of Wine's own (topmost, hidden): it refuses the first adds, as Explorer does
// while it is still starting at logon, and hands everything else on to Wine's notification area,
// which then shows the icon.
class CStandInShell {
  public:
    struct Call {
        ULONG_PTR message;  // NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_SETVERSION
        bool accepted;
    };

    // In front of Wine's notification area, wineShell; it refuses the first refusals adds.
    CStandInShell(HWND wineShell, int refusals);
    ~CStandInShell();
    CStandInShell(const CStandInShell&) = delete;
    CStandInShell& operator=(const CStandInShell&) = delete;

    bool Made() const { return m_window != nullptr; }
    std::vector<Call> Calls() {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnCall(WPARAM wParam, LPARAM lParam);
    // The window and its messages, on the stand-in's own thread, which answers the calls.
    void Run(std::promise<HWND>& made);

    HWND m_wineShell;
    int m_refusals;  // only the stand-in's thread
    std::thread m_thread;
    HWND m_window = nullptr;
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};
