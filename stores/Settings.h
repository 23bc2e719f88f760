#pragma once

// Names of the per-user settings.

// Auto Start: "YES" means on, every other text off.
inline constexpr const char* kSectionConfig = "CONFIG";
inline constexpr const char* kValueAutoConnect = "AUTOCONNECT";
inline constexpr const char* kAutoConnectOn = "YES";
inline constexpr const char* kAutoConnectOff = "NO";
// "YES" once the user has been told that the desktop has no notification area.
inline constexpr const char* kValueNoTrayTold = "NOTRAYTOLD";
inline constexpr const char* kTold = "YES";
// Desktop notifications of each kind: "NO" means off, every other text on.
inline constexpr const char* kValueNotifyConnected = "NOTIFYCONNECTED";
inline constexpr const char* kValueNotifyDropped = "NOTIFYDROPPED";
inline constexpr const char* kNotifyOff = "NO";
inline constexpr const char* kNotifyOn = "YES";
// Address that the APN trial pings through the module; empty means the default.
inline constexpr const char* kValuePingTarget = "PINGTARGET";
inline constexpr const char* kDefaultPingTarget = "8.8.8.8";

// The APN settings in use and whether they are known to work for the SIM in "CCID".
inline constexpr const char* kSectionApn = "APN";
inline constexpr const char* kValuePass = "PASS";
inline constexpr const char* kValueApn = "APN";
inline constexpr const char* kValueUser = "USR";
inline constexpr const char* kValuePassword = "PWD";  // only through Load/SaveStoredPassword
inline constexpr const char* kValueCcid = "CCID";
