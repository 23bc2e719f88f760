#pragma once

#include <chrono>
#include <stop_token>
#include <string>

#include "stores/PasswordVault.h"

// The password in the user's Secret Service keyring (GNOME Keyring, KWallet and others),
// under the attributes application (the settings' application name) and setting "APN/PWD".
// Each call ends within the bound: a keyring that asks the user (locked, or no default
// keyring yet) and is not answered in time, or that has gone away, counts as unavailable.
class CSecretServiceVault : public IPasswordVault {
  public:
    // Long enough to type a keyring's password into its prompt.
    static constexpr std::chrono::milliseconds kDefaultBound{25000};

    explicit CSecretServiceVault(std::string application = "qp715-manager",
                                 std::chrono::milliseconds bound = kDefaultBound)
        : m_application(std::move(application)), m_bound(bound) {}
    Result Load(std::string* password, std::stop_token stop) override;
    Result Store(const std::string& password, std::stop_token stop) override;

  private:
    struct Call;
    // Runs one asynchronous keyring call on a main context of this thread's own until it ends,
    // the bound passes or stop is requested.
    void Run(Call& call, std::stop_token stop, void (*begin)(Call&));

    std::string m_application;
    std::chrono::milliseconds m_bound;
};
