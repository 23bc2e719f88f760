#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "modem/SmsInbox.h"

class CEHSxModem;

// A line of the Messages window's list, its texts as they are shown.
struct MessageRow {
    std::string sender;
    std::string time;       // the service centre's time in local time: "2026-12-01 09:00"
    std::string firstLine;  // the text's first line; "…" at its end when parts are missing
    bool unread = false;
    bool operator==(const MessageRow&) const = default;
};

// The Messages window as its behaviour (CMessagesWindow) sees the toolkit. Every text is UTF-8
// and has passed the display rule (no control or bidirectional character). The view forwards
// the user's actions to the behaviour: a row chosen, Delete, Send with the USSD field's text,
// the reply's Send, and the window's close.
class IMessagesView {
  public:
    virtual ~IMessagesView() = default;
    // The messages, newest first, and the row chosen (nothing: none).
    virtual void ShowList(const std::vector<MessageRow>& rows,
                          std::optional<std::size_t> chosen) = 0;
    // The chosen message's whole text below the list (empty when none is chosen).
    virtual void ShowMessageText(const std::string& text) = 0;
    virtual void EnableDelete(bool enabled) = 0;
    // The codes sent last with this SIM, the latest first, for the USSD field to offer.
    virtual void ShowUssdCodes(const std::vector<std::string>& codes) = 0;
    // The network's answer below the USSD field, or what became of the code.
    virtual void ShowUssdAnswer(const std::string& text) = 0;
    // The reply field with its Send: shown while the network waits for a reply.
    virtual void ShowReplyField(bool shown) = 0;
    // Send is off while an answer is awaited.
    virtual void EnableSend(bool enabled) = 0;
};

// The Messages window, free of any toolkit: the short messages on the SIM (as the modem read them
// last), which of them nobody has read yet (unread until shown: those that arrive while the program
// runs, and those the module lists as unread at the start), and
// a USSD session (a code sent, the network's answer or question, the reply). It lives as long as
// the main window, which feeds it the modem's events; a view attaches while the window is open.
// Only the window's thread calls it.
class CMessagesWindow {
  public:
    // modem: the modem object in use, or null. unreadChanged: called whenever the number of
    // unread messages may have changed.
    CMessagesWindow(std::function<CEHSxModem*()> modem, std::function<void()> unreadChanged);

    // The window opened: the view shows what the behaviour holds. Closed: a session that waits
    // for the user's reply is ended.
    void Attach(IMessagesView& view);
    void Detach();
    bool IsOpen() const { return m_view != nullptr; }

    // The modem's events. The SIM in the modem (its ICCID): another SIM has other messages and
    // other codes. The messages as read now: those that were not there before, once the SIM's
    // first reading is in, are returned (to be notified) and count as unread; at the first
    // reading, those that the module lists as unread count as unread.
    void OnSim(const std::string& iccid);
    std::vector<InboxMessage> OnInbox(std::vector<InboxMessage> inbox);
    // MODEM_EVENT_USSD_ANSWER, _QUESTION or _FAILED with its text.
    void OnUssdEvent(int code, const std::string& text);
    // The modem object has gone: an answer awaited never comes.
    void OnModemGone();

    std::size_t UnreadCount() const;
    // "2 unread messages"; empty without any.
    std::string UnreadText() const;

    // The user's actions.
    void OnChoose(std::size_t row);
    void OnDelete();
    void OnSend(const std::string& code);
    void OnReply(const std::string& reply);

    // The number of codes remembered per SIM.
    static constexpr std::size_t kRememberedCodes = 5;

  private:
    using Key = std::pair<std::string, std::int64_t>;  // sender, time (UTC)
    static Key KeyOf(const InboxMessage& message);
    // The chosen message in the inbox; its end when none is chosen or it is gone.
    std::vector<InboxMessage>::const_iterator Chosen() const;
    enum class Ussd { Idle, Waiting, Question };

    void ShowList();
    void ShowChosen();
    void ShowUssd();
    // Sends a code or a reply: false, with the reason shown, when it cannot go.
    bool SendCode(const std::string& code);
    void RememberCode(const std::string& code);

    std::function<CEHSxModem*()> m_modem;
    std::function<void()> m_unreadChanged;
    IMessagesView* m_view = nullptr;
    std::vector<InboxMessage> m_inbox;
    bool m_bFirstReading = true;  // of this SIM: what it holds then is no news
    std::set<Key> m_known;
    std::set<Key> m_unread;
    std::optional<Key> m_chosen;
    std::string m_iccid;
    std::vector<std::string> m_codes;
    Ussd m_ussd = Ussd::Idle;
    std::string m_answer;
};
