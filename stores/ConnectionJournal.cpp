#include "stores/ConnectionJournal.h"

#include <random>
#include <string>

#include "stores/FileWrites.h"
#include "stores/UserNotices.h"

namespace {

constexpr std::string_view kSuffix = ".journal";

// A name that no other connection, in this program or another, has: the start and a random
// number.
std::string JournalName(const FILETIME& start) {
    return "Connection-" + std::to_string(FileTimeTicks(start)) + "-" +
           std::to_string(std::random_device{}()) + std::string(kSuffix);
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
    TakeLeftoverFiles(history.parent_path(), kSuffix, [&recovered](const std::string& text) {
        const auto end = text.find_first_of("\r\n");
        const auto record = ParseTrafficRecord(std::string_view(text).substr(0, end));
        if (!record) {
            return true;  // damaged: there is nothing to recover
        }
        if (!GetTrafficHistory().AppendRecord(*record)) {
            return false;  // kept for the next start
        }
        ++recovered;
        return true;
    });
    return recovered;
}
