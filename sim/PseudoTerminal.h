#pragma once

#include <string>
#include <string_view>

#include "base/Waitable.h"
#include "base/posix/UniqueFd.h"

namespace sim {

// A pty pair in raw mode. The simulator keeps the master; it also holds the slave open so that
// the master does not see a hang-up before (or between) the clients that open the slave. While
// it lets go of the slave, the master sees the client's last close as a hang-up (reads fail
// with EIO): a pty's stand-in for DTR.
class CPseudoTerminal {
  public:
    // False, with the reason in *error, when no pty can be had.
    bool Open(std::string* error);
    void ReleaseClientEnd() { m_slave.Reset(); }
    // Holds the slave again; with discard, what waits in it for a client that has gone is
    // dropped (a pty would keep it for the next one).
    void HoldClientEnd(bool discard);
    bool ClientEndHeld() const { return m_slave.Valid(); }
    const std::string& SlavePath() const { return m_slavePath; }
    // Ready while the client's bytes wait to be read (or the client hung up).
    NativeWaitable Waitable() const { return m_master.Get(); }
    // What the client wrote: the count, 0 when nothing waits, -1 when nobody holds the client
    // end any more (the client let go while the simulator did not hold it).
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
