#include "stores/ConnectionJournal.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "stores/FileWrites.h"
#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"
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
std::filesystem::path JournalFile(std::uint64_t start) {
    const std::filesystem::path history = HistoryFile();
    if (history.empty()) {
        return history;
    }
    return history.parent_path() / ("Connection-" + std::to_string(start) + "-" +
                                    std::to_string(std::random_device{}()) + std::string(kSuffix));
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
    : m_period(period), m_thread([this] { Run(); }) {}

CConnectionJournal::~CConnectionJournal() {
    {
        std::lock_guard lock(m_mutex);
        m_bEnding = true;
    }
    m_changed.notify_one();
}

std::string CConnectionJournal::TextNow(TrafficRecord record) {
    record.ftEnd = FileTimeOf(GetLocalTime());
    return TrafficRecordLine(record) + "\r\n";
}

void CConnectionJournal::Begin(const TrafficRecord& record) {
    m_written = std::chrono::steady_clock::now();
    Queue({Step::Kind::Begin, TextNow(record), FileTimeTicks(record.ftStart)});
}

void CConnectionJournal::Update(const TrafficRecord& record) {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_written >= m_period) {
        m_written = now;
        Queue({Step::Kind::Replace, TextNow(record)});
    }
}

void CConnectionJournal::Record(const TrafficRecord& record) {
    if (GetTrafficHistory().AppendRecord(record)) {
        Queue({Step::Kind::Remove, {}});
    } else {
        Queue({Step::Kind::Keep, TrafficRecordLine(record) + "\r\n"});
    }
}

void CConnectionJournal::Queue(Step step) {
    {
        std::lock_guard lock(m_mutex);
        if (step.kind == Step::Kind::Replace && !m_steps.empty() &&
            m_steps.back().kind == Step::Kind::Replace) {
            m_steps.back() = std::move(step);  // only the newest text matters to a slow disk
        } else {
            m_steps.push_back(std::move(step));
        }
    }
    m_changed.notify_one();
}

void CConnectionJournal::Run() {
    std::unique_ptr<CReplacedFile> file;  // the running connection's, while it is up
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_steps.empty() || m_bEnding; });
        if (m_steps.empty()) {
            return;  // ending, with everything asked for done
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        lock.unlock();
        switch (step.kind) {
            case Step::Kind::Begin:
                // A connection that was not recorded keeps its journal for the next start.
                file = std::make_unique<CReplacedFile>(JournalFile(step.start));
                if (!file->Replace(step.text)) {
                    RaiseUserNotice(UserNotice::HistoryNotWritten);  // its folder takes nothing
                }
                break;
            case Step::Kind::Replace:
                if (file) {
                    file->Replace(step.text);  // one that fails is tried again after a period
                }
                break;
            case Step::Kind::Remove:
            case Step::Kind::Keep:
                if (file) {
                    if (step.kind == Step::Kind::Remove) {
                        file->Remove();
                    } else {
                        file->Replace(step.text);
                    }
                }
                file.reset();
                break;
        }
        lock.lock();
    }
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
