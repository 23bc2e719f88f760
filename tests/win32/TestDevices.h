#pragma once

#include <string>
#include <vector>

// The setup classes of the devices a modem's driver installs: its COM ports and its modem.
inline constexpr const char* kPortsClass = "{4D36E978-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* kModemClass = "{4D36E96D-E325-11CE-BFC1-08002BE10318}";

// Devices made in the Wine prefix's device registry through SetupAPI, as a driver's
// installation makes them, and removed with the object.
struct TestDevice {
    std::string instanceId;
    const char* setupClass;       // the setup class's GUID
    std::string description;      // empty: none
    std::string friendlyName;     // empty: none
    std::string portName;         // "PortName" in the hardware key; empty: none
    bool modemInterface = false;  // a member of the modem interface class
};

class CTestDevices {
  public:
    CTestDevices() = default;
    ~CTestDevices() { RemoveAll(); }
    CTestDevices(const CTestDevices&) = delete;
    CTestDevices& operator=(const CTestDevices&) = delete;

    // With the hardware ids, in their order, as the device's bus reports them.
    void Add(const TestDevice& device, const std::vector<std::string>& hardwareIds = {});
    // A port whose description is stored without its terminating zero.
    void AddUnterminated(const std::string& instanceId, const char* setupClass,
                         const std::string& description, const std::string& portName);
    void RemoveAll();
    // Tells the program's device watch of an arrival or a removal of the modem interface class,
    // as the system tells the windows that registered for it (Wine does not for these devices).
    void Announce(bool arrival);
    // The device watch's window; null while there is none.
    static void* WatchWindow();
    // The system's notice to that window, sent from the caller's thread.
    static void AnnounceTo(void* window, bool arrival);

  private:
    std::vector<std::string> m_instances;
};
