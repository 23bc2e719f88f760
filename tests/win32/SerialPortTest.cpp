// The COM port adapter against els62-sim, the Linux program, through COM ports that Wine maps to
// its pseudo-terminals: scripts/test-windows starts the simulators and names the ports in
// QP715_TEST_COM_DIALOGUE (the default scenario), QP715_TEST_COM_UNPLUG (a module that is
// unplugged when it receives ATI) and QP715_TEST_COM_REMOVAL (a port of a module of its own).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>

#include "dialup/DialUp.h"
#include "modem/EHSxModem.h"
#include "modem/Serial.h"
#include "modem/win32/Win32SerialPort.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeRas.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/TestProfile.h"

// After the program's headers: these define some of the same names as macros.
#include <windows.h>

#include <dbt.h>

#include "modem/win32/RemovalNotice.h"

using namespace std::chrono_literals;

namespace {

std::string ComPort(const char* variable) {
    const char* port = std::getenv(variable);
    return port ? port : "";
}

bool Has(const std::vector<std::string>& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

// Writes the command and reads until the answer holds the text; false after a generous bound.
bool Answers(ISerialPort& port, const std::string& command, const std::string& text) {
    if (!port.Write(command)) {
        return false;
    }
    std::string read;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (read.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        char buffer[256];
        const int count = port.ReadBurst(buffer, sizeof buffer, 1000);
        if (count == ISerialPort::kFailed) {
            return false;
        }
        read.append(buffer, static_cast<std::size_t>(std::max(count, 0)));
    }
    return read.find(text) != std::string::npos;
}

// A device notice as the system sends it to the port's removal window.
LRESULT Notify(HWND window, UINT event, DWORD deviceType) {
    DEV_BROADCAST_HANDLE notice{};
    notice.dbch_size = sizeof notice;
    notice.dbch_devicetype = deviceType;
    return ::SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&notice));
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

// Disabling the device or updating its driver asks the open handles' windows first, and wants a
// restart while a handle stays open. The port lets go of the device at the query: its reads and
// writes fail, and the module sees the host's close (in a call, the port's own close is the last
// one only if the port has really let go: the module then ends the call and answers commands
// again). A query that is called off opens the port again.
TEST(Win32SerialPort, TheSystemsRequestToRemoveTheDeviceClosesThePortAndACalledOffOneReopensIt) {
    const std::string name = ComPort("QP715_TEST_COM_REMOVAL");
    ASSERT_FALSE(name.empty()) << "run through scripts/test-windows";
    CWin32SerialPort port;
    ASSERT_EQ(port.Open(name), ISerialPort::OpenResult::Opened);
    ASSERT_TRUE(Answers(port, "ATD*99#\r\n", "CONNECT"));
    HWND notices = ::FindWindowExW(HWND_MESSAGE, nullptr, CRemovalNotice::kWindowClass, nullptr);
    ASSERT_NE(notices, nullptr);

    // Another kind of notice leaves the port alone.
    EXPECT_EQ(Notify(notices, DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_DEVICEINTERFACE), TRUE);
    EXPECT_TRUE(port.Write("data"));

    char buffer[64];
    auto blocked = std::async(std::launch::async, [&] { return port.ReadBurst(buffer, 64, -1); });
    const std::unique_ptr<ISerialPort, void (*)(ISerialPort*)> unblock(
        &port, [](ISerialPort* read) { read->InterruptRead(); });  // should the test fail
    EXPECT_EQ(Notify(notices, DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_HANDLE), TRUE);
    // The module sees the host let go (at the latest when another opener's close is the last).
    EXPECT_TRUE(Eventually(
        [&] {
            CWin32SerialPort other;
            return other.Open(name) == ISerialPort::OpenResult::Opened &&
                   Answers(other, "AT\r\n", "OK");
        },
        30s));
    ASSERT_EQ(blocked.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(blocked.get(), ISerialPort::kFailed);
    EXPECT_FALSE(port.Write("AT\r\n"));
    EXPECT_EQ(port.ReadBurst(buffer, 64, 0), ISerialPort::kFailed);

    EXPECT_EQ(Notify(notices, DBT_DEVICEQUERYREMOVEFAILED, DBT_DEVTYP_HANDLE), TRUE);
    EXPECT_TRUE(Answers(port, "AT\r\n", "OK"));
    EXPECT_EQ(Notify(notices, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_HANDLE), TRUE);
    EXPECT_FALSE(port.Write("AT\r\n"));
    port.Close();
    EXPECT_EQ(::FindWindowExW(HWND_MESSAGE, nullptr, CRemovalNotice::kWindowClass, nullptr),
              nullptr);
}
