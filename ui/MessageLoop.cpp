#include "ui/MessageLoop.h"

void CMessageLoop::Push(Entry entry) {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(entry));
    m_changed.notify_all();
}

void CMessageLoop::PostModemEvent(int code, std::int32_t value) {
    Push({{WM_MODEM_EVENT, code, value, std::nullopt}, nullptr});
}

void CMessageLoop::PostRasDialEvent(unsigned state, unsigned error) {
    Push({{WM_RASDIAL_EVENT, static_cast<int>(state), static_cast<std::int32_t>(error),
           std::nullopt},
          nullptr});
}

void CMessageLoop::PostDeviceChange(unsigned event) {
    Push({{WM_DEVICECHANGE, static_cast<int>(event), 0, std::nullopt}, nullptr});
}

void CMessageLoop::SendModemEvent(int code, std::optional<std::string> text, std::stop_token stop) {
    auto handled = std::make_shared<bool>(false);
    Push({{WM_MODEM_EVENT, code, 0, std::move(text)}, handled});
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, stop, [&] { return *handled || m_bQuit; });
}

bool CMessageLoop::RunFor(const Handler& handler, std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait_until(lock, deadline, [this] { return m_bQuit || !m_queue.empty(); });
        if (m_bQuit) {
            return false;
        }
        if (m_queue.empty()) {
            return true;
        }
        Entry entry = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        handler(entry.message);
        lock.lock();
        if (entry.handled) {
            *entry.handled = true;
            m_changed.notify_all();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return true;
        }
    }
}

void CMessageLoop::Quit() {
    std::lock_guard lock(m_mutex);
    m_bQuit = true;
    m_changed.notify_all();
}
