#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "ui/MessageLoop.h"

enum class SimState { Unknown, Ready, PinRequired, PukRequired, Missing };
enum class LinkState { Disconnected, Connecting, Connected, Failed };

// What the modem and the dial-up have reported so far in a run of qp715-cli: the console's
// picture of the modem, from which it words its lines and its status report. Window's thread.
struct ModemReport {
    // Takes in one message of the loop.
    void Follow(const WindowMessage& message);
    // The text the module wrote for the event (MODEM_EVENT_MANUFACTURER, _MODEL, _FIRMWARE,
    // _IMEI, _HARDWARE, _OPERATOR, _ICCID, _APN, _USER_NAME), as it came; nothing when it has
    // not reported it.
    std::optional<std::string> Text(int code) const;
    // Everything that "qp715-cli status" waits for has been reported: the SIM's state and,
    // with a ready SIM, the network and its signal and, on a network, the APN settings (found
    // or not), and with connect the connection up with its first figures (or failed).
    bool Complete(bool connect) const;

    bool heard = false;  // the modem has reported something
    std::string port;    // the AT port of the modem object in use
    std::map<int, std::string> texts;
    bool passwordSet = false;
    bool apnNotFound = false;
    SimState sim = SimState::Unknown;
    std::optional<int> codeAttempts;  // for the code the SIM asks for, when the module said
    bool radioOff = false;
    std::optional<std::int64_t> networkType;  // MODEM_EVENT_NETWORK_TYPE: 0 none, 1 to 3
    std::optional<std::int64_t> signalLevel;  // MODEM_EVENT_SIGNAL_LEVEL as it came

    LinkState link = LinkState::Disconnected;
    unsigned linkStep = 0;     // the RAS state while connecting
    unsigned linkError = 0;    // the RAS error of a failed dial or connection
    std::string linkReason;    // its words, as the dial-up service gives them
    bool figuresSeen = false;  // statistics of the connection that is up have come
    std::int64_t durationSeconds = 0;
    std::int64_t bytesReceived = 0;
    std::int64_t bytesSent = 0;
    std::int64_t recvSpeed = 0;  // bytes per second
    std::int64_t sendSpeed = 0;
};

// The module's identity as the console names it: in its lines and block, and in its JSON. The
// status shows the first four.
struct IdentityField {
    int code;
    const char* label;
    const char* key;
};
inline constexpr IdentityField kIdentityFields[] = {
    {MODEM_EVENT_MANUFACTURER, "Manufacturer", "manufacturer"},
    {MODEM_EVENT_MODEL, "Model", "model"},
    {MODEM_EVENT_FIRMWARE, "Firmware", "firmware"},
    {MODEM_EVENT_IMEI, "IMEI", "imei"},
    {MODEM_EVENT_HARDWARE, "Hardware", "hardware"},
};
inline constexpr int kStatusIdentityFields = 4;
const IdentityField* FindIdentityField(int code);

// The dial's step in the console's words: the window's progress text in lower case ("opening
// port"); nothing for a step without words.
std::optional<std::string> StepText(unsigned state);
