#include "stores/TrafficHistory.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "stores/UserFiles.h"

namespace fs = std::filesystem;

namespace {

// The longest line is six numbers of at most twenty characters and five separators; far longer
// words are not records.
constexpr std::size_t kMaxWord = 255;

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

// Six numbers separated by ";".
std::optional<TrafficRecord> ParseRecord(const std::string& word) {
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

bool EndsWithLineBreak(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() == 0) {
        return true;  // missing or empty: nothing to end
    }
    in.seekg(-1, std::ios::end);
    char last = 0;
    in.get(last);
    return last == '\n';
}

std::unique_ptr<CTrafficHistory> g_history;

}  // namespace

CTrafficHistory::CTrafficHistory(fs::path file) : m_file(std::move(file)) {}

void CTrafficHistory::LoadTrafficHistory() {
    std::ifstream in(m_file, std::ios::binary);
    if (!in) {
        return;
    }
    std::string word;
    bool tooLong = false;
    const auto endWord = [&] {
        if (!tooLong && word.size() >= 2) {
            if (const auto record = ParseRecord(word)) {
                m_records.push_back(*record);
            }
        }
        word.clear();
        tooLong = false;
    };
    for (char c; in.get(c);) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
            endWord();
        } else if (word.size() < kMaxWord) {
            word += c;
        } else {
            tooLong = true;
        }
    }
    endWord();
}

void CTrafficHistory::AppendTrafficRecord(const SYSTEMTIME& start, const SYSTEMTIME& end,
                                          std::uint64_t received, std::uint64_t sent) {
    TrafficRecord record;
    SystemTimeToFileTime(start, &record.ftStart);  // an invalid time is kept as zero
    SystemTimeToFileTime(end, &record.ftEnd);
    record.dwReceived = received;
    record.dwSent = sent;
    m_records.push_back(record);

    const bool needsLineBreak = !EndsWithLineBreak(m_file);
    CreatePrivateFile(m_file);  // a file that cannot be made private is still appended to
    std::ofstream out(m_file, std::ios::binary | std::ios::app);
    if (!out) {
        return;  // the record stays in the list only
    }
    if (needsLineBreak) {
        out << "\r\n";
    }
    out << record.ftStart.dwHighDateTime << ';' << record.ftStart.dwLowDateTime << ';'
        << record.ftEnd.dwHighDateTime << ';' << record.ftEnd.dwLowDateTime << ';' << received
        << ';' << sent << "\r\n";
    out.flush();
}

CTrafficHistory& GetTrafficHistory() {
    if (!g_history) {
        const fs::path folder = UserDataDirectory();
        g_history = std::make_unique<CTrafficHistory>(folder.empty() ? fs::path("History")
                                                                     : folder / "History");
        g_history->LoadTrafficHistory();
    }
    return *g_history;
}

void FreeTrafficHistory() {
    g_history.reset();
}
