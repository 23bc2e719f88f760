#include "stores/PasswordKeeper.h"

#include <condition_variable>
#include <mutex>

#include "stores/UserNotices.h"

struct CPasswordKeeper::State {
    std::mutex mutex;
    std::condition_variable_any changed;
    std::stop_source stop;
    bool read = false;  // the start's reading has ended, one way or another
    std::optional<std::string> password;
    std::optional<std::string> toStore;
    bool storing = false;
    bool ended = false;  // the thread is done with the vault
};

CPasswordKeeper::CPasswordKeeper(IPasswordVault& vault)
    : m_state(std::make_shared<State>()), m_thread(Run, m_state, std::ref(vault)) {}

CPasswordKeeper::~CPasswordKeeper() {
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    // A keyring that answers takes a save in a few milliseconds: one made just before the end
    // (a connection's confirmed settings) still reaches it. One that does not answer holds up
    // the end no longer than this.
    state.changed.wait_for(lock, kLastSaveGrace, [&] { return !state.toStore && !state.storing; });
    state.stop.request_stop();  // wakes the thread's wait and ends the vault's call
    if (state.changed.wait_for(lock, kEndBound, [&] { return state.ended; })) {
        lock.unlock();
        m_thread.join();
    } else {
        // A vault that ignores the stop: waiting for it could last for ever, and the program
        // is ending.
        m_thread.detach();
    }
}

void CPasswordKeeper::Run(const std::shared_ptr<State>& shared, IPasswordVault& vault) {
    State& state = *shared;
    const std::stop_token stop = state.stop.get_token();
    std::string read;
    const auto result = vault.Load(&read, stop);
    if (result == IPasswordVault::Result::Unavailable && !stop.stop_requested()) {
        RaiseUserNotice(UserNotice::PasswordKeptForThisRun);
    }
    std::unique_lock lock(state.mutex);
    // A password saved while the vault was read is newer than the vault's.
    if (result == IPasswordVault::Result::Ok && !state.password) {
        state.password = read;
    }
    state.read = true;
    state.changed.notify_all();

    while (state.changed.wait(lock, stop, [&] { return state.toStore.has_value(); })) {
        const std::string password = std::move(*state.toStore);
        state.toStore.reset();
        state.storing = true;
        lock.unlock();
        const bool stored = vault.Store(password, stop) == IPasswordVault::Result::Ok;
        if (!stored && !stop.stop_requested()) {
            RaiseUserNotice(UserNotice::PasswordKeptForThisRun);
        }
        lock.lock();
        state.storing = false;
        state.changed.notify_all();
    }
    state.ended = true;
    state.changed.notify_all();
}

std::optional<std::string> CPasswordKeeper::Load(std::stop_token stop) {
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, stop, [&] { return state.read || state.password.has_value(); });
    return state.password;
}

void CPasswordKeeper::Save(const std::string& password) {
    State& state = *m_state;
    {
        std::lock_guard lock(state.mutex);
        state.password = password;
        state.toStore = password;  // only the latest matters when saves come faster than the vault
    }
    state.changed.notify_all();
}
