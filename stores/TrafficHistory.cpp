#include "stores/TrafficHistory.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "stores/FileWrites.h"
#include "stores/UserFiles.h"
#include "stores/UserNotices.h"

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

namespace {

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
            if (const auto record = ParseTrafficRecord(word)) {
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

bool CTrafficHistory::AppendTrafficRecord(const SYSTEMTIME& start, const SYSTEMTIME& end,
                                          std::uint64_t received, std::uint64_t sent) {
    TrafficRecord record;
    SystemTimeToFileTime(start, &record.ftStart);  // an invalid time is kept as zero
    SystemTimeToFileTime(end, &record.ftEnd);
    record.dwReceived = received;
    record.dwSent = sent;
    return AppendRecord(record);
}

bool CTrafficHistory::AppendRecord(const TrafficRecord& record) {
    m_records.push_back(record);
    if (!AppendLine(m_file, TrafficRecordLine(record))) {
        RaiseUserNotice(UserNotice::HistoryNotWritten);  // the record stays in the list only
        return false;
    }
    return true;
}

fs::path HistoryFile() {
    const fs::path folder = UserDataDirectory();
    return folder.empty() ? fs::path() : folder / "History";
}

CTrafficHistory& GetTrafficHistory() {
    if (!g_history) {
        g_history = std::make_unique<CTrafficHistory>(HistoryFile());
        g_history->LoadTrafficHistory();
    }
    return *g_history;
}

void FreeTrafficHistory() {
    g_history.reset();
}
