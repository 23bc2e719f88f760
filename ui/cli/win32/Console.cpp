#include "ui/cli/win32/Console.h"

#include <windows.h>

#include <mutex>

#include "base/win32/UniqueHandle.h"

namespace {

// The system ends the process five seconds after a close event in any case.
constexpr DWORD kCloseWaitMs = 4500;

std::mutex g_mutex;
std::function<void()> g_interrupt;
CUniqueHandle g_runEnded(::CreateEventW(nullptr, TRUE, FALSE, nullptr));

BOOL WINAPI OnConsoleControl(DWORD event) {
    return HandleConsoleControl(event) ? TRUE : FALSE;
}

}  // namespace

void UseUtf8Console() {
    ::SetConsoleOutputCP(CP_UTF8);
}

void OnConsoleInterrupt(std::function<void()> interrupt) {
    {
        std::lock_guard lock(g_mutex);
        g_interrupt = std::move(interrupt);
    }
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);  // until the process ends
}

void EndConsoleRun() {
    ::SetEvent(g_runEnded.Get());
}

bool HandleConsoleControl(unsigned long event) {
    {
        std::lock_guard lock(g_mutex);
        if (g_interrupt) {
            g_interrupt();
        }
    }
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        // The process ends when this returns: not before the run has hung up.
        ::WaitForSingleObject(g_runEnded.Get(), kCloseWaitMs);
    }
    return true;
}
