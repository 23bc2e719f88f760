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
inline constexpr const char* kValueNotifyMessage = "NOTIFYMESSAGE";
inline constexpr const char* kValueNotifyAllowance = "NOTIFYALLOWANCE";
inline constexpr const char* kNotifyOff = "NO";
inline constexpr const char* kNotifyOn = "YES";
// Address that the APN trial pings through the module; empty means the default.
inline constexpr const char* kValuePingTarget = "PINGTARGET";
inline constexpr const char* kDefaultPingTarget = "8.8.8.8";

// The data allowance per billing period (all in "CONFIG"): "ALLOWANCE" 1 on, 0 off; the volume
// in bytes as a decimal text (64-bit); the period's first day of the month (1 to 31, a day past
// the month's end meaning its last day); "ALLOWANCERECEIVED" 1 when only received bytes count;
// the warning level in percent; "ALLOWANCEHANGUP" 1 to hang up at the limit. What has been told
// in the period that "ALLOWANCEPERIOD" starts (its day, as the History counts days) is kept in
// "ALLOWANCETOLD" (kToldWarning, kToldLimit, kToldConnectAnyway).
inline constexpr const char* kValueAllowance = "ALLOWANCE";
inline constexpr const char* kValueAllowanceBytes = "ALLOWANCEBYTES";
inline constexpr const char* kValueAllowanceDay = "ALLOWANCEDAY";
inline constexpr const char* kValueAllowanceReceived = "ALLOWANCERECEIVED";
inline constexpr const char* kValueAllowanceWarning = "ALLOWANCEWARNING";
inline constexpr const char* kValueAllowanceHangUp = "ALLOWANCEHANGUP";
inline constexpr const char* kValueAllowancePeriod = "ALLOWANCEPERIOD";
inline constexpr const char* kValueAllowanceTold = "ALLOWANCETOLD";

// The APN settings in use and whether they are known to work for the SIM in "CCID".
inline constexpr const char* kSectionApn = "APN";
inline constexpr const char* kValuePass = "PASS";
inline constexpr const char* kValueApn = "APN";
inline constexpr const char* kValueUser = "USR";
inline constexpr const char* kValuePassword = "PWD";  // only through Load/SaveStoredPassword
inline constexpr const char* kValueCcid = "CCID";

// The USSD codes the user sent last with a SIM, the latest first, separated by blanks: one value
// per SIM, named by its ICCID.
inline constexpr const char* kSectionUssdCodes = "USSD";
