#include "dialup/DialUp.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Utf8.h"
#include "dialup/RasErrors.h"
#include "modem/DialUpState.h"
#include "modem/Modem.h"

namespace {

IRasApi* g_ras = nullptr;
std::function<void(const std::string&)> g_showError;
// What the service said when the entry was last written (window's thread): a dial through an
// entry that could not be written says so, not that the entry is missing.
unsigned g_entryError = 0;

// How long a hang-up waits for the service to release the connection's port. RAS tells of the
// release only through the connection's status, which answers ERROR_INVALID_HANDLE once the port
// is free: as RAS's documentation says, it is asked again and again until then, here every
// kReleasePoll and for kReleaseLimit at most.
constexpr auto kReleaseLimit = std::chrono::seconds(3);
constexpr auto kReleasePoll = std::chrono::milliseconds(50);

// The hang-ups whose release is awaited, each on a thread of its own.
std::mutex g_releaseMutex;
std::vector<std::jthread> g_releaseThreads;
int g_releasesPending = 0;
int g_reportsPending = 0;  // of them, the user's hang-ups, whose end the window awaits

void ShowError(const std::string& text) {
    if (g_showError) {
        g_showError(text);
    }
}

void PostToWindow(unsigned state, unsigned error) {
    if (IModemEventTarget* window = g_pNotifyWnd.load()) {
        window->PostRasDialEvent(state, error);
    }
}

bool Released(HRASCONN handle) {
    unsigned state = 0;
    return RasApi().GetConnectStatus(handle, &state) == ERROR_INVALID_HANDLE;
}

// Once the service has released the connection (or the wait is over), RASCS_Disconnected goes to
// the window if report says so.
void AwaitRelease(HRASCONN handle, bool report) {
    if (Released(handle)) {
        if (report) {
            PostToWindow(RASCS_Disconnected, 0);
        }
        return;
    }
    std::lock_guard lock(g_releaseMutex);
    if (g_releasesPending == 0) {
        g_releaseThreads.clear();  // all ended: joined at once
    }
    ++g_releasesPending;
    g_reportsPending += report ? 1 : 0;
    g_releaseThreads.emplace_back([handle, report] {
        const auto deadline = std::chrono::steady_clock::now() + kReleaseLimit;
        while (!Released(handle) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kReleasePoll);
        }
        {
            std::lock_guard done(g_releaseMutex);
            --g_releasesPending;  // before the notice, after which a dial may come at once
            g_reportsPending -= report ? 1 : 0;
        }
        if (report) {
            PostToWindow(RASCS_Disconnected, 0);
        }
    });
}

bool ReportPending() {
    std::lock_guard lock(g_releaseMutex);
    return g_reportsPending > 0;
}

void ShowRasError(unsigned code) {
    ShowError(DialUpErrorText(code));
}

// Hangs up the connection in g_hRasConn, if there is one, and forgets it.
void ReleaseConnection() {
    if (const HRASCONN handle = g_hRasConn.exchange(kNoRasConn); handle != kNoRasConn) {
        if (RasApi().HangUp(handle) == 0) {
            AwaitRelease(handle, false);
        }
    }
}

}  // namespace

bool InstallRasApi(IRasApi* ras) {
    if (ras != nullptr && g_ras != nullptr && g_ras != ras) {
        return false;
    }
    if (ras == nullptr) {
        FinishHangUps();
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

std::string DialUpErrorText(unsigned code) {
    return RasApi().GetErrorString(code).value_or("The dial-up service reported error " +
                                                  std::to_string(code) + ".");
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
    g_entryError = RasApi().SetEntryProperties(kPhonebookEntryName, entry);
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
    if (g_entryError != 0) {
        ShowError("The dial-up entry " + entryName +
                  " could not be written: " + DialUpErrorText(g_entryError));
        return false;
    }
    if (ReportPending()) {
        return false;  // the window shows "Disconnecting" until the port is free
    }
    FinishHangUps();  // a failed or cancelled dial's port, a moment at most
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
    const HRASCONN handle = g_hRasConn;
    if (RasApi().HangUp(handle) == 0) {
        HRASCONN expected = handle;
        g_hRasConn.compare_exchange_strong(expected, kNoRasConn);
        // The monitor may find the connection gone at the same moment: whoever takes the
        // connection over reports its end, so that it is reported once.
        AwaitRelease(handle, g_bRasConnected.exchange(0) != 0);
    }
}

void FinishHangUps() {
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(g_releaseMutex);
        threads.swap(g_releaseThreads);
    }
    threads.clear();  // each ends within kReleaseLimit
}

std::optional<RasStatistics> FindConnectionAgain() {
    if (g_hRasConn != kNoRasConn) {
        return std::nullopt;
    }
    const HRASCONN handle = RasApi().FindConnection(kPhonebookEntryName);
    unsigned state = 0;
    if (handle == kNoRasConn || RasApi().GetConnectStatus(handle, &state) != 0 ||
        state != RASCS_Connected) {
        return std::nullopt;
    }
    RasStatistics statistics;
    RasApi().GetConnectionStatistics(handle, &statistics);
    g_hRasConn = handle;
    g_bRasDialing = 0;
    g_bRasConnected = 1;
    return statistics;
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
