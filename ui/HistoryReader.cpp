/*
 * Reads the History file on its own thread, hands the result over under a mutex, and wakes the
 * owner, who then calls Take.
 */
#include "ui/HistoryReader.h"

#include "stores/HistoryFile.h"

CHistoryReader::CHistoryReader(std::function<void()> wake) : m_wake(std::move(wake)) {}

CHistoryReader::~CHistoryReader() {
    // A stop request lets ReadHistoryFile give up; a reading that returns nothing skips wake.
    m_thread.request_stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CHistoryReader::Start(std::filesystem::path file) {
    if (m_thread.joinable()) {
        m_thread.join();  // the last reading's thread, which is done already
    }
    // The lambda captures this; the destructor joins the thread before the members it uses go.
    m_thread = std::jthread([this, file = std::move(file)](std::stop_token stop) {
        auto reading = ReadHistoryFile(file, stop);
        if (!reading) {
            return;  // the owner goes
        }
        {
            std::lock_guard lock(m_mutex);
            m_reading = std::make_unique<HistoryReading>(std::move(*reading));
        }
        m_wake();
    });
}

std::unique_ptr<HistoryReading> CHistoryReader::Take() {
    std::lock_guard lock(m_mutex);
    // Moving the pointer out leaves it empty, so a second Take returns nothing.
    return std::move(m_reading);
}
