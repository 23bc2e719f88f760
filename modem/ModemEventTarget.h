#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "modem/ModemEvents.h"

// The window as the modem object and the dial-up code see it: the receiver of WM_MODEM_EVENT
// and WM_RASDIAL_EVENT. Posted events carry values; a sent event carries its own copy of the
// text and returns once the window has handled it.
class IModemEventTarget {
  public:
    virtual ~IModemEventTarget() = default;

    virtual void PostModemEvent(int code, std::int64_t value) = 0;
    // MODEM_EVENT_STATISTICS with the figures of one tick of the connection monitor.
    virtual void PostStatistics(const ConnectionStatistics& statistics) = 0;

    // Blocks until the window has handled the event, or until stop is requested: a modem that
    // is being stopped must never wait on a window that is itself busy stopping it.
    // text is empty (nullopt) for the events that carry nothing.
    virtual void SendModemEvent(int code, std::optional<std::string> text,
                                std::stop_token stop) = 0;

    // wParam a RASCONNSTATE, lParam a RAS error code; always posted.
    virtual void PostRasDialEvent(unsigned state, unsigned error) = 0;
};
