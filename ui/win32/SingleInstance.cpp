#include "ui/win32/SingleInstance.h"

CSingleInstance::CSingleInstance() : m_message(::RegisterWindowMessageW(L"OnOpenRX880MyMessage")) {}

CSingleInstance::Role CSingleInstance::Claim() {
    m_event.Reset(::CreateEventW(nullptr, FALSE, FALSE, L"Local\\QP-715"));
    if (!m_event.Valid()) {
        return Role::Taken;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
        return Role::First;
    }
    m_event.Reset();
    // The running copy may take the foreground: this start is the user's.
    ::AllowSetForegroundWindow(ASFW_ANY);
    ::SendNotifyMessageW(HWND_BROADCAST, m_message, 0, 0);
    return Role::Other;
}
