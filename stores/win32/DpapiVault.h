#pragma once

#include <string>

#include "stores/PasswordVault.h"

// The password as the registry value "PWD" of the section "APN" (beside the other settings),
// REG_BINARY: the password's UTF-16 text without its terminating zero, protected for the
// current user with CryptProtectData. A "PWD" of another type (a clear REG_SZ of an older
// version) is NotFound here, for the settings to read it; one that cannot be unprotected (made
// by another user or on another machine) is NotFound as well, so the user is asked again.
class CDpapiVault : public IPasswordVault {
  public:
    explicit CDpapiVault(std::string application = "qp715-manager")
        : m_application(std::move(application)) {}
    // Each call is done at once (the data protection asks the user nothing): stop is not looked
    // at.
    Result Load(std::string* password, std::stop_token stop) override;
    Result Store(const std::string& password, std::stop_token stop) override;

  private:
    std::string m_application;
};
