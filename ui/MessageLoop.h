#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "modem/DeviceList.h"
#include "modem/ModemEventTarget.h"
#include "modem/ModemEvents.h"

// The window asks itself to close (the program ends with the window).
#ifndef WM_CLOSE  // windows.h has it and WM_APP as macros of the same values
constexpr unsigned WM_CLOSE = 0x0010;
#endif
// The window's own messages, posted to itself (WM_APP and above, as the platform reserves them).
#ifndef WM_APP
constexpr unsigned WM_APP = 0x8000;
#endif
// Close the modem object and open a new one (after the PIN dialog): the close waits for the
// modem's threads, so it runs only after the handler that asked for it has returned.
constexpr unsigned WM_REOPEN_MODEM = WM_APP + 1;
// Something the user must be told once (a UserNotice in code), from whichever thread found it.
constexpr unsigned WM_USER_NOTICE = WM_APP + 2;
// The start has ended and the window is shown: what the start tells without holding it up.
constexpr unsigned WM_AFTER_START = WM_APP + 3;
// The History has been read for the data allowance (CAllowanceWatch::OnReadingDone).
constexpr unsigned WM_ALLOWANCE_READ = WM_APP + 10;

// One message for the window: WM_MODEM_EVENT (code, value or text; MODEM_EVENT_STATISTICS with
// its figures), WM_RASDIAL_EVENT (state in code, error in value), WM_DEVICECHANGE (event in
// code, the device's port in text) or one of the window's own messages (code and value as its
// sender chose).
struct WindowMessage {
    // {message, code, value, text}, as most messages are written, or a statistics event.
    WindowMessage(unsigned messageId = 0, int messageCode = 0, std::int64_t messageValue = 0,
                  std::optional<std::string> messageText = std::nullopt)
        : message(messageId),
          code(messageCode),
          value(messageValue),
          text(std::move(messageText)) {}
    explicit WindowMessage(const ConnectionStatistics& figures)
        : message(WM_MODEM_EVENT), code(MODEM_EVENT_STATISTICS), statistics(figures) {}

    unsigned message = 0;
    int code = 0;
    std::int64_t value = 0;
    std::optional<std::string> text;
    ConnectionStatistics statistics;
};

// The window's message queue without a toolkit: other threads post and send, the window's
// thread handles each message in arrival order. Nothing here polls: a toolkit's loop is woken
// through the wake-up hook, a loop of our own (Run) waits on the queue.
class CMessageLoop : public IModemEventTarget {
  public:
    using Handler = std::function<void(const WindowMessage&)>;

    void PostModemEvent(int code, std::int64_t value) override;
    void PostStatistics(const ConnectionStatistics& statistics) override;
    void SendModemEvent(int code, std::optional<std::string> text, std::stop_token stop) override;
    void PostRasDialEvent(unsigned state, unsigned error) override;
    // WM_DEVICECHANGE for a modem-class device; port is the device's port as the device list
    // names it (empty when the platform does not say).
    void PostDeviceChange(unsigned event, const std::string& port);
    // Any message of the window's own, for work that must wait until the current handler has
    // returned.
    void PostMessage(WindowMessage message);

    // Called on the posting thread after each new message, so that a toolkit's loop can be
    // woken to call DispatchPending on the window's thread. Set before any other thread posts.
    void SetWakeUp(std::function<void()> wakeUp);

    // On the window's thread: handles messages until Quit, or until the deadline has passed.
    // False once Quit has been called.
    bool Run(const Handler& handler, std::chrono::steady_clock::time_point deadline =
                                         std::chrono::steady_clock::time_point::max());
    // On the window's thread: waits for the next message and handles it; false when the deadline
    // passed first or Quit has been called.
    bool RunOne(const Handler& handler, std::chrono::steady_clock::time_point deadline);
    // On the window's thread: handles the messages that are queued now, without waiting.
    void DispatchPending(const Handler& handler);
    // Drops the modem events still queued: a closed modem object's reports describe a modem
    // that is gone. Its senders are no longer waiting (a stopped modem does not wait).
    void DiscardModemEvents();
    // Any thread; also from inside the handler. Senders waiting on the window are released.
    void Quit();

  private:
    struct Entry {
        WindowMessage message;
        std::shared_ptr<bool> handled;  // set for sent messages; the sender waits on it
    };

    void Push(Entry entry);
    // Takes the next message off the queue and handles it. Called with the lock held and a
    // message queued; returns with the lock held.
    void HandleNext(std::unique_lock<std::mutex>& lock, const Handler& handler);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Entry> m_queue;
    bool m_bQuit = false;
    std::function<void()> m_wakeUp;
};
