#pragma once

#include "stores/PasswordVault.h"

#include <string>

// The password in the user's Secret Service keyring (GNOME Keyring, KWallet and others),
// under the attributes application (the settings' application name) and setting "APN/PWD".
class CSecretServiceVault : public IPasswordVault {
  public:
    explicit CSecretServiceVault(std::string application = "qp715-manager")
        : m_application(std::move(application)) {}
    Result Load(std::string* password) override;
    Result Store(const std::string& password) override;

  private:
    std::string m_application;
};
