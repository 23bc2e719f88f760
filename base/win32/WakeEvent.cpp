/*
 * Wraps an unnamed manual-reset event that starts unsignalled: Wake sets it, and it stays set,
 * waking every wait, until Drain resets it.
 */
#include "base/win32/WakeEvent.h"

#include <windows.h>

CWakeEvent::CWakeEvent() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CWakeEvent::~CWakeEvent() {
    if (m_event != nullptr) {
        ::CloseHandle(m_event);
    }
}

void CWakeEvent::Wake() {
    ::SetEvent(m_event);
}

void CWakeEvent::Drain() {
    ::ResetEvent(m_event);
}
