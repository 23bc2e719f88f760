/*
 * Checks that udev property maps become the device records the modem finder chooses from, and that
 * listing and watching work on a machine without a udev daemon. The first test builds devices from
 * recorded properties, hands them to the finder through a fixed list, and checks which port it
 * picks and which descriptions it records. The second only requires that listed devices have ports
 * and that a watch returns from Start within five seconds.
 */
#include <gtest/gtest.h>

#include <future>

#include "modem/ModemFinder.h"
#include "modem/udev/UdevDeviceList.h"
#include "tests/support/ListedDevices.h"

TEST(UdevDevices, RecordedPropertiesBecomeTheDevicesDiscoveryMatches) {
    // As "udevadm info" shows the module's ports with the program's rule installed, and an
    // unrelated USB serial adapter.
    const std::map<std::string, std::string> atPort = {
        {"DEVNAME", "/dev/ttyACM1"},
        {"SUBSYSTEM", "tty"},
        {"ID_VENDOR_ID", "1e2d"},
        {"ID_MODEL_ID", "00d0"},
        {"ID_MODEL", "ELS62-E"},
        {"ID_USB_INTERFACE_NUM", "02"},
        {"QP715_DESCRIPTION", "Cinterion ELS62 USB Com Port1"},
        {"QP715_FRIENDLY_NAME", "Cinterion ELS62 USB Com Port1"},
    };
    const std::map<std::string, std::string> dataPort = {
        {"DEVNAME", "/dev/ttyACM0"},
        {"ID_USB_INTERFACE_NUM", "00"},
        {"QP715_DESCRIPTION", "Cinterion ELS62 USB Modem"},
        {"QP715_FRIENDLY_NAME", "Cinterion ELS62 USB Modem"},
        {"QP715_CLASS", "modem"},
    };
    const std::map<std::string, std::string> adapter = {
        {"DEVNAME", "/dev/ttyUSB0"},
        {"ID_MODEL", "FT232R_USB_UART"},
        {"ID_MODEL_FROM_DATABASE", "FT232 Serial (UART) IC"},
    };
    const std::map<std::string, std::string> bare = {{"DEVNAME", "/dev/ttyACM5"}};

    // The adapter comes first, so the finder must pass over it on its properties, not on its
    // position.
    CListedDevices devices({DeviceFromUdevProperties(adapter), DeviceFromUdevProperties(dataPort),
                            DeviceFromUdevProperties(atPort), DeviceFromUdevProperties(bare)});
    CModemFinder finder(devices);
    const auto modem = finder.FindModem();
    ASSERT_TRUE(modem);
    EXPECT_EQ(modem->GetPortName(), "/dev/ttyACM1");
    // The modem's name comes from the data port's description, the port marked with the modem
    // class, not from the AT port it opens.
    EXPECT_EQ(modem->m_strDeviceName, "Cinterion ELS62 USB Modem");
    // Descriptions follow list order. The adapter falls back to ID_MODEL_FROM_DATABASE, and the
    // bare device gives an empty string.
    EXPECT_EQ(finder.m_arrDescriptions,
              (std::vector<std::string>{"FT232 Serial (UART) IC", "Cinterion ELS62 USB Modem",
                                        "Cinterion ELS62 USB Com Port1", ""}));
    EXPECT_FALSE(DeviceFromUdevProperties(adapter).isModem);
    EXPECT_FALSE(DeviceFromUdevProperties(bare).description);
}

TEST(UdevDevices, ListingAndWatchingWorkWhereverUdevIs) {
    // This machine has no udev daemon and no USB bus: the list is whatever the kernel shows
    // (often nothing) and the watch starts and stops without delay.
    CUdevDeviceList list;
    for (const DeviceInfo& device : list.Devices()) {
        // Every listed device must carry a port name, whatever the kernel shows.
        EXPECT_TRUE(device.portName);
    }
    // The watch is built, started and destroyed on another thread, so the wait below bounds how
    // long Start may take.
    auto stopped = std::async(std::launch::async, [] {
        CUdevDeviceList devices;
        CUdevDeviceWatch watch([](DeviceEvent, const std::string&) {}, devices);
        watch.Start();
    });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
