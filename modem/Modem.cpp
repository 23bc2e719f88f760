#include "modem/Modem.h"

#include <string_view>
#include <vector>

#include "modem/AtCommand.h"
#include "modem/DialUpState.h"

CModem::CModem(std::string portName, std::unique_ptr<ISerialPort> port)
    : m_strPortName(std::move(portName)), m_serial(std::move(port)) {
    // Every new modem object starts with no dial-up connection recorded.
    g_bRasConnected = 0;
    g_bRasDialing = 0;
    g_hRasConn = kNoRasConn;
}

CModem::~CModem() = default;

void CModem::OnReceive(const char* data, int count) {
    ProcessData(data, count);
}

void CModem::ProcessData(const char* data, int count) {
    if (data == nullptr || count <= 0) {
        return;
    }
    // A line is whole only at its CR or LF: the port hands on whatever a read brought, and a
    // pause in the module's output or the read size can cut a line anywhere. The unfinished
    // tail waits here for the rest. A NUL is a byte of its line like any other (the window and
    // the console show it as a mark, it never cuts a text short). A line longer than
    // kMaxLineLength is noise and dropped whole, however the reads cut it.
    std::string& text = m_partialLine;
    text.append(data, static_cast<std::size_t>(count));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (std::size_t end; (end = text.find_first_of("\r\n", pos)) != std::string::npos;
         pos = end + 1) {
        const std::string_view line = std::string_view(text).substr(pos, end - pos);
        if (!line.empty() && !m_bDroppingLine && line.size() <= kMaxLineLength) {
            lines.emplace_back(line);
        }
        m_bDroppingLine = false;
    }
    text.erase(0, pos);
    if (text.size() > kMaxLineLength) {
        // The rest of this line, up to its end, goes too: its tail is not a line of its own.
        text.clear();
        m_bDroppingLine = true;
    }
    for (const std::string& line : lines) {
        if (m_stopSource.stop_requested()) {
            return;  // no line is delivered once the object is being stopped
        }
        OnResponseLine(line);
    }
}

bool CModem::SendCommand(std::string command) {
    if (!m_serial.QueueCommand(std::move(command))) {
        return false;
    }
    WakeWorker();
    return true;
}

bool CModem::SendCommandOnce(std::string command) {
    if (!m_serial.QueueCommandOnce(std::move(command))) {
        return false;
    }
    WakeWorker();
    return true;
}

void CModem::ClearCommands() {
    m_serial.ClearQueue();
}

bool CModem::ApplyApn(const std::string& apn) {
    if (apn.empty()) {
        return false;
    }
    const auto context = FormatAtCommand("AT+CGDCONT=1,\"IPV4V6\",\"%S\"\r\n", apn);
    if (!context) {
        return false;
    }
    SendCommand("ATE0\r\n");
    SendCommand("AT+COPS=2\r\n");
    SendCommand(*context);
    SendCommand("AT+COPS=0\r\n");
    return true;
}

void CModem::SetSignalPolling(bool on) {
    m_bSignalPolling = on ? 1 : 0;
    if (on) {
        WakeWorker();
    }
}

void CModem::WatchConnection() {
    WakeWorker();
}

void CModem::WakeWorker() {
    std::lock_guard lock(m_workerMutex);
    if (!m_bWorkerWoken) {
        m_bWorkerWoken = true;
        m_workerWake.notify_all();
    }
}

void CModem::Stop() {
    m_stopSource.request_stop();
    StopWorker();
    m_serial.Close();
}

void CModem::PostEvent(int code, std::int64_t value) {
    if (m_pOwnerWnd) {
        m_pOwnerWnd->PostModemEvent(code, value);
    }
}

void CModem::SendEvent(int code, std::optional<std::string> text) {
    if (m_pOwnerWnd) {
        m_pOwnerWnd->SendModemEvent(code, std::move(text), m_stopSource.get_token());
    }
}
