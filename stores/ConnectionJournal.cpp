#include "stores/ConnectionJournal.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "stores/FileWrites.h"
#include "stores/HistoryFile.h"
#include "stores/UserNotices.h"

namespace {

constexpr std::string_view kSuffix = ".journal";
// A journal is one History line: at most six numbers of twenty digits, five separators and the
// line end. Anything larger so named is no journal of ours, and is not read.
constexpr std::uint64_t kMaxJournal = 256;
// How far back the History is read for a record already written: a program killed between its
// record and the journal's removal left the record at the History's end (some thousand
// records of room for other programs' since).
constexpr std::uint64_t kHistoryTail = 64 * 1024;

// A name that no other connection, in this program or another, has: the start and a random
// number.
std::string JournalName(const FILETIME& start) {
    return "Connection-" + std::to_string(FileTimeTicks(start)) + "-" +
           std::to_string(std::random_device{}()) + std::string(kSuffix);
}

// The record of a journal's text: its first line, which counts only with its line end.
std::optional<TrafficRecord> JournalRecord(std::string_view text) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
        return std::nullopt;  // cut short: its last number may be cut too
    }
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return ParseTrafficRecord(line);
}

bool SameStart(const TrafficRecord& a, const TrafficRecord& b) {
    return FileTimeTicks(a.ftStart) == FileTimeTicks(b.ftStart);
}

}  // namespace

CConnectionJournal::CConnectionJournal(std::chrono::steady_clock::duration period)
    : m_period(period) {}

CConnectionJournal::~CConnectionJournal() = default;

void CConnectionJournal::Begin(const SYSTEMTIME& start) {
    if (m_file) {
        m_file->Remove();  // a connection that never ended: the new one takes its place
    }
    m_record = {FileTimeOf(start), FileTimeOf(start), 0, 0};
    const std::filesystem::path history = HistoryFile();
    m_file = std::make_unique<CReplacedFile>(
        history.empty() ? history : history.parent_path() / JournalName(m_record.ftStart));
    if (!Write()) {
        RaiseUserNotice(UserNotice::HistoryNotWritten);  // the History's folder takes nothing
    }
}

void CConnectionJournal::Update(std::uint64_t received, std::uint64_t sent) {
    m_record.dwReceived = received;
    m_record.dwSent = sent;
    if (m_file && std::chrono::steady_clock::now() - m_written >= m_period) {
        Write();  // one that fails is tried again at the next update after a period
    }
}

void CConnectionJournal::Record(const SYSTEMTIME& start, const SYSTEMTIME& end,
                                std::uint64_t received, std::uint64_t sent) {
    m_record = {FileTimeOf(start), FileTimeOf(end), received, sent};
    const bool recorded = GetTrafficHistory().AppendRecord(m_record);
    if (m_file) {
        if (recorded) {
            m_file->Remove();
        } else {
            m_file->Replace(TrafficRecordLine(m_record) + "\r\n");
        }
    }
    m_file.reset();
}

bool CConnectionJournal::Write() {
    m_record.ftEnd = FileTimeOf(GetLocalTime());
    m_written = std::chrono::steady_clock::now();
    return m_file->Replace(TrafficRecordLine(m_record) + "\r\n");
}

int RecoverConnectionJournals() {
    const std::filesystem::path history = HistoryFile();
    if (history.empty()) {
        return 0;
    }
    int recovered = 0;
    std::optional<std::vector<TrafficRecord>> recorded;  // the History's last records
    TakeLeftoverFiles(history.parent_path(), kSuffix, kMaxJournal, [&](const std::string& text) {
        const auto record = JournalRecord(text);
        if (!record) {
            return true;  // damaged: there is nothing to recover
        }
        if (!recorded) {
            recorded = ReadHistoryTail(history, kHistoryTail);
        }
        if (std::ranges::any_of(*recorded, [&](const auto& r) { return SameStart(r, *record); })) {
            return true;  // its record came before the end that left the journal
        }
        if (!GetTrafficHistory().AppendRecord(*record)) {
            return false;  // kept for the next start
        }
        recorded->push_back(*record);
        ++recovered;
        return true;
    });
    return recovered;
}
