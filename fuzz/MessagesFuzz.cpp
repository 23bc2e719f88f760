// The short-message decoder, the joining of parts and the reader of the network's USSD answers,
// fed arbitrary lines: each line is taken as a PDU as the module lists it and as a +CUSD line.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/Utf8.h"
#include "modem/SmsInbox.h"
#include "modem/SmsPdu.h"
#include "modem/UssdText.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<StoredSms> stored;
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        const std::string_view line = input.substr(at, end - at);
        for (const UssdTextForm form :
             {UssdTextForm::Gsm, UssdTextForm::Ira, UssdTextForm::PackedHex}) {
            if (const auto answer = ParseUssdAnswer(line, form)) {
                Require(answer->status >= 0 && answer->status <= 5);
                Require(!answer->text || AsUtf8(*answer->text) == *answer->text);
            }
        }
        if (const auto message = DecodeSmsDeliver(line)) {
            // Whatever came in, the texts are UTF-8 and the parts hold their place.
            Require(AsUtf8(message->text) == message->text);
            Require(AsUtf8(message->sender) == message->sender);
            if (message->part) {
                Require(message->part->number >= 1 &&
                        message->part->number <= message->part->count);
            }
            stored.push_back({static_cast<int>(stored.size()), *message});
        }
        at = end + 1;
    }
    std::size_t indexes = 0;
    for (const InboxMessage& message : JoinSms(stored, 0)) {
        indexes += message.indexes.size();
    }
    Require(indexes == stored.size());  // every stored part belongs to one message
    return 0;
}
