#pragma once

#include <stop_token>
#include <string>

// Where the APN password is kept protected (a keyring, or the platform's data protection).
// Load and Store may take long (a keyring that asks the user first); they run on a thread of
// their own (CPasswordKeeper), never on the window's or the modem's.
class IPasswordVault {
  public:
    enum class Result { Ok, NotFound, Unavailable };
    virtual ~IPasswordVault() = default;
    // A request on stop ends the call at once as Unavailable (a call that does not end is left
    // behind by CPasswordKeeper's end).
    virtual Result Load(std::string* password, std::stop_token stop) = 0;
    virtual Result Store(const std::string& password, std::stop_token stop) = 0;
};
