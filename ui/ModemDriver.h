#pragma once

#include "modem/Modem.h"

// What the window and the console say instead of "No Modem Found!!" while the modem is plugged
// in, and when the modem they found cannot dial: the driver that gives the module its ports and
// its dial-up device is missing. (Windows' own CDC driver gives it two plain ports and no modem
// device; without any driver it has no port at all.)
inline constexpr const char* kModemDriverMissing =
    "The QP-715 is plugged in, but the modem's Windows driver is missing: without it Windows "
    "gives the modem no dial-up connection. The user guide tells how to install it, under "
    "\"On Windows: the modem's driver\".";

// Whether a modem object that discovery made can dial: it has a dial-up device, and the dial-up
// service knows the device by that name.
bool HasDialUpDevice(const CModem& modem);
