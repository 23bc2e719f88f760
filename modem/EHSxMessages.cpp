// The ELS62 dialogue's short messages (3GPP TS 27.005, PDU mode, on the SIM) and USSD
// (3GPP TS 27.007 +CUSD).

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "modem/DialUpState.h"
#include "modem/EHSxModem.h"
#include "modem/ModemEvents.h"
#include "modem/ResponseFields.h"
#include "modem/UssdText.h"

namespace {

// Raw steady-clock ticks, the unit of m_ussdDeadline, which is only compared with values from this
// same function.
std::int64_t SteadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

}  // namespace

// Reads under the lock, so a listing the reader is swapping in is never seen half done; JoinSms
// also gets the wall-clock time in seconds.
std::vector<InboxMessage> CEHSxModem::Inbox() const {
    std::lock_guard lock(m_messagesMutex);
    return JoinSms(m_stored, static_cast<std::int64_t>(std::time(nullptr)));
}

void CEHSxModem::WantMessages() {
    if (g_bRasDialing != 0) {
        m_bMessagesWanted = true;  // the worker reads them once the dial has ended
        WakeWorker();
        return;
    }
    ReadMessages();
}

void CEHSxModem::ReadMessages() {
    // exchange makes the setup commands go out once per modem object, even when two threads want
    // messages at once; later calls only list.
    if (!m_bMessagesSetUp.exchange(true)) {
        // PDU mode, the SIM's storage, new messages announced with their place, and USSD
        // texts in the module's 7-bit character set.
        SendCommand("AT+CMGF=0\r\n");
        SendCommand("AT+CSCS=\"GSM\"\r\n");
        SendCommand("AT+CPMS=\"SM\",\"SM\",\"SM\"\r\n");
        SendCommand("AT+CNMI=2,1,0,0,0\r\n");
    }
    // In PDU mode, status 4 lists every stored message, whatever its state.
    SendCommandOnce("AT+CMGL=4\r\n");
}

void CEHSxModem::DeleteMessage(const std::vector<int>& indexes) {
    for (const int index : indexes) {
        // Places of zero or below send nothing; the listing afterwards runs even when nothing was
        // deleted.
        if (index > 0) {
            SendCommand("AT+CMGD=" + std::to_string(index) + "\r\n");
        }
    }
    SendCommandOnce("AT+CMGL=4\r\n");
}

void CEHSxModem::OnMessageListed(const std::string& line) {
    // Fields count from 1 with the name first: for +CMGL: 3,0,,25 field 2 holds the place 3 and
    // field 3 the status 0, received and unread.
    const auto fields = SplitFields(line);
    const std::string* place = Field(fields, 2);
    const std::string* stat = Field(fields, 3);
    // Cleared first, so a header without a usable place leaves none behind for the next PDU.
    m_listedPlace.reset();
    if (place != nullptr && ReadNumber(*place) > 0) {
        m_listedPlace = ReadNumber(*place);
        m_bListedUnread = stat != nullptr && Trimmed(*stat) == "0";
    }
}

void CEHSxModem::OnMessagePdu(const std::string& line) {
    // Takes the header's place and clears it, so each PDU line belongs to the one header before
    // it.
    const int place = *m_listedPlace;
    m_listedPlace.reset();
    if (auto message = DecodeSmsDeliver(Trimmed(line))) {
        m_listing.push_back({place, std::move(*message), m_bListedUnread});
    } else {
        std::fprintf(stderr, "qp715: the short message at place %d cannot be read; skipped\n",
                     place);
    }
}

void CEHSxModem::OnMessagesRead() {
    m_listedPlace.reset();
    {
        std::lock_guard lock(m_messagesMutex);
        m_stored = std::move(m_listing);
    }
    m_listing.clear();
    // Only after the block has released m_messagesMutex: Inbox locks that same non-recursive
    // mutex.
    const auto inbox = Inbox();
    for (const InboxMessage& message : inbox) {
        if (message.parts == InboxMessage::Parts::Waiting) {
            continue;  // announced once its parts are in
        }
        // The first reading fills m_seen silently, so messages already on the SIM stay
        // unannounced; later a sender and time pair is announced the first time it is seen
        // complete.
        const bool fresh = m_seen.insert({message.sender, message.time.UtcSeconds()}).second;
        if (fresh && m_bInboxRead) {
            SendEvent(MODEM_EVENT_NEW_MESSAGE, message.sender + ": " + message.text);
        }
    }
    m_bInboxRead = true;
    PostEvent(MODEM_EVENT_MESSAGES, static_cast<std::int64_t>(inbox.size()));
}

bool CEHSxModem::SendUssd(const std::string& code) {
    if (!IsUssdCode(code)) {
        return false;
    }
    // Set before the command is sent, so a fast answer that clears it cannot be overwritten by a
    // late store.
    m_ussdDeadline =
        SteadyNow() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(m_ussdLimit).count();
    return SendCommand("AT+CUSD=1,\"" + code + "\",15\r\n");
}

void CEHSxModem::CancelUssd() {
    m_ussdDeadline = 0;
    SendCommand("AT+CUSD=2\r\n");
}

void CEHSxModem::AbandonOverdueUssd() {
    std::int64_t deadline = m_ussdDeadline;
    if (deadline != 0 && SteadyNow() > deadline &&
        m_ussdDeadline.compare_exchange_strong(deadline, 0)) {
        SendCommand("AT+CUSD=2\r\n");
        SendEvent(MODEM_EVENT_USSD_FAILED, "the network did not answer");
    }
}

void CEHSxModem::EndUssd(int event, const std::string& text) {
    // A question leaves the session to the user: the network bounds the wait for the reply.
    m_ussdDeadline = 0;
    SendEvent(event, text);
}

void CEHSxModem::OnUssd(const std::string& line) {
    // The text may hold line breaks: the line goes on until its closing quote.
    const std::string text = m_ussdPartial.empty() ? line : m_ussdPartial + "\n" + line;
    // Exactly one quote means the text is still open: +CUSD: 1,"Balance waits for a next line such
    // as 12.50",15 to close it.
    if (std::count(text.begin(), text.end(), '"') == 1) {
        m_ussdPartial = text;
        return;
    }
    m_ussdPartial.clear();
    const auto answer = ParseUssdAnswer(text, UssdTextForm::Gsm);
    if (!answer) {
        EndUssd(MODEM_EVENT_USSD_FAILED, "the answer could not be read");
        return;
    }
    switch (answer->status) {
        case 0:
            EndUssd(MODEM_EVENT_USSD_ANSWER, answer->text.value_or(""));
            break;
        case 1:
            EndUssd(MODEM_EVENT_USSD_QUESTION, answer->text.value_or(""));
            break;
        case 2:
            if (answer->text) {
                EndUssd(MODEM_EVENT_USSD_ANSWER, *answer->text);
            } else {
                EndUssd(MODEM_EVENT_USSD_FAILED, "the network ended the session");
            }
            break;
        case 3:
            EndUssd(MODEM_EVENT_USSD_FAILED, "another client answered");
            break;
        case 4:
            EndUssd(MODEM_EVENT_USSD_FAILED, "the network does not offer this service");
            break;
        // Status 5 is the network's time-out; any other value is reported the same way.
        default:
            EndUssd(MODEM_EVENT_USSD_FAILED, "the network did not answer in time");
            break;
    }
}
