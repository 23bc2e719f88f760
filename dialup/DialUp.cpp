#include "dialup/DialUp.h"

#include "base/Utf8.h"
#include "dialup/RasErrors.h"
#include "modem/DialUpState.h"
#include "modem/Modem.h"

namespace {

IRasApi* g_ras = nullptr;
std::function<void(const std::string&)> g_showError;

void ShowRasError(unsigned code) {
    const auto text = RasApi().GetErrorString(code);
    if (text && g_showError) {
        g_showError(*text);
    }
}

// Hangs up the connection in g_hRasConn, if there is one, and forgets it.
void ReleaseConnection() {
    if (const HRASCONN handle = g_hRasConn.exchange(kNoRasConn); handle != kNoRasConn) {
        RasApi().HangUp(handle);
    }
}

void PostToWindow(unsigned state, unsigned error) {
    if (IModemEventTarget* window = g_pNotifyWnd.load()) {
        window->PostRasDialEvent(state, error);
    }
}

}  // namespace

bool InstallRasApi(IRasApi* ras) {
    if (ras != nullptr && g_ras != nullptr && g_ras != ras) {
        return false;
    }
    g_ras = ras;
    return true;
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
    if (!DialEntry(entryName, userName, password)) {
        return false;
    }
    WakeWorker();  // it watches the dial and, once it is up, the connection
    return true;
}

bool DialEntry(const std::string& entryName, const std::string& userName,
               const std::string& password) {
    if (CharacterCount(entryName) > kRasMaxDialField ||
        CharacterCount(userName) > kRasMaxDialField ||
        CharacterCount(password) > kRasMaxDialField) {
        ShowRasError(ERROR_INVALID_PARAMETER);
        return false;
    }
    g_bRasDialing = 1;
    RasDialParams params;
    params.entryName = entryName;
    params.userName = userName;
    params.password = password;
    const unsigned error = RasApi().Dial(params, RasDialCallback, &g_hRasConn);
    if (error != 0) {
        ReleaseConnection();  // a handle stored together with the error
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
        g_hRasConn = kNoRasConn;
        // The end of a connection is reported once: when the monitor or a hang-up has already
        // taken it over, this notice has nothing left to tell.
        const bool wasConnected = g_bRasConnected.exchange(0) != 0;
        const bool wasDialing = g_bRasDialing.exchange(0) != 0;
        if (!wasConnected && !wasDialing && error == 0) {
            return;
        }
    }
    if (error != 0) {
        ReleaseConnection();
        g_bRasDialing = 0;
        g_bRasConnected = 0;
    }
    PostToWindow(state, error);
}

bool CModem::HangUp() {
    HangUpConnection();
    return true;
}

void CloseConnection() {
    if (g_bRasConnected) {
        HangUpConnection();
    } else if (g_bRasDialing.exchange(0) != 0) {
        ReleaseConnection();  // the backend reports nothing more for a cancelled dial
    }
}

void HangUpConnection() {
    HRASCONN handle = g_hRasConn;
    if (RasApi().HangUp(handle) == 0) {
        g_hRasConn.compare_exchange_strong(handle, kNoRasConn);
        // The monitor may find the connection gone at the same moment: whoever takes the
        // connection over reports its end, so that it is reported once.
        if (g_bRasConnected.exchange(0) != 0) {
            PostToWindow(RASCS_Disconnected, 0);
        }
    }
}

unsigned GetRasConnectState() {
    unsigned state = 0;
    RasApi().GetConnectStatus(g_hRasConn, &state);
    // Gone without a notice (the line dropped, the modem was pulled out), unless a hang-up has
    // taken the connection over first.
    if (state != RASCS_Connected && g_bRasConnected.exchange(0) != 0) {
        g_bRasDialing = 0;
        ReleaseConnection();
        PostToWindow(RASCS_Disconnected, 0);
    }
    return state;
}
