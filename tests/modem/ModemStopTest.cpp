/*
 * Checks that CModem::Stop returns promptly from awkward states: a reader blocked in a sent event
 * nobody handles, Stop called from the window's thread while handling such an event, a device
 * unplugged mid-command, and a failed start. StopsWithoutHanging runs Stop on an async thread and
 * waits up to 10 s, so a hang fails the test instead of blocking it. CCountingPort wraps the
 * platform port from MakeSerialPort and counts ReadBurst calls, so a test can tell paced retries
 * from a busy loop. ApplyApn's input check is tested last.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "modem/ModemEvents.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingModem.h"
#include "tests/support/SimulatorFixture.h"
#include "ui/MessageLoop.h"

using namespace std::chrono_literals;

namespace {

// Runs Stop on another thread; false if it has not returned long after it should have.
bool StopsWithoutHanging(CModem& modem) {
    auto stopped = std::async(std::launch::async, [&] { modem.Stop(); });
    return stopped.wait_for(10s) == std::future_status::ready;
}

// The platform port, counting how often the reader asks it for bytes.
class CCountingPort : public ISerialPort {
  public:
    explicit CCountingPort(std::atomic<int>* reads) : m_reads(reads) {}
    OpenResult Open(const std::string& name) override { return m_port->Open(name); }
    int ReadBurst(char* buffer, int size, int waitMs) override {
        // Counted before forwarding, so failed reads count too.
        ++*m_reads;
        return m_port->ReadBurst(buffer, size, waitMs);
    }
    void InterruptRead() override { m_port->InterruptRead(); }
    bool Write(std::string_view data) override { return m_port->Write(data); }
    void Close() override { m_port->Close(); }

  private:
    std::unique_ptr<ISerialPort> m_port = MakeSerialPort();
    std::atomic<int>* m_reads;
};

}  // namespace

TEST(ModemStop, ReleasesAReaderWaitingInASentEventThatNobodyHandles) {
    auto simulator = StartSimulator();
    CMessageLoop window;  // never run: every sent event waits
    CRecordingModem modem(simulator->AtPortPath());
    std::atomic<bool> sending{false};
    // The flag is set before SendEvent, so the test knows the reader has reached the send that
    // will never be handled.
    modem.onLine = [&](const std::string&) {
        sending = true;
        modem.SendEvent(MODEM_EVENT_MANUFACTURER, "Cinterion");
    };
    ASSERT_TRUE(modem.Start(&window));
    modem.SendCommand("ATE0\r\n");
    ASSERT_TRUE(Eventually([&] { return sending.load(); }));
    EXPECT_TRUE(StopsWithoutHanging(modem));
}

TEST(ModemStop, WorksFromTheWindowsThreadWhileTheReaderWaitsForIt) {
    auto simulator = StartSimulator();
    CMessageLoop window;
    CRecordingModem modem(simulator->AtPortPath());
    // Every line the reader gets becomes a sent event, so the window's first message arrives while
    // the reader waits on it.
    modem.onLine = [&](const std::string& line) { modem.SendEvent(MODEM_EVENT_MODEL, line); };
    ASSERT_TRUE(modem.Start(&window));
    modem.SendCommand("ATE0\r\n");
    bool stopped = false;
    // The window handles the first sent event by stopping the modem, as the PIN flow does.
    window.Run(
        [&](const WindowMessage&) {
            // Stop runs inside the handler on the window's thread; the stopped flag keeps later
            // messages from calling it again.
            if (!stopped) {
                modem.Stop();
                stopped = true;
                window.Quit();
            }
        },
        std::chrono::steady_clock::now() + 10s);
    EXPECT_TRUE(stopped);
    // After Stop the serial port is closed.
    EXPECT_FALSE(modem.m_serial.m_bOpen);
}

TEST(ModemStop, AnUnpluggedDeviceNeitherSpinsTheReaderNorDelaysTheStop) {
    auto simulator = StartSimulator("latency 1000\n");
    std::atomic<int> reads{0};
    // The counting port replaces the default one, so every read the modem makes is counted.
    CRecordingModem modem(simulator->AtPortPath(), std::make_unique<CCountingPort>(&reads));
    CMessageLoop window;
    ASSERT_TRUE(modem.Start(&window));
    modem.SendCommand("AT+CGMI\r\n");
    ASSERT_TRUE(simulator->WaitForCommand("AT+CGMI", 2s));
    simulator->Unplug();  // mid-command: the answer never comes
    ASSERT_TRUE(simulator->WaitUntilEnded(2s));
    // Reads are sampled over 500 ms after the device has gone.
    const int before = reads.load();
    std::this_thread::sleep_for(500ms);
    // Failed reads are paced (a few per second), not retried in a busy loop.
    EXPECT_LE(reads.load() - before, 10);
    EXPECT_TRUE(StopsWithoutHanging(modem));
}

TEST(ModemStop, IsPromptAfterAFailedStart) {
    // The port does not exist, so Start fails before any reader runs.
    CRecordingModem modem("/dev/no-such-port");
    CMessageLoop window;
    EXPECT_FALSE(modem.Start(&window));
    EXPECT_TRUE(StopsWithoutHanging(modem));
}

TEST(ApplyApn, QueuesTheFourCommandsOnlyForASafeApn) {
    auto simulator = StartSimulator();
    CRecordingModem modem(simulator->AtPortPath());
    CMessageLoop window;
    ASSERT_TRUE(modem.Start(&window));
    // Empty, CR/LF with quotes, and 102 characters are all refused without queuing a command.
    EXPECT_FALSE(modem.ApplyApn(""));
    EXPECT_FALSE(modem.ApplyApn("web\"\r\nAT+CFUN=4"));
    EXPECT_FALSE(modem.ApplyApn(std::string(102, 'a')));
    EXPECT_TRUE(modem.ApplyApn("internet.telekom"));
    ASSERT_TRUE(simulator->WaitForCommand("AT+COPS=0", 5s));
    // After the ATE0 already sent following Start, the accepted APN queues a deregistration,
    // context 1 with the APN, and a re-registration, in that order.
    EXPECT_EQ(
        simulator->Commands(),
        (std::vector<std::string>{"ATE0", "AT+COPS=2",
                                  "AT+CGDCONT=1,\"IPV4V6\",\"internet.telekom\"", "AT+COPS=0"}));
    modem.Stop();
}
