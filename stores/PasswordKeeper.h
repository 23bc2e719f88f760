#pragma once

#include <chrono>
#include <memory>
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
    // Ends within kLastSaveGrace + kEndBound whatever the vault does: a save not yet done after
    // the grace is stopped, and a vault call that does not end at the stop within kEndBound is
    // left behind with its thread (it never returns to this keeper), never waited for.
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
    static constexpr std::chrono::milliseconds kEndBound{2000};

  private:
    struct State;
    // The thread: it holds its own share of the state, which outlives a keeper that left it.
    static void Run(const std::shared_ptr<State>& state, IPasswordVault& vault);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};
