#pragma once

#include <sys/types.h>

#include <string>

#include "modem/posix/UniqueFd.h"

namespace sim {

// The network's end of a data call: a command, run by /bin/sh in a process group of its own,
// whose standard input and output carry the call's bytes (a server pppd, for example).
class CNetworkSide {
  public:
    CNetworkSide() = default;
    ~CNetworkSide();
    CNetworkSide(const CNetworkSide&) = delete;
    CNetworkSide& operator=(const CNetworkSide&) = delete;

    // False, with the reason in *error, when the command cannot be started.
    bool Start(const std::string& command, std::string* error);
    bool Running() const { return m_socket.Valid(); }
    // The call's bytes to and from the command (non-blocking); -1 when no call runs.
    int Fd() const { return m_socket.Get(); }
    // Ends the call: the command loses its line and its process group is ended and reaped.
    void Close();

  private:
    CUniqueFd m_socket;
    pid_t m_pid = -1;
};

}  // namespace sim
