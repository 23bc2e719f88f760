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

#include "modem/DeviceList.h"
#include "modem/ModemEventTarget.h"
#include "modem/ModemEvents.h"

// One message for the window: WM_MODEM_EVENT (code, value or text), WM_RASDIAL_EVENT
// (state in code, error in value) or WM_DEVICECHANGE (event in code).
struct WindowMessage {
    unsigned message = 0;
    int code = 0;
    std::int32_t value = 0;
    std::optional<std::string> text;
};

// The window's message queue without a toolkit: other threads post and send, the window's
// thread runs the loop and handles each message in arrival order.
class CMessageLoop : public IModemEventTarget {
  public:
    using Handler = std::function<void(const WindowMessage&)>;

    void PostModemEvent(int code, std::int32_t value) override;
    void SendModemEvent(int code, std::optional<std::string> text, std::stop_token stop) override;
    void PostRasDialEvent(unsigned state, unsigned error) override;
    // WM_DEVICECHANGE for a modem-class device: the event in code.
    void PostDeviceChange(unsigned event);

    // On the window's thread: handles messages until the time is up or Quit is called.
    // False once Quit has been called.
    bool RunFor(const Handler& handler, std::chrono::milliseconds duration);
    // Any thread; also from inside the handler.
    void Quit();

  private:
    struct Entry {
        WindowMessage message;
        std::shared_ptr<bool> handled;  // set for sent messages; the sender waits on it
    };

    void Push(Entry entry);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<Entry> m_queue;
    bool m_bQuit = false;
};
