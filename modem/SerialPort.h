#pragma once

#include <memory>
#include <string>
#include <string_view>

// The modem's AT port as CSerial needs it. The adapter of each platform opens the port at
// 9600 baud, 8 data bits, no parity, one stop bit, raw, and leaves flow control as the
// driver has it.
class ISerialPort {
  public:
    virtual ~ISerialPort() = default;

    // Opens the port for this program alone: a port that another program (or another copy of
    // this one) holds is InUse, so that two dialogues never mix on one port.
    enum class OpenResult { Opened, Failed, InUse };
    virtual OpenResult Open(const std::string& portName) = 0;

    // Waits up to waitMs (-1: without limit) for the first byte and returns one burst of at most
    // size bytes: the burst ends when about a millisecond passes without a byte, or when the
    // buffer is full. Returns the count (> 0), kNothing when the wait ended without a byte or
    // after InterruptRead, or kFailed when the port reports an error (for example because the
    // device was unplugged).
    virtual int ReadBurst(char* buffer, int size, int waitMs) = 0;
    static constexpr int kNothing = 0;
    static constexpr int kFailed = -1;

    // Makes the pending and every later ReadBurst return kNothing at once. Any thread.
    virtual void InterruptRead() = 0;

    // Writes all bytes; false when the port refuses them or they are not written within 500 ms.
    virtual bool Write(std::string_view data) = 0;

    virtual void Close() = 0;
};

// The adapter of the platform this program is built for.
std::unique_ptr<ISerialPort> MakeSerialPort();
