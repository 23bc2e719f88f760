#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "stores/DataAllowance.h"
#include "ui/HistoryReader.h"

class CTrafficHistory;

// What the window says about the data allowance.
inline constexpr const char* kAllowanceQuestion =
    "The data allowance of this period is used up. Connect anyway?";
inline constexpr const char* kAllowanceUsedUpStatus = "Data allowance used up";
// The notification's summary for a level reached.
std::string AllowanceNotice(AllowanceLevel level, std::uint64_t used,
                            const AllowanceSettings& settings);

// The data allowance as it stands at one look.
struct AllowanceState {
    // On, and the History read: only then does the rest hold.
    bool known = false;
    std::uint64_t used = 0;
    AllowanceLevel level = AllowanceLevel::Below;
    std::string line;  // for the window's full form
    std::string tip;   // for the tray's tooltip
    // A level reached for the first time in the period, to be told now: the limit when both
    // were passed at once. It counts as told from this look on, across restarts too.
    std::optional<AllowanceLevel> reached;
    // The limit is reached, the user asked to hang up there and has not chosen to connect
    // anyway in this period: nothing dials by itself, Connect asks first.
    bool stopsDialling = false;
};

// The data allowance as the window and the console follow it. The period's use is the sum of
// the History's day sums over the period (the History file is read once, on a thread of its own,
// when nobody has read it yet) plus the running connection's totals, which the History holds as
// its running record: a look costs the same for any size of History, and the sum is taken again
// only when records are added or a new period begins. What the user has been told in the period
// is kept in the profile. Only the owner's thread calls it.
class CAllowanceWatch {
  public:
    // wake is called on the reading thread once the History is read: the owner then calls
    // OnReadingDone on its own thread.
    explicit CAllowanceWatch(std::function<void()> wake);
    // Ends the reading first: wake is never called after this.
    ~CAllowanceWatch();
    CAllowanceWatch(const CAllowanceWatch&) = delete;
    CAllowanceWatch& operator=(const CAllowanceWatch&) = delete;

    // Reads the settings from the profile (at the start and whenever they change) and, while on,
    // the History if nobody has read it yet.
    void LoadSettings();
    const AllowanceSettings& Settings() const { return m_settings; }
    void OnReadingDone();

    // The state on the day (as the History counts days).
    AllowanceState Look(std::uint32_t today);
    // The user chose to connect though the limit is reached: dialling is free until the next
    // period.
    void ConnectAnyway(std::uint32_t today);

  private:
    void Tell(const AllowanceTold& told);

    std::shared_ptr<CTrafficHistory> m_history;
    int m_listener = -1;
    AllowanceSettings m_settings;
    // The period of the last look, the use of its records, and what was told in it.
    std::optional<BillingPeriod> m_period;
    bool m_bRecordsChanged = true;
    std::uint64_t m_recorded = 0;
    AllowanceTold m_told;
    CHistoryReader m_reader;  // last: it ends first
};
