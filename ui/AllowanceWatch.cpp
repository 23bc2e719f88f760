/*
 * Keeps the data allowance's state for the window. LoadSettings reads the settings from the
 * profile and, when needed, starts a background reading of the History, which OnReadingDone
 * installs. Look sums the period's use from the History index, keeps that sum until records change
 * or the period changes, adds the running connection, and works out the level and the texts. Look
 * also saves which notices are first in the period, through Tell. Look says nothing is known until
 * the allowance is on and the History is loaded, and ConnectAnyway takes effect only after such a
 * look.
 */
#include "ui/AllowanceWatch.h"

#include "stores/AppProfile.h"
#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"

std::string AllowanceNotice(AllowanceLevel level, std::uint64_t used,
                            const AllowanceSettings& settings) {
    return std::string(level == AllowanceLevel::Limit ? "Data allowance used up: "
                                                      : "Data allowance nearly used up: ") +
           AllowanceTip(used, settings.volumeBytes);
}

CAllowanceWatch::CAllowanceWatch(std::function<void()> wake)
    : m_history(SharedTrafficHistory()), m_reader(std::move(wake)) {
    // The callback only sets a flag, so the next Look sums the records again; it captures this, so
    // the destructor must remove it.
    m_listener = m_history->Listen([this](CTrafficHistory::Change change) {
        if (change == CTrafficHistory::Change::Records) {
            m_bRecordsChanged = true;
        }
    });
}

CAllowanceWatch::~CAllowanceWatch() {
    // Removed before the members go, so a late change never reaches a destroyed watch.
    m_history->StopListening(m_listener);
}

void CAllowanceWatch::LoadSettings() {
    m_settings = LoadAllowance(AppProfile());
    m_period.reset();  // another start day makes another period
    // The received-only choice may have changed, so the cached sum is taken again.
    m_bRecordsChanged = true;
    // One reading serves; the History window may read it too, whichever comes first.
    if (m_settings.enabled && !m_history->Loaded() && !m_reader.Started()) {
        m_reader.Start(m_history->File());
    }
}

void CAllowanceWatch::OnReadingDone() {
    const std::unique_ptr<HistoryReading> reading = m_reader.Take();
    // The History window may have read it meanwhile, and shows it as its reading found it.
    if (reading && !m_history->Loaded()) {
        m_history->Install(std::move(*reading));
    }
}

AllowanceState CAllowanceWatch::Look(std::uint32_t today) {
    AllowanceState state;
    if (!m_settings.enabled || !m_history->Loaded()) {
        return state;
    }
    const BillingPeriod period = PeriodOf(today, m_settings.startDay);
    // On the first look m_period is empty and differs from any period, so the told flags of the
    // period are loaded from the profile.
    if (m_period != period) {
        m_period = period;
        m_told = LoadAllowanceTold(AppProfile(), period);
        m_bRecordsChanged = true;
    }
    if (m_bRecordsChanged) {
        m_bRecordsChanged = false;
        m_recorded = UsedInPeriod(m_history->Index(), period, m_settings.receivedOnly);
    }
    state.known = true;
    state.used = m_recorded;
    // The running connection counts in the period it started in, as its record will.
    if (const auto& running = m_history->Running()) {
        const std::uint32_t started = DayOf(running->ftStart);
        if (started >= period.firstDay && started < period.nextDay) {
            const std::uint64_t live =
                CountedBytes(running->dwReceived, running->dwSent, m_settings.receivedOnly);
            // Adds and clamps at UINT64_MAX: if used is UINT64_MAX - 10 and live is 20, the sum
            // stays at UINT64_MAX rather than wrapping.
            state.used = live > UINT64_MAX - state.used ? UINT64_MAX : state.used + live;
        }
    }
    state.level = LevelOf(state.used, m_settings);
    // Days left: with nextDay 20 and today 15 the line counts 5.
    state.line = AllowanceLine(state.used, m_settings.volumeBytes, period.nextDay - today);
    state.tip = AllowanceTip(state.used, m_settings.volumeBytes);

    // Works on a copy so that Tell can compare it with m_told and save only a change;
    // stopsDialling below reads m_told as Tell left it.
    AllowanceTold told = m_told;
    if (state.level == AllowanceLevel::Limit && !told.limit) {
        state.reached = AllowanceLevel::Limit;
        // Reaching the limit marks the warning told too, so no warning follows in the same period.
        told.limit = told.warning = true;
    } else if (state.level == AllowanceLevel::Warning && !told.warning) {
        state.reached = AllowanceLevel::Warning;
        told.warning = true;
    }
    // Below a level again (a larger volume set): reaching it again is news again.
    if (state.level != AllowanceLevel::Limit) {
        told.limit = told.connectAnyway = false;
    }
    if (state.level == AllowanceLevel::Below) {
        told.warning = false;
    }
    Tell(told);
    state.stopsDialling =
        state.level == AllowanceLevel::Limit && m_settings.hangUpAtLimit && !m_told.connectAnyway;
    return state;
}

void CAllowanceWatch::ConnectAnyway(std::uint32_t today) {
    // The look sets m_period and m_told for today; without a known state nothing is saved.
    if (!Look(today).known) {
        return;
    }
    AllowanceTold told = m_told;
    told.connectAnyway = true;
    Tell(told);
}

void CAllowanceWatch::Tell(const AllowanceTold& told) {
    // m_period is set only by a look that got past the enabled and loaded check, so nothing is
    // saved before the first period.
    if (told != m_told && m_period) {
        m_told = told;
        SaveAllowanceTold(AppProfile(), *m_period, told);
    }
}
