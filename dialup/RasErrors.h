#pragma once

#include <optional>
#include <string>

// Error codes of the dial-up service that the backends report, with the meaning RAS gives them.
enum RasError : unsigned {
    ERROR_INVALID_HANDLE = 6,
    ERROR_INVALID_PARAMETER = 87,  // a user name or password longer than the dial record
    ERROR_PORT_NOT_AVAILABLE = 619,
    ERROR_CANNOT_FIND_PHONEBOOK_ENTRY = 623,
    ERROR_PORT_DISCONNECTED = 628,
    ERROR_REMOTE_DISCONNECTION = 629,
    ERROR_DEVICE_NOT_READY = 633,
    ERROR_FROM_DEVICE = 651,
    ERROR_NO_ANSWER = 678,
    ERROR_AUTHENTICATION_FAILURE = 691,
    ERROR_PPP_TIMEOUT = 718,
    ERROR_PPP_NO_PROTOCOLS_CONFIGURED = 720,
    ERROR_PPP_LCP_TERMINATED = 734,
    // Our own, beyond the service's range: the dial program is missing or may not run.
    ERROR_DIAL_SERVICE_MISSING = 20001,
};

// A readable text for the code; empty for codes the service has no text for.
std::optional<std::string> RasErrorText(unsigned code);
