#pragma once

#include "base/Waitable.h"

// A manual-reset event that wakes a thread waiting on it, from any other thread. (No Windows
// header here: the core's headers that include this one name some of the same things.)
class CWakeEvent {
  public:
    CWakeEvent();
    ~CWakeEvent();
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    bool Valid() const { return m_event != nullptr; }
    NativeWaitable Waitable() const { return m_event; }
    // Signals the event until it is drained. Any thread.
    void Wake();
    void Drain();

  private:
    void* m_event;
};
