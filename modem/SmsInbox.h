#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modem/SmsPdu.h"

// The messages on the SIM and in the module as a user reads them: the parts of a concatenated
// message joined in order, newest first.

struct StoredSms {
    int index = 0;  // its place in the module's storage (for AT+CMGR and AT+CMGD)
    SmsMessage message;
    // Listed as "received unread" (stat 0): nobody had read it before; the listing marks it read.
    bool unread = false;
};

struct InboxMessage {
    enum class Parts {
        Whole,      // every part is there
        Waiting,    // parts are missing, the latest came less than a day ago
        Incomplete  // parts are missing and a day has passed: what came is all there is
    };
    std::vector<int> indexes;  // the storage places of all its parts, to delete it whole
    std::string sender;
    SmsTime time;      // of its first part to arrive at the service centre
    std::string text;  // a missing part shows as "…"
    Parts parts = Parts::Whole;
    bool unread = false;  // a part of it was listed as unread
};

// nowUtc: seconds since 1970 (UTC), to tell a part that is late from one that never comes.
std::vector<InboxMessage> JoinSms(const std::vector<StoredSms>& stored, std::int64_t nowUtc);
