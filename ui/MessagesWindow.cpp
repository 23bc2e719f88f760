/*
 * Holds the Messages window's state apart from any toolkit: the SIM's inbox as last read, which
 * messages count as unread, the chosen message, and one USSD session with the codes remembered for
 * the SIM. The main window feeds it OnSim, OnInbox, OnUssdEvent and OnModemGone, and the view
 * forwards the user's OnChoose, OnDelete, OnSend and OnReply. Each change updates the state first
 * and then pushes it through ShowList, ShowChosen and ShowUssd, which do nothing while no view is
 * attached, so Attach can replay the whole state to a new view. Messages are identified by sender
 * and UTC time rather than by position, so the choice and the unread marks survive a reading that
 * reorders or drops messages.
 */
#include "ui/MessagesWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "base/Utf8.h"
#include "modem/EHSxModem.h"
#include "modem/ModemEvents.h"
#include "modem/UssdText.h"
#include "stores/AppProfile.h"
#include "stores/Settings.h"

namespace {

// A text from the network as the window shows it: each line by the display rule, the line
// breaks kept.
std::string Shown(const std::string& text) {
    // DisplayLines returns each line with its feed, so a one-line text would otherwise always show
    // a trailing break.
    std::string shown = DisplayLines(text, "");
    shown.pop_back();  // the last line's feed
    return shown;
}

// Formats UTC seconds as local "YYYY-MM-DD HH:MM", or returns empty when localtime cannot convert
// the value.
std::string LocalTimeText(std::int64_t utcSeconds) {
    const auto seconds = static_cast<std::time_t>(utcSeconds);
    const std::tm* local = std::localtime(&seconds);  // only the window's thread asks
    if (local == nullptr) {
        return {};
    }
    char text[64];
    // tm_year counts years since 1900 and tm_mon counts months from 0, hence the +1900 and +1.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local->tm_year + 1900,
                  local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min);
    return text;
}

// An ICCID names the SIM's codes in the profile when it is one: digits (and the hex digits some
// SIMs report), nothing that could change the profile's layout.
bool IsIccid(const std::string& iccid) {
    // Empty is rejected, so with no ICCID known no codes are read from or written to the profile;
    // the 22-character limit and hex-only rule keep the key free of spaces, brackets, '=' and line
    // breaks.
    return !iccid.empty() && iccid.size() <= 22 &&
           std::all_of(iccid.begin(), iccid.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Turns the profile's space-separated list back into codes in stored order, latest first, keeping
// only those IsUssdCode accepts and at most kRememberedCodes of them.
std::vector<std::string> SplitCodes(const std::string& text) {
    std::vector<std::string> codes;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(' ', from);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string code = text.substr(from, end - from);
        // Entries that fail the check are dropped and the rest kept: "*100# abc *101#" gives
        // {"*100#", "*101#"}.
        if (IsUssdCode(code) && codes.size() < CMessagesWindow::kRememberedCodes) {
            codes.push_back(code);
        }
        // Steps past the space; after the last code this passes the text's size and ends the loop.
        from = end + 1;
    }
    return codes;
}

}  // namespace

// The modem getter is called anew on each use, so a closed or replaced modem object is never kept
// here.
CMessagesWindow::CMessagesWindow(std::function<CEHSxModem*()> modem,
                                 std::function<void()> unreadChanged)
    : m_modem(std::move(modem)), m_unreadChanged(std::move(unreadChanged)) {}

// Two messages from one sender in the same second share a key, and so count as one for known,
// unread and chosen.
CMessagesWindow::Key CMessagesWindow::KeyOf(const InboxMessage& message) {
    return {message.sender, message.time.UtcSeconds()};
}

void CMessagesWindow::Attach(IMessagesView& view) {
    // Set before the Show calls, which return at once while no view is attached.
    m_view = &view;
    ShowList();
    ShowChosen();
    view.ShowUssdCodes(m_codes);
    ShowUssd();
}

void CMessagesWindow::Detach() {
    m_view = nullptr;
    // Only a question is cancelled; a session still Waiting keeps running, and its answer arriving
    // through OnUssdEvent is shown on the next Attach.
    if (m_ussd == Ussd::Question) {
        // Nobody is left to reply.
        if (CEHSxModem* modem = m_modem()) {
            modem->CancelUssd();
        }
        m_ussd = Ussd::Idle;
        m_answer.clear();
    }
}

void CMessagesWindow::OnSim(const std::string& iccid) {
    // The same ICCID reported again keeps every message state and code as it is.
    if (iccid == m_iccid) {
        return;
    }
    m_iccid = iccid;
    m_inbox.clear();
    m_known.clear();
    m_unread.clear();
    m_chosen.reset();
    // The next reading becomes the first for this SIM, so the messages it already holds are not
    // announced as news.
    m_bFirstReading = true;
    m_codes = IsIccid(iccid) ? SplitCodes(AppProfile().GetProfileString(kSectionUssdCodes, iccid))
                             : std::vector<std::string>{};
    if (m_view != nullptr) {
        ShowList();
        ShowChosen();
        m_view->ShowUssdCodes(m_codes);
    }
    // The unread count may have dropped to zero with the old SIM's messages.
    m_unreadChanged();
}

std::vector<InboxMessage> CMessagesWindow::OnInbox(std::vector<InboxMessage> inbox) {
    std::vector<InboxMessage> arrived;
    for (const InboxMessage& message : inbox) {
        // Skipped before being recorded as known, so a message still awaiting parts is reported
        // once it is complete.
        if (message.parts == InboxMessage::Parts::Waiting) {
            continue;  // news once its parts are in
        }
        // insert fails for a key already seen, including a second message with the same key in
        // this very reading.
        if (!m_known.insert(KeyOf(message)).second) {
            continue;
        }
        // After the first reading every new key is news and unread; in the first reading nothing
        // is returned and only the module's own unread flag marks a message.
        if (!m_bFirstReading) {
            m_unread.insert(KeyOf(message));
            arrived.push_back(message);
        } else if (message.unread) {
            m_unread.insert(KeyOf(message));  // came while nobody read the SIM: no news now
        }
    }
    // Cleared even when this first reading was empty, so later messages on an empty SIM are still
    // announced.
    m_bFirstReading = false;
    m_inbox = std::move(inbox);
    // The choice is kept by key; when no message carries it any more, the choice is dropped.
    if (m_chosen && Chosen() == m_inbox.end()) {
        m_chosen.reset();  // deleted
    }
    if (m_view != nullptr) {
        ShowList();
        ShowChosen();
    }
    m_unreadChanged();
    return arrived;
}

void CMessagesWindow::OnUssdEvent(int code, const std::string& text) {
    // Events count only while a code sent from here is Waiting or a question is open.
    if (m_ussd == Ussd::Idle) {
        return;  // a session of another program on the module, or one given up
    }
    switch (code) {
        case MODEM_EVENT_USSD_ANSWER:
            m_ussd = Ussd::Idle;
            m_answer = Shown(text);
            break;
        // The session stays open so that OnReply can answer it.
        case MODEM_EVENT_USSD_QUESTION:
            m_ussd = Ussd::Question;
            m_answer = Shown(text);
            break;
        case MODEM_EVENT_USSD_FAILED:
            m_ussd = Ussd::Idle;
            m_answer = "No answer: ";
            m_answer += Shown(text);
            m_answer += '.';
            break;
        // Other codes leave the state and the view untouched.
        default:
            return;
    }
    ShowUssd();
}

void CMessagesWindow::OnModemGone() {
    // An idle session shows nothing new, so the last answer stays on screen.
    if (m_ussd != Ussd::Idle) {
        m_ussd = Ussd::Idle;
        m_answer = "No answer: the modem is gone.";
        ShowUssd();
    }
}

std::size_t CMessagesWindow::UnreadCount() const {
    // Only messages still in the inbox are counted, so keys left in m_unread by deleted messages
    // never add to the count.
    return static_cast<std::size_t>(
        std::count_if(m_inbox.begin(), m_inbox.end(),
                      [&](const InboxMessage& m) { return m_unread.count(KeyOf(m)) != 0; }));
}

std::string CMessagesWindow::UnreadText() const {
    const std::size_t count = UnreadCount();
    if (count == 0) {
        return {};
    }
    // 1 gives "1 unread message", 3 gives "3 unread messages".
    return std::to_string(count) + (count == 1 ? " unread message" : " unread messages");
}

void CMessagesWindow::OnChoose(std::size_t row) {
    // row indexes m_inbox directly, in the same order ShowList builds its rows; an index out of
    // range is ignored.
    if (row >= m_inbox.size()) {
        return;
    }
    m_chosen = KeyOf(m_inbox[row]);
    // Showing a message marks it read; the list and the callback are refreshed only when it
    // actually was unread.
    if (m_unread.erase(*m_chosen) != 0) {
        ShowList();
        m_unreadChanged();
    }
    ShowChosen();
}

void CMessagesWindow::OnDelete() {
    CEHSxModem* modem = m_modem();
    const auto chosen = Chosen();
    // Needs both a modem and a chosen message that is still in the inbox.
    if (modem == nullptr || chosen == m_inbox.end()) {
        return;
    }
    // All its parts; the list follows once the modem has read the messages again.
    modem->DeleteMessage(chosen->indexes);
}

void CMessagesWindow::OnSend(const std::string& code) {
    // One code at a time: while an answer is awaited Send is ignored, as ShowUssd also disables
    // it.
    if (m_ussd == Ussd::Waiting) {
        return;
    }
    if (m_ussd == Ussd::Question) {
        // A new code ends the session that waits for a reply, not answers it.
        if (CEHSxModem* modem = m_modem()) {
            modem->CancelUssd();
        }
        m_ussd = Ussd::Idle;
    }
    // A code is remembered only once it has been handed to the modem; the answer SendCode set is
    // shown either way.
    if (SendCode(code)) {
        RememberCode(code);
    }
    ShowUssd();
}

void CMessagesWindow::OnReply(const std::string& reply) {
    // Replies go only to an open question; they are checked like codes but never remembered.
    if (m_ussd != Ussd::Question) {
        return;
    }
    SendCode(reply);
    ShowUssd();
}

bool CMessagesWindow::SendCode(const std::string& code) {
    if (!IsUssdCode(code)) {
        m_answer = "Only digits, * and # can be sent (as *100#).";
        return false;
    }
    CEHSxModem* modem = m_modem();
    // The session is left Idle, so Send stays enabled for another try.
    if (modem == nullptr || !modem->SendUssd(code)) {
        m_answer = "No answer: there is no modem to send it.";
        m_ussd = Ussd::Idle;
        return false;
    }
    // Waiting lasts until OnUssdEvent or OnModemGone ends it.
    m_ussd = Ussd::Waiting;
    m_answer = "Waiting for the network's answer...";
    return true;
}

// Moves the code to the front without duplicates and cuts the list to kRememberedCodes: with
// {A,B,C,D,E}, sending C gives {C,A,B,D,E} and sending F gives {F,A,B,C,D}.
void CMessagesWindow::RememberCode(const std::string& code) {
    std::erase(m_codes, code);
    m_codes.insert(m_codes.begin(), code);
    if (m_codes.size() > kRememberedCodes) {
        m_codes.resize(kRememberedCodes);
    }
    // Stored space-joined under the ICCID, the form SplitCodes reads back; without a usable ICCID
    // the codes are kept only in memory.
    if (IsIccid(m_iccid)) {
        std::string text;
        for (const std::string& remembered : m_codes) {
            if (!text.empty()) {
                text += ' ';
            }
            text += remembered;
        }
        AppProfile().WriteProfileString(kSectionUssdCodes, m_iccid, text);
    }
    if (m_view != nullptr) {
        m_view->ShowUssdCodes(m_codes);
    }
}

void CMessagesWindow::ShowList() {
    if (m_view == nullptr) {
        return;
    }
    std::vector<MessageRow> rows;
    std::optional<std::size_t> chosen;
    for (const InboxMessage& message : m_inbox) {
        // The chosen row is found by key, so it follows the message wherever the new reading puts
        // it.
        if (m_chosen == KeyOf(message)) {
            chosen = rows.size();
        }
        const std::string text = Shown(message.text);
        std::string first = text.substr(0, text.find('\n'));
        // The ellipsis for missing parts is added only when the text has a single line; with
        // further lines the first line is shown as it is.
        if (message.parts != InboxMessage::Parts::Whole && first.size() == text.size()) {
            first += "\u2026";
        }
        rows.push_back({DisplayText(message.sender), LocalTimeText(message.time.UtcSeconds()),
                        first, m_unread.count(KeyOf(message)) != 0});
    }
    m_view->ShowList(rows, chosen);
}

void CMessagesWindow::ShowChosen() {
    if (m_view == nullptr) {
        return;
    }
    const auto chosen = Chosen();
    std::string text;
    // Empty text when nothing is chosen or the chosen message is gone.
    if (chosen != m_inbox.end()) {
        text = Shown(chosen->text);
        if (chosen->parts == InboxMessage::Parts::Waiting) {
            text += "\n\n(Some parts are still to come.)";
        } else if (chosen->parts == InboxMessage::Parts::Incomplete) {
            text += "\n\n(Incomplete: the other parts never came.)";
        }
    }
    m_view->ShowMessageText(text);
    // Delete needs both a chosen message and a modem to send the deletion to.
    m_view->EnableDelete(chosen != m_inbox.end() && m_modem() != nullptr);
}

void CMessagesWindow::ShowUssd() {
    if (m_view == nullptr) {
        return;
    }
    m_view->ShowUssdAnswer(m_answer);
    // The reply field appears only for an open question, and Send is off only while an answer is
    // awaited.
    m_view->ShowReplyField(m_ussd == Ussd::Question);
    m_view->EnableSend(m_ussd != Ussd::Waiting);
}

std::vector<InboxMessage>::const_iterator CMessagesWindow::Chosen() const {
    // With no choice, no key equals the empty optional, so the end is returned.
    return std::find_if(m_inbox.begin(), m_inbox.end(),
                        [&](const InboxMessage& m) { return KeyOf(m) == m_chosen; });
}
