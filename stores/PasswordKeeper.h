#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "stores/PasswordVault.h"

// This run's APN password, with the vault's work on a thread of its own: the vault is read once
// at the start, and each save reaches it behind the caller's back, so that a keyring that asks
// the user, is locked or has gone away holds up neither the window nor the modem. A password
// the vault did not take is kept for this run only, and the user is told once.
class CPasswordKeeper {
  public:
    // Starts reading the vault.
    explicit CPasswordKeeper(IPasswordVault& vault);
    // Ends within kLastSaveGrace whatever the vault does: a save not yet done by then is
    // cancelled.
    ~CPasswordKeeper();
    CPasswordKeeper(const CPasswordKeeper&) = delete;
    CPasswordKeeper& operator=(const CPasswordKeeper&) = delete;

    // The password of this run: the last one saved, else what the vault held at the start.
    // Waits for the start's reading to end, or for stop. Nothing when the vault held none or
    // did not answer.
    std::optional<std::string> Load(std::stop_token stop);
    // Known to this run at once; the vault gets it in the background.
    void Save(const std::string& password);

    static constexpr std::chrono::milliseconds kLastSaveGrace{250};

  private:
    void Run(std::stop_token stop);

    IPasswordVault& m_vault;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_bRead = false;  // the start's reading has ended, one way or another
    std::optional<std::string> m_password;
    std::optional<std::string> m_toStore;
    bool m_bStoring = false;
    std::jthread m_thread;  // last: started once the fields above exist
};
