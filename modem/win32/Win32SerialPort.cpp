#include "modem/win32/Win32SerialPort.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/win32/UniqueHandle.h"
#include "base/win32/WideText.h"
#include "modem/InProcessLine.h"
#include "modem/win32/PortSettings.h"
#include "modem/win32/RemovalNotice.h"

struct CWin32SerialPort::Handles {
    CUniqueHandle port;  // used and closed under m_mutex
    CUniqueHandle interrupt{
        ::CreateEventW(nullptr, TRUE, FALSE, nullptr)};  // set once, never reset
    CUniqueHandle readEvent{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};   // the read's
    CUniqueHandle writeEvent{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};  // the write's
    OVERLAPPED readOverlapped{};
};

DCB PortSettings(const DCB& driver) {
    DCB dcb = driver;
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    // A driver that aborts on errors fails every read and write after one line error (framing,
    // overrun) until the error is acknowledged: the port would fall silent until unplugged.
    dcb.fAbortOnError = FALSE;
    // Some CDC functions send nothing until the host raises DTR. A line the driver leaves down
    // is raised; a handshake stays as it is, as does every other member.
    if (dcb.fDtrControl == DTR_CONTROL_DISABLE) {
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
    }
    if (dcb.fRtsControl == RTS_CONTROL_DISABLE) {
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
    }
    return dcb;
}

namespace {

// How long a write may wait for the driver to take its bytes.
constexpr DWORD kWriteLimitMs = 500;
// The driver's queues.
constexpr DWORD kInputQueue = 2048;
constexpr DWORD kOutputQueue = 1024;

void Configure(HANDLE port, const DCB& driver) {
    DCB dcb = PortSettings(driver);
    if (!::SetCommState(port, &dcb)) {
        return;  // a refused setting leaves the port as it is
    }
    // A read waits without limit for its first byte and ends after a millisecond's quiet.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 1;
    if (!::SetCommTimeouts(port, &timeouts)) {
        return;
    }
    ::SetupComm(port, kInputQueue, kOutputQueue);
}

// The port a name stands for: a line of the simulator inside this process (--simulate), or a
// COM port.
class CPortByName : public ISerialPort {
  public:
    OpenResult Open(const std::string& portName) override {
        std::unique_ptr<ISerialPort> port = IsInProcessLineName(portName)
                                                ? MakeInProcessSerialPort()
                                                : std::make_unique<CWin32SerialPort>();
        {
            std::lock_guard lock(m_mutex);
            if (m_interrupted) {
                port->InterruptRead();
            }
        }
        const OpenResult result = port->Open(portName);
        std::lock_guard lock(m_mutex);
        m_port = std::move(port);
        return result;
    }
    int ReadBurst(char* buffer, int size, int waitMs) override {
        return m_port ? m_port->ReadBurst(buffer, size, waitMs) : kFailed;
    }
    // Any thread, also while another opens the port.
    void InterruptRead() override {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        if (m_port) {
            m_port->InterruptRead();
        }
    }
    bool Write(std::string_view data) override { return m_port && m_port->Write(data); }
    void Close() override {
        if (m_port) {
            m_port->Close();
        }
    }

  private:
    std::mutex m_mutex;
    bool m_interrupted = false;
    std::unique_ptr<ISerialPort> m_port;
};

}  // namespace

std::unique_ptr<ISerialPort> MakeSerialPort() {
    return std::make_unique<CPortByName>();
}

CWin32SerialPort::CWin32SerialPort() : m_handles(std::make_unique<Handles>()) {}

CWin32SerialPort::~CWin32SerialPort() {
    Close();
}

std::wstring CWin32SerialPort::DevicePath(const std::string& portName) {
    const std::wstring name = Wide(portName);
    if (name.size() <= 4 || name.rfind(L"\\\\", 0) == 0) {
        return name;
    }
    return L"\\\\.\\" + name;
}

ISerialPort::OpenResult CWin32SerialPort::OpenDevice(const std::string& portName) {
    // No sharing: a COM port has one user at a time, and the system refuses a second with
    // access denied (or a sharing violation).
    CUniqueHandle port(::CreateFileW(DevicePath(portName).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!port.Valid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                   ? OpenResult::InUse
                   : OpenResult::Failed;
    }
    COMMTIMEOUTS timeouts{};
    if (!::GetCommTimeouts(port.Get(), &timeouts)) {
        return OpenResult::Failed;  // not a serial port
    }
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    ::GetCommState(port.Get(), &dcb);
    Configure(port.Get(), dcb);
    m_handles->port = std::move(port);
    return OpenResult::Opened;
}

ISerialPort::OpenResult CWin32SerialPort::Open(const std::string& portName) {
    if (!m_handles->interrupt.Valid() || !m_handles->readEvent.Valid() ||
        !m_handles->writeEvent.Valid()) {
        return OpenResult::Failed;
    }
    {
        std::lock_guard lock(m_mutex);
        if (const OpenResult result = OpenDevice(portName); result != OpenResult::Opened) {
            return result;
        }
        m_portName = portName;
    }
    // No other thread uses the port yet: the notice may take its handle as it is.
    m_removal = std::make_unique<CRemovalNotice>([this] { Release(); }, [this] { Retain(); });
    if (!m_removal->Start(m_handles->port.Get())) {
        m_removal.reset();  // the port works without: only a removal then wants a restart
    }
    return OpenResult::Opened;
}

void CWin32SerialPort::Release() {
    std::lock_guard lock(m_mutex);
    // Closing the handle ends its pending read and write (they complete, aborted, into records
    // that live on with this object); their threads find the port gone.
    m_handles->port.Reset();
}

void CWin32SerialPort::Retain() {
    std::lock_guard lock(m_mutex);
    if (!m_handles->port.Valid() && OpenDevice(m_portName) == OpenResult::Opened) {
        m_removal->Follow(m_handles->port.Get());
    }
}

bool CWin32SerialPort::WaitForRead(int waitMs, bool* interrupted) {
    const HANDLE waits[2] = {m_handles->readEvent.Get(), m_handles->interrupt.Get()};
    const DWORD result = ::WaitForMultipleObjects(
        2, waits, FALSE, waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs));
    if (result == WAIT_OBJECT_0 + 1) {
        *interrupted = true;
        return false;
    }
    if (result != WAIT_OBJECT_0) {
        return false;  // the time is up; the read stays pending for the next call
    }
    DWORD count = 0;
    m_pending = false;
    std::lock_guard lock(m_mutex);
    // A read whose handle was closed under it has completed, aborted.
    if (m_handles->port.Valid() &&
        ::GetOverlappedResult(m_handles->port.Get(), &m_handles->readOverlapped, &count, FALSE)) {
        m_unread.append(m_readBuffer, count);
    } else {
        // ERROR_OPERATION_ABORTED, ERROR_ACCESS_DENIED, ERROR_BAD_COMMAND...: the device is gone.
        m_readFailed = true;
    }
    return true;
}

CWin32SerialPort::Issued CWin32SerialPort::IssueRead() {
    std::lock_guard lock(m_mutex);
    if (!m_handles->port.Valid()) {
        return Issued::Failed;
    }
    m_readFailed = false;
    m_handles->readOverlapped = OVERLAPPED{};
    m_handles->readOverlapped.hEvent = m_handles->readEvent.Get();
    ::ResetEvent(m_handles->readEvent.Get());
    DWORD count = 0;
    if (::ReadFile(m_handles->port.Get(), m_readBuffer, sizeof m_readBuffer, &count,
                   &m_handles->readOverlapped)) {
        m_unread.append(m_readBuffer, count);
        return count == 0 ? Issued::Empty : Issued::Done;
    }
    if (::GetLastError() != ERROR_IO_PENDING) {
        return Issued::Failed;
    }
    m_pending = true;
    return Issued::Pending;
}

int CWin32SerialPort::ReadBurst(char* buffer, int size, int waitMs) {
    bool interrupted = ::WaitForSingleObject(m_handles->interrupt.Get(), 0) == WAIT_OBJECT_0;
    while (m_unread.empty() && !interrupted) {
        if (!m_pending) {
            const Issued issued = IssueRead();
            if (issued == Issued::Failed) {
                return kFailed;  // the caller paces its retries; the device watch takes over
            }
            if (issued == Issued::Empty && waitMs >= 0) {
                break;  // a driver that ends reads without bytes: as a wait without any
            }
            if (issued != Issued::Pending) {
                continue;
            }
        }
        if (!WaitForRead(waitMs, &interrupted)) {
            break;
        }
        if (m_readFailed) {
            return kFailed;
        }
        if (m_unread.empty() && waitMs >= 0) {
            break;
        }
    }
    if (interrupted || m_unread.empty()) {
        return kNothing;
    }
    const auto count = std::min<std::size_t>(m_unread.size(), static_cast<std::size_t>(size));
    m_unread.copy(buffer, count);
    m_unread.erase(0, count);
    return static_cast<int>(count);
}

void CWin32SerialPort::InterruptRead() {
    ::SetEvent(m_handles->interrupt.Get());
}

bool CWin32SerialPort::Write(std::string_view data) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_handles->writeEvent.Get();
    DWORD written = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_handles->port.Valid()) {
            return false;
        }
        ::ResetEvent(m_handles->writeEvent.Get());
        if (::WriteFile(m_handles->port.Get(), data.data(), static_cast<DWORD>(data.size()),
                        &written, &overlapped)) {
            return written == data.size();
        }
        if (::GetLastError() != ERROR_IO_PENDING) {
            return false;
        }
    }
    if (::WaitForSingleObject(m_handles->writeEvent.Get(), kWriteLimitMs) != WAIT_OBJECT_0) {
        // Not taken in time: the write is given up.
        std::lock_guard lock(m_mutex);
        if (m_handles->port.Valid()) {
            ::CancelIoEx(m_handles->port.Get(), &overlapped);
        }
    }
    // The write uses our record until it has completed, cancelled or aborted with its handle.
    ::WaitForSingleObject(m_handles->writeEvent.Get(), INFINITE);
    std::lock_guard lock(m_mutex);
    return m_handles->port.Valid() &&
           ::GetOverlappedResult(m_handles->port.Get(), &overlapped, &written, FALSE) &&
           written == data.size();
}

void CWin32SerialPort::Close() {
    m_removal.reset();  // its thread closes the port no more
    if (m_pending) {
        // The pending read writes into our buffer: it is cancelled and waited for first.
        if (m_handles->port.Valid()) {
            ::CancelIoEx(m_handles->port.Get(), &m_handles->readOverlapped);
        }
        ::WaitForSingleObject(m_handles->readEvent.Get(), INFINITE);
        m_pending = false;
    }
    m_handles->port.Reset();
}
