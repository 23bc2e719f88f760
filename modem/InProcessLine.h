#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "modem/SerialPort.h"
#include "modem/Waitable.h"

// A serial line inside the process, for a module simulator where the platform has no
// pseudo-terminal (Windows): the module's end below, the host's end an ISerialPort that opens
// the line by its name. Closing the module's end is unplugging: the host's reads and writes
// then fail, as they do on a device that is gone.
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
    // Ready while bytes from the host wait to be read.
    NativeWaitable Waitable() const;
    // Up to size bytes the host wrote: the count, 0 when none wait, -1 when the line is closed.
    int Read(char* buffer, int size);
    // Hands the bytes to the host.
    void Write(std::string_view bytes);
    // Bytes written to the host that it has not read yet.
    int Unread() const;
    void Close();

  private:
    std::shared_ptr<InProcessLineState> m_state;
    std::string m_name;
};

// True when the name is that of an in-process line (open or closed): such names are never
// those of a platform port.
bool IsInProcessLineName(const std::string& portName);

// The host's end of an in-process line: ReadBurst returns what the module wrote, a burst ending
// after a quiet millisecond as on a real port.
std::unique_ptr<ISerialPort> MakeInProcessSerialPort();
