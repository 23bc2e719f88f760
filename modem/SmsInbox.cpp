/*
 * Turns stored messages into inbox entries: single-part ones pass through, and parts of a
 * concatenated message are grouped by sender, reference and count, sorted by part number and
 * joined, with "…" where parts are missing. Each joined entry is Whole, Waiting or Incomplete by
 * how many distinct parts arrived and how long ago the latest came, and the whole inbox is sorted
 * newest first.
 */
#include "modem/SmsInbox.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// One day in seconds: the wait after the latest part before missing parts count as never coming.
constexpr std::int64_t kPartWait = 24 * 60 * 60;

// The parts of one message share their sender, reference and count.
using PartsKey = std::tuple<std::string, unsigned, unsigned>;

}  // namespace

std::vector<InboxMessage> JoinSms(const std::vector<StoredSms>& stored, std::int64_t nowUtc) {
    std::vector<InboxMessage> inbox;
    std::map<PartsKey, std::vector<const StoredSms*>> concatenated;
    for (const StoredSms& sms : stored) {
        const SmsMessage& message = sms.message;
        // A part whose count is 1 is shown as a whole message.
        if (message.part && message.part->count > 1) {
            concatenated[{message.sender, message.part->reference, message.part->count}].push_back(
                &sms);
            continue;
        }
        inbox.push_back({{sms.index},
                         message.sender,
                         message.time,
                         message.text,
                         InboxMessage::Parts::Whole,
                         sms.unread});
    }
    for (auto& [key, parts] : concatenated) {
        // Stable, so copies of one part number keep their stored order and the first stored copy
        // is the one shown.
        std::stable_sort(parts.begin(), parts.end(), [](const StoredSms* a, const StoredSms* b) {
            return a->message.part->number < b->message.part->number;
        });
        InboxMessage joined;
        joined.sender = std::get<0>(key);
        const StoredSms* earliest = parts.front();
        const StoredSms* latest = parts.front();
        unsigned expected = 1;
        std::size_t distinct = 0;
        for (const StoredSms* part : parts) {
            joined.indexes.push_back(part->index);
            joined.unread = joined.unread || part->unread;
            const unsigned number = part->message.part->number;
            // Numbers 1, 2, 2, 4 of count 4 give "t1t2…t4": the second 2 is below the expected 3
            // and skipped, 4 is above it, and distinct ends at 3.
            if (number < expected) {
                continue;  // the same part stored twice: deleted with the rest, shown once
            }
            ++distinct;
            if (number > expected) {
                joined.text += "\u2026";
            }
            joined.text += part->message.text;
            expected = number + 1;
            const std::int64_t at = part->message.time.UtcSeconds();
            // Earliest and latest compare UTC seconds, so parts from different zones order
            // correctly; ties keep the first.
            if (at < earliest->message.time.UtcSeconds()) {
                earliest = part;
            }
            if (at > latest->message.time.UtcSeconds()) {
                latest = part;
            }
        }
        const unsigned count = std::get<2>(key);
        // A gap at the end: parts 1 and 2 of 3 leave expected at 3, so "…" follows the text.
        if (expected <= count) {
            joined.text += "\u2026";
        }
        joined.time = earliest->message.time;
        // An entry stays Whole only when every part number up to the count arrived; the day's wait
        // runs from the latest part.
        if (distinct < count) {
            joined.parts = nowUtc - latest->message.time.UtcSeconds() >= kPartWait
                               ? InboxMessage::Parts::Incomplete
                               : InboxMessage::Parts::Waiting;
        }
        inbox.push_back(std::move(joined));
    }
    // Stable, so entries with the same time keep their order: whole messages in storage order,
    // then joined ones in key order.
    std::stable_sort(inbox.begin(), inbox.end(), [](const InboxMessage& a, const InboxMessage& b) {
        return a.time.UtcSeconds() > b.time.UtcSeconds();
    });
    return inbox;
}
