#include "dialup/DialUp.h"

#include "dialup/DialUpState.h"
#include "modem/Modem.h"

namespace {

IRasApi* g_ras = nullptr;
std::function<void(const std::string&)> g_showError;

// Error of a dial whose user name or password is longer than the dial record takes.
constexpr unsigned kErrorFieldTooLong = 87;  // the platform's "invalid parameter"

void ShowRasError(unsigned code) {
    const auto text = code == kErrorFieldTooLong
                          ? std::optional<std::string>(
                                "The user name or password is too long (at most 256 characters).")
                          : RasApi().GetErrorString(code);
    if (text && g_showError) {
        g_showError(*text);
    }
}

void PostToWindow(unsigned state, unsigned error) {
    if (IModemEventTarget* window = g_pNotifyWnd.load()) {
        window->PostRasDialEvent(state, error);
    }
}

}  // namespace

void InstallRasApi(IRasApi* ras) {
    g_ras = ras;
}

IRasApi& RasApi() {
    return *g_ras;
}

void InstallErrorBox(std::function<void(const std::string& text)> show) {
    g_showError = std::move(show);
}

void CModem::CreatePhonebookEntry() {
    RasEntry entry;
    entry.options =
        RasEntry::kNetworkLogon | RasEntry::kSwCompression | RasEntry::kRemoteDefaultGateway;
    entry.options2 = RasEntry::kDontNegotiateMultilink;
    entry.localPhoneNumber = "*99#";
    entry.netProtocols = RasEntry::kProtocolIp | RasEntry::kProtocolIpv6;
    entry.framingProtocol = RasEntry::kFramingPpp;
    entry.idleDisconnectSeconds = RasEntry::kIdleDisconnectDisabled;
    entry.deviceType = "modem";
    entry.deviceName = m_strDeviceName;
    RasApi().SetEntryProperties(kPhonebookEntryName, entry);  // a failure shows at the dial
}

bool CModem::Connect(const std::string& entryName, const std::string& userName,
                     const std::string& password) {
    return DialEntry(entryName, userName, password);
}

bool DialEntry(const std::string& entryName, const std::string& userName,
               const std::string& password) {
    if (entryName.size() > kRasMaxDialField || userName.size() > kRasMaxDialField ||
        password.size() > kRasMaxDialField) {
        ShowRasError(kErrorFieldTooLong);
        return false;
    }
    g_bRasDialing = 1;
    RasDialParams params;
    params.entryName = entryName;
    params.userName = userName;
    params.password = password;
    const unsigned error = RasApi().Dial(params, RasDialCallback, &g_hRasConn);
    if (error != 0) {
        // A handle stored together with the error is released before it is forgotten.
        if (const HRASCONN handle = g_hRasConn.exchange(kNoRasConn); handle != kNoRasConn) {
            RasApi().HangUp(handle);
        }
        ShowRasError(error);
        g_bRasDialing = 0;
        return false;
    }
    return true;
}

void RasDialCallback(unsigned, unsigned state, unsigned error) {
    if (state == RASCS_Connected) {
        g_bRasConnected = 1;
        g_bRasDialing = 0;
    } else if (state == RASCS_Disconnected) {
        g_bRasConnected = 0;
        g_hRasConn = kNoRasConn;
        g_bRasDialing = 0;
    }
    if (error != 0) {
        if (const HRASCONN handle = g_hRasConn.exchange(kNoRasConn); handle != kNoRasConn) {
            RasApi().HangUp(handle);
        }
        g_bRasDialing = 0;
        g_bRasConnected = 0;
    }
    PostToWindow(state, error);
}

bool CModem::HangUp() {
    if (RasApi().HangUp(g_hRasConn) == 0) {
        g_hRasConn = kNoRasConn;
        g_bRasConnected = 0;
        PostToWindow(RASCS_Disconnected, 0);
    }
    return true;
}

unsigned GetRasConnectState() {
    unsigned state = 0;
    RasApi().GetConnectStatus(g_hRasConn, &state);
    if (g_bRasConnected && state != RASCS_Connected) {
        // Gone without a notice: the line dropped or the modem was pulled out.
        g_bRasConnected = 0;
        g_bRasDialing = 0;
        RasApi().HangUp(g_hRasConn.exchange(kNoRasConn));
        PostToWindow(RASCS_Disconnected, 0);
    }
    return state;
}
