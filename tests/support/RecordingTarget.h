#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "modem/ModemEventTarget.h"
#include "modem/ModemEvents.h"

// "NAME value" or "NAME text" of a modem event, the text as it came (passwords included).
inline std::string EventText(int code, std::int64_t value, const std::optional<std::string>& text) {
    const char* name = GetModemEventName(code);
    std::string line = name ? name : std::to_string(code);
    if (GetModemEventForm(code) == ModemEventForm::Posted) {
        return line + " " + std::to_string(value);
    }
    return text ? line + " " + *text : line;
}

// Each figure of a statistics event as "NAME value", in the order of NamedFigures.
inline std::vector<std::string> StatisticsTexts(const ConnectionStatistics& statistics) {
    std::vector<std::string> texts;
    for (const NamedFigure& figure : NamedFigures(statistics)) {
        texts.push_back(std::string(figure.name) + " " + std::to_string(figure.value));
    }
    return texts;
}

// A window that takes every event at once, on the sender's thread, and keeps it as text.
class CRecordingTarget : public IModemEventTarget {
  public:
    void PostModemEvent(int code, std::int64_t value) override { Add(EventText(code, value, {})); }
    void PostStatistics(const ConnectionStatistics& statistics) override {
        for (std::string& text : StatisticsTexts(statistics)) {
            Add(std::move(text));
        }
    }
    void SendModemEvent(int code, std::optional<std::string> text, std::stop_token) override {
        Add(EventText(code, 0, text));
    }
    void PostRasDialEvent(unsigned state, unsigned error) override {
        Add("WM_RASDIAL_EVENT " + std::to_string(state) + " " + std::to_string(error));
    }
    std::vector<std::string> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

  private:
    void Add(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};
