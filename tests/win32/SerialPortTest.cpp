// The COM port adapter against els62-sim, the Linux program, through COM ports that Wine maps to
// its pseudo-terminals: scripts/test-windows starts the simulators and names the ports in
// QP715_TEST_COM_DIALOGUE (the default scenario) and QP715_TEST_COM_UNPLUG (a module that is
// unplugged when it receives ATI).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>

#include "dialup/DialUp.h"
#include "modem/EHSxModem.h"
#include "modem/Serial.h"
#include "modem/win32/Win32SerialPort.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeRas.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/TestProfile.h"

using namespace std::chrono_literals;

namespace {

std::string ComPort(const char* variable) {
    const char* port = std::getenv(variable);
    return port ? port : "";
}

bool Has(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

}  // namespace

TEST(Win32SerialPort, PortsFromCom10OnAreOpenedInTheDeviceNamespace) {
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"COM3", L"COM3"},
        {"COM9", L"COM9"},
        {"COM12", L"\\\\.\\COM12"},
        {"COM256", L"\\\\.\\COM256"},
        {"\\\\.\\COM5", L"\\\\.\\COM5"},
    };
    for (const auto& [name, path] : cases) {
        EXPECT_EQ(CWin32SerialPort::DevicePath(name), path) << name;
    }
}

TEST(Win32SerialPort, AMissingPortFailsToOpenAndAClosedOneOpensAgain) {
    // (Windows keeps a COM port to one opener and the adapter tells the next one InUse; Wine
    // does not keep its ports exclusive, so that cannot be seen here.)
    const std::string port = ComPort("QP715_TEST_COM_DIALOGUE");
    ASSERT_FALSE(port.empty()) << "run through scripts/test-windows";
    EXPECT_EQ(CWin32SerialPort().Open("COM199"), ISerialPort::OpenResult::Failed);
    CWin32SerialPort first;
    ASSERT_EQ(first.Open(port), ISerialPort::OpenResult::Opened);
    first.Close();
    CWin32SerialPort second;
    EXPECT_EQ(second.Open(port), ISerialPort::OpenResult::Opened);
}

TEST(Win32SerialPort, AWholeStartOverTheComPortReachesTheApnSettings) {
    const std::string port = ComPort("QP715_TEST_COM_DIALOGUE");
    ASSERT_FALSE(port.empty()) << "run through scripts/test-windows";
    CTestProfile profile;
    CFakeRas ras;  // the start writes the phone-book entry
    InstallRasApi(&ras);
    CRecordingTarget window;
    CEHSxModem modem(port, MakeSerialPort());
    ASSERT_TRUE(modem.Start(&window));
    EXPECT_TRUE(Eventually([&] { return Has(window.Events(), "MODEM_EVENT_PASSWORD t-d1"); }, 30s))
        << ::testing::PrintToString(window.Events());
    modem.Stop();
    InstallRasApi(nullptr);
    const auto events = window.Events();
    for (const char* event : {"MODEM_EVENT_MANUFACTURER Cinterion", "MODEM_EVENT_MODEL ELS62-E",
                              "MODEM_EVENT_OPERATOR \"Telekom.de\"", "MODEM_EVENT_NETWORK_TYPE 3",
                              "MODEM_EVENT_APN internet.t-d1.de"}) {
        EXPECT_TRUE(Has(events, event)) << event;
    }
}

TEST(Win32SerialPort, AReadThatIsInterruptedReturnsAtOnceAndSoDoEveryLaterOne) {
    const std::string port = ComPort("QP715_TEST_COM_DIALOGUE");
    ASSERT_FALSE(port.empty()) << "run through scripts/test-windows";
    CWin32SerialPort serial;
    ASSERT_EQ(serial.Open(port), ISerialPort::OpenResult::Opened);
    char buffer[64];
    auto blocked = std::async(std::launch::async, [&] { return serial.ReadBurst(buffer, 64, -1); });
    EXPECT_EQ(blocked.wait_for(200ms), std::future_status::timeout);  // nothing to read
    serial.InterruptRead();
    ASSERT_EQ(blocked.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(blocked.get(), ISerialPort::kNothing);
    EXPECT_EQ(serial.ReadBurst(buffer, 64, -1), ISerialPort::kNothing);
}

TEST(Win32SerialPort, APortThatVanishesMidReadFailsAndItsReaderRetriesAtAPace) {
    const std::string port = ComPort("QP715_TEST_COM_UNPLUG");
    ASSERT_FALSE(port.empty()) << "run through scripts/test-windows";
    // Counts the reader's reads of the real adapter.
    class CCountingPort : public ISerialPort {
      public:
        explicit CCountingPort(std::atomic<int>* reads, std::atomic<int>* failures)
            : m_reads(reads), m_failures(failures) {}
        OpenResult Open(const std::string& name) override { return m_port.Open(name); }
        int ReadBurst(char* buffer, int size, int waitMs) override {
            ++*m_reads;
            const int count = m_port.ReadBurst(buffer, size, waitMs);
            if (count == kFailed) {
                ++*m_failures;
            }
            return count;
        }
        void InterruptRead() override { m_port.InterruptRead(); }
        bool Write(std::string_view data) override { return m_port.Write(data); }
        void Close() override { m_port.Close(); }

      private:
        CWin32SerialPort m_port;
        std::atomic<int>* m_reads;
        std::atomic<int>* m_failures;
    };
    std::atomic<int> reads{0};
    std::atomic<int> failures{0};
    CSerial serial(std::make_unique<CCountingPort>(&reads, &failures));
    ASSERT_EQ(serial.Open(port), ISerialPort::OpenResult::Opened);
    serial.QueueCommand("ATI\r\n");  // the module goes away when it reads this
    ASSERT_TRUE(Eventually([&] { return failures > 0; }, 30s));
    // Failing reads are retried all the same (for a port that comes back), but at the reader's
    // pace, a pause after each, not in a busy loop: four more reads take at least three pauses.
    const int before = reads;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Eventually([&] { return reads - before >= 4; }, 30s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * 90ms);
    // Closing ends the reader, paused or reading.
    auto closed = std::async(std::launch::async, [&] { serial.Close(); });
    EXPECT_EQ(closed.wait_for(30s), std::future_status::ready);
}
