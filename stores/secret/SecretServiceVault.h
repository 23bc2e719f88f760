#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

#include "stores/PasswordVault.h"

// The password in the user's Secret Service keyring (GNOME Keyring, KWallet and others),
// under the attributes application (the settings' application name) and setting "APN/PWD".
// A locked keyring asks the user through the desktop's own prompt; one the user leaves locked
// counts as unavailable. Each call ends within the bound, or at once on stop: a call that has
// not ended by then counts as unavailable and is given up, never cancelled. Cancelling a call
// whose prompt is open loses the call (libsecret 0.20 never reports its end) and takes the
// user's keyring down (gnome-keyring 42 aborts): the prompt stays for the user instead, and
// until the call given up on has ended, later calls wait for it rather than raise a second one.
class CSecretServiceVault : public IPasswordVault {
  public:
    // Long enough to type a keyring's password into its prompt.
    static constexpr std::chrono::milliseconds kDefaultBound{25000};

    explicit CSecretServiceVault(std::string application = "qp715-manager",
                                 std::chrono::milliseconds bound = kDefaultBound);
    ~CSecretServiceVault() override;
    CSecretServiceVault(const CSecretServiceVault&) = delete;
    CSecretServiceVault& operator=(const CSecretServiceVault&) = delete;

    // One thread at a time.
    Result Load(std::string* password, std::stop_token stop) override;
    Result Store(const std::string& password, std::stop_token stop) override;

  private:
    struct Call;
    struct Calls;
    // Starts the call on the vault's main context and runs that context until the call ends,
    // the bound passes or stop is requested; what the call gave, or Unavailable.
    Result Run(const std::shared_ptr<Call>& call, std::stop_token stop,
               void (*begin)(std::shared_ptr<Call>* owner));

    std::string m_application;
    std::chrono::milliseconds m_bound;
    std::unique_ptr<Calls> m_calls;
};
