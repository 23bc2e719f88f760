#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct HistoryReading;

// The History file read and indexed on a thread of its own for the window's thread, which never
// waits for it: wake is called on the reading thread once a reading is done, and the window's
// thread then takes it.
class CHistoryReader {
  public:
    explicit CHistoryReader(std::function<void()> wake);
    // Ends a reading under way first: wake is never called after this.
    ~CHistoryReader();
    CHistoryReader(const CHistoryReader&) = delete;
    CHistoryReader& operator=(const CHistoryReader&) = delete;

    // Starts a reading of the file; the last one is done by then.
    void Start(std::filesystem::path file);
    // Whether a reading has been started.
    bool Started() const { return m_thread.joinable(); }
    // The reading done and not taken yet, if there is one.
    std::unique_ptr<HistoryReading> Take();

  private:
    std::function<void()> m_wake;
    std::mutex m_mutex;
    std::unique_ptr<HistoryReading> m_reading;  // done, not yet taken
    std::jthread m_thread;                      // last: it ends first
};
