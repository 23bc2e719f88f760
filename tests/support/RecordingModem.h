#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "modem/Modem.h"

// A modem object that records every response line and finishes a command on "OK" or "ERROR",
// enough to drive the channel without the ELS62 dialogue.
class CRecordingModem : public CModem {
  public:
    explicit CRecordingModem(std::string portName,
                             std::unique_ptr<ISerialPort> port = MakeSerialPort())
        : CModem(std::move(portName), std::move(port)) {}

    bool Start(IModemEventTarget* owner) override {
        m_pOwnerWnd = owner;
        m_serial.m_pReceiver = this;
        return m_serial.Open(m_strPortName) == ISerialPort::OpenResult::Opened;
    }

    void OnResponseLine(const std::string& line) override {
        {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        }
        if (onLine) {
            onLine(line);
        }
        const std::string text(line);
        if (text.rfind("OK", 0) == 0 || text.rfind("ERROR", 0) == 0) {
            m_serial.ClearLastCommand();
            m_serial.CommandDone();
        }
    }

    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    using CModem::SendEvent;

    // Runs on the reader thread before the line is judged.
    std::function<void(const std::string&)> onLine;

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
