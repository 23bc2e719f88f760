/*
 * Runs qp715-cli in place of the window. Run sets up the platform services, opens a modem object
 * that reports to the message loop, and feeds each message to OnMessage until time runs out, Quit
 * is called or an interrupt comes. OnMessage first updates the traffic record and the ModemReport.
 * In a plain run it then prints the message as a line; status, messages and USSD runs instead wait
 * for one result and print it after the loop. A SIM asking for its PIN gets a posted reopen
 * message, so the modem object is replaced only from the loop, after the current event. The modem
 * object must go before the loop and services it uses, which CloseModem in Run's paths and in the
 * destructor ensures.
 */
#include "ui/cli/ConsoleFrontEnd.h"

#include <chrono>

#include "base/Utf8.h"
#include "dialup/DialUp.h"
#include "modem/DialUpState.h"
#include "modem/ModemEvents.h"
#include "modem/ModemFinder.h"
#include "stores/AppProfile.h"
#include "stores/CalendarDay.h"
#include "stores/HistoryFile.h"
#include "stores/TrafficHistory.h"
#include "stores/UserNotices.h"
#include "ui/ModemDriver.h"
#include "ui/cli/AllowanceReport.h"
#include "ui/cli/EventLine.h"
#include "ui/cli/JsonText.h"
#include "ui/cli/PinInput.h"
#include "ui/cli/ReadableText.h"

CConsoleFrontEnd::CConsoleFrontEnd(CliOptions options, std::ostream& out, std::ostream& err)
    : m_options(std::move(options)), m_out(out), m_err(err), m_services(m_options.profile) {
    // While this object lives, texts meant for the window's error box go to err with the program's
    // prefix.
    InstallErrorBox([this](const std::string& text) { m_err << "qp715-cli: " << text << "\n"; });
}

CConsoleFrontEnd::~CConsoleFrontEnd() {
    // The modem object's threads report to the loop and use the services: they go first.
    CloseModem();
    // Removed only after the modem is closed, so the box no longer writes to this object's streams
    // once it is gone.
    InstallErrorBox(nullptr);
}

void CConsoleFrontEnd::Interrupt() {
    // The prompt is interrupted first: a PIN read that blocks the loop's thread returns, and the
    // loop can then act on Quit.
    m_pinPrompt.Interrupt();
    m_loop.Quit();
}

int CConsoleFrontEnd::Run() {
    std::string error;
    const ServiceOptions services{m_options.simulate, m_options.scenario, m_options.dataPort,
                                  m_options.pppdWithSimulator};
    // A failed set-up is told on err, and its kind becomes the exit status through ExitStatus.
    const auto setUp = m_services.SetUp(services, m_loop, &error);
    if (setUp != CPlatformServices::SetUpResult::Ok) {
        m_err << "qp715-cli: " << error << "\n";
        return CPlatformServices::ExitStatus(setUp);
    }
    // The allowance report needs only the profile and the History file, so no modem is opened for
    // it.
    if (m_options.allowance) {
        return PrintAllowance();
    }
    if (!m_services.RunningSimulatorPort().empty()) {
        m_err << "qp715-cli: using the running els62-sim on " << m_services.RunningSimulatorPort()
              << "\n";
    }
    // Settings are loaded only when events are printed, because PrintAllowanceLevel prints nothing
    // otherwise.
    if (FollowsEvents()) {
        m_allowance.LoadSettings();
    }
    // The first start sends no PIN; a SIM that asks for one is answered later through
    // ReopenWithPin.
    if (const auto failure = OpenModem({})) {
        return Fail(*failure);
    }
    // --seconds wins when it is 0 or more; otherwise status and messages wait kStatusSeconds, a
    // USSD code kUssdSeconds, and a plain run has no deadline. For example, status without
    // --seconds ends after 20 seconds unless the report completes first.
    const int seconds = m_options.seconds >= 0                   ? m_options.seconds
                        : m_options.status || m_options.messages ? kStatusSeconds
                        : !m_options.ussd.empty()                ? kUssdSeconds
                                                                 : -1;
    const auto handler = [this](const WindowMessage& message) { OnMessage(message); };
    m_loop.Run(handler, seconds < 0
                            ? std::chrono::steady_clock::time_point::max()
                            : std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
    if (m_options.status) {
        // The report as it stands, before the close's hang-up changes it.
        if (!m_report.heard) {
            CloseModem();
            return Fail("the modem did not answer within " + std::to_string(seconds) + " seconds");
        }
        // The JSON status needs its own newline; the readable one is written as it comes.
        m_out << (m_options.form == CliForm::Json
                      ? JsonStatus(m_report, std::nullopt, std::chrono::system_clock::now()) + "\n"
                      : ReadableStatus(m_report))
              << std::flush;
    }
    if (m_options.messages || !m_options.ussd.empty()) {
        // A result counts only if it arrived before the loop ended; it is read before CloseModem.
        const bool done = m_inbox.has_value() || m_bUssdEnded;
        CloseModem();
        if (!done) {
            return Fail(std::string(m_options.messages ? "the messages were not read"
                                                       : "no USSD answer came") +
                        " within " + std::to_string(seconds) + " seconds");
        }
        if (m_inbox) {
            m_out << (m_options.form == CliForm::Json ? JsonMessages(*m_inbox) + "\n"
                                                      : ReadableMessages(*m_inbox))
                  << std::flush;
        }
        // May already be 1 from a failed USSD answer or a failed reopen.
        return m_exitStatus;
    }
    CloseModem();
    // Print what the close posted: the end of a connection, posted once its port is released.
    FinishHangUps();
    // The same handler runs over the queued messages without waiting, so their lines are printed
    // before Run returns.
    m_loop.DispatchPending(handler);
    m_connection.End(GetLocalTime());
    return m_exitStatus;
}

int CConsoleFrontEnd::PrintAllowance() {
    AllowanceReport report;
    report.settings = LoadAllowance(AppProfile());
    report.today = DayNumberOf(Today());
    report.period = PeriodOf(report.today, report.settings.startDay);
    // The used amount is summed only when the allowance is enabled; otherwise report.used keeps
    // its initial value.
    if (report.settings.enabled) {
        // A History that cannot be read counts as none: nothing is used.
        if (const auto reading = ReadHistoryFile(HistoryFile())) {
            report.used = UsedInPeriod(reading->index, report.period, report.settings.receivedOnly);
        }
    }
    m_out << (m_options.form == CliForm::Json
                  ? JsonAllowance(report, std::chrono::system_clock::now()) + "\n"
                  : ReadableAllowance(report))
          << std::flush;
    return 0;
}

int CConsoleFrontEnd::Fail(const std::string& reason) {
    m_err << "qp715-cli: " << reason << "\n";
    // A JSON status still writes one object to out, with every section null and the reason as its
    // error, so a program reading out gets a line on failure too.
    if (m_options.status && m_options.form == CliForm::Json) {
        m_out << JsonStatus(m_report, reason, std::chrono::system_clock::now()) << std::endl;
    }
    return 1;
}

// Without --port, the finder picks the modem, and its dial-up data port comes from the device
// list. With --port, both ports come from the options. The PIN is set before Start, so the start
// can send it.
std::optional<std::string> CConsoleFrontEnd::OpenModem(const std::string& pin) {
    if (m_options.port.empty()) {
        CModemFinder finder(m_services.Devices());
        m_pModem = finder.FindModem();
        if (!m_pModem) {
            // A module that is plugged in but not found as a modem is reported as a missing
            // driver, not as no modem.
            return finder.ModulePluggedIn() ? kModemDriverMissing : "No Modem Found!!";
        }
        // --connect needs a dial-up device; a modem without one is dropped and reported as a
        // missing driver.
        if (m_options.connect && !HasDialUpDevice(*m_pModem)) {
            m_pModem.reset();
            return kModemDriverMissing;
        }
        m_dataPort = FindPortOfModemDevice(m_services.Devices(), m_pModem->m_strDeviceName);
    } else {
        m_pModem = std::make_unique<CEHSxModem>(m_options.port, MakeSerialPort());
        m_dataPort = m_options.dataPort;
    }
    m_pModem->m_strSimPin = pin;
    m_report.port = m_pModem->GetPortName();
    if (!m_pModem->Start(&m_loop)) {
        // m_bPortInUse separates a port held by another program from one that cannot be opened at
        // all.
        return std::string(m_pModem->m_bPortInUse ? "another program uses" : "cannot open") +
               " the modem port " + m_pModem->GetPortName();
    }
    return std::nullopt;
}

void CConsoleFrontEnd::CloseModem() {
    // Does nothing without a modem object, so the calls in Run and the one in the destructor can
    // follow each other.
    if (m_pModem) {
        CloseConnection();
        m_pModem->Stop();
        m_pModem.reset();
    }
}

void CConsoleFrontEnd::OnMessage(const WindowMessage& message) {
    // The loop's own messages (reopen, notice, allowance read) are handled and return before the
    // report sees them.
    if (message.message == WM_REOPEN_MODEM) {
        ReopenWithPin();
        return;
    }
    if (message.message == WM_USER_NOTICE) {
        m_err << "qp715-cli: " << UserNoticeText(static_cast<UserNotice>(message.code)) << "\n";
        return;
    }
    if (message.message == WM_ALLOWANCE_READ) {
        m_allowance.OnReadingDone();
        PrintAllowanceLevel();
        return;
    }
    // Before the line: a connection's line comes when its journal is written.
    FollowTrafficRecord(message);
    m_report.Follow(message);
    // A RAS dial event with a nonzero value carries the dial error's number.
    const bool dialFailed = message.message == WM_RASDIAL_EVENT && message.value != 0;
    if (dialFailed) {
        // What the window shows in its error box.
        const auto error = static_cast<unsigned>(message.value);
        // Stored before PrintEvent so the readable and JSON lines carry the reason.
        m_report.linkReason =
            RasApi().GetErrorString(error).value_or("dial-up error " + std::to_string(error));
    }
    PrintEvent(message);
    if (dialFailed) {
        m_err << "qp715-cli: " << m_report.linkReason << "\n";
    }
    // Each statistics tick can take the used total across an allowance level.
    if (message.message == WM_MODEM_EVENT && message.code == MODEM_EVENT_STATISTICS) {
        PrintAllowanceLevel();
    }
    if (message.message == WM_MODEM_EVENT) {
        OnModemEvent(message);
    } else if (message.message == WM_DEVICECHANGE) {
        OnDeviceChange(static_cast<unsigned>(message.code), message.text.value_or(""));
    }
    // A status run ends as soon as the report is complete, but not while a reopen is pending, so
    // the report comes from the modem that was restarted with the PIN.
    if (m_options.status && !m_bReopenPending && m_report.Complete(m_options.connect)) {
        m_loop.Quit();
    }
}

void CConsoleFrontEnd::PrintEvent(const WindowMessage& message) {
    if (!FollowsEvents()) {
        return;  // the report, the messages or the answer come on their own
    }
    std::optional<std::string> line;
    // The Events form has a line for every message; the readable and JSON forms may have none for
    // a message that tells nothing on its own.
    switch (m_options.form) {
        case CliForm::Events:
            line = FormatEventLine(message);
            break;
        case CliForm::Readable:
            line = ReadableEventLine(message, m_report);
            break;
        case CliForm::Json:
            line = JsonEventLine(message, m_report, std::chrono::system_clock::now());
            break;
    }
    if (line) {
        m_out << *line << std::endl;
    }
}

void CConsoleFrontEnd::OnModemEvent(const WindowMessage& message) {
    // The user name is kept from its own event, because the dial starts on the password event and
    // needs both. It dials only with --connect and while no RAS dial is up or under way.
    if (message.code == MODEM_EVENT_USER_NAME) {
        m_userName = message.text.value_or("");
    } else if (message.code == MODEM_EVENT_PASSWORD && m_options.connect && !g_bRasConnected &&
               !g_bRasDialing) {
        m_pModem->Connect(kPhonebookEntryName, m_userName, message.text.value_or(""));
    } else if (message.code == MODEM_EVENT_MESSAGES) {
        // The start has settled: the messages are in, and a USSD code may go.
        if (m_options.messages) {
            m_inbox = m_pModem->Inbox();
            m_loop.Quit();
        } else if (!m_options.ussd.empty() && !m_bUssdSent) {
            m_bUssdSent = m_pModem->SendUssd(m_options.ussd);
        }
    } else if (!m_options.ussd.empty() && (message.code == MODEM_EVENT_USSD_ANSWER ||
                                           message.code == MODEM_EVENT_USSD_QUESTION ||
                                           message.code == MODEM_EVENT_USSD_FAILED)) {
        OnUssdAnswer(message);
    } else if (message.code == MODEM_EVENT_NO_SIM && !m_options.status) {
        m_exitStatus = 3;
        m_loop.Quit();
    } else if (message.code == MODEM_EVENT_PIN_REQUIRED) {
        // A PIN was already sent and the SIM still asks: no further reopen is posted, so a refused
        // PIN is not sent again and again.
        if (m_bPinUsed) {
            m_err << "qp715-cli: the SIM needs its PIN; the PIN given was refused\n";
        } else if (m_options.status && m_options.pin.empty()) {
            // The report says so; a status asks nobody.
        } else if (m_options.pin.empty() && !CPinPrompt::Available()) {
            m_err << "qp715-cli: the SIM needs a PIN (use --pin-file, or run on a terminal)\n";
        } else {
            // As the window does: a new modem object whose start sends the PIN, once this sent
            // event has been handled and its reader no longer waits.
            m_bReopenPending = true;
            m_loop.PostMessage({WM_REOPEN_MODEM, 0, 0, std::nullopt});
        }
    }
}

void CConsoleFrontEnd::OnUssdAnswer(const WindowMessage& message) {
    // Any answer, question or failure ends the run; a failure also sets exit status 1.
    m_bUssdEnded = true;
    m_loop.Quit();
    const std::string text = message.text.value_or("");
    if (message.code == MODEM_EVENT_USSD_FAILED) {
        m_err << "qp715-cli: USSD: " << text << "\n";
        if (m_options.form == CliForm::Json) {
            m_out << *JsonEventLine(message, m_report, std::chrono::system_clock::now())
                  << std::endl;
        }
        m_exitStatus = 1;
        return;
    }
    if (message.code == MODEM_EVENT_USSD_QUESTION) {
        m_pModem->CancelUssd();  // nobody here to reply
    }
    if (m_options.form == CliForm::Json) {
        m_out << *JsonEventLine(message, m_report, std::chrono::system_clock::now()) << std::endl;
    } else {
        // Control characters in the answer show as '?'.
        m_out << DisplayLines(text, "", '?') << std::flush;
    }
}

void CConsoleFrontEnd::ReopenWithPin() {
    // Cleared first, so a status run can end again once the new modem has reported.
    m_bReopenPending = false;
    if (m_options.pin.empty()) {
        const auto typed = m_pinPrompt.Ask(m_err);
        if (!typed) {
            m_err << "qp715-cli: the SIM needs a PIN; none was typed\n";
            return;
        }
        // Kept in the options, so a reopen after the device comes back sends the same PIN. If
        // nothing is typed, the current modem object stays and the run goes on.
        m_options.pin = *typed;
    }
    m_bPinUsed = true;
    // The old object releases the port before the new one opens it.
    CloseModem();
    if (const auto failure = OpenModem(m_options.pin)) {
        m_err << "qp715-cli: " << *failure << "\n";
        m_exitStatus = 1;
        m_loop.Quit();
    }
}

// A removal is matched on either the data port or the command port. Resetting the report keeps old
// values out of a later status. On arrival, a modem is found again only when none is open and no
// --port was given.
void CConsoleFrontEnd::OnDeviceChange(unsigned event, const std::string& port) {
    // Only the modem in use: another modem coming or going changes nothing here.
    if (event == DBT_DEVICEREMOVECOMPLETE && m_pModem &&
        (port == m_dataPort || port == m_pModem->GetPortName())) {
        // The modem went: its object goes too, and a new one is made when it comes back.
        m_connection.End(GetLocalTime());
        CloseModem();
        m_report = {};
    } else if (event == DBT_DEVICEARRIVAL && !m_pModem && m_options.port.empty()) {
        if (const auto failure = OpenModem(m_options.pin); failure && m_pModem) {
            m_err << "qp715-cli: " << *failure << "\n";
        }
    }
}

void CConsoleFrontEnd::PrintAllowanceLevel() {
    // Look tells whether a level was reached just now; a line is printed only in a run that
    // follows events.
    const AllowanceState state = m_allowance.Look(DayNumberOf(Today()));
    if (state.reached && FollowsEvents()) {
        m_out << AllowanceLevelLine(m_options.form, *state.reached, state.used,
                                    m_allowance.Settings(), std::chrono::system_clock::now())
              << std::endl;
    }
}

// A record opens on RASCS_Connected with value 0 and ends on a disconnect or any dial error. For
// example, a tick with bytesReceived -1 and bytesSent 5000 sets only the sent total.
void CConsoleFrontEnd::FollowTrafficRecord(const WindowMessage& message) {
    if (message.message == WM_RASDIAL_EVENT) {
        if (message.code == RASCS_Connected && message.value == 0) {
            m_connection.Open(GetLocalTime());
        } else if (message.code == RASCS_Disconnected || message.value != 0) {
            m_connection.End(GetLocalTime());
        }
    } else if (message.message == WM_MODEM_EVENT && message.code == MODEM_EVENT_STATISTICS) {
        // A negative total is no total: the one kept stays.
        const ConnectionStatistics& statistics = message.statistics;
        if (statistics.bytesReceived >= 0) {
            m_connection.SetReceived(static_cast<std::uint64_t>(statistics.bytesReceived));
        }
        if (statistics.bytesSent >= 0) {
            m_connection.SetSent(static_cast<std::uint64_t>(statistics.bytesSent));
        }
    }
    // The running connection as the data allowance counts it; none once its record is written.
    GetTrafficHistory().SetRunning(m_connection.SoFar(GetLocalTime()));
}
