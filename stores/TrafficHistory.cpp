/*
 * Keeps the traffic history in memory and appends new records to the History file. A stamp of what
 * the file should now be tells it whether another program has written in between. AppendRecord
 * writes a line, keeps the append in m_added and moves m_expected on when the append continued the
 * expected file. Install takes over a full reading, drops the added records that the reading
 * already holds and adds the rest again. Each change calls every listener. SharedTrafficHistory
 * makes the process's instance at its first call.
 */
#include "stores/TrafficHistory.h"

#include "stores/UserFiles.h"
#include "stores/UserNotices.h"

namespace fs = std::filesystem;

namespace {

std::shared_ptr<CTrafficHistory> g_history;

}  // namespace

CTrafficHistory::CTrafficHistory(fs::path file) : m_file(std::move(file)) {}

void CTrafficHistory::LoadTrafficHistory() {
    if (auto reading = ReadHistoryFile(m_file)) {
        Install(std::move(*reading));
    }
}

void CTrafficHistory::Install(HistoryReading reading) {
    m_index = std::move(reading.index);
    m_expected = reading.stamp;
    // A reading without a stamp covered nothing of the file, so every added record stays.
    const std::uint64_t covered = reading.stamp ? reading.stamp->size : 0;
    std::erase_if(m_added, [&](const Added& added) {
        // An append at an offset below the reading's size is already part of the reading. A record
        // that was never written has no appended, so it is always kept.
        return added.appended && added.appended->offset < covered;
    });
    for (const Added& added : m_added) {
        m_index.Add(added.record);
        // Only appends that continue the stamp move it on, so one made after another program's
        // write leaves FileChanged true.
        if (added.appended && Continues(*added.appended)) {
            m_expected = added.appended->after;
        }
    }
    m_loaded = true;
    Changed(Change::Records);
}

bool CTrafficHistory::FileChanged() const {
    return !m_loaded || StampOf(m_file) != m_expected;
}

bool CTrafficHistory::AppendRecord(const TrafficRecord& record) {
    const std::optional<Appended> appended = AppendLine(m_file, TrafficRecordLine(record));
    if (!appended) {
        RaiseUserNotice(UserNotice::HistoryNotWritten);  // the record stays in the list only
    }
    m_added.push_back({record, appended});
    if (m_loaded && appended && Continues(*appended)) {
        m_expected = appended->after;  // the file is still the reading plus our own lines
    }
    m_index.Add(record);
    Changed(Change::Records);
    return appended.has_value();
}

bool CTrafficHistory::Continues(const Appended& appended) const {
    // With no stamp yet, an append continues only an empty file.
    return m_expected ? appended.before == *m_expected : appended.before.size == 0;
}

void CTrafficHistory::SetRunning(const std::optional<TrafficRecord>& running) {
    m_running = running;
    Changed(Change::Running);
}

int CTrafficHistory::Listen(std::function<void(Change)> listener) {
    m_listeners.emplace(m_nextListener, std::move(listener));
    return m_nextListener++;
}

void CTrafficHistory::StopListening(int id) {
    m_listeners.erase(id);
}

void CTrafficHistory::Changed(Change change) {
    for (const auto& [id, listener] : m_listeners) {
        listener(change);
    }
}

fs::path HistoryFile() {
    const fs::path folder = UserDataDirectory();
    return folder.empty() ? fs::path() : folder / "History";
}

std::shared_ptr<CTrafficHistory> SharedTrafficHistory() {
    if (!g_history) {
        g_history = std::make_shared<CTrafficHistory>(HistoryFile());
    }
    return g_history;
}

CTrafficHistory& GetTrafficHistory() {
    return *SharedTrafficHistory();
}

void FreeTrafficHistory() {
    g_history.reset();
}
