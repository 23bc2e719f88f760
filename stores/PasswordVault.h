#pragma once

#include <string>

// Where the APN password is kept protected (a keyring, or the platform's data protection).
class IPasswordVault {
  public:
    enum class Result { Ok, NotFound, Unavailable };
    virtual ~IPasswordVault() = default;
    virtual Result Load(std::string* password) = 0;
    virtual Result Store(const std::string& password) = 0;
};
