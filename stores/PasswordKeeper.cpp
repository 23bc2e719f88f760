#include "stores/PasswordKeeper.h"

#include "stores/UserNotices.h"

CPasswordKeeper::CPasswordKeeper(IPasswordVault& vault)
    : m_vault(vault), m_thread([this](std::stop_token stop) { Run(stop); }) {}

CPasswordKeeper::~CPasswordKeeper() {
    {
        // A keyring that answers takes a save in a few milliseconds: one made just before the
        // end (a connection's confirmed settings) still reaches it. One that does not answer
        // holds up the end no longer than this.
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, kLastSaveGrace, [this] { return !m_toStore && !m_bStoring; });
    }
    m_thread.request_stop();  // wakes the thread's wait and ends the vault's call
    m_thread.join();
}

void CPasswordKeeper::Run(std::stop_token stop) {
    std::string read;
    const auto result = m_vault.Load(&read, stop);
    if (result == IPasswordVault::Result::Unavailable && !stop.stop_requested()) {
        RaiseUserNotice(UserNotice::PasswordKeptForThisRun);
    }
    {
        std::lock_guard lock(m_mutex);
        // A password saved while the vault was read is newer than the vault's.
        if (result == IPasswordVault::Result::Ok && !m_password) {
            m_password = read;
        }
        m_bRead = true;
    }
    m_changed.notify_all();

    std::unique_lock lock(m_mutex);
    while (m_changed.wait(lock, stop, [this] { return m_toStore.has_value(); })) {
        const std::string password = std::move(*m_toStore);
        m_toStore.reset();
        m_bStoring = true;
        lock.unlock();
        const bool stored = m_vault.Store(password, stop) == IPasswordVault::Result::Ok;
        if (!stored && !stop.stop_requested()) {
            RaiseUserNotice(UserNotice::PasswordKeptForThisRun);
        }
        lock.lock();
        m_bStoring = false;
        m_changed.notify_all();
    }
}

std::optional<std::string> CPasswordKeeper::Load(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, stop, [this] { return m_bRead || m_password.has_value(); });
    return m_password;
}

void CPasswordKeeper::Save(const std::string& password) {
    {
        std::lock_guard lock(m_mutex);
        m_password = password;
        m_toStore = password;  // only the latest matters when saves come faster than the vault
    }
    m_changed.notify_all();
}
