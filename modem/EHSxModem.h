#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "modem/Modem.h"
#include "modem/SmsInbox.h"
#include "stores/ApnSearch.h"

// The modem object of the QP-715: the dialogue with its Cinterion ELS62 module. The start
// sends the identification and status commands, the answers become modem events for the
// window, and for a new SIM the dialogue finds a working APN among the built-in candidates,
// proving each with a ping through the module's internet profile 0.
class CEHSxModem : public CModem {
  public:
    // How long the module may take to give a command its final result: far more than any answer
    // takes, so that only a command that will never be answered is given up on.
    static constexpr std::chrono::seconds kCommandLimit{30};
    // Selecting a network (AT+COPS=...) may take minutes on the module.
    static constexpr std::chrono::seconds kNetworkCommandLimit{180};
    // The ping of an APN trial: the module's own 4 echoes of 2 s each, plus a margin.
    static constexpr std::chrono::seconds kPingTrialLimit{20};

    CEHSxModem(std::string portName, std::unique_ptr<ISerialPort> port);

    bool Start(IModemEventTarget* pOwner) override;
    void Stop() override;
    void Poll() override;
    bool NeedsPoll() const override;
    void OnResponseLine(const std::string& line) override;

    // The network's answer to a USSD code may take this long; then the session is cancelled.
    static constexpr std::chrono::seconds kUssdLimit{30};

    // The short messages on the SIM, parts joined, newest first, as last read. Any thread.
    std::vector<InboxMessage> Inbox() const;
    // Deletes a message (the storage places of all its parts), then reads the messages again.
    void DeleteMessage(const std::vector<int>& indexes);
    // Sends a USSD code, or the reply the network waits for. False, with nothing sent, for
    // anything but digits, '*' and '#'. The answer comes as MODEM_EVENT_USSD_ANSWER,
    // MODEM_EVENT_USSD_QUESTION or MODEM_EVENT_USSD_FAILED.
    bool SendUssd(const std::string& code);
    // Ends the USSD session (the network waits for a reply no more).
    void CancelUssd();

    // Tries the next APN candidate of the network, or reports that none is left.
    virtual void FindApn(const std::string& mcc, const std::string& mnc);

    // The ping command of the APN trial for the configured target.
    static std::string PingCommand();
    // Every ping trial's command starts so.
    static constexpr std::string_view kPingCommandPrefix = "AT^SISX=\"Ping\"";
    static bool IsPingCommand(std::string_view command) {
        return command.starts_with(kPingCommandPrefix);
    }

    // Access technology of the serving cell from the last cell-monitor answer: 0 none, 2, 3, 4.
    int m_nRadioTech = 0;
    // A command without a final result within its limit is finished as failed, so that the
    // dialogue goes on; a ping that is not answered in time fails its candidate. Set before the
    // start.
    std::chrono::milliseconds m_commandLimit = kCommandLimit;
    std::chrono::milliseconds m_pingTrialLimit = kPingTrialLimit;
    std::chrono::milliseconds m_ussdLimit = kUssdLimit;

  protected:
    virtual void OnPdpContext(const std::string& line);
    virtual void OnSignalQuality(const std::string& line);
    virtual void OnOperator(const std::string& line);
    virtual void OnIccid(const std::string& line);
    virtual void OnRegistration(const std::string& line);
    virtual void OnRssiIndicator(const std::string& line);
    virtual void OnRevision(const std::string& line);
    virtual void OnImei(const std::string& line);
    virtual void OnManufacturer(const std::string& line);
    virtual void OnModel(const std::string& line);
    virtual void OnHardware(const std::string& line);
    virtual void OnApnNotFound();
    virtual void OnCellMonitor(const std::string& line);
    virtual void OnError(const std::string& line);
    virtual void OnFunctionality(const std::string& line);
    virtual void OnPinRequired(const std::string& line);
    void OnPukRequired(const std::string& line);
    // "^SPIC: <attempts>": how often the code the SIM asks for may still be tried.
    void OnCodeAttempts(const std::string& line);
    void OnPingResult(const std::string& line);

  private:
    // Asks for the messages once the start's commands and the APN's are done: the reading
    // is queued after them, and while the data port dials it waits for the dial to end.
    void WantMessages();
    void ReadMessages();
    // "+CMGL: <index>,..." and the PDU line after it; the listing ends with its OK.
    void OnMessageListed(const std::string& line);
    void OnMessagePdu(const std::string& line);
    void OnMessagesRead();
    // "+CUSD: ..." (its text may span lines), and the end of a USSD request.
    void OnUssd(const std::string& line);
    void EndUssd(int event, const std::string& text);
    void AbandonOverdueUssd();

    void FinishCommand();
    // Sends field n of the line (cut at ':' and ',') as the event's text, if there is one.
    void SendField(const std::string& line, std::size_t n, int event);
    // Asks for the network in numeric form; the answer leads to the next APN candidate.
    void AskForNumericOperator();
    // Settings that worked for this SIM: the module takes the stored APN and the window gets the
    // settings once the keyring has given their password (thread m_storedSettings); without
    // the password, or with an APN that cannot be sent safely, the search starts anew.
    void UseStoredSettings(const std::string& iccid);
    // Forgets the stored settings as working for this SIM and looks for an APN.
    void SearchAnew(const std::string& iccid);
    // Hands APN, user name and password to the window, one after the other.
    void SendApnEvents(const std::string& apn, const std::string& user,
                       const std::string& password);
    // True when this call ends the pending trial (it may end only once).
    bool EndPingTrial();
    // The time the module may take for this command.
    std::chrono::milliseconds LimitOf(const std::string& command) const;
    // Finishes the outstanding command as failed once it is past its limit (worker thread).
    void AbandonOverdueCommand();

    CApnSearch m_apnSearch;

    // A ping trial is under way: the reader thread ends it with its answer, the worker thread
    // when the ping takes too long.
    std::atomic<bool> m_bPingTrialPending{false};

    // The SIM asks for a code: first the module is asked how many attempts are left, then the
    // window is asked for the code (MODEM_EVENT_PIN_REQUIRED or MODEM_EVENT_PUK_REQUIRED).
    void AskForCode(int event);
    // Sends the pending request with the attempts learnt; at most once per request.
    void RaiseCodeRequest();
    // What follows the final result (or the giving up) of a command.
    void AfterFinalResult(const std::string& command);
    std::atomic<int> m_nPendingCodeEvent{0};
    std::atomic<bool> m_bCountAfterFinal{false};
    std::atomic<int> m_nCodeAttempts{-1};

    // Waits for the stored password beside the dialogue (a keyring may take long to answer),
    // so that the module's reports reach the window meanwhile. Started by the reader at the
    // ICCID, at most once; joined by Stop.
    std::jthread m_storedSettings;

    mutable std::mutex m_messagesMutex;
    std::vector<StoredSms> m_stored;  // guarded by m_messagesMutex
    // Reader thread only: the listing under way, the place whose PDU comes next, the messages
    // seen so far (sender and time: a new one is announced once, when all its parts are in).
    std::vector<StoredSms> m_listing;
    std::optional<int> m_listedPlace;
    bool m_bListedUnread = false;  // the message at m_listedPlace is listed as unread
    std::set<std::pair<std::string, std::int64_t>> m_seen;
    bool m_bInboxRead = false;
    std::string m_ussdPartial;  // a +CUSD line whose text goes on in the next line
    std::atomic<bool> m_bMessagesWanted{false};
    std::atomic<bool> m_bMessagesSetUp{false};
    // When the USSD answer under way is given up on (steady clock ticks); 0: none under way.
    std::atomic<std::int64_t> m_ussdDeadline{0};
};
