/*
 * A queue of window messages that any thread fills and the window's thread drains, guarded by one
 * mutex and one condition variable. Post calls queue and return at once; SendModemEvent blocks
 * until its own entry has been handled or discarded, Quit is called or stop is requested. RunOne,
 * Run and DispatchPending take entries in order and run the handler without the lock, so a handler
 * may post more.
 */
#include "ui/MessageLoop.h"

void CMessageLoop::Push(Entry entry) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(entry));
    }
    // Once the lock is free: the window's thread, woken while it was held, would only wait for
    // it again.
    m_changed.notify_all();
    // Called once the entry is queued, so the woken loop finds it.
    if (m_wakeUp) {
        m_wakeUp();
    }
}

void CMessageLoop::SetWakeUp(std::function<void()> wakeUp) {
    m_wakeUp = std::move(wakeUp);
}

void CMessageLoop::PostModemEvent(int code, std::int64_t value) {
    Push({{WM_MODEM_EVENT, code, value, std::nullopt}, nullptr});
}

void CMessageLoop::PostStatistics(const ConnectionStatistics& statistics) {
    Push({WindowMessage(statistics), nullptr});
}

void CMessageLoop::PostRasDialEvent(unsigned state, unsigned error) {
    Push({{WM_RASDIAL_EVENT, static_cast<int>(state), error, std::nullopt}, nullptr});
}

void CMessageLoop::PostDeviceChange(unsigned event, const std::string& port) {
    Push({{WM_DEVICECHANGE, static_cast<int>(event), 0, port}, nullptr});
}

void CMessageLoop::PostMessage(WindowMessage message) {
    Push({std::move(message), nullptr});
}

void CMessageLoop::SendModemEvent(int code, std::optional<std::string> text, std::stop_token stop) {
    // The flag is shared with the queued entry, which may outlive this call when stop ends the
    // wait early.
    auto handled = std::make_shared<bool>(false);
    Push({{WM_MODEM_EVENT, code, 0, std::move(text)}, handled});
    std::unique_lock lock(m_mutex);
    // Woken by HandleNext or DiscardModemEvents setting the flag, by Quit, or by stop; on stop the
    // entry stays queued.
    m_changed.wait(lock, stop, [&] { return *handled || m_bQuit; });
}

void CMessageLoop::HandleNext(std::unique_lock<std::mutex>& lock, const Handler& handler) {
    Entry entry = std::move(m_queue.front());
    m_queue.pop_front();
    // Unlocked during the handler: Push takes the same non-recursive mutex.
    lock.unlock();
    handler(entry.message);
    lock.lock();
    if (entry.handled) {
        *entry.handled = true;
        m_changed.notify_all();
    }
}

bool CMessageLoop::RunOne(const Handler& handler, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_mutex);
    // False on timeout or once Quit is called; entries still queued after Quit are left unhandled.
    if (!m_changed.wait_until(lock, deadline, [this] { return m_bQuit || !m_queue.empty(); }) ||
        m_bQuit) {
        return false;
    }
    HandleNext(lock, handler);
    return true;
}

bool CMessageLoop::Run(const Handler& handler, std::chrono::steady_clock::time_point deadline) {
    while (RunOne(handler, deadline)) {
    }
    std::lock_guard lock(m_mutex);
    // True when the deadline passed, false after Quit.
    return !m_bQuit;
}

void CMessageLoop::DispatchPending(const Handler& handler) {
    std::unique_lock lock(m_mutex);
    // Only what is queued now: a handler that posts does not keep this call going.
    for (std::size_t count = m_queue.size(); count > 0 && !m_queue.empty(); --count) {
        HandleNext(lock, handler);
    }
}

void CMessageLoop::DiscardModemEvents() {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_queue, [](const Entry& entry) {
        if (entry.message.message != WM_MODEM_EVENT) {
            return false;
        }
        // Marked handled so a waiting SendModemEvent returns rather than waiting for a message
        // that will never run.
        if (entry.handled) {
            *entry.handled = true;
        }
        return true;
    });
    m_changed.notify_all();
}

void CMessageLoop::Quit() {
    std::lock_guard lock(m_mutex);
    m_bQuit = true;
    m_changed.notify_all();
}
