/*
 * Drives the AT port with two threads started by Open: a reader hands each burst to m_pReceiver,
 * and a writer sends the head of the command queue. The queue, the outstanding record and the wake
 * flag are shared under m_csQueue: Queue appends and wakes the writer, the writer marks the head
 * outstanding but leaves it queued, and CommandDone or AbandonCommand pops it and wakes the writer
 * for the next. Close stops and joins both threads before closing the port.
 */
#include "modem/Serial.h"

#include <algorithm>
#include <chrono>

#include "base/StopWait.h"

using namespace std::chrono_literals;

namespace {
// Spacing of consecutive commands after each completed write.
constexpr auto kPauseAfterWrite = 50ms;
// A port whose reads keep failing (device gone) is retried at this pace, not in a busy loop.
constexpr auto kFailedReadPause = 100ms;
}  // namespace

CSerial::CSerial(std::unique_ptr<ISerialPort> port) : m_port(std::move(port)) {}

CSerial::~CSerial() = default;

ISerialPort::OpenResult CSerial::Open(const std::string& portName) {
    if (!m_port) {
        return ISerialPort::OpenResult::Failed;
    }
    // On failure no thread is started and m_bOpen stays false.
    if (const auto result = m_port->Open(portName); result != ISerialPort::OpenResult::Opened) {
        return result;
    }
    m_readThread = std::jthread([this](std::stop_token stop) { ReadThreadProc(stop); });
    m_writeThread = std::jthread([this](std::stop_token stop) { WriteThreadProc(stop); });
    m_bOpen = true;
    return ISerialPort::OpenResult::Opened;
}

void CSerial::Close() {
    // Stop is requested before interrupting the read, so the reader, woken from its unlimited
    // wait, sees the request; the port closes only after both threads are joined, so neither uses
    // it closed.
    m_readThread.request_stop();
    m_writeThread.request_stop();
    if (m_port) {
        m_port->InterruptRead();
    }
    if (m_readThread.joinable()) {
        m_readThread.join();
    }
    if (m_writeThread.joinable()) {
        m_writeThread.join();
    }
    if (m_port) {
        m_port->Close();
    }
    m_bOpen = false;
}

bool CSerial::QueueCommand(std::string command) {
    return Queue({std::move(command), false});
}

bool CSerial::QueueCommandOnce(std::string command) {
    return Queue({std::move(command), true});
}

bool CSerial::Queue(Record record) {
    if (record.command.size() > kMaxCommandLength) {
        return false;
    }
    std::lock_guard lock(m_csQueue);
    // The check and the append under one lock: the writer may take the copy in between.
    const auto waiting = m_commands.begin() + (m_outstanding ? 1 : 0);
    // The written head is skipped, so a follow-up equal to the one already written is queued
    // again; only an unwritten duplicate is refused.
    if (record.followUp && std::any_of(waiting, m_commands.end(), [&](const Record& queued) {
            return queued.followUp && queued.command == record.command;
        })) {
        return false;
    }
    m_commands.push_back(std::move(record));
    // The writer is woken only when the queue was empty; otherwise a head is pending or
    // outstanding and CommandDoneLocked wakes it for the next.
    if (m_commands.size() == 1) {
        m_bCommandSignalled = true;
        m_commandEvent.notify_all();
    }
    return true;
}

void CSerial::CommandDone() {
    std::lock_guard lock(m_csQueue);
    CommandDoneLocked();
}

void CSerial::CommandDoneLocked() {
    m_outstanding.reset();
    // The empty check makes a CommandDone after ClearQueue harmless.
    if (!m_commands.empty()) {
        m_commands.pop_front();
    }
    if (!m_commands.empty()) {
        m_bCommandSignalled = true;
        m_commandEvent.notify_all();
    }
}

void CSerial::ClearQueue() {
    std::lock_guard lock(m_csQueue);
    // No wake and the flag may stay set; the writer then finds the queue empty and waits again.
    m_commands.clear();
    m_outstanding.reset();
}

bool CSerial::HasCommands() const {
    std::lock_guard lock(m_csQueue);
    return !m_commands.empty();
}

std::optional<CSerial::Outstanding> CSerial::OutstandingCommand() const {
    std::lock_guard lock(m_csQueue);
    return m_outstanding;
}

bool CSerial::AbandonCommand(std::uint64_t serial) {
    // One lock: an answer that finishes the command meanwhile must not let this drop the next.
    std::lock_guard lock(m_csQueue);
    // The serial keeps a late abandon from dropping a newer command: if serial 5 was answered and
    // 6 written, AbandonCommand(5) returns false.
    if (!m_outstanding || m_outstanding->serial != serial) {
        return false;
    }
    m_szLastCommand.clear();
    CommandDoneLocked();
    return true;
}

std::string CSerial::LastCommand() const {
    std::lock_guard lock(m_csQueue);
    return m_szLastCommand;
}

void CSerial::ClearLastCommand() {
    std::lock_guard lock(m_csQueue);
    m_szLastCommand.clear();
}

std::optional<std::string> CSerial::TakeHeadForWriting() {
    std::lock_guard lock(m_csQueue);
    return TakeHeadLocked();
}

std::optional<std::string> CSerial::TakeHeadLocked() {
    if (m_commands.empty()) {
        return std::nullopt;
    }
    // The head stays queued until it is answered.
    const std::string& command = m_commands.front().command;
    m_szLastCommand = command;
    // Each writing gets a new serial, even when the same command is written again.
    m_outstanding = Outstanding{command, std::chrono::steady_clock::now(), m_nextSerial++};
    return command;
}

void CSerial::ReadThreadProc(std::stop_token stop) {
    char buffer[kReadSize];
    while (!stop.stop_requested()) {
        // Waits without limit; kNothing after InterruptRead just loops back to the stop check.
        const int count = m_port->ReadBurst(buffer, kReadSize, -1);
        if (count > 0) {
            if (m_pReceiver) {
                m_pReceiver->OnReceive(buffer, count);
            }
        } else if (count == ISerialPort::kFailed) {
            // Pauses before retrying a failing port, ending early on stop.
            WaitForStop(stop, kFailedReadPause);
        }
    }
}

void CSerial::WriteThreadProc(std::stop_token stop) {
    for (;;) {
        std::string command;
        {
            std::unique_lock lock(m_csQueue);
            // The flag records a wake that came before the wait began, so none is lost; a stop
            // request also ends the wait.
            m_commandEvent.wait(lock, stop, [this] { return m_bCommandSignalled; });
            if (stop.stop_requested()) {
                return;
            }
            m_bCommandSignalled = false;
            auto head = TakeHeadLocked();
            // The flag can be set with the queue emptied meanwhile by ClearQueue.
            if (!head) {
                continue;
            }
            command = std::move(*head);
        }
        // Only a successful write is followed by the pause, and a true result from the pause ends
        // the thread; a failed write leaves the head outstanding until answered or abandoned.
        if (m_port->Write(command) && WaitForStop(stop, kPauseAfterWrite)) {
            return;
        }
    }
}
