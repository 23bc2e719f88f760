/*
 * Tests of the modem's dial-up path, each run against a harness that pairs a simulated module with
 * a fake dial-up service and records what reaches the window as text events. Ras and RasEvents
 * build and filter the recorded WM_RASDIAL_EVENT lines. StartReady and Dial bring a modem to the
 * password event and start a dial on the phonebook entry. CSleepWatchedModem wraps the real
 * modem's Poll and NeedsPoll to show when its worker goes idle. The tests cover the one installed
 * service, the phonebook entry, dial progress and statistics, failed and refused dials, hang-ups,
 * drops, 64-bit totals, wake-ups and stopping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>

#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "tests/support/DialogueHarness.h"
#include "tests/support/FakeRas.h"

using namespace std::chrono_literals;

namespace {

// Builds the text the recording window uses for a dial-up message. For example,
// Ras(RASCS_ConnectDevice, 678) gives "WM_RASDIAL_EVENT " followed by that state's number and "
// 678".
std::string Ras(unsigned state, unsigned error = 0) {
    return "WM_RASDIAL_EVENT " + std::to_string(state) + " " + std::to_string(error);
}

std::vector<std::string> RasEvents(const CDialogueHarness& h) {
    std::vector<std::string> found;
    for (const std::string& event : h.events) {
        // rfind from index 0 can only match at the start, so this is a prefix test.
        if (event.rfind("WM_RASDIAL_EVENT", 0) == 0) {
            found.push_back(event);
        }
    }
    return found;
}

// A started modem whose APN settings are known, ready to dial.
void StartReady(CDialogueHarness& h) {
    ASSERT_TRUE(h.StartModem());
    ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1"));
}

// Returns what Connect returns; false means the dial was stopped before it began, and the window
// has been sent the error.
bool Dial(CDialogueHarness& h, const std::string& user = "", const std::string& password = "") {
    return h.modem->Connect(kPhonebookEntryName, user, password);
}

// The modem object, which tells when its worker has found nothing to do (no dial, no connection,
// nothing for the poll step) and sleeps until woken: from then until its next tick.
class CSleepWatchedModem : public CEHSxModem {
  public:
    CSleepWatchedModem(std::string portName, std::function<void()> onSleep)
        : CEHSxModem(std::move(portName), MakeSerialPort()), m_onSleep(std::move(onSleep)) {}
    // A tick means the worker is awake again, so the flag is cleared before the real poll runs.
    void Poll() override {
        asleep = false;
        CEHSxModem::Poll();
    }
    // Runs on the worker thread each time it finds nothing to do, so the callback may fire once
    // per idle check. The method is const, which is why asleep is mutable.
    bool NeedsPoll() const override {
        const bool needs = CEHSxModem::NeedsPoll();
        if (!needs) {
            asleep = true;
            m_onSleep();
        }
        return needs;
    }

    // Atomic because the worker writes it and the test thread reads it.
    mutable std::atomic<bool> asleep{false};

  private:
    std::function<void()> m_onSleep;
};

}  // namespace

// The modem's and the dial's threads use the process's dial-up service without a lock: one is
// installed before they start and removed after they end, and no other is put in its place
// while they run.
TEST(DialUp, TheProcessHasOneDialUpServiceAtATime) {
    CFakeRas first;
    CFakeRas second;
    ASSERT_TRUE(InstallRasApi(&first));
    // A second, different service is refused while the first is installed.
    EXPECT_FALSE(InstallRasApi(&second));
    EXPECT_EQ(&RasApi(), &first);
    EXPECT_TRUE(InstallRasApi(&first));  // the same one again changes nothing
    // Removing the service with nullptr is what lets another be installed.
    InstallRasApi(nullptr);
    EXPECT_TRUE(InstallRasApi(&second));
    EXPECT_EQ(&RasApi(), &second);
    InstallRasApi(nullptr);
}

TEST(DialUp, TheEntryIsWrittenAtEveryStartWithTheModemsDevice) {
    CDialogueHarness h("");
    // No entry exists before the first start.
    EXPECT_FALSE(h.ras.Entry("QP-715"));
    for (const char* device : {"Cinterion ELS62 USB Modem", "Cinterion ELS62 USB Modem #2"}) {
        h.StopModem();
        h.modem = std::make_unique<CEHSxModem>(h.simulator->AtPortPath(), MakeSerialPort());
        h.modem->m_strDeviceName = device;
        ASSERT_TRUE(h.modem->Start(&h.window));
        ASSERT_TRUE(h.ras.Entry("QP-715"));
        EXPECT_EQ(h.ras.Entry("QP-715")->deviceName, device);  // rewritten at every start
    }
    const auto entry = h.ras.Entry("QP-715");
    ASSERT_TRUE(entry);
    // These fields are checked after the last start, so they must survive each rewrite unchanged.
    EXPECT_EQ(entry->options, 0x2210u);
    EXPECT_EQ(entry->options2, 4u);
    EXPECT_EQ(entry->localPhoneNumber, "*99#");
    EXPECT_EQ(entry->netProtocols, 0xCu);
    EXPECT_EQ(entry->framingProtocol, 1u);
    EXPECT_EQ(entry->idleDisconnectSeconds, 0xFFFFFFFFu);
    EXPECT_EQ(entry->deviceType, "modem");
    EXPECT_EQ(entry->deviceName, "Cinterion ELS62 USB Modem #2");
}

TEST(DialUp, ProgressReachesTheWindowInRasOrderAndStatisticsFollow) {
    CDialogueHarness h("rates 2000 1000\n");
    StartReady(h);
    ASSERT_TRUE(Dial(h));
    EXPECT_EQ(g_bRasDialing, 1);
    ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_Connected)));
    EXPECT_EQ(RasEvents(h),
              (std::vector<std::string>{Ras(RASCS_OpenPort), Ras(RASCS_PortOpened),
                                        Ras(RASCS_ConnectDevice), Ras(RASCS_DeviceConnected),
                                        Ras(RASCS_AllDevicesConnected), Ras(RASCS_Authenticate),
                                        Ras(RASCS_Authenticated), Ras(RASCS_Connected)}));
    EXPECT_EQ(g_bRasConnected, 1);
    EXPECT_EQ(g_bRasDialing, 0);

    // Each tick: the five figures (the module's own reports may still come in between the
    // ticks).
    const std::size_t before = h.events.size();
    const std::vector<std::string> order = {"MODEM_EVENT_SEND_BYTES", "MODEM_EVENT_RECV_BYTES",
                                            "MODEM_EVENT_DURATION", "MODEM_EVENT_SEND_SPEED",
                                            "MODEM_EVENT_RECV_SPEED"};
    std::vector<std::string> statistics;  // "name value"
    ASSERT_TRUE(h.RunUntil(
        [&] {
            statistics.clear();
            for (std::size_t i = before; i < h.events.size(); ++i) {
                const std::string name = h.events[i].substr(0, h.events[i].find(' '));
                if (std::find(order.begin(), order.end(), name) != order.end()) {
                    statistics.push_back(h.events[i]);
                }
            }
            // Ten figures means two full ticks of five.
            return statistics.size() >= 10;
        },
        5s));
    std::vector<std::string> names;
    // The first five figures are the first tick, which must arrive in the order above.
    for (std::size_t i = 0; i < 5; ++i) {
        names.push_back(statistics[i].substr(0, statistics[i].find(' ')));
    }
    EXPECT_EQ(names, order);
    // The second tick's speeds are about one second of the scenario's rates.
    const auto value = [&](std::size_t i) {
        return std::stoll(statistics[i].substr(statistics[i].find(' ') + 1));
    };
    // Indices 5 to 9 are the second tick, so 8 is its send speed and 9 its receive speed. With
    // "rates 2000 1000" these are expected near 1000 and 2000, within 30 percent.
    EXPECT_NEAR(static_cast<double>(value(8)), 1000, 300);
    EXPECT_NEAR(static_cast<double>(value(9)), 2000, 600);
}

TEST(DialUp, AnErrorDuringTheDialHangsUpClearsTheStateAndStillReachesTheWindow) {
    CDialogueHarness h("dial fail 2 678\n");
    StartReady(h);
    ASSERT_TRUE(Dial(h));
    ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_ConnectDevice, 678)));
    // The error arrives on the third progress message, after the port has opened.
    EXPECT_EQ(RasEvents(h), (std::vector<std::string>{Ras(RASCS_OpenPort), Ras(RASCS_PortOpened),
                                                      Ras(RASCS_ConnectDevice, 678)}));
    EXPECT_EQ(g_hRasConn, kNoRasConn);
    EXPECT_EQ(g_bRasDialing, 0);
    EXPECT_EQ(g_bRasConnected, 0);
    unsigned state = 0;
    // A nonzero status for handle 1 means the fake service no longer knows the connection.
    EXPECT_NE(h.ras.GetConnectStatus(1, &state), 0u);  // the link was hung up
    EXPECT_TRUE(h.errors.empty());                     // the window decides what the user sees
}

TEST(DialUp, ARefusedDialShowsItsErrorOnceAndANewDialCanStartAtOnce) {
    CDialogueHarness h("dial refuse 633\n");
    StartReady(h);
    // A refused dial fails at once, before any progress message.
    EXPECT_FALSE(Dial(h));
    EXPECT_EQ(g_bRasDialing, 0);
    ASSERT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.errors[0], "The modem is already in use or is not configured properly.");
    // Dialling again reaches the service and fails once more, so no dialling state was left behind
    // by the first refusal.
    EXPECT_FALSE(Dial(h));  // reaches the service again
    EXPECT_EQ(h.errors.size(), 2u);
}

TEST(DialUp, OverlongCredentialsAreRefusedNotCut) {
    CDialogueHarness h("");
    StartReady(h);
    // 257 characters are one over the limit for both the user name and the password.
    EXPECT_FALSE(Dial(h, std::string(257, 'u'), "pw"));
    EXPECT_FALSE(Dial(h, "user", std::string(257, 'p')));
    EXPECT_EQ(g_bRasDialing, 0);
    ASSERT_EQ(h.errors.size(), 2u);
    EXPECT_NE(h.errors[0].find("too long"), std::string::npos);
    // The limit counts characters, not bytes: 256 two-byte characters fit.
    std::string umlauts;
    for (int i = 0; i < 256; ++i) {
        umlauts += "\xC3\xA4";
    }
    EXPECT_TRUE(Dial(h, std::string(256, 'u'), umlauts));
    EXPECT_TRUE(h.RunUntilEvent(Ras(RASCS_Connected)));
}

TEST(DialUp, AUsersHangUpIsPostedOnceAndAFailedOneChangesNothing) {
    {
        CDialogueHarness h("");
        StartReady(h);
        ASSERT_TRUE(Dial(h));
        ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_Connected)));
        EXPECT_TRUE(h.modem->HangUp());
        // A successful hang-up clears the globals before HangUp returns, not on a later tick.
        EXPECT_EQ(g_bRasConnected, 0);
        EXPECT_EQ(g_hRasConn, kNoRasConn);
        // The monitor ticks again after the hang-up, and must not post a second Disconnected.
        h.RunFor(2500ms);  // two monitor ticks
        const auto events = RasEvents(h);
        EXPECT_EQ(std::count(events.begin(), events.end(), Ras(RASCS_Disconnected)), 1);
    }
    {
        CDialogueHarness h("hangup fail\n");
        StartReady(h);
        ASSERT_TRUE(Dial(h));
        ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_Connected)));
        // With "hangup fail" HangUp still returns true, but the connection stays up and no
        // Disconnected is posted.
        EXPECT_TRUE(h.modem->HangUp());
        h.RunFor(1500ms);
        EXPECT_EQ(g_bRasConnected, 1);
        EXPECT_FALSE(h.HasEvent(Ras(RASCS_Disconnected)));
    }
}

TEST(DialUp, ADropIsNoticedWithinATickAndPostedOnce) {
    // A lost data call and a removed device must both be noticed within the same time.
    for (const bool unplug : {false, true}) {
        CDialogueHarness h("");
        StartReady(h);
        ASSERT_TRUE(Dial(h));
        ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_Connected)));
        if (unplug) {
            h.simulator->Unplug();
        } else {
            h.simulator->DropDataCall();
        }
        // The 3-second wait allows for more than one monitor tick.
        ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_Disconnected), 3s)) << unplug;
        EXPECT_EQ(g_bRasConnected, 0);
        EXPECT_EQ(g_bRasDialing, 0);
        EXPECT_EQ(g_hRasConn, kNoRasConn);
        // Waiting for further ticks checks that the drop is posted only once.
        h.RunFor(1500ms);
        const auto events = RasEvents(h);
        EXPECT_EQ(std::count(events.begin(), events.end(), Ras(RASCS_Disconnected)), 1) << unplug;
    }
}

TEST(DialUp, ASecondConnectionReckonsItsSpeedsFromItsOwnStart) {
    CDialogueHarness h("rates 100000 50000\n");
    StartReady(h);
    ASSERT_TRUE(Dial(h));
    ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_Connected)));
    ASSERT_TRUE(h.RunUntil([&] {
        return std::count_if(h.events.begin(), h.events.end(), [](const std::string& e) {
                   return e.rfind("MODEM_EVENT_DURATION", 0) == 0;
               }) >= 2;
    }));
    h.modem->HangUp();
    // The events are cleared so that the first send speed found below belongs to the second
    // connection.
    h.events.clear();
    ASSERT_TRUE(Dial(h));
    ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_Connected)));
    ASSERT_TRUE(h.RunUntil([&] {
        return std::any_of(h.events.begin(), h.events.end(), [](const std::string& e) {
            return e.rfind("MODEM_EVENT_SEND_SPEED", 0) == 0;
        });
    }));
    const auto speed = std::find_if(h.events.begin(), h.events.end(), [](const std::string& e) {
        return e.rfind("MODEM_EVENT_SEND_SPEED", 0) == 0;
    });
    // Not taken against the first connection's totals: what this one sent in its first second.
    const long long value = std::stoll(speed->substr(speed->find(' ') + 1));
    EXPECT_GE(value, 0) << *speed;
    // At 50000 bytes a second, the first second's send speed is at most 100000 even with slack. A
    // speed worked out from the first connection's larger totals would fall outside 0 to 100000.
    EXPECT_LE(value, 2 * 50000) << *speed;
}

TEST(DialUp, TotalsBeyondFourGibibytesReachTheWindowWhole) {
    CDialogueHarness h("rates 1000 1000 5000000000 4294967296\n");
    StartReady(h);
    ASSERT_TRUE(Dial(h));
    ASSERT_TRUE(h.RunUntilEvent(Ras(RASCS_Connected)));
    // Returns the number from the first event with that name, or -1 if there is none yet.
    const auto value = [&](const char* name) -> long long {
        for (const std::string& event : h.events) {
            if (event.rfind(name, 0) == 0) {
                return std::stoll(event.substr(event.find(' ') + 1));
            }
        }
        return -1;
    };
    // Send speed comes after both byte totals in a tick, so once it appears those totals have been
    // posted.
    ASSERT_TRUE(h.RunUntil([&] { return value("MODEM_EVENT_SEND_SPEED") >= 0; }));
    // Both limits are at or above 4294967296, which a 32-bit count cannot hold.
    EXPECT_GE(value("MODEM_EVENT_RECV_BYTES"), 5000000000LL);
    EXPECT_GE(value("MODEM_EVENT_SEND_BYTES"), 4294967296LL);
}

// A worker with nothing to do sleeps without a timeout; whatever gives it work wakes it: a command
// (which it gives up on when the module never answers it), the signal polling, a dial.
TEST(DialUp, ASleepingWorkerIsWokenByWhateverGivesItWork) {
    struct Case {
        const char* name;
        std::function<void(CDialogueHarness&)> work;
        std::function<bool(CDialogueHarness&)> done;
    };
    const Case cases[] = {
        {"a command the module never answers, then another",
         [](CDialogueHarness& h) {
             h.modem->SendCommand("ATI\r\n");
             h.modem->SendCommand("AT+CGMR\r\n");
         },
         [](CDialogueHarness& h) { return h.RunUntilCommand("AT+CGMR", 2); }},
        {"the signal polling switched on",
         [](CDialogueHarness& h) { h.modem->SetSignalPolling(true); },
         [](CDialogueHarness& h) { return h.RunUntilCommand("AT+CSQ"); }},
        {"a dial", [](CDialogueHarness& h) { ASSERT_TRUE(Dial(h)); },
         [](CDialogueHarness& h) {
             return h.RunUntil([&] {
                 return std::any_of(h.events.begin(), h.events.end(), [](const std::string& e) {
                     return e.rfind("MODEM_EVENT_DURATION", 0) == 0;
                 });
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator answers ATI with text but no final result, so that command never
        // completes.
        CDialogueHarness h("reply ATI => \\r\\nCinterion\\r\\n\n");  // no final result
        // Each time the worker goes idle, this posts an application message to the recording
        // window.
        auto watched = std::make_unique<CSleepWatchedModem>(h.simulator->AtPortPath(), [&] {
            h.window.PostMessage({WM_APP, 0, 0, {}});
        });
        // The reference is taken before ownership moves into h.modem, which leaves watched empty.
        const CSleepWatchedModem& modem = *watched;
        h.modem = std::move(watched);
        // After 1.5 seconds without a final result the worker gives up on a command, which lets
        // AT+CGMR follow ATI.
        h.modem->m_commandLimit = 1500ms;
        ASSERT_TRUE(h.modem->Start(&h.window));
        ASSERT_TRUE(h.RunUntilEvent("MODEM_EVENT_PASSWORD t-d1"));
        // The simulator says nothing unasked: once asleep, the worker stays so until woken.
        ASSERT_TRUE(h.RunUntil([&] { return modem.asleep.load(); }));
        c.work(h);
        EXPECT_TRUE(c.done(h));
    }
}

TEST(DialUp, TheWorkerEndsAtOnceWhenStoppedDuringItsWait) {
    CDialogueHarness h("");
    StartReady(h);
    // StopModem runs on another thread so that a worker that never ends shows up as a timeout here
    // instead of hanging the test.
    auto stopped = std::async(std::launch::async, [&] { h.StopModem(); });
    EXPECT_EQ(stopped.wait_for(5s), std::future_status::ready);
}
