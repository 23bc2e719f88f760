#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "stores/CalendarDay.h"
#include "stores/DataAllowance.h"
#include "stores/Settings.h"
#include "stores/TrafficHistory.h"
#include "tests/support/FakeRas.h"
#include "tests/support/FakeView.h"
#include "tests/support/Files.h"
#include "tests/support/ListedDevices.h"
#include "tests/support/TestProfile.h"
#include "tests/support/Times.h"
#include "tests/support/UserHistory.h"
#include "ui/AllowanceEntry.h"
#include "ui/AllowanceWatch.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"

namespace {

constexpr std::uint64_t kMegabyte = 1048576;
constexpr std::uint64_t kGigabyte = 1024 * kMegabyte;
constexpr auto kBound = std::chrono::seconds(30);

SYSTEMTIME At(const CalendarDay& day, int hour) {
    return LocalTime(day.year, static_cast<int>(day.month), static_cast<int>(day.day), hour);
}

// A History file and settings of the test's own.
class AllowanceTest : public ::testing::Test {
  protected:
    AllowanceTest() {
        std::filesystem::remove(file);
        FreeTrafficHistory();
    }
    ~AllowanceTest() override {
        FreeTrafficHistory();
        std::error_code error;
        std::filesystem::remove(file, error);
    }

    void WriteHistory(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    void Set(std::uint64_t volume, unsigned startDay, bool hangUp = false) {
        AllowanceSettings settings;
        settings.enabled = true;
        settings.volumeBytes = volume;
        settings.startDay = startDay;
        settings.warningPercent = 90;
        settings.hangUpAtLimit = hangUp;
        SaveAllowance(profile.Profile(), settings);
    }

    CTempFolder folder;
    std::filesystem::path file = TestHistoryFile(folder);
    CTestProfile profile;
    CMessageLoop loop;
};

// A new watch as a start makes it, once it has read the History.
std::unique_ptr<CAllowanceWatch> StartedWatch(CMessageLoop& loop) {
    auto watch =
        std::make_unique<CAllowanceWatch>([&loop] { loop.PostMessage({WM_ALLOWANCE_READ}); });
    watch->LoadSettings();
    EXPECT_TRUE(loop.RunOne([&](const WindowMessage&) { watch->OnReadingDone(); },
                            std::chrono::steady_clock::now() + kBound));
    return watch;
}

// Through two billing periods from the 15th, with restarts of the program: the connections that
// started in the period count (the running one too), a damaged line and a connection of the day
// before the period do not; each level is told once per period, never again after a restart
// within it, and again in the next one.
TEST_F(AllowanceTest, EachLevelIsToldOncePerPeriodAndAgainInTheNext) {
    Set(1000 * kMegabyte, 15);
    const CalendarDay march14{2027, 3, 14}, march16{2027, 3, 16}, march20{2027, 3, 20},
        march21{2027, 3, 21}, april14{2027, 4, 14}, april16{2027, 4, 16};
    WriteHistory(HistoryLine(At(march14, 23), At(march16, 1), 800 * kMegabyte, 0) +
                 "1;2;damaged\r\n" +
                 HistoryLine(At(march16, 10), At(march16, 11), 300 * kMegabyte, 200 * kMegabyte) +
                 HistoryLine(At(april16, 8), At(april16, 9), 900 * kMegabyte, 50 * kMegabyte));
    enum class Then { Look, Restart, Ended };
    struct Step {
        const char* name;
        CalendarDay today;
        std::uint64_t running;  // received so far by a connection that started today; 0: none
        Then then;
        const char* line;
        std::optional<AllowanceLevel> reached;
    };
    const Step steps[] = {
        {"half", march20, 0, Then::Look, "Used: 500 MB of 1000 MB (50 %), 26 days left", {}},
        {"the warning level, live", march20, 400 * kMegabyte, Then::Look,
         "Used: 900 MB of 1000 MB (90 %), 26 days left", AllowanceLevel::Warning},
        {"above it",
         march20,
         450 * kMegabyte,
         Then::Look,
         "Used: 950 MB of 1000 MB (95 %), 26 days left",
         {}},
        {"a restart",
         march21,
         450 * kMegabyte,
         Then::Restart,
         "Used: 950 MB of 1000 MB (95 %), 25 days left",
         {}},
        {"the limit", april14, 500 * kMegabyte, Then::Look,
         "Used: 1000 MB of 1000 MB (100 %), 1 day left", AllowanceLevel::Limit},
        {"past it",
         april14,
         600 * kMegabyte,
         Then::Look,
         "Used: 1 GB of 1000 MB (110 %), 1 day left",
         {}},
        {"ended, then a restart",
         april14,
         600 * kMegabyte,
         Then::Ended,
         "Used: 1 GB of 1000 MB (110 %), 1 day left",
         {}},
        {"the next period", april16, 0, Then::Look, "Used: 950 MB of 1000 MB (95 %), 29 days left",
         AllowanceLevel::Warning},
    };
    auto watch = StartedWatch(loop);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto record = ConnectionRecord(At(step.today, 0), At(step.today, 1), step.running, 0);
        if (step.then != Then::Look) {
            if (step.then == Then::Ended) {
                GetTrafficHistory().AppendRecord(record);  // as the connection's journal ends
                GetTrafficHistory().SetRunning(std::nullopt);
            }
            watch.reset();
            FreeTrafficHistory();
            watch = StartedWatch(loop);
        }
        if (step.running > 0 && step.then != Then::Ended) {
            GetTrafficHistory().SetRunning(record);
        }
        const AllowanceState state = watch->Look(DayNumberOf(step.today));
        EXPECT_TRUE(state.known);
        EXPECT_EQ(state.line, step.line);
        EXPECT_EQ(state.reached, step.reached);
        EXPECT_FALSE(state.stopsDialling);  // no hang-up asked for
    }
    // A connection of the last period that is still up counts there, not here.
    GetTrafficHistory().SetRunning(
        ConnectionRecord(At(april14, 23), At(april16, 1), 300 * kMegabyte, 0));
    EXPECT_EQ(watch->Look(DayNumberOf(april16)).line,
              "Used: 950 MB of 1000 MB (95 %), 29 days left");
}

// The window on a fake view, with a modem object that is not started and a dial-up service that
// does as told: its allowance of the test's own, over a History that the window reads itself.
class AllowanceWindowTest : public AllowanceTest {
  protected:
    AllowanceWindowTest() {
        InstallRasApi(&ras);
        g_pNotifyWnd = &loop;
        g_bRasDialing = 0;
        g_bRasConnected = 0;
        g_hRasConn = kNoRasConn;
    }
    ~AllowanceWindowTest() override {
        if (window) {
            window->OnDestroy();
            window.reset();
        }
        g_pNotifyWnd = nullptr;
        g_bRasConnected = 0;
        g_bRasDialing = 0;
        g_hRasConn = kNoRasConn;
        InstallRasApi(nullptr);
    }

    // The window, once it shows the allowance.
    void Start() {
        window = std::make_unique<CMyUmbrixDlg>(view, view, loop, devices, view, view);
        window->m_pTrayIcon = std::make_unique<CTrayIcon>(view);
        window->m_pTrayIcon->AddIcon();
        window->m_pModem = std::make_unique<CEHSxModem>("modem-port", MakeSerialPort());
        window->m_bApnReady = true;
        view.texts[IDC_APN] = "internet";
        window->StartAllowance();
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (view.GetText(IDC_ALLOWANCE).empty() &&
               loop.RunOne([this](const WindowMessage& m) { window->OnMessage(m); }, deadline)) {
        }
        ASSERT_FALSE(view.GetText(IDC_ALLOWANCE).empty());
    }
    void Connected() {
        g_bRasDialing = 0;
        g_bRasConnected = 1;
        g_hRasConn = 1;
        window->OnRasDialEvent(RASCS_Connected, 0);
    }
    void Received(std::uint64_t bytes) {
        window->OnMessage(WindowMessage(ConnectionStatistics{
            .bytesSent = 0, .bytesReceived = static_cast<std::int64_t>(bytes)}));
    }
    // Handles what comes until the window is idle.
    void UntilIdle() {
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        while (window->m_nConnectState != CONNSTATE_IDLE &&
               loop.RunOne([this](const WindowMessage& m) { window->OnMessage(m); }, deadline)) {
        }
        ASSERT_EQ(window->m_nConnectState, CONNSTATE_IDLE);
    }
    // A connection of today of that many bytes, from 00:00 on.
    void UsedToday(std::uint64_t bytes) {
        const CalendarDay today = Today();
        WriteHistory(HistoryLine(At(today, 0), At(today, 0), bytes, 0));
    }

    CFakeRas ras;
    CFakeView view;
    CListedDevices devices;
    std::unique_ptr<CMyUmbrixDlg> window;
};

// The days from today to the next first of a month, by the calendar of the standard library.
unsigned DaysToNextFirst() {
    using namespace std::chrono;
    const CalendarDay today = Today();
    const year_month_day date{year{today.year}, month{today.month}, day{today.day}};
    const year_month_day next = (year_month{date.year(), date.month()} + months{1}) / 1;
    return static_cast<unsigned>((sys_days{next} - sys_days{date}).count());
}

// The line of the full form and the tooltip's last line at a few levels of use.
TEST_F(AllowanceWindowTest, TheLineAndTheTooltipSayWhatIsUsed) {
    struct Case {
        std::optional<std::uint64_t> used;  // nothing: no History file at all
        const char* line;
        const char* tip;
    };
    const Case cases[] = {
        {{}, "Used: 0 MB of 10 GB (0 %)", "0 MB of 10 GB used (0 %)"},
        {7945689498, "Used: 7.4 GB of 10 GB (74 %)", "7.4 GB of 10 GB used (74 %)"},
        {10 * kGigabyte, "Used: 10 GB of 10 GB (100 %)", "10 GB of 10 GB used (100 %)"},
        {12 * kGigabyte + kGigabyte / 2, "Used: 12.5 GB of 10 GB (125 %)",
         "12.5 GB of 10 GB used (125 %)"},
    };
    const unsigned left = DaysToNextFirst();
    const std::string days = ", " + std::to_string(left) + (left == 1 ? " day left" : " days left");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove(file);
        if (c.used) {
            UsedToday(*c.used);
        }
        FreeTrafficHistory();
        Set(10 * kGigabyte, 1);
        view = CFakeView();
        Start();
        EXPECT_EQ(view.GetText(IDC_ALLOWANCE), c.line + days);
        EXPECT_TRUE(view.toolTip.ends_with(std::string("\n") + c.tip)) << view.toolTip;
        EXPECT_TRUE(view.TimerRuns(TIMER_ALLOWANCE));
        window->OnDestroy();
        window.reset();
    }
}

// At the limit with the hang-up asked for: a notification at the warning level and one at the
// limit, the hang-up of the Disconnect button, exactly one record, and the status line says why.
// A tick that was under way does not hang up twice.
TEST_F(AllowanceWindowTest, AtTheLimitTheConnectionIsHungUpWithOneRecord) {
    UsedToday(50 * kMegabyte);
    Set(100 * kMegabyte, 1, true);
    Start();
    Connected();
    view.notifications.clear();
    const std::size_t recordsBefore = GetTrafficHistory().Records().size();
    struct Tick {
        std::uint64_t received;
        const char* notified;
        int hangUps;
    };
    const Tick ticks[] = {
        {30 * kMegabyte, nullptr, 0},
        {45 * kMegabyte, "Data allowance nearly used up: 95 MB of 100 MB used (95 %)|", 0},
        {49 * kMegabyte, nullptr, 0},
        {50 * kMegabyte, "Data allowance used up: 100 MB of 100 MB used (100 %)|", 1},
        {51 * kMegabyte, nullptr, 1},
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.received);
        view.notifications.clear();
        Received(tick.received);
        EXPECT_EQ(view.notifications, tick.notified ? std::vector<std::string>{tick.notified}
                                                    : std::vector<std::string>{});
        EXPECT_EQ(ras.hangUps, tick.hangUps);
    }
    UntilIdle();
    const auto& records = GetTrafficHistory().Records();
    ASSERT_EQ(records.size(), recordsBefore + 1);
    EXPECT_EQ(records.back().dwReceived, 51 * kMegabyte);
    EXPECT_EQ(view.GetText(IDC_STATUS), kAllowanceUsedUpStatus);
    EXPECT_EQ(view.GetText(IDC_CONNECT), "Connect");
}

// While the period is used up: Auto Start and the reconnect step do not dial and say why; Connect
// asks first and dials only after "Connect anyway", which holds for the period, across a restart
// too (and then no hang-up comes). Switched off, the allowance's notifications say nothing.
TEST_F(AllowanceWindowTest, WhileUsedUpOnlyTheUsersAnswerDials) {
    UsedToday(120 * kMegabyte);
    Set(100 * kMegabyte, 1, true);
    window = std::make_unique<CMyUmbrixDlg>(view, view, loop, devices, view, view);
    window->OnCommand(ID_NOTIFY_ALLOWANCE);
    EXPECT_FALSE(window->IsCommandChecked(ID_NOTIFY_ALLOWANCE));
    window.reset();
    Start();
    EXPECT_TRUE(view.notifications.empty());

    window->AutoConnect();
    EXPECT_TRUE(ras.dials.empty());
    EXPECT_EQ(view.GetText(IDC_STATUS), kAllowanceUsedUpStatus);

    window->m_nConnectState = CONNSTATE_WAIT_SIGNAL;
    view.SetTimer(TIMER_RECONNECT, kReconnectPeriodMs);
    window->OnModemEvent(MODEM_EVENT_SIGNAL_LEVEL, 3, std::nullopt);
    EXPECT_TRUE(ras.dials.empty());
    EXPECT_EQ(window->m_nConnectState, CONNSTATE_IDLE);
    EXPECT_EQ(view.GetText(IDC_STATUS), kAllowanceUsedUpStatus);
    EXPECT_FALSE(view.TimerRuns(TIMER_RECONNECT));

    const std::string question = std::string("QP-715: ") + kAllowanceQuestion;
    view.yes = false;
    window->OnBnClickedConnect();
    EXPECT_EQ(view.boxes, std::vector<std::string>{question});
    EXPECT_TRUE(ras.dials.empty());

    view.yes = true;
    window->OnBnClickedConnect();
    EXPECT_EQ(view.boxes, (std::vector<std::string>{question, question}));
    EXPECT_EQ(ras.dials.size(), 1u);
    EXPECT_EQ(window->m_nConnectState, CONNSTATE_CONNECTING);
    Connected();
    Received(10 * kMegabyte);
    EXPECT_EQ(ras.hangUps, 0);
    window->OnBnClickedConnect();  // Disconnect
    UntilIdle();
    EXPECT_EQ(view.GetText(IDC_STATUS), "Disconnected");

    window->OnBnClickedConnect();
    EXPECT_EQ(view.boxes.size(), 2u);
    EXPECT_EQ(ras.dials.size(), 2u);

    window->OnDestroy();
    window.reset();
    g_bRasDialing = 0;
    FreeTrafficHistory();
    view.notifications.clear();
    Start();
    window->AutoConnect();
    EXPECT_EQ(ras.dials.size(), 3u);
    EXPECT_TRUE(view.notifications.empty());
}

// The settings dialog's fields as OK checks them: the settings they make, or the message that
// names the field.
TEST(AllowanceEntry, OkTakesRightFieldsAndNamesAWrongOne) {
    constexpr const char* kVolume = "Volume: ";
    constexpr const char* kDay = "First day of the period: ";
    constexpr const char* kWarning = "Warning at: ";
    struct Case {
        AllowanceEntry entry;
        const char* problem;  // the start of the message; nullptr: taken
        std::uint64_t volume = 0;
        unsigned day = 0;
        unsigned warning = 0;
    };
    const Case cases[] = {
        {{true, "10 GB", "15", false, "90", true}, nullptr, 10 * kGigabyte, 15, 90},
        {{true, " 1.5gb ", "1", true, "1", false}, nullptr, kGigabyte + kGigabyte / 2, 1, 1},
        {{true, "500 MB", "31", false, "100", false}, nullptr, 500 * kMegabyte, 31, 100},
        {{false, "", "1", false, "90", false}, nullptr, 0, 1, 90},
        {{true, "", "1", false, "90", false}, kVolume},
        {{false, "ten", "1", false, "90", false}, kVolume},
        {{true, "10", "1", false, "90", false}, kVolume},
        {{true, "0 GB", "1", false, "90", false}, kVolume},
        {{true, "-1 GB", "1", false, "90", false}, kVolume},
        {{true, "10 TB", "1", false, "90", false}, kVolume},
        {{true, "10 GB", "0", false, "90", false}, kDay},
        {{true, "10 GB", "32", false, "90", false}, kDay},
        {{true, "10 GB", "", false, "90", false}, kDay},
        {{true, "10 GB", "1st", false, "90", false}, kDay},
        {{true, "10 GB", "1", false, "0", false}, kWarning},
        {{true, "10 GB", "1", false, "101", false}, kWarning},
        {{true, "10 GB", "1", false, "90 %", false}, kWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.volume + " / " + c.entry.startDay + " / " + c.entry.warning);
        const AllowanceCheck check = CheckAllowanceEntry(c.entry);
        if (c.problem) {
            EXPECT_FALSE(check.settings);
            EXPECT_TRUE(check.problem.starts_with(c.problem)) << check.problem;
            continue;
        }
        ASSERT_TRUE(check.settings) << check.problem;
        EXPECT_EQ(check.settings->enabled, c.entry.enabled);
        EXPECT_EQ(check.settings->volumeBytes, c.volume);
        EXPECT_EQ(check.settings->startDay, c.day);
        EXPECT_EQ(check.settings->warningPercent, c.warning);
        EXPECT_EQ(check.settings->receivedOnly, c.entry.receivedOnly);
        EXPECT_EQ(check.settings->hangUpAtLimit, c.entry.hangUp);
        // Shown again as it is kept: the same settings come back.
        const AllowanceCheck again = CheckAllowanceEntry(EntryOf(*check.settings));
        ASSERT_TRUE(again.settings);
        EXPECT_EQ(again.settings->volumeBytes, c.volume);
    }
}

// "Data allowance..." in the menus: the dialog shows the settings kept; a wrong field is refused
// with its message and the dialog comes again with what was typed; right ones are kept and the
// window follows them at once. Cancel changes nothing.
TEST_F(AllowanceWindowTest, TheSettingsDialogKeepsOnlyRightSettings) {
    UsedToday(3 * kGigabyte);
    window = std::make_unique<CMyUmbrixDlg>(view, view, loop, devices, view, view);
    const AllowanceEntry wrong{true, "10 GB", "32", false, "90", false};
    AllowanceEntry right = wrong;
    right.startDay = "1";
    view.allowanceAnswers = {wrong, right};
    window->OnCommand(ID_DATA_ALLOWANCE);
    ASSERT_EQ(view.allowanceShown.size(), 2u);
    EXPECT_EQ(view.allowanceShown[0], (AllowanceEntry{false, "", "1", false, "90", false}));
    EXPECT_EQ(view.allowanceShown[1], wrong);
    EXPECT_EQ(view.boxes,
              std::vector<std::string>{
                  "Error: First day of the period: type a day of the month from 1 to 31."});
    const AllowanceSettings kept = LoadAllowance(profile.Profile());
    EXPECT_TRUE(kept.enabled);
    EXPECT_EQ(kept.volumeBytes, 10 * kGigabyte);
    EXPECT_EQ(kept.startDay, 1u);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (view.GetText(IDC_ALLOWANCE).empty() &&
           loop.RunOne([this](const WindowMessage& m) { window->OnMessage(m); }, deadline)) {
    }
    EXPECT_TRUE(view.GetText(IDC_ALLOWANCE).starts_with("Used: 3 GB of 10 GB (30 %)"));

    view.allowanceShown.clear();
    view.allowanceAnswers = {std::nullopt};
    window->OnCommand(ID_DATA_ALLOWANCE);
    EXPECT_EQ(view.allowanceShown, std::vector<AllowanceEntry>{right});
    EXPECT_EQ(LoadAllowance(profile.Profile()).volumeBytes, 10 * kGigabyte);

    right.enabled = false;
    view.allowanceAnswers = {right};
    window->OnCommand(ID_DATA_ALLOWANCE);
    EXPECT_FALSE(LoadAllowance(profile.Profile()).enabled);
    EXPECT_EQ(view.GetText(IDC_ALLOWANCE), "");
    EXPECT_FALSE(view.TimerRuns(TIMER_ALLOWANCE));
}

}  // namespace
