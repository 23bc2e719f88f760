#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "modem/ModemFinder.h"
#include "sim/devices/SimulatedDevices.h"
#include "tests/support/Eventually.h"
#include "tests/support/ListedDevices.h"
#include "tests/support/SimulatorFixture.h"

TEST(ModemFinder, MatchingRules) {
    struct Case {
        const char* name;
        std::vector<DeviceInfo> devices;
        std::optional<std::string> port;  // empty: no modem found
        std::string deviceName;
        int match;
    };
    const Case cases[] = {
        {"the first of two matching ports",
         {Port("COM3", "Cinterion ELS62 USB Com Port1"),
          Port("COM9", "Cinterion ELS62 USB Com Port1")},
         "COM3",
         "",
         0},
        {"other letter case does not match",
         {Port("COM3", "cinterion els62 usb com port1")},
         std::nullopt,
         "",
         -1},
        {"the text may stand anywhere",
         {Port("COM1", "Serial"), Port("COM7", "Thales Cinterion ELS62 USB Com Port1 (COM7)")},
         "COM7",
         "",
         1},
        {"a modem device's description is not the AT port",
         {Modem("COM4", "Cinterion ELS62 USB Modem")},
         std::nullopt,
         "",
         -1},
        {"an unreadable description keeps the lists aligned",
         {Port("COM1", std::nullopt), Port("COM2", "Cinterion ELS62 USB Com Port1")},
         "COM2",
         "",
         1},
        {"the port without a modem-class device gives an empty device name",
         {Port("COM5", "Cinterion ELS62 USB Com Port1"), Port("COM6", "Cinterion ELS62 USB Modem")},
         "COM5",
         "",
         0},
        {"port and device name come from different modems",
         {Modem("COM4", "Cinterion ELS62 USB Modem #3"), Port("COM5", "Other"),
          Port("COM8", "Cinterion ELS62 USB Com Port1"),
          Modem("COM9", "Cinterion ELS62 USB Modem")},
         "COM8",
         "Cinterion ELS62 USB Modem #3",
         2},
        {"no devices", {}, std::nullopt, "", -1},
    };
    for (const Case& c : cases) {
        CListedDevices devices(c.devices);
        CModemFinder finder(devices);
        const auto modem = finder.FindModem();
        EXPECT_EQ(modem != nullptr, c.port.has_value()) << c.name;
        EXPECT_EQ(finder.m_nMatch, c.match) << c.name;
        EXPECT_EQ(finder.m_arrPorts.size(), finder.m_arrDescriptions.size()) << c.name;
        if (modem) {
            EXPECT_EQ(modem->GetPortName(), *c.port) << c.name;
            EXPECT_EQ(modem->m_strDeviceName, c.deviceName) << c.name;
        }
    }
    CListedDevices devices({Port("COM1", std::nullopt), Modem("COM4", "Cinterion ELS62 USB Modem"),
                            Port("COM2", "x")});
    CModemFinder finder(devices);
    finder.EnumPorts();
    EXPECT_EQ(finder.m_arrPorts, (std::vector<std::string>{"COM1", "COM4", "COM2"}));
    EXPECT_EQ(finder.m_arrDescriptions,
              (std::vector<std::string>{"", "Cinterion ELS62 USB Modem", "x"}));
    EXPECT_EQ(FindPortOfModemDevice(devices, "Cinterion ELS62 USB Modem"), "COM4");
    EXPECT_EQ(FindPortOfModemDevice(devices, "Cinterion ELS62 USB"), "");
}

TEST(ModemFinder, AnArrivalWaitsBrieflyForTheAtPortToBeListed) {
    // The system may list the modem device before the module's AT port.
    class CLateDevices : public IDeviceList {
      public:
        std::vector<DeviceInfo> Devices() override {
            return ++m_looks >= 3 ? std::vector<DeviceInfo>{Port("COM7", kAtPortText)}
                                  : std::vector<DeviceInfo>{};
        }

      private:
        int m_looks = 0;
    };
    int pauses = 0;
    const auto pause = [&](std::chrono::milliseconds) { ++pauses; };
    CLateDevices late;
    EXPECT_TRUE(WaitForModemPort(late, {}, pause));
    EXPECT_EQ(pauses, 2);

    CListedDevices none;
    pauses = 0;
    EXPECT_FALSE(WaitForModemPort(none, {}, pause));  // bounded: it gives up
    EXPECT_EQ(pauses, kArrivalLooks - 1);

    std::stop_source stop;
    stop.request_stop();
    pauses = 0;
    EXPECT_FALSE(WaitForModemPort(none, stop.get_token(), pause));
    EXPECT_EQ(pauses, 0);
}

TEST(SimulatedDevices, TheSimulatorArrivesIsFoundAndLeavesWhenUnplugged) {
    auto simulator = StartSimulator();
    std::mutex mutex;
    std::vector<std::pair<DeviceEvent, std::string>> notices;
    CSimulatedDevices devices([&](DeviceEvent event, const std::string& port) {
        std::lock_guard lock(mutex);
        notices.emplace_back(event, port);
    });
    EXPECT_TRUE(devices.Devices().empty());
    devices.Plug(*simulator);
    CModemFinder finder(devices);
    const auto modem = finder.FindModem();
    ASSERT_TRUE(modem);
    EXPECT_EQ(modem->GetPortName(), simulator->AtPortPath());
    EXPECT_EQ(modem->m_strDeviceName, "Cinterion ELS62 USB Modem");
    EXPECT_EQ(FindPortOfModemDevice(devices, modem->m_strDeviceName), simulator->DataPortPath());

    simulator->Unplug();
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(mutex);
        return notices.size() == 2;
    }));
    // Each notice names the modem-class device's port, so a window can tell its modem's removal
    // from another's.
    const std::string port = simulator->DataPortPath();
    EXPECT_EQ(notices, (std::vector<std::pair<DeviceEvent, std::string>>{
                           {DBT_DEVICEARRIVAL, port}, {DBT_DEVICEREMOVECOMPLETE, port}}));
    CModemFinder again(devices);
    EXPECT_FALSE(again.FindModem());
    EXPECT_TRUE(again.m_arrPorts.empty());
    simulator->Stop();
}
