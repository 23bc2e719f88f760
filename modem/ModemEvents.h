#pragma once

#include <array>
#include <cstdint>

// Codes of the modem events that reach the window (wParam of WM_MODEM_EVENT).
enum ModemEvent : int {
    // The live connection's figures, once per tick of the connection monitor: one event that
    // carries them all (ConnectionStatistics). Codes 1 to 4 are not used.
    MODEM_EVENT_STATISTICS = 0,
    MODEM_EVENT_NETWORK_TYPE = 5,
    MODEM_EVENT_SIGNAL_LEVEL = 6,
    MODEM_EVENT_OPERATOR = 7,
    MODEM_EVENT_APN = 8,
    MODEM_EVENT_MANUFACTURER = 9,
    MODEM_EVENT_PORT = 10,
    MODEM_EVENT_MODEL = 11,
    MODEM_EVENT_IMEI = 12,
    MODEM_EVENT_FIRMWARE = 13,
    MODEM_EVENT_HARDWARE = 14,
    MODEM_EVENT_APN_NOT_FOUND = 17,
    MODEM_EVENT_NO_SIM = 18,
    MODEM_EVENT_USER_NAME = 19,
    MODEM_EVENT_PASSWORD = 20,
    MODEM_EVENT_PIN_REQUIRED = 21,
    MODEM_EVENT_RADIO_OFF = 22,
    // Attempts left for the code the SIM asks for next (PIN or PUK), as the module counts them;
    // -1 when the module does not say. Posted right before MODEM_EVENT_PIN_REQUIRED or
    // MODEM_EVENT_PUK_REQUIRED.
    MODEM_EVENT_CODE_ATTEMPTS = 23,
    // The SIM is blocked and asks for its PUK and a new PIN (sent, nothing carried).
    MODEM_EVENT_PUK_REQUIRED = 24,
    // The SIM's ICCID, as the module wrote it (sent text), once the SIM has answered ready.
    MODEM_EVENT_ICCID = 25,
};

#ifndef WM_USER  // windows.h has it as a macro of the same value
constexpr unsigned WM_USER = 0x0400;
#endif
constexpr unsigned WM_RASDIAL_EVENT = WM_USER + 9000;
constexpr unsigned WM_MODEM_EVENT = WM_USER + 9001;

// The figures of one tick of the connection monitor. 64 bits wide: totals of a long
// connection pass 4 GiB.
struct ConnectionStatistics {
    std::int64_t bytesSent = 0;      // since the connection came up
    std::int64_t bytesReceived = 0;  // since the connection came up
    std::int64_t durationSeconds = 0;
    std::int64_t sendSpeed = 0;  // bytes per second
    std::int64_t recvSpeed = 0;  // bytes per second
};

// Each figure of the statistics with its name, as the console prints them:
// "MODEM_EVENT_SEND_BYTES", "MODEM_EVENT_RECV_BYTES", "MODEM_EVENT_DURATION",
// "MODEM_EVENT_SEND_SPEED", "MODEM_EVENT_RECV_SPEED", in this order.
struct NamedFigure {
    const char* name;
    std::int64_t value;
};
std::array<NamedFigure, 5> NamedFigures(const ConnectionStatistics& statistics);

// How an event travels: posted with a number or with the connection's statistics, or sent (the
// sender waits) with a text or nothing.
enum class ModemEventForm { Posted, PostedStatistics, SentText, SentEmpty, Unused };

ModemEventForm GetModemEventForm(int code);

// "MODEM_EVENT_SIGNAL_LEVEL" for 6; nullptr for codes that are not used.
const char* GetModemEventName(int code);
