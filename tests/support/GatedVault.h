#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>

#include "stores/PasswordVault.h"

// A vault whose calls wait until the test opens it (or they are stopped), as a keyring does that
// asks the user first. One that ignores the stop stands for a keyring call that never returns.
class CGatedVault : public IPasswordVault {
  public:
    explicit CGatedVault(bool ignoresStop = false) : m_bIgnoresStop(ignoresStop) {}

    Result Load(std::string* password, std::stop_token stop) override {
        std::unique_lock lock(m_mutex);
        if (!WaitOpen(lock, stop)) {
            return Result::Unavailable;
        }
        *password = m_held;
        return m_held.empty() ? Result::NotFound : Result::Ok;
    }
    Result Store(const std::string& password, std::stop_token stop) override {
        std::unique_lock lock(m_mutex);
        if (!WaitOpen(lock, stop) || m_bRefuse) {
            return Result::Unavailable;
        }
        m_held = password;
        return Result::Ok;
    }

    void Open(bool refuse = false) {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_bRefuse = refuse;
        m_changed.notify_all();
    }
    void Hold(const std::string& password) {
        std::lock_guard lock(m_mutex);
        m_held = password;
    }
    std::string Held() {
        std::lock_guard lock(m_mutex);
        return m_held;
    }
    // A call was ended by its stop before the vault answered.
    bool Stopped() {
        std::lock_guard lock(m_mutex);
        return m_bStopped;
    }

  private:
    bool WaitOpen(std::unique_lock<std::mutex>& lock, std::stop_token stop) {
        if (m_bIgnoresStop) {
            stop = {};
        }
        if (!m_changed.wait(lock, stop, [this] { return m_bOpen; })) {
            m_bStopped = true;
            return false;
        }
        return true;
    }

    const bool m_bIgnoresStop;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_bOpen = false;
    bool m_bRefuse = false;
    bool m_bStopped = false;
    std::string m_held;
};
