#include "stores/HistoryFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// The longest line is six numbers of at most twenty characters and five separators; far longer
// words are not records.
constexpr std::size_t kMaxWord = 255;
constexpr std::size_t kBlock = std::size_t{1} << 20;
// No line of this program's writing since 1601 is shorter: room for every record up front, so
// that the list never moves while it grows (and needs no second copy of itself).
constexpr std::uint64_t kShortestUsualLine = 44;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// One number of a record. A time half is 32 bits wide (one above 2147483647 may stand as the
// negative number with the same bits). A byte count is 64 bits wide; a negative one is an older
// file's count from 2^31 to 2^32 written as a signed 32-bit number.
std::optional<std::uint64_t> ParseNumber(const char*& at, const char* end, bool count) {
    if (at != end && *at == '-') {
        std::int64_t value = 0;
        const auto [next, ec] = std::from_chars(at, end, value);
        if (ec != std::errc() || value < INT32_MIN) {
            return std::nullopt;
        }
        at = next;
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    }
    std::uint64_t value = 0;
    const auto [next, ec] = std::from_chars(at, end, value);
    if (ec != std::errc() || (!count && value > UINT32_MAX)) {
        return std::nullopt;
    }
    at = next;
    return value;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<TrafficRecord> ParseTrafficRecord(std::string_view word) {
    std::uint64_t numbers[6];
    const char* at = word.data();
    const char* end = word.data() + word.size();
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (at == end || *at != ';') {
                return std::nullopt;
            }
            ++at;
        }
        const auto number = ParseNumber(at, end, i >= 4);
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    if (at != end) {
        return std::nullopt;
    }
    const auto half = [&](int i) { return static_cast<std::uint32_t>(numbers[i]); };
    return TrafficRecord{{half(1), half(0)}, {half(3), half(2)}, numbers[4], numbers[5]};
}

std::string TrafficRecordLine(const TrafficRecord& record) {
    std::string line;
    for (const std::uint64_t number :
         {std::uint64_t{record.ftStart.dwHighDateTime}, std::uint64_t{record.ftStart.dwLowDateTime},
          std::uint64_t{record.ftEnd.dwHighDateTime}, std::uint64_t{record.ftEnd.dwLowDateTime},
          record.dwReceived, record.dwSent}) {
        if (!line.empty()) {
            line += ';';
        }
        line += std::to_string(number);
    }
    return line;
}

void CHistoryParser::Feed(std::string_view block) {
    const char* at = block.data();
    const char* const end = at + block.size();
    while (at != end) {
        if (IsSpace(*at)) {
            if (!m_word.empty() || m_tooLong) {
                EndWord(m_word);
            }
            ++at;
            continue;
        }
        const char* wordEnd = at;
        while (wordEnd != end && !IsSpace(*wordEnd)) {
            ++wordEnd;
        }
        const std::string_view piece(at, static_cast<std::size_t>(wordEnd - at));
        if (wordEnd != end && m_word.empty() && !m_tooLong) {
            EndWord(piece);  // whole in this block: read where it lies
        } else if (m_word.size() + piece.size() <= kMaxWord) {
            m_word += piece;  // cut by the block's end, or the end of a cut word
        } else {
            m_tooLong = true;
            m_word.clear();
        }
        at = wordEnd;
    }
}

void CHistoryParser::EndWord(std::string_view word) {
    if (!m_tooLong && word.size() >= 2 && word.size() <= kMaxWord) {
        if (const auto record = ParseTrafficRecord(word)) {
            m_records.push_back(*record);
        }
    }
    m_word.clear();
    m_tooLong = false;
}

std::vector<TrafficRecord> CHistoryParser::Finish() {
    if (!m_word.empty() || m_tooLong) {
        EndWord(m_word);
    }
    // Room reserved for records that did not come stays: never written, it takes no memory.
    return std::exchange(m_records, {});
}

std::vector<TrafficRecord> ReadHistoryTail(const std::filesystem::path& file, std::uint64_t bytes) {
    // One byte more tells whether the first line begins in the tail or before it.
    const std::string tail = ReadFileTail(file, bytes + 1);
    std::string_view whole(tail);
    if (tail.size() > bytes) {
        const auto lineEnd = whole.find('\n');
        whole.remove_prefix(lineEnd == std::string_view::npos ? whole.size() : lineEnd + 1);
    }
    CHistoryParser parser;
    parser.Feed(whole);
    return parser.Finish();
}

std::optional<HistoryReading> ReadHistoryFile(const std::filesystem::path& file,
                                              std::stop_token stop) {
    HistoryReading reading;
    reading.stamp = StampOf(file);
    const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.string().c_str(), "rb"));
    if (!reading.stamp || !in) {
        reading.stamp.reset();
        return reading;
    }
    std::setvbuf(in.get(), nullptr, _IONBF, 0);  // the blocks are large enough
    CHistoryParser parser;
    parser.Reserve(static_cast<std::size_t>(reading.stamp->size / kShortestUsualLine));
    // Up to the size seen: what another program appends meanwhile is for the next reading.
    const auto buffer = std::make_unique<char[]>(kBlock);
    std::uint64_t read = 0;
    while (read < reading.stamp->size) {
        if (stop.stop_requested()) {
            return std::nullopt;
        }
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, reading.stamp->size - read));
        const std::size_t got = std::fread(buffer.get(), 1, wanted, in.get());
        if (got == 0) {
            break;
        }
        parser.Feed({buffer.get(), got});
        read += got;
    }
    reading.stamp->size = read;
    reading.index = CTrafficIndex(parser.Finish(), stop);
    if (stop.stop_requested()) {
        return std::nullopt;
    }
    return reading;
}
