#include "stores/ApnDocuments.h"

// Defined in the source generated from stores/apn/ at build time.
extern const char kApnDocument2xx[];
extern const char kApnDocument3xx[];
extern const char kApnDocument4xx[];
extern const char kApnDocument5xx[];
extern const char kApnDocument6xx[];
extern const char kApnDocument7xx[];

namespace {

// Its one row can never match: it is only chosen for MCCs outside 200 to 799.
constexpr const char* kFallbackDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<apns>\r\n"
    "<apn mcc=\"202\" mnc=\"01\" apn=\"Internet\"/>\r\n</apns>\r\n";

}  // namespace

const char* GetApnDocument(long key) {
    switch (key) {
        case 2:
            return kApnDocument2xx;
        case 3:
            return kApnDocument3xx;
        case 4:
            return kApnDocument4xx;
        case 5:
            return kApnDocument5xx;
        case 6:
            return kApnDocument6xx;
        case 7:
            return kApnDocument7xx;
        default:
            return kFallbackDocument;
    }
}
