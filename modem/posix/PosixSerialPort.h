#pragma once

#include "base/posix/UniqueFd.h"
#include "base/posix/WakePipe.h"
#include "modem/SerialPort.h"

// A tty opened raw at 9600 8N1 with termios. A burst ends after a quiet gap of about a
// millisecond, like a Windows read with an inter-byte time-out of 1 ms.
class CPosixSerialPort : public ISerialPort {
  public:
    OpenResult Open(const std::string& portName) override;
    int ReadBurst(char* buffer, int size, int waitMs) override;
    void InterruptRead() override;
    bool Write(std::string_view data) override;
    void Close() override;

  private:
    CUniqueFd m_fd;
    // Woken once by InterruptRead and never drained, so every later wait wakes at once.
    CWakePipe m_interrupt;
};
