#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "modem/SerialPort.h"
#include "modem/SerialReceiver.h"

// The AT port with its command queue. Commands go out one at a time: the writer writes the
// head of the queue and leaves it there until CommandDone says the module has answered it.
// A CSerial is opened at most once and closed once.
class CSerial {
  public:
    static constexpr std::size_t kMaxCommandLength = 2047;
    static constexpr int kReadSize = 1024;

    explicit CSerial(std::unique_ptr<ISerialPort> port);
    virtual ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    // m_pReceiver must be set before, since bytes may be delivered at once.
    bool Open(const std::string& portName);
    // Ends both threads (they notice the request at once, whatever they are doing) and closes
    // the port. Safe after a failed Open.
    void Close();

    // Appends the command; false (nothing queued) for a command of more than 2047 bytes.
    bool QueueCommand(std::string command);
    // The head of the queue has been answered: remove it and let the writer send the next.
    void CommandDone();
    // Drops every queued command without waking the writer.
    void ClearQueue();

    // The command most recently written, until the response handler clears it.
    std::string LastCommand() const;
    void ClearLastCommand();

    ISerialReceiver* m_pReceiver = nullptr;
    bool m_bOpen = false;

  private:
    void ReadThreadProc(std::stop_token stop);
    void WriteThreadProc(std::stop_token stop);

    std::unique_ptr<ISerialPort> m_port;

    mutable std::mutex m_csQueue;
    std::condition_variable_any m_commandEvent;
    bool m_bCommandSignalled = false;    // guarded by m_csQueue
    std::deque<std::string> m_commands;  // guarded by m_csQueue
    std::string m_szLastCommand;         // guarded by m_csQueue

    std::jthread m_readThread;
    std::jthread m_writeThread;
};
