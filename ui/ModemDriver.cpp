/*
 * Checks that a modem's dial-up device exists under its name.
 */
#include "ui/ModemDriver.h"

#include "dialup/DialUp.h"
#include "dialup/RasApi.h"

bool HasDialUpDevice(const CModem& modem) {
    return !modem.m_strDeviceName.empty() && RasApi().HasDevice(modem.m_strDeviceName);
}
