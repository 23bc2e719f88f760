#pragma once

#include <string>
#include <string_view>

#include "base/Waitable.h"
#ifndef _WIN32
#include <sys/types.h>

#include "base/posix/UniqueFd.h"
#endif

namespace sim {

// The network's end of a data call: a command, run by /bin/sh in a process group of its own,
// whose standard input and output carry the call's bytes (a server pppd, for example). POSIX
// only: on Windows Start says so and the call fails as one without a network does.
class CNetworkSide {
  public:
    CNetworkSide() = default;
    ~CNetworkSide();
    CNetworkSide(const CNetworkSide&) = delete;
    CNetworkSide& operator=(const CNetworkSide&) = delete;

    // False, with the reason in *error, when the command cannot be started.
    bool Start(const std::string& command, std::string* error);
    bool Running() const;
    // Ready while the command's bytes wait to be read (or it has ended).
    NativeWaitable Waitable() const;
    // The command's bytes: the count, 0 when none wait, -1 when it has ended the call.
    int Read(char* buffer, int size);
    void Write(std::string_view bytes);
    // Ends the call: the command loses its line and its process group is ended and reaped.
    void Close();

#ifndef _WIN32
  private:
    CUniqueFd m_socket;
    pid_t m_pid = -1;
#endif
};

}  // namespace sim
