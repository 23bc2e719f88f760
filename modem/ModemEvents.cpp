/*
 * Maps each modem event code to its console name and to how it travels to the window, through one
 * table indexed by the code itself. Both lookups return Unused or nullptr for codes outside the
 * table. NamedFigures pairs the five statistics figures with their names in a fixed order.
 */
#include "modem/ModemEvents.h"

namespace {

struct EventInfo {
    const char* name;
    ModemEventForm form;
};

// Position is the code: entry 6 is MODEM_EVENT_SIGNAL_LEVEL, Posted. Unused codes 1 to 4, 15 and
// 16 keep placeholders so later entries stay aligned, and a new code must go at its own index.
constexpr EventInfo kEvents[] = {
    {"MODEM_EVENT_STATISTICS", ModemEventForm::PostedStatistics},
    {nullptr, ModemEventForm::Unused},
    {nullptr, ModemEventForm::Unused},
    {nullptr, ModemEventForm::Unused},
    {nullptr, ModemEventForm::Unused},
    {"MODEM_EVENT_NETWORK_TYPE", ModemEventForm::Posted},
    {"MODEM_EVENT_SIGNAL_LEVEL", ModemEventForm::Posted},
    {"MODEM_EVENT_OPERATOR", ModemEventForm::SentText},
    {"MODEM_EVENT_APN", ModemEventForm::SentText},
    {"MODEM_EVENT_MANUFACTURER", ModemEventForm::SentText},
    {"MODEM_EVENT_PORT", ModemEventForm::SentText},
    {"MODEM_EVENT_MODEL", ModemEventForm::SentText},
    {"MODEM_EVENT_IMEI", ModemEventForm::SentText},
    {"MODEM_EVENT_FIRMWARE", ModemEventForm::SentText},
    {"MODEM_EVENT_HARDWARE", ModemEventForm::SentText},
    {nullptr, ModemEventForm::Unused},
    {nullptr, ModemEventForm::Unused},
    {"MODEM_EVENT_APN_NOT_FOUND", ModemEventForm::SentEmpty},
    {"MODEM_EVENT_NO_SIM", ModemEventForm::SentEmpty},
    {"MODEM_EVENT_USER_NAME", ModemEventForm::SentText},
    {"MODEM_EVENT_PASSWORD", ModemEventForm::SentText},
    {"MODEM_EVENT_PIN_REQUIRED", ModemEventForm::SentEmpty},
    {"MODEM_EVENT_RADIO_OFF", ModemEventForm::SentEmpty},
    {"MODEM_EVENT_CODE_ATTEMPTS", ModemEventForm::Posted},
    {"MODEM_EVENT_PUK_REQUIRED", ModemEventForm::SentEmpty},
    {"MODEM_EVENT_ICCID", ModemEventForm::SentText},
};

// 26 entries, so codes 0 to 25 are looked up and any other, negatives included, is Unused with no
// name.
constexpr int kEventCount = static_cast<int>(sizeof(kEvents) / sizeof(kEvents[0]));

}  // namespace

ModemEventForm GetModemEventForm(int code) {
    return code >= 0 && code < kEventCount ? kEvents[code].form : ModemEventForm::Unused;
}

const char* GetModemEventName(int code) {
    return code >= 0 && code < kEventCount ? kEvents[code].name : nullptr;
}

// The order here is the order the console prints the figures in, as the header lists it.
std::array<NamedFigure, 5> NamedFigures(const ConnectionStatistics& statistics) {
    return {{{"MODEM_EVENT_SEND_BYTES", statistics.bytesSent},
             {"MODEM_EVENT_RECV_BYTES", statistics.bytesReceived},
             {"MODEM_EVENT_DURATION", statistics.durationSeconds},
             {"MODEM_EVENT_SEND_SPEED", statistics.sendSpeed},
             {"MODEM_EVENT_RECV_SPEED", statistics.recvSpeed}}};
}
