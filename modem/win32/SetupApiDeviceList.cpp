#include "modem/win32/SetupApiDeviceList.h"

#include <windows.h>

#include <setupapi.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>

#include "base/win32/WideText.h"
#include "modem/win32/DeviceInterfaces.h"

namespace {

// A device information set, destroyed with the object.
class CDeviceSet {
  public:
    CDeviceSet(const GUID& guid, DWORD flags)
        : m_set(::SetupDiGetClassDevsW(&guid, nullptr, nullptr, flags)) {}
    ~CDeviceSet() {
        if (Valid()) {
            ::SetupDiDestroyDeviceInfoList(m_set);
        }
    }
    CDeviceSet(const CDeviceSet&) = delete;
    CDeviceSet& operator=(const CDeviceSet&) = delete;

    bool Valid() const { return m_set != INVALID_HANDLE_VALUE; }
    HDEVINFO Get() const { return m_set; }

  private:
    HDEVINFO m_set;
};

// UTF-16 units as they were stored, up to the first zero or the end of the value.
std::string TextOf(const std::vector<BYTE>& bytes) {
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    text.resize(std::wcslen(text.c_str()));
    return Narrow(text);
}

// The property's value whole, if it has one of the types.
std::optional<std::vector<BYTE>> PropertyValue(HDEVINFO set, SP_DEVINFO_DATA& device,
                                               DWORD property, std::initializer_list<DWORD> types) {
    DWORD size = 0;
    ::SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr, nullptr, 0, &size);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<BYTE> bytes(size);
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, bytes.data(), size,
                                             &size) ||
        std::find(types.begin(), types.end(), type) == types.end()) {
        return std::nullopt;
    }
    bytes.resize(std::min<std::size_t>(size, bytes.size()));
    return bytes;
}

std::optional<std::string> Property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    const auto bytes = PropertyValue(set, device, property, {REG_SZ, REG_EXPAND_SZ});
    return bytes ? std::optional(TextOf(*bytes)) : std::nullopt;
}

// The USB function named by the first of the device's hardware ids that names one.
std::optional<UsbFunction> UsbFunctionOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
    const auto bytes = PropertyValue(set, device, SPDRP_HARDWAREID, {REG_MULTI_SZ});
    if (!bytes) {
        return std::nullopt;
    }
    // Texts one after the other, each ending in a zero; the list ends in an empty one (or,
    // unterminated, with the value).
    std::wstring ids(bytes->size() / sizeof(wchar_t), L'\0');
    std::memcpy(ids.data(), bytes->data(), ids.size() * sizeof(wchar_t));
    for (std::size_t at = 0; at < ids.size() && ids[at] != L'\0';) {
        const std::size_t end = std::min(ids.find(L'\0', at), ids.size());
        if (auto function = UsbFunctionOfHardwareId(Narrow(ids.substr(at, end - at)))) {
            return function;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> InstanceId(HDEVINFO set, SP_DEVINFO_DATA& device) {
    DWORD size = 0;
    ::SetupDiGetDeviceInstanceIdW(set, &device, nullptr, 0, &size);
    std::wstring id(size, L'\0');
    if (size == 0 || !::SetupDiGetDeviceInstanceIdW(set, &device, id.data(), size, &size)) {
        return std::nullopt;
    }
    id.resize(std::wcslen(id.c_str()));
    return Narrow(id);
}

// The REG_SZ "PortName" of the device's hardware key. found tells whether the key opened.
std::optional<std::string> PortName(HDEVINFO set, SP_DEVINFO_DATA& device, bool* keyOpened) {
    HKEY key =
        ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    *keyOpened = key != INVALID_HANDLE_VALUE;
    if (!*keyOpened) {
        return std::nullopt;
    }
    std::optional<std::string> port;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key, L"PortName", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ && size > 0) {
        std::vector<BYTE> bytes(size);
        if (::RegQueryValueExW(key, L"PortName", nullptr, &type, bytes.data(), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            bytes.resize(std::min<std::size_t>(size, bytes.size()));
            port = TextOf(bytes);
        }
    }
    ::RegCloseKey(key);
    return port;
}

template <typename Visit>
void ForEachDevice(const CDeviceSet& set, Visit visit) {
    if (!set.Valid()) {
        return;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set.Get(), index, &device); ++index) {
        visit(device);
    }
}

}  // namespace

std::vector<DeviceInfo> CSetupApiDeviceList::Devices() {
    std::vector<DeviceInfo> devices;
    std::map<std::string, std::size_t> byInstance;  // where each port device is in devices
    // With DIGCF_ALLCLASSES the class does not filter: every present device is looked at.
    const CDeviceSet all(kComPortInterface, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    ForEachDevice(all, [&](SP_DEVINFO_DATA& device) {
        bool keyOpened = false;
        auto port = PortName(all.Get(), device, &keyOpened);
        auto usb = UsbFunctionOf(all.Get(), device);
        if (!port && !usb) {
            return;  // neither a port nor a USB device's function
        }
        DeviceInfo info;
        info.portName = std::move(port);
        info.usb = usb;
        info.description = Property(all.Get(), device, SPDRP_DEVICEDESC);
        info.friendlyName = Property(all.Get(), device, SPDRP_FRIENDLYNAME);
        if (const auto id = InstanceId(all.Get(), device)) {
            byInstance[*id] = devices.size();
        }
        devices.push_back(std::move(info));
    });
    // The modem-class devices: the same device when it was listed as a port already.
    const CDeviceSet modems(kModemInterface, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ForEachDevice(modems, [&](SP_DEVINFO_DATA& device) {
        bool keyOpened = false;
        auto port = PortName(modems.Get(), device, &keyOpened);
        if (!keyOpened) {
            return;  // a device without its hardware key is not read
        }
        const auto id = InstanceId(modems.Get(), device);
        const auto listed = id ? byInstance.find(*id) : byInstance.end();
        DeviceInfo& info =
            listed != byInstance.end() ? devices[listed->second] : devices.emplace_back();
        info.isModem = true;
        info.friendlyName = Property(modems.Get(), device, SPDRP_FRIENDLYNAME);
        if (!info.portName) {
            info.portName = std::move(port);
        }
        if (!info.usb) {
            info.usb = UsbFunctionOf(modems.Get(), device);
        }
    });
    return devices;
}
