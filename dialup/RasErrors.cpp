/*
 * Turns an error code of the dial-up service into a sentence a user can read, with one fixed text
 * per known code. A code without a case yields no text rather than a generic one, so the caller
 * decides what to show instead.
 */
#include "dialup/RasErrors.h"

std::optional<std::string> RasErrorText(unsigned code) {
    switch (code) {
        case ERROR_INVALID_HANDLE:
            return "The connection no longer exists.";
        // DialEntry raises this code when a dial field is longer than kRasMaxDialField, which is
        // 256 characters rather than bytes, so the text gives that limit.
        case ERROR_INVALID_PARAMETER:
            return "The user name or password is too long (at most 256 characters).";
        case ERROR_PORT_NOT_AVAILABLE:
            return "The connection could not be established, so its port was closed.";
        case ERROR_CANNOT_FIND_PHONEBOOK_ENTRY:
            return "The dial-up entry for the modem could not be found.";
        case ERROR_PORT_DISCONNECTED:
            return "The connection was closed before it could be completed.";
        case ERROR_REMOTE_DISCONNECTION:
            return "The network closed the connection.";
        case ERROR_DEVICE_NOT_READY:
            return "The modem is already in use or is not configured properly.";
        case ERROR_FROM_DEVICE:
            return "The modem reported an error.";
        case ERROR_NO_ANSWER:
            return "The network did not answer the dial.";
        case ERROR_AUTHENTICATION_FAILURE:
            return "The user name or password is not valid.";
        case ERROR_PPP_TIMEOUT:
            return "The connection timed out waiting for a valid response from the network.";
        case ERROR_PPP_NO_PROTOCOLS_CONFIGURED:
            return "No network protocol could be agreed with the network.";
        case ERROR_PPP_LCP_TERMINATED:
            return "The PPP link was terminated.";
        // This code lies beyond the service's own range, and its text names pppd because the
        // failure comes from the dial program, not from RAS.
        case ERROR_DIAL_SERVICE_MISSING:
            return "The dial-up service is missing or not permitted to run (is pppd installed, "
                   "and may this user run it?).";
        // Any code not listed here, 0 included, gets no text.
        default:
            return std::nullopt;
    }
}
