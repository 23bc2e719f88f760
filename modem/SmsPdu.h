#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One short message as the network delivered it (an SMS-DELIVER), taken from the PDU that the
// module lists in PDU mode: the service centre's address first, then the message.

// The service centre's time stamp: its local time and how far that is from UTC.
struct SmsTime {
    int year = 0;  // four digits: two-digit years from 90 on are the 1900s
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneMinutes = 0;  // east of UTC

    // Seconds since 1970-01-01 00:00 UTC.
    std::int64_t UtcSeconds() const;
    bool operator==(const SmsTime&) const = default;
};

// The place of a part in a message that the network sent in several (concatenated) parts.
struct SmsPartOf {
    unsigned reference = 0;  // the same for all parts of one message (8 or 16 bits)
    unsigned count = 0;      // how many parts the message has
    unsigned number = 0;     // this part's place, from 1
    bool operator==(const SmsPartOf&) const = default;
};

struct SmsMessage {
    std::string sender;  // a number ("+4917...") or a name ("Telekom"), as UTF-8
    SmsTime time;
    std::string text;  // UTF-8, as the network sent it: the display rule applies when shown
    std::optional<SmsPartOf> part;
};

// The PDU as hexadecimal digits (as +CMGL and +CMGR give it). Nothing when it is no SMS-DELIVER
// or any of its lengths, digits or codes does not hold: a malformed PDU is refused whole.
std::optional<SmsMessage> DecodeSmsDeliver(std::string_view hex);
