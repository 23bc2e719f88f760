#pragma once

#include <memory>
#include <optional>
#include <ostream>

#include "modem/EHSxModem.h"
#include "stores/RunningConnection.h"
#include "ui/AllowanceWatch.h"
#include "ui/MessageLoop.h"
#include "ui/cli/CliOptions.h"
#include "ui/cli/ModemReport.h"
#include "ui/cli/PinInput.h"
#include "ui/platform/PlatformServices.h"

// The console's stand-in for the window: it finds the modem (or takes the port it is given),
// owns the modem object, runs the message loop on the main thread and prints each message as
// one line in the form asked for; or, for "status", follows the messages until the modem has
// reported and prints the report once.
class CConsoleFrontEnd {
  public:
    CConsoleFrontEnd(CliOptions options, std::ostream& out, std::ostream& err);
    ~CConsoleFrontEnd();

    // Runs until the time is up, Interrupt is called, or the modem ends the run. Returns the
    // exit status.
    int Run();
    // Any thread (the signal watcher): ends Run promptly, a PIN prompt included.
    void Interrupt();

  private:
    // The run follows the modem's events as lines; --status, --messages and --ussd print their
    // own report instead.
    bool FollowsEvents() const {
        return !m_options.status && !m_options.messages && m_options.ussd.empty();
    }
    // Finds (or takes the given port) and starts a new modem object; the reason for the user
    // when there is none or its port cannot be opened.
    std::optional<std::string> OpenModem(const std::string& pin);
    // Tells why the run ends without a modem (for status with --json, in the report too);
    // returns the exit status.
    // qp715-cli --allowance: the report, then the end.
    int PrintAllowance();
    int Fail(const std::string& reason);
    // Hangs up a connection that is up, cancels a dial, then stops and deletes the modem object.
    void CloseModem();
    void OnMessage(const WindowMessage& message);
    // The message's line in the form asked for, if it has one; nothing while a status is taken.
    void PrintEvent(const WindowMessage& message);
    void OnModemEvent(const WindowMessage& message);
    void OnDeviceChange(unsigned event, const std::string& port);
    // --ussd: prints the answer (a question's session is ended: nobody here replies) or why
    // none came, and ends the run.
    void OnUssdAnswer(const WindowMessage& message);
    // The connection's History record, as the window keeps it: begun when the connection comes
    // up, its totals followed, written once when it ends, whichever way.
    void FollowTrafficRecord(const WindowMessage& message);

    // The event stream's line for a level of the data allowance reached just now, if one was.
    void PrintAllowanceLevel();
    // Starts the modem again with the PIN it asked for: the one given, else one typed on the
    // terminal.
    void ReopenWithPin();

    CliOptions m_options;  // its pin once given or typed
    std::ostream& m_out;
    std::ostream& m_err;
    CMessageLoop m_loop;
    CPinPrompt m_pinPrompt;  // interrupted when the run is to end
    CPlatformServices m_services;
    std::unique_ptr<CEHSxModem> m_pModem;
    std::string m_dataPort;  // the dial-up port of the modem object, for its removal notice
    std::string m_userName;
    bool m_bPinUsed = false;
    bool m_bReopenPending = false;  // the modem is about to start again with the PIN
    ModemReport m_report;
    int m_exitStatus = 0;
    CRunningConnection m_connection;
    std::optional<std::vector<InboxMessage>> m_inbox;  // --messages: once read
    bool m_bUssdSent = false;
    bool m_bUssdEnded = false;
    // The data allowance as the window follows it, for the event stream.
    CAllowanceWatch m_allowance{[this] { m_loop.PostMessage({WM_ALLOWANCE_READ}); }};
};
