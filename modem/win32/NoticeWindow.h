#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <thread>

// A message-only window on a thread of its own for the system's device notices
// (WM_DEVICECHANGE), which the system sends to the windows registered for them with
// RegisterDeviceNotificationW. (No Windows header here: the core's headers name some of the same
// things.)
class CNoticeWindow {
  public:
    // Each runs on the window's thread: start once the window exists, to register it (false: it
    // does not run); notice for each notice, with its event and its header (the removal or the
    // query waits for its return); stop before the window goes.
    struct Handlers {
        std::function<bool(void* window)> start;
        std::function<void(unsigned event, const void* header)> notice;
        std::function<void()> stop;
    };

    CNoticeWindow() = default;
    // Closes the window and waits for its thread.
    ~CNoticeWindow();
    CNoticeWindow(const CNoticeWindow&) = delete;
    CNoticeWindow& operator=(const CNoticeWindow&) = delete;

    // Opens the window of this class; false when it or its start cannot be had.
    bool Start(const wchar_t* windowClass, Handlers handlers);
    void* Window() const { return m_window; }

    // For the window procedure.
    void OnNotice(unsigned event, const void* header) { m_handlers.notice(event, header); }

  private:
    void Run(const wchar_t* windowClass, std::promise<bool>* started);

    Handlers m_handlers;
    std::atomic<void*> m_window{nullptr};
    std::thread m_thread;
};
