#include "ui/cli/win32/Console.h"

#include <windows.h>

#include <mutex>

namespace {

std::mutex g_mutex;
std::function<void()> g_interrupt;

BOOL WINAPI OnConsoleControl(DWORD) {
    std::lock_guard lock(g_mutex);
    if (!g_interrupt) {
        return FALSE;
    }
    g_interrupt();
    return TRUE;
}

}  // namespace

void UseUtf8Console() {
    ::SetConsoleOutputCP(CP_UTF8);
}

void OnConsoleInterrupt(std::function<void()> interrupt) {
    const bool set = static_cast<bool>(interrupt);
    {
        std::lock_guard lock(g_mutex);
        g_interrupt = std::move(interrupt);
    }
    ::SetConsoleCtrlHandler(OnConsoleControl, set ? TRUE : FALSE);
}
