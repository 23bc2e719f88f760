/*
 * Reads a named phone-book entry back from RAS into the program's own entry fields, using the
 * record size RAS reports for its default entry; a failed read gives no entry.
 */
#include "tests/win32/PhonebookEntry.h"

#include <windows.h>

#include <ras.h>

#include <vector>

#include "base/win32/WideText.h"

unsigned DefaultEntrySize() {
    DWORD size = 0;
    ::RasGetEntryPropertiesW(nullptr, L"", nullptr, &size, nullptr, nullptr);
    return size;
}

std::optional<StoredEntry> ReadPhonebookEntry(const std::string& name) {
    const std::wstring wide = Wide(name);
    DWORD size = DefaultEntrySize();
    // At least a whole RASENTRYW, so the fields read below stay inside the buffer even if RAS
    // reports less.
    std::vector<BYTE> record(std::max<std::size_t>(size, sizeof(RASENTRYW)));
    auto* fields = reinterpret_cast<RASENTRYW*>(record.data());
    // RAS takes dwSize as the record layout it fills.
    fields->dwSize = size;
    if (::RasGetEntryPropertiesW(nullptr, wide.c_str(), fields, &size, nullptr, nullptr) != 0) {
        return std::nullopt;
    }
    StoredEntry stored;
    stored.type = fields->dwType;
    stored.entry.options = fields->dwfOptions;
    stored.entry.options2 = fields->dwfOptions2;
    stored.entry.localPhoneNumber = Narrow(fields->szLocalPhoneNumber);
    stored.entry.netProtocols = fields->dwfNetProtocols;
    stored.entry.framingProtocol = fields->dwFramingProtocol;
    stored.entry.idleDisconnectSeconds = fields->dwIdleDisconnectSeconds;
    stored.entry.deviceType = Narrow(fields->szDeviceType);
    stored.entry.deviceName = Narrow(fields->szDeviceName);
    return stored;
}
