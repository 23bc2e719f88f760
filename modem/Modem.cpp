#include "modem/Modem.h"

#include <string_view>
#include <vector>

#include "dialup/DialUpState.h"
#include "modem/AtCommand.h"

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
    // Lines are cut from a copy, never in the caller's buffer. A NUL ends its line; what follows
    // it up to the line's end is dropped, and the lines after it are handed on all the same, so
    // that a stray NUL cannot swallow a final result.
    const std::string_view chunk(data, static_cast<std::size_t>(count));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < chunk.size()) {
        const std::size_t end = chunk.find_first_of("\r\n", pos);
        const std::size_t stop = end == std::string_view::npos ? chunk.size() : end;
        const std::size_t nul = chunk.substr(pos, stop - pos).find('\0');
        const std::size_t length = nul == std::string_view::npos ? stop - pos : nul;
        if (length > 0) {
            lines.emplace_back(chunk.substr(pos, length));
        }
        pos = stop + 1;
    }
    for (const std::string& line : lines) {
        if (m_stopSource.stop_requested()) {
            return;  // no line is delivered once the object is being stopped
        }
        OnResponseLine(line.c_str());
    }
}

bool CModem::SendCommand(std::string command) {
    return m_serial.QueueCommand(std::move(command));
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

void CModem::Stop() {
    m_stopSource.request_stop();
    StopWorker();
    m_serial.Close();
}

void CModem::PostEvent(int code, std::int32_t value) {
    if (m_pOwnerWnd) {
        m_pOwnerWnd->PostModemEvent(code, value);
    }
}

void CModem::SendEvent(int code, std::optional<std::string> text) {
    if (m_pOwnerWnd) {
        m_pOwnerWnd->SendModemEvent(code, std::move(text), m_stopSource.get_token());
    }
}
