#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "modem/SerialPort.h"

class CRemovalNotice;

// A COM port opened for overlapped I/O at 9600 8N1 (PortSettings: line errors do not stop it,
// DTR and RTS raised, the driver's flow control as it is), with a read time-out of one
// millisecond between bytes, so that a read returns one burst. A blocked read waits on the
// read's own event and on the interrupt event together: InterruptRead and Close end it without
// a forced thread end. While it is open, the system's requests to remove its device close it
// (CRemovalNotice), so that the device can be disabled or get a new driver without a restart;
// its reads and writes then fail, as on an unplugged device, until a request that is called off
// opens it again. (No Windows header here: the core's headers name some of the same things.)
class CWin32SerialPort : public ISerialPort {
  public:
    CWin32SerialPort();
    ~CWin32SerialPort() override;

    OpenResult Open(const std::string& portName) override;
    int ReadBurst(char* buffer, int size, int waitMs) override;
    void InterruptRead() override;
    bool Write(std::string_view data) override;
    void Close() override;

    // The path CreateFileW is given: names longer than four characters (COM10 and above) get
    // the device namespace in front; COM1 to COM9 and names with a path stay as they are.
    static std::wstring DevicePath(const std::string& portName);

  private:
    struct Handles;
    // Opens and sets up the device into the handles; under m_mutex.
    OpenResult OpenDevice(const std::string& portName);
    // The removal notice's: the device is to go, or stays after all.
    void Release();
    void Retain();
    enum class Issued { Done, Empty, Pending, Failed };
    // Starts a read into m_readBuffer.
    Issued IssueRead();
    // Waits for the pending read; true when it has completed (the read is then no longer
    // pending).
    bool WaitForRead(int waitMs, bool* interrupted);

    std::unique_ptr<Handles> m_handles;
    // Guards the port's handle, which the removal notice's thread closes and opens again; held
    // only for calls that return at once, never for a wait.
    std::mutex m_mutex;
    std::string m_portName;
    std::unique_ptr<CRemovalNotice> m_removal;  // while open
    bool m_pending = false;                     // a read is outstanding into m_readBuffer
    bool m_readFailed = false;                  // the last read ended in an error
    char m_readBuffer[1024];
    std::string m_unread;  // bytes read but not yet handed out (a caller's buffer was smaller)
};
