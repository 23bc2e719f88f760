#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "modem/ModemEventTarget.h"
#include "modem/Serial.h"

// The modem object's base: the AT command channel over the serial port. Commands go out one at
// a time through the queue of m_serial; the bytes that come back are cut into lines and handed,
// one per call, to OnResponseLine on the reader thread.
// A modem object is started once, stopped once, then deleted; it is never reused.
class CModem : public ISerialReceiver {
  public:
    // A line longer than this is noise and is dropped.
    static constexpr std::size_t kMaxLineLength = 4096;

    CModem(std::string portName, std::unique_ptr<ISerialPort> port);
    ~CModem() override;
    CModem(const CModem&) = delete;
    CModem& operator=(const CModem&) = delete;

    // Opens the port, queues the dialogue's first commands and starts the worker. False when
    // the port cannot be opened; m_bPortInUse then tells whether another program holds it.
    virtual bool Start(IModemEventTarget* pOwner) = 0;
    void OnReceive(const char* data, int count) override;
    // Ends the worker and the serial threads and closes the port. Never waits on the window:
    // a reader blocked in a sent event is released first. Any thread but the modem's own.
    virtual void Stop();
    // One step per worker tick.
    virtual void Poll() {}
    // Whether the next tick's step has work (commands under way, the signal polled). With none,
    // and no dial or connection to watch, the worker sleeps until something wakes it.
    virtual bool NeedsPoll() const { return false; }
    virtual void ProcessData(const char* data, int count);
    virtual void OnResponseLine(const std::string& line) = 0;
    // Queues a complete command line (with CR LF) and wakes the worker, which gives up on it
    // when the module does not answer. False when the command is refused.
    virtual bool SendCommand(std::string command);
    // For follow-up queries that bursts of reports ask for: not queued again while the same
    // command still waits unwritten.
    virtual bool SendCommandOnce(std::string command);
    virtual void ClearCommands();

    std::string GetPortName() const { return m_strPortName; }
    // Writes a new APN into PDP context 1. False, with nothing queued, for an empty APN or one
    // that cannot go into the command safely (quotes, control characters, over 101 characters).
    bool ApplyApn(const std::string& apn);

    // Dial-up through the RAS contract. A dial wakes the worker, which watches the dial and the
    // connection.
    void CreatePhonebookEntry();
    bool Connect(const std::string& entryName, const std::string& userName,
                 const std::string& password);
    bool HangUp();
    // A connection this object did not dial (one an earlier run left up, taken over at the
    // start) is watched by the worker from now on.
    void WatchConnection();

    // The signal request of the poll step (every fifth tick), switched by the window; switching
    // it on wakes the worker.
    void SetSignalPolling(bool on);
    bool SignalPolling() const { return m_bSignalPolling != 0; }

    std::string m_strDeviceName;
    std::string m_strSimPin;
    // The PUK and the new PIN for a blocked SIM, sent at the start in place of the PIN.
    std::string m_strSimPuk;
    std::string m_strNewPin;
    int m_nPollPeriod = 1000;
    std::string m_strPortName;
    bool m_bPortInUse = false;
    IModemEventTarget* m_pOwnerWnd = nullptr;
    CSerial m_serial;
    bool m_bWorkerStarted = false;

  protected:
    void PostEvent(int code, std::int64_t value);
    void SendEvent(int code, std::optional<std::string> text = std::nullopt);
    // Requested by Stop: for the dialogue's own waits.
    std::stop_token StopToken() const { return m_stopSource.get_token(); }
    // The worker thread of the connection monitor; the last step of a successful start.
    void StartWorker();
    // Work has come up for the worker (a command queued, polling switched on, a dial): a worker
    // that sleeps for want of work takes its next tick at once. Any thread.
    void WakeWorker();

  private:
    void StopWorker();
    // The worker's loop (dialup/ConnectionMonitor.cpp).
    void ModemThreadProc(std::stop_token stop);

    // The start of a line whose end has not arrived yet (reader thread only).
    std::string m_partialLine;
    // The line under way has passed kMaxLineLength: it is dropped up to its end.
    bool m_bDroppingLine = false;
    // Requested first by Stop: releases a reader that waits inside a sent event.
    std::stop_source m_stopSource;
    std::atomic<int> m_bSignalPolling{0};
    // Set by WakeWorker, cleared by the worker at the start of each tick.
    std::mutex m_workerMutex;
    std::condition_variable_any m_workerWake;
    bool m_bWorkerWoken = false;
    std::jthread m_hWorkerThread;
};
