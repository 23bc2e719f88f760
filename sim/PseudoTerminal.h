#pragma once

#include <string>
#include <string_view>

#include "modem/Waitable.h"
#include "modem/posix/UniqueFd.h"

namespace sim {

// A pty pair in raw mode. The simulator keeps the master; it also holds the slave open so that
// the master does not see a hang-up before (or between) the clients that open the slave.
class CPseudoTerminal {
  public:
    // False, with the reason in *error, when no pty can be had.
    bool Open(std::string* error);
    const std::string& SlavePath() const { return m_slavePath; }
    // Ready while the client's bytes wait to be read (or the client hung up).
    NativeWaitable Waitable() const { return m_master.Get(); }
    // What the client wrote: the count, 0 when nothing waits, -1 when the line is gone.
    int Read(char* buffer, int size);
    void Write(std::string_view bytes);
    // Bytes written to the client that it has not read yet.
    int Unread() const;
    // Closes both ends: the client's reads fail as they do on an unplugged device.
    void Close();

  private:
    CUniqueFd m_master;
    CUniqueFd m_slave;
    std::string m_slavePath;
};

}  // namespace sim
