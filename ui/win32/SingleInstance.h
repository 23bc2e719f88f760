#pragma once

#include "base/win32/UniqueHandle.h"

// One copy of the program per user session: the first copy holds the named event "QP-715" of
// the session's namespace; a later copy finds it there and broadcasts the registered message
// "OnOpenRX880MyMessage", which brings the first copy's window to the front, and ends. In the
// session's namespace only this session's programs can hold the name: another user's copy
// neither stops this one nor answers for it.
class CSingleInstance {
  public:
    CSingleInstance();

    enum class Role {
        First,  // this copy runs; the others' broadcasts arrive as ActivateMessage
        Other,  // another copy runs and has been asked to come to the front
        Taken,  // the name is held by something this user cannot open: not starting
    };
    Role Claim();
    // The registered message of a second start.
    unsigned ActivateMessage() const { return m_message; }

  private:
    unsigned m_message;
    CUniqueHandle m_event;  // held for the life of the process
};
