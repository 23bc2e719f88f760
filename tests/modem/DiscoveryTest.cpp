/*
 * Tests how CModemFinder picks the module's AT port and its modem-class device from an
 * IDeviceList, and how ModulePluggedIn, WatchedPorts and UsbFunctionOfHardwareId use USB ids. It
 * also covers how WaitForModemPort retries and how CSimulatedDevices reports a simulator's arrival
 * and removal. Most tests build a fixed list with CListedDevices and the Port, Modem and OfUsb
 * helpers, construct a finder over it and call FindModem. FindModem fills m_arrPorts and
 * m_arrDescriptions in list order, sets m_nMatch to the matched index or -1, and returns the
 * chosen port together with a device name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "modem/ModemFinder.h"
#include "sim/devices/SimulatedDevices.h"
#include "tests/support/Eventually.h"
#include "tests/support/ListedDevices.h"
#include "tests/support/SimulatorFixture.h"

// The cases show the order of choice for the AT port: first a port whose description contains the
// AT port text with its exact letter case, then a port on interface 2 of the module's USB id. The
// device name comes from the first modem-class device whose description contains the module's
// modem text, else from a modem-class device on interface 0 of the module's USB id, else it is
// empty.
TEST(ModemFinder, MatchingRules) {
    struct Case {
        const char* name;
        std::vector<DeviceInfo> devices;
        std::optional<std::string> port;  // empty: no modem found
        std::string deviceName;
        // Index of the matched port in m_arrPorts, or -1; e.g. 2 for COM8 in the case whose list
        // is COM4, COM5, COM8, COM9, because modem-class devices take places in the list too.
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
        // Windows' own CDC driver: plain ports, no modem device.
        {"the module's AT interface by its USB id",
         {OfUsb(Port("COM3", "USB Serial Device"), 0), OfUsb(Port("COM4", "USB Serial Device"), 2)},
         "COM4",
         "",
         1},
        {"another USB device's interface 02 is no AT port",
         {OfUsb(Port("COM5", "USB Serial Device"), 2, 0x0403, 0x6001),
          OfUsb(Port("COM6", "USB Serial Device"), 2, 0x1E2D, 0x0061)},
         std::nullopt,
         "",
         -1},
        {"the AT port text comes before the USB id",
         {OfUsb(Port("COM3", "USB Serial Device"), 2),
          Port("COM9", "Cinterion ELS62 USB Com Port1")},
         "COM9",
         "",
         1},
        {"the module's modem device by its USB id when its name says nothing",
         {Port("COM8", "Cinterion ELS62 USB Com Port1"), Modem("COM2", "Standard 33600 bps Modem"),
          OfUsb(Modem("COM3", "Modem on the AT interface"), 2),
          OfUsb(Modem("COM7", "Standardmodem \xC3\xBC"), 0)},
         "COM8",
         "Standardmodem \xC3\xBC",
         0},
        {"the module's name comes before its USB id",
         {Port("COM8", "Cinterion ELS62 USB Com Port1"), OfUsb(Modem("COM7", "Modem"), 0),
          Modem("COM2", "Cinterion ELS62 USB Modem #2")},
         "COM8",
         "Cinterion ELS62 USB Modem #2",
         0},
    };
    for (const Case& c : cases) {
        CListedDevices devices(c.devices);
        CModemFinder finder(devices);
        const auto modem = finder.FindModem();
        // FindModem returns a null pointer when no port matches, so a present result and an
        // expected port go together.
        EXPECT_EQ(modem != nullptr, c.port.has_value()) << c.name;
        EXPECT_EQ(finder.m_nMatch, c.match) << c.name;
        // An unreadable description still adds an empty entry, so both arrays keep one entry per
        // device and m_nMatch indexes either of them.
        EXPECT_EQ(finder.m_arrPorts.size(), finder.m_arrDescriptions.size()) << c.name;
        if (modem) {
            EXPECT_EQ(modem->GetPortName(), *c.port) << c.name;
            EXPECT_EQ(modem->m_strDeviceName, c.deviceName) << c.name;
        }
    }
    // EnumPorts lists every device, modem-class ones included, in list order, with "" where no
    // description could be read.
    CListedDevices devices({Port("COM1", std::nullopt), Modem("COM4", "Cinterion ELS62 USB Modem"),
                            Port("COM2", "x")});
    CModemFinder finder(devices);
    finder.EnumPorts();
    EXPECT_EQ(finder.m_arrPorts, (std::vector<std::string>{"COM1", "COM4", "COM2"}));
    EXPECT_EQ(finder.m_arrDescriptions,
              (std::vector<std::string>{"", "Cinterion ELS62 USB Modem", "x"}));
    // The lookup wants the device's whole description: a name that is only its prefix finds no
    // port and gives "".
    EXPECT_EQ(FindPortOfModemDevice(devices, "Cinterion ELS62 USB Modem"), "COM4");
    EXPECT_EQ(FindPortOfModemDevice(devices, "Cinterion ELS62 USB"), "");
}

// Plugged in means some device carries the module's USB vendor and product id, on any interface
// and even without a port; a port named only by its description text does not count.
TEST(ModemFinder, TheModuleIsPluggedInWhenAnyDeviceOfItsUsbDeviceIsPresent) {
    DeviceInfo module;  // the USB device without its driver: no port
    // A USB id with no interface number and no port: how the module is listed while its driver is
    // missing.
    module.usb = UsbFunction{0x1E2D, 0x00D0, std::nullopt};
    struct Case {
        const char* name;
        std::vector<DeviceInfo> devices;
        bool pluggedIn;
    };
    const Case cases[] = {
        {"no devices", {}, false},
        {"the USB device without a driver", {Port("COM1", "Serial"), module}, true},
        {"a port of one of its functions", {OfUsb(Port("COM3", "USB Serial Device"), 0)}, true},
        {"another USB device",
         {OfUsb(Port("COM3", "USB Serial Device"), 2, 0x0403, 0x6001)},
         false},
        // Named by the module's own driver, without a USB id: found, not merely plugged in.
        {"ports without USB ids", {Port("COM4", "Cinterion ELS62 USB Com Port1")}, false},
    };
    for (const Case& c : cases) {
        CListedDevices devices(c.devices);
        EXPECT_EQ(CModemFinder(devices).ModulePluggedIn(), c.pluggedIn) << c.name;
    }
    // Plugged in is not found: without any port, FindModem still returns nothing.
    CListedDevices withoutDriver({module});
    EXPECT_FALSE(CModemFinder(withoutDriver).FindModem());
}

TEST(ModemFinder, AWatchFollowsTheModemDevicesAndTheAtPorts) {
    const std::vector<DeviceInfo> devices = {
        Port("COM1", "Serial"),
        Modem("COM4", "Standard 33600 bps Modem"),
        OfUsb(Port("COM6", "USB Serial Device"), 0),
        Port("COM5", "Cinterion ELS62 USB Com Port1"),
        OfUsb(Port("COM7", "USB Serial Device"), 2),
        OfUsb(Port("COM8", "USB Serial Device"), 2, 0x0403, 0x6001),
    };
    // The watch takes every modem-class device, whatever its name, plus the ports FindModem
    // accepts as AT port, by text or as interface 2 of the module's USB id; COM6 on interface 0
    // and COM8 on another device's interface 2 are left out, and list order is kept.
    EXPECT_EQ(WatchedPorts(devices), (std::vector<std::string>{"COM4", "COM5", "COM7"}));
}

// Accepted ids have a USB prefix, VID_ and PID_ with four hex digits each in either letter case,
// an optional REV_ with four digits and an optional MI_ with exactly two hex digits, and nothing
// after; MI_0a reads as interface 10. Any other shape, including an instance suffix after a
// further backslash, gives nullopt.
TEST(ModemFinder, UsbHardwareIdsNameTheirFunction) {
    struct Case {
        const char* id;
        std::optional<UsbFunction> function;
    };
    const Case cases[] = {
        {"USB\\VID_1E2D&PID_00D0&MI_02", UsbFunction{0x1E2D, 0x00D0, 2}},
        {"USB\\VID_1E2D&PID_00D0&REV_0000&MI_00", UsbFunction{0x1E2D, 0x00D0, 0}},
        {"usb\\vid_1e2d&pid_00d0&mi_0a", UsbFunction{0x1E2D, 0x00D0, 10}},
        {"USB\\VID_1E2D&PID_00D0", UsbFunction{0x1E2D, 0x00D0, std::nullopt}},
        {"USB\\VID_1E2D&PID_00D0&REV_0318", UsbFunction{0x1E2D, 0x00D0, std::nullopt}},
        {"USB\\VID_FFFF&PID_0001&MI_FF", UsbFunction{0xFFFF, 0x0001, 0xFF}},
        // Not a USB function's hardware id, or not whole.
        {"FTDIBUS\\VID_0403+PID_6001+A1\\0000", std::nullopt},
        {"USB\\Class_02&SubClass_02", std::nullopt},
        {"USB\\VID_1E2&PID_00D0", std::nullopt},
        {"USB\\VID_1E2D&PID_00D0&MI_2", std::nullopt},
        {"USB\\VID_1E2D&PID_00D0&MI_02\\6&1234&0&0002", std::nullopt},
        {"USB\\VID_1E2D&PID_00DG", std::nullopt},
        {"USB\\VID_1E2D&PID_00D0&REV_12&MI_02", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsbFunctionOfHardwareId(c.id), c.function) << c.id;
    }
}

TEST(ModemFinder, AnArrivalWaitsBrieflyForTheAtPortToBeListed) {
    // The system may list the modem device before the module's AT port.
    class CLateDevices : public IDeviceList {
      public:
        std::vector<DeviceInfo> Devices() override {
            // m_looks counts calls, so the first two looks find nothing and the third and later
            // ones list the AT port.
            return ++m_looks >= 3 ? std::vector<DeviceInfo>{Port("COM7", kAtPortText)}
                                  : std::vector<DeviceInfo>{};
        }

      private:
        int m_looks = 0;
    };
    int pauses = 0;
    // The pause is passed in, so the test counts the waits between looks instead of sleeping
    // through them.
    const auto pause = [&](std::chrono::milliseconds) { ++pauses; };
    CLateDevices late;
    // The port shows up on the third look, which takes two pauses before it.
    EXPECT_TRUE(WaitForModemPort(late, {}, pause));
    EXPECT_EQ(pauses, 2);

    CListedDevices none;
    pauses = 0;
    EXPECT_FALSE(WaitForModemPort(none, {}, pause));  // bounded: it gives up
    // With nothing listed the wait gives up after kArrivalLooks looks, pausing only between them.
    EXPECT_EQ(pauses, kArrivalLooks - 1);

    std::stop_source stop;
    stop.request_stop();
    pauses = 0;
    // A stop already requested ends the wait before any pause.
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
    // Nothing is listed before Plug.
    EXPECT_TRUE(devices.Devices().empty());
    devices.Plug(*simulator);
    CModemFinder finder(devices);
    const auto modem = finder.FindModem();
    ASSERT_TRUE(modem);
    EXPECT_EQ(modem->GetPortName(), simulator->AtPortPath());
    EXPECT_EQ(modem->m_strDeviceName, "Cinterion ELS62 USB Modem");
    // Plugging adds the simulator's AT port and its modem-class data port; the device name
    // FindModem reports maps back to the data port.
    EXPECT_EQ(FindPortOfModemDevice(devices, modem->m_strDeviceName), simulator->DataPortPath());

    simulator->Unplug();
    // The notices come through the callback, guarded by the mutex, so the test polls until both
    // arrival and removal are in.
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard lock(mutex);
        return notices.size() == 2;
    }));
    // Each notice names the modem-class device's port, so a window can tell its modem's removal
    // from another's.
    const std::string port = simulator->DataPortPath();
    EXPECT_EQ(notices, (std::vector<std::pair<DeviceEvent, std::string>>{
                           {DBT_DEVICEARRIVAL, port}, {DBT_DEVICEREMOVECOMPLETE, port}}));
    // A new finder over the same list sees no device at all once the simulator is gone.
    CModemFinder again(devices);
    EXPECT_FALSE(again.FindModem());
    EXPECT_TRUE(again.m_arrPorts.empty());
    simulator->Stop();
}
