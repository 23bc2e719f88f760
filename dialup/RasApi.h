#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "dialup/RasRecords.h"
#include "modem/DialUpState.h"

// The dial-up service as the system uses it: one phone-book entry, one connection at a time.
// On Windows this is RAS itself; elsewhere a backend keeps RAS's order and meaning of the
// notifier's calls, its states and its error codes.

// Connection states reported by the dial notifier (RASCONNSTATE).
enum RASCONNSTATE : unsigned {
    RASCS_OpenPort = 0,
    RASCS_PortOpened = 1,
    RASCS_ConnectDevice = 2,
    RASCS_DeviceConnected = 3,
    RASCS_AllDevicesConnected = 4,
    RASCS_Authenticate = 5,
    RASCS_AuthNotify = 6,
    RASCS_AuthRetry = 7,
    RASCS_AuthCallback = 8,
    RASCS_AuthChangePassword = 9,
    RASCS_AuthProject = 10,
    RASCS_AuthLinkSpeed = 11,
    RASCS_AuthAck = 12,
    RASCS_ReAuthenticate = 13,
    RASCS_Authenticated = 14,
    RASCS_Projected = 18,
    RASCS_SubEntryConnected = 22,
    RASCS_ApplySettings = 24,
    RASCS_Interactive = 0x1000,
    RASCS_RetryAuthentication = 0x1001,
    RASCS_CallbackSetByCaller = 0x1002,
    RASCS_PasswordExpired = 0x1003,
    RASCS_Connected = 0x2000,
    RASCS_Disconnected = 0x2001,
};

// Totals since the connection came up. 64 bits wide: an LTE session passes 4 GiB easily, so a
// backend whose own counters are narrower widens them.
struct RasStatistics {
    std::uint64_t bytesXmited = 0;
    std::uint64_t bytesRcved = 0;
    std::uint64_t connectDurationMs = 0;
};

// Called once per dial step on a thread of the service's own: message (unused), state, error.
using RasDialNotifier = void (*)(unsigned message, unsigned state, unsigned error);

// A backend stops every thread of its own before its destructor returns, so that no notifier
// call reaches a window that is going away.
class IRasApi {
  public:
    virtual ~IRasApi() = default;

    // Writes or replaces the entry in the default phone book. 0 or an error code.
    virtual unsigned SetEntryProperties(const std::string& entryName, const RasEntry& entry) = 0;
    // 0: the dial runs on and reports through the notifier; *handle is set before the first
    // report. Otherwise an error code; *handle may have been set all the same.
    virtual unsigned Dial(const RasDialParams& params, RasDialNotifier notifier,
                          std::atomic<HRASCONN>* handle) = 0;
    // 0: the connection is being released. Also ends a dial that is still under way. Once it
    // has returned, the notifier is not called again for this connection. The port may stay
    // open a moment longer: the connection is released once GetConnectStatus answers
    // ERROR_INVALID_HANDLE for it.
    virtual unsigned HangUp(HRASCONN handle) = 0;
    // 0 and the state, or an error code (the state then reads as 0).
    virtual unsigned GetConnectStatus(HRASCONN handle, unsigned* state) = 0;
    // A connection of the entry that the service still holds although no process of ours
    // dialled it (RAS keeps a connection when the program that dialled it is killed); kNoRasConn
    // when there is none.
    virtual HRASCONN FindConnection(const std::string& entryName) = 0;
    virtual unsigned GetConnectionStatistics(HRASCONN handle, RasStatistics* statistics) = 0;
    // The readable text of an error code; empty when the service has none.
    virtual std::optional<std::string> GetErrorString(unsigned code) = 0;
    // Whether the service can dial through the device of this name (RAS: RasEnumDevices lists a
    // modem of exactly that name).
    virtual bool HasDevice(const std::string& deviceName) = 0;
};
