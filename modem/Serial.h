#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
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
    ISerialPort::OpenResult Open(const std::string& portName);
    // Ends both threads (they notice the request at once, whatever they are doing) and closes
    // the port. Safe after a failed Open.
    void Close();

    // Appends the command; false (nothing queued) for a command of more than 2047 bytes.
    bool QueueCommand(std::string command);
    // For follow-up queries: appends the command unless the same follow-up query already waits
    // in the queue unwritten (its answer will be just as new). False when nothing was queued.
    bool QueueCommandOnce(std::string command);
    // The head of the queue has been answered: remove it and let the writer send the next.
    void CommandDone();
    // Drops every queued command without waking the writer.
    void ClearQueue();

    // True while a command is queued or waits for its answer.
    bool HasCommands() const;

    // The command most recently written, until the response handler clears it.
    std::string LastCommand() const;
    void ClearLastCommand();

    // The head of the queue once it has been written and while it waits for its answer.
    struct Outstanding {
        std::string command;
        std::chrono::steady_clock::time_point writtenAt;
        std::uint64_t serial = 0;  // tells one writing of a command from the next
    };
    std::optional<Outstanding> OutstandingCommand() const;
    // Gives up on the outstanding command with this serial, as if it had been answered, so that
    // the next one goes out; false when it has been answered or given up on already.
    bool AbandonCommand(std::uint64_t serial);

    // The writer's step: marks the head of the queue as written (the last and the outstanding
    // command) and returns it; nothing when the queue is empty. Without the threads (a fuzz
    // driver) a caller stands in for the writer with it.
    std::optional<std::string> TakeHeadForWriting();

    ISerialReceiver* m_pReceiver = nullptr;
    bool m_bOpen = false;

  private:
    void ReadThreadProc(std::stop_token stop);
    void WriteThreadProc(std::stop_token stop);

    std::unique_ptr<ISerialPort> m_port;

    mutable std::mutex m_csQueue;
    std::condition_variable_any m_commandEvent;
    bool m_bCommandSignalled = false;  // guarded by m_csQueue
    struct Record {
        std::string command;
        bool followUp = false;  // queued by QueueCommandOnce
    };
    // Queues the record; false when the command is too long.
    // Appends the record; a follow-up query is refused while the same one waits unwritten.
    bool Queue(Record record);
    // CommandDone with m_csQueue held.
    void CommandDoneLocked();
    std::optional<std::string> TakeHeadLocked();  // m_csQueue held

    std::deque<Record> m_commands;  // guarded by m_csQueue
    std::string m_szLastCommand;    // guarded by m_csQueue
    // The head as written, while it is outstanding (guarded by m_csQueue).
    std::optional<Outstanding> m_outstanding;
    std::uint64_t m_nextSerial = 1;  // guarded by m_csQueue

    std::jthread m_readThread;
    std::jthread m_writeThread;
};
