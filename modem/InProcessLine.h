#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/Waitable.h"
#include "modem/SerialPort.h"

// A serial line inside the process, for a module simulator where the platform has no
// pseudo-terminal (Windows): the module's end below, the host's end an ISerialPort that opens
// the line by its name. Closing the module's end is unplugging: the host's reads and writes
// then fail, as they do on a device that is gone. As a pseudo-terminal's master, the module's
// end can hold the client's end or let go of it; while it does not hold it, the host's closing
// of the port is seen (a read of -1): the line's stand-in for DTR.
struct InProcessLineState;

class CInProcessLine {
  public:
    CInProcessLine() = default;
    ~CInProcessLine();
    CInProcessLine(const CInProcessLine&) = delete;
    CInProcessLine& operator=(const CInProcessLine&) = delete;

    // A new line under a new name (the previous one, if any, is closed first).
    bool Open(std::string* error);
    // The name the host opens; empty while closed.
    const std::string& SlavePath() const { return m_name; }
    void ReleaseClientEnd();
    // Holds the client's end again; with discard, what waits for a host that has gone is
    // dropped.
    void HoldClientEnd(bool discard);
    bool ClientEndHeld() const;
    // Ready while bytes from the host wait to be read, or while nobody holds the client's end.
    NativeWaitable Waitable() const;
    // Up to size bytes the host wrote: the count, 0 when none wait, -1 when nobody holds the
    // client's end (the host closed its port while the line did not hold it).
    int Read(char* buffer, int size);
    // Hands the bytes to the host.
    void Write(std::string_view bytes);
    // Bytes written to the host that it has not read yet.
    int Unread() const;
    void Close();

  private:
    std::shared_ptr<InProcessLineState> m_state;
    std::string m_name;
    bool m_bHeld = true;  // the client's end; on the module's thread, copied into the state
};

// True when the name is that of an in-process line (open or closed): such names are never
// those of a platform port.
bool IsInProcessLineName(const std::string& portName);

// The host's end of an in-process line: ReadBurst returns what the module wrote, a burst ending
// after a quiet millisecond as on a real port.
std::unique_ptr<ISerialPort> MakeInProcessSerialPort();
