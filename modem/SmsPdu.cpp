#include "modem/SmsPdu.h"

#include <chrono>
#include <vector>

#include "base/Utf8.h"
#include "modem/GsmAlphabet.h"

namespace {

enum class Alphabet { Gsm7, Data8, Ucs2 };

// The octets being read, each read checked against the end.
class COctets {
  public:
    explicit COctets(std::vector<std::uint8_t> octets) : m_octets(std::move(octets)) {}
    bool Take(std::size_t n, std::vector<std::uint8_t>* out) {
        if (n > m_octets.size() - m_at) {
            return false;
        }
        out->assign(m_octets.begin() + static_cast<std::ptrdiff_t>(m_at),
                    m_octets.begin() + static_cast<std::ptrdiff_t>(m_at + n));
        m_at += n;
        return true;
    }
    bool Take(std::uint8_t* out) {
        if (m_at >= m_octets.size()) {
            return false;
        }
        *out = m_octets[m_at++];
        return true;
    }
    std::size_t Left() const { return m_octets.size() - m_at; }

  private:
    std::vector<std::uint8_t> m_octets;
    std::size_t m_at = 0;
};

// The originating address: its length counts useful semi-octets.
std::optional<std::string> ReadAddress(COctets& pdu) {
    std::uint8_t length = 0;
    std::uint8_t type = 0;
    std::vector<std::uint8_t> value;
    if (!pdu.Take(&length) || !pdu.Take(&type) || length > 20 ||
        !pdu.Take((length + 1u) / 2, &value)) {
        return std::nullopt;
    }
    const unsigned numberType = (type >> 4) & 0x07;
    if (numberType == 0x05) {
        // A name in the 7-bit alphabet, as many septets as the semi-octets hold.
        const auto septets = UnpackSeptets(value, 0, length * 4u / 7u);
        if (!septets) {
            return std::nullopt;
        }
        return GsmToUtf8(*septets);
    }
    static constexpr char kDigits[] = "0123456789*#abc";
    std::string number = numberType == 0x01 ? "+" : "";
    for (unsigned i = 0; i < length; ++i) {
        const unsigned nibble = (value[i / 2] >> (i % 2 == 0 ? 0 : 4)) & 0x0F;
        if (nibble == 0x0F) {
            return std::nullopt;  // a filler inside the number
        }
        number += kDigits[nibble];
    }
    return number;
}

// Two decimal digits in swapped semi-octets; -1 when a digit is none.
int SwappedBcd(std::uint8_t octet) {
    const int low = octet & 0x0F;
    const int high = octet >> 4;
    return low > 9 || high > 9 ? -1 : low * 10 + high;
}

std::optional<SmsTime> ReadTime(COctets& pdu) {
    std::vector<std::uint8_t> stamp;
    if (!pdu.Take(7, &stamp)) {
        return std::nullopt;
    }
    int fields[6];
    for (int i = 0; i < 6; ++i) {
        fields[i] = SwappedBcd(stamp[static_cast<std::size_t>(i)]);
        if (fields[i] < 0) {
            return std::nullopt;
        }
    }
    // Quarters of an hour; the sign is the third bit of the first semi-octet.
    const std::uint8_t zone = stamp[6];
    const int quarters = SwappedBcd(static_cast<std::uint8_t>(zone & 0xF7));
    if (quarters < 0 || quarters > 4 * 14 || fields[1] < 1 || fields[1] > 12 || fields[2] < 1 ||
        fields[2] > 31 || fields[3] > 23 || fields[4] > 59 || fields[5] > 59) {
        return std::nullopt;
    }
    SmsTime time;
    time.year = fields[0] + (fields[0] >= 90 ? 1900 : 2000);
    time.month = fields[1];
    time.day = fields[2];
    time.hour = fields[3];
    time.minute = fields[4];
    time.second = fields[5];
    time.zoneMinutes = (zone & 0x08 ? -15 : 15) * quarters;
    return time;
}

// The alphabet of a data coding scheme; nothing for compressed text, which is not read.
std::optional<Alphabet> AlphabetOf(std::uint8_t scheme) {
    const unsigned group = scheme >> 4;
    if (group <= 0x07) {
        // General data coding (and its automatic-deletion groups).
        if (scheme & 0x20) {
            return std::nullopt;
        }
        switch ((scheme >> 2) & 0x03) {
            case 1:
                return Alphabet::Data8;
            case 2:
                return Alphabet::Ucs2;
            default:
                return Alphabet::Gsm7;  // the reserved alphabet reads as the default one
        }
    }
    if (group == 0x0E) {
        return Alphabet::Ucs2;  // message waiting, stored, in UCS-2
    }
    if (group == 0x0F) {
        return (scheme & 0x04) ? Alphabet::Data8 : Alphabet::Gsm7;
    }
    return Alphabet::Gsm7;  // message waiting groups and reserved codings
}

// The user data header's elements: the concatenation ones are kept, the others passed.
bool ReadHeader(const std::vector<std::uint8_t>& header, std::optional<SmsPartOf>* part) {
    for (std::size_t at = 0; at < header.size();) {
        if (header.size() - at < 2 || header[at + 1] > header.size() - at - 2) {
            return false;
        }
        const std::uint8_t id = header[at];
        const std::size_t length = header[at + 1];
        const std::uint8_t* data = header.data() + at + 2;
        if (id == 0x00 || id == 0x08) {
            const std::size_t referenceLength = id == 0x00 ? 1 : 2;
            if (length != referenceLength + 2) {
                return false;
            }
            SmsPartOf of;
            of.reference = referenceLength == 1 ? data[0] : (data[0] << 8u) | data[1];
            of.count = data[referenceLength];
            of.number = data[referenceLength + 1];
            // A part numbered 0 or beyond the count is ignored: the message reads as one part.
            if (of.count > 0 && of.number >= 1 && of.number <= of.count) {
                *part = of;
            }
        }
        at += 2 + length;
    }
    return true;
}

}  // namespace

std::int64_t SmsTime::UtcSeconds() const {
    const std::chrono::sys_days date{std::chrono::year{year} / month / day};
    return date.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 + second -
           zoneMinutes * 60;
}

std::optional<SmsMessage> DecodeSmsDeliver(std::string_view hex) {
    const auto octets = HexOctets(hex);
    if (!octets) {
        return std::nullopt;
    }
    COctets pdu(*octets);
    std::uint8_t centreLength = 0;
    std::vector<std::uint8_t> centre;
    std::uint8_t first = 0;
    if (!pdu.Take(&centreLength) || !pdu.Take(centreLength, &centre) || !pdu.Take(&first) ||
        (first & 0x03) != 0x00) {
        return std::nullopt;
    }
    SmsMessage message;
    const auto sender = ReadAddress(pdu);
    std::uint8_t protocol = 0;
    std::uint8_t scheme = 0;
    if (!sender || !pdu.Take(&protocol) || !pdu.Take(&scheme)) {
        return std::nullopt;
    }
    message.sender = *sender;
    const auto time = ReadTime(pdu);
    const auto alphabet = AlphabetOf(scheme);
    std::uint8_t length = 0;
    if (!time || !alphabet || !pdu.Take(&length)) {
        return std::nullopt;
    }
    message.time = *time;
    // The user data length counts septets for 7-bit text, octets otherwise; it covers the header.
    const std::size_t dataOctets = *alphabet == Alphabet::Gsm7 ? (length * 7u + 7u) / 8u : length;
    std::vector<std::uint8_t> data;
    if ((*alphabet == Alphabet::Gsm7 ? length > 160 : length > 140) ||
        !pdu.Take(dataOctets, &data) || pdu.Left() != 0) {
        return std::nullopt;
    }
    std::size_t headerOctets = 0;
    if (first & 0x40) {
        if (data.empty() || data[0] + 1u > data.size()) {
            return std::nullopt;
        }
        headerOctets = data[0] + 1u;
        const std::vector<std::uint8_t> header(
            data.begin() + 1, data.begin() + static_cast<std::ptrdiff_t>(headerOctets));
        if (!ReadHeader(header, &message.part)) {
            return std::nullopt;
        }
    }
    switch (*alphabet) {
        case Alphabet::Gsm7: {
            // The text starts at the first septet boundary after the header.
            const std::size_t skipped = (headerOctets * 8 + 6) / 7;
            if (skipped > length) {
                return std::nullopt;
            }
            const auto septets = UnpackSeptets(data, skipped * 7, length - skipped);
            if (!septets) {
                return std::nullopt;
            }
            message.text = GsmToUtf8(*septets);
            break;
        }
        case Alphabet::Ucs2: {
            auto text = Ucs2ToUtf8(data.data() + headerOctets, data.size() - headerOctets);
            if (!text) {
                return std::nullopt;
            }
            message.text = std::move(*text);
            break;
        }
        case Alphabet::Data8:
            message.text = AsUtf8(
                std::string(data.begin() + static_cast<std::ptrdiff_t>(headerOctets), data.end()));
            break;
    }
    return message;
}
