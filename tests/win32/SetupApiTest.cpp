// SetupAPI discovery with devices made in the Wine prefix's device registry through SetupAPI
// itself (as a driver's installation makes them), and the device watch that follows them.

#include <gtest/gtest.h>

#include <future>

#include "dialup/ras/WinRas.h"
#include "modem/ModemFinder.h"
#include "modem/win32/DeviceWatch.h"
#include "modem/win32/SetupApiDeviceList.h"
#include "tests/support/DeviceNotices.h"
#include "tests/win32/TestDevices.h"

namespace {

const char* kUnknownClass = "{4D36E97E-E325-11CE-BFC1-08002BE10318}";

// The module's two ports as Windows' own CDC driver makes them: "USB Serial Device", with the
// hardware ids of their USB functions (the modem's interface 00, the AT port's 02).
void AddGenericPorts(CTestDevices& devices, const std::string& instance, const std::string& modem,
                     const std::string& at) {
    for (const auto& [function, port] : {std::pair{"00", modem}, std::pair{"02", at}}) {
        const std::string id = std::string("USB\\VID_1E2D&PID_00D0&MI_") + function;
        devices.Add({id + "\\" + instance + function, kPortsClass, "USB Serial Device",
                     "USB Serial Device (" + port + ")", port, false},
                    {"USB\\VID_1E2D&PID_00D0&REV_0318&MI_" + std::string(function), id});
    }
}

}  // namespace

TEST(SetupApiDevices, DiscoveryFindsTheModulesPortsAmongTheDevicesAsTheyAreDescribed) {
    CTestDevices devices;
    // Listed in the device registry's order (by instance): a serial adapter, a port whose
    // description cannot be read, the module's modem and AT ports, and a second module whose
    // AT port is described in other letters; a third module's AT port comes after the first's.
    devices.Add({"USB\\VID_0403&PID_6001\\A1", kPortsClass, "USB Serial Port", "", "COM3", false});
    devices.Add({"USB\\VID_1234&PID_0001\\B2", kPortsClass, "", "", "COM4", false});
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\7&1&0&0000", kModemClass,
                 "Cinterion ELS62 USB Modem", "Cinterion ELS62 USB Modem #3", "COM10", true});
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_02\\7&1&0&0002", kPortsClass,
                 "Cinterion ELS62 USB Com Port1", "Cinterion ELS62 USB Com Port1 (COM12)", "COM12",
                 false});
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_02\\7&2&0&0002", kPortsClass,
                 "cinterion els62 usb com port1", "", "COM20", false});
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_02\\7&3&0&0002", kPortsClass,
                 "Cinterion ELS62 USB Com Port1", "", "COM21", false});
    CSetupApiDeviceList list;
    CModemFinder finder(list);
    auto modem = finder.FindModem();
    ASSERT_TRUE(modem);
    EXPECT_EQ(modem->GetPortName(), "COM12");
    EXPECT_EQ(modem->m_strDeviceName, "Cinterion ELS62 USB Modem #3");
    EXPECT_EQ(FindPortOfModemDevice(list, "Cinterion ELS62 USB Modem #3"), "COM10");
    EXPECT_EQ(finder.m_arrPorts,
              (std::vector<std::string>{"COM3", "COM4", "COM10", "COM12", "COM20", "COM21"}));
    EXPECT_EQ(
        finder.m_arrDescriptions,
        (std::vector<std::string>{"USB Serial Port", "", "Cinterion ELS62 USB Modem",
                                  "Cinterion ELS62 USB Com Port1", "cinterion els62 usb com port1",
                                  "Cinterion ELS62 USB Com Port1"}));
    devices.RemoveAll();
    EXPECT_FALSE(CModemFinder(list).FindModem());
}

// With Windows' own driver the module has two plain ports and no modem device: the AT port is
// its USB function 02. Without any driver it has no port, and is there all the same.
TEST(SetupApiDevices, TheModulesPortsAreFoundByTheirUsbFunctionsAndTheModuleWithoutThem) {
    CTestDevices devices;
    // Another maker's adapter with a function 02 of its own comes first.
    devices.Add({"USB\\VID_0403&PID_6010&MI_02\\5&1&0&0002", kPortsClass, "USB Serial Port", "",
                 "COM20", false},
                {"USB\\VID_0403&PID_6010&MI_02"});
    AddGenericPorts(devices, "6&2B1C5F3&0&00", "COM21", "COM22");
    CSetupApiDeviceList list;
    CModemFinder finder(list);
    auto modem = finder.FindModem();
    ASSERT_TRUE(modem);
    EXPECT_EQ(modem->GetPortName(), "COM22");
    EXPECT_EQ(modem->m_strDeviceName, "");
    EXPECT_TRUE(finder.ModulePluggedIn());
    devices.RemoveAll();

    devices.Add(
        {"USB\\VID_1E2D&PID_00D0&MI_00\\6&2B1C5F3&0&0000", kUnknownClass, "ELS62-E", "", "", false},
        {"USB\\VID_1E2D&PID_00D0&REV_0318&MI_00", "USB\\VID_1E2D&PID_00D0&MI_00"});
    CModemFinder withoutDriver(list);
    EXPECT_FALSE(withoutDriver.FindModem());
    EXPECT_TRUE(withoutDriver.ModulePluggedIn());
    devices.RemoveAll();
    EXPECT_FALSE(CModemFinder(list).ModulePluggedIn());
}

// RAS dials through a modem by the name it knows it by: the module's modem device is checked
// against RAS's own list.
TEST(SetupApiDevices, TheDialUpServiceKnowsTheModemDevicesByTheirNames) {
    CTestDevices devices;
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\B&1&0&0000", kModemClass,
                 "Cinterion ELS62 USB Modem", "Cinterion ELS62 USB Modem #2", "COM23", true});
    CWinRas ras;
    EXPECT_TRUE(ras.HasDevice("Cinterion ELS62 USB Modem #2"));
    EXPECT_FALSE(ras.HasDevice("Cinterion ELS62 USB Modem"));
    EXPECT_FALSE(ras.HasDevice(""));
    devices.RemoveAll();
    EXPECT_FALSE(ras.HasDevice("Cinterion ELS62 USB Modem #2"));
}

TEST(SetupApiDevices, TextsOfAnyLengthAndWithoutTheirEndAreReadWhole) {
    CTestDevices devices;
    const std::string longName = "Cinterion ELS62 USB Modem " + std::string(600, 'x') + " \xC3\xA4";
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\8&1&0&0000", kModemClass, "Modem", longName,
                 "COM11", true});
    devices.AddUnterminated("USB\\VID_1E2D&PID_00D0&MI_02\\8&1&0&0002", kPortsClass,
                            "Cinterion ELS62 USB Com Port1", "COM13");
    CSetupApiDeviceList list;
    auto modem = CModemFinder(list).FindModem();
    ASSERT_TRUE(modem);
    EXPECT_EQ(modem->GetPortName(), "COM13");
    EXPECT_EQ(modem->m_strDeviceName, longName);
}

TEST(SetupApiDevices, TheWatchReportsAModemThatComesAndGoes) {
    CTestDevices devices;
    CSetupApiDeviceList list;
    CDeviceNotices notices;
    CWin32DeviceWatch watch(notices.Notify(), list);
    ASSERT_TRUE(watch.Start());
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\9&1&0&0000", kModemClass,
                 "Cinterion ELS62 USB Modem", "Cinterion ELS62 USB Modem", "COM14", true});
    devices.Add({"USB\\VID_1E2D&PID_00D0&MI_02\\9&1&0&0002", kPortsClass,
                 "Cinterion ELS62 USB Com Port1", "", "COM15", false});
    devices.Announce(true);
    // The modem device's port, and the AT port that may go without it.
    EXPECT_TRUE(notices.WaitFor({"arrival COM14", "arrival COM15"}));
    devices.RemoveAll();
    devices.Announce(false);
    EXPECT_TRUE(
        notices.WaitFor({"arrival COM14", "arrival COM15", "removal COM14", "removal COM15"}));
    // Windows' own driver gives the module no modem device: its AT port comes and goes.
    AddGenericPorts(devices, "9&2&0&00", "COM18", "COM19");
    devices.Announce(true);
    EXPECT_TRUE(notices.WaitFor(
        {"arrival COM14", "arrival COM15", "removal COM14", "removal COM15", "arrival COM19"}));
    devices.RemoveAll();
    devices.Announce(false);
    EXPECT_TRUE(notices.WaitFor({"arrival COM14", "arrival COM15", "removal COM14", "removal COM15",
                                 "arrival COM19", "removal COM19"}));
}

// The system tells only the windows that are registered when a device comes: a watch that took
// its first list before registering would never hear of a modem that arrived in between.
TEST(SetupApiDevices, AModemThatArrivesWhileTheWatchStartsIsReported) {
    CTestDevices devices;
    // The modem comes right after the watch's first look at the devices.
    class CArrivingDevices : public IDeviceList {
      public:
        explicit CArrivingDevices(CTestDevices& devices) : m_devices(devices) {}
        std::vector<DeviceInfo> Devices() override {
            auto listed = m_list.Devices();
            if (!m_arrived) {
                m_arrived = true;
                m_devices.Add({"USB\\VID_1E2D&PID_00D0&MI_00\\A&1&0&0000", kModemClass,
                               "Cinterion ELS62 USB Modem", "Cinterion ELS62 USB Modem", "COM16",
                               true});
                m_devices.Add({"USB\\VID_1E2D&PID_00D0&MI_02\\A&1&0&0002", kPortsClass,
                               "Cinterion ELS62 USB Com Port1", "", "COM17", false});
                // Sent as the system sends it, from its own thread, to the windows registered
                // now.
                if (void* window = CTestDevices::WatchWindow()) {
                    m_notice = std::async(std::launch::async,
                                          [window] { CTestDevices::AnnounceTo(window, true); });
                }
            }
            return listed;
        }

      private:
        CTestDevices& m_devices;
        CSetupApiDeviceList m_list;
        bool m_arrived = false;
        std::future<void> m_notice;
    } arriving(devices);
    CDeviceNotices notices;
    CWin32DeviceWatch watch(notices.Notify(), arriving);
    ASSERT_TRUE(watch.Start());
    EXPECT_TRUE(notices.WaitFor({"arrival COM16", "arrival COM17"}));
}
