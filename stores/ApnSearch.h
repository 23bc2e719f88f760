#pragma once

#include <tinyxml2.h>

#include <optional>
#include <string>

// APN, user name and password of one row; missing attributes are empty.
struct ApnCandidate {
    std::string apn;
    std::string user;
    std::string password;
};

// The search cursor of one modem start over the built-in APN documents. The first lookup picks
// the document by the MCC's leading digit and keeps it for the rest of the start; every lookup
// goes on from the row after the previous one, whether that matched or not.
class CApnSearch {
  public:
    // A new start: the next lookup parses its document afresh and begins at the first row.
    void Restart() { m_bApnDocLoaded = false; }

    // The next row whose MCC and MNC equal the given texts (whole texts, any letter case, no
    // numeric conversion: "01" is not "1"). Empty once no row is left, and every time after.
    // A three-digit MNC that no row of the document has is looked for by its first two digits:
    // the database writes some three-digit networks so (Telcel, 334 020, stands as 334 02).
    std::optional<ApnCandidate> FindNext(const std::string& mcc, const std::string& mnc);

  private:
    // The document has a row of this network.
    bool HasNetwork(const std::string& mcc, const std::string& mnc) const;

    bool m_bApnDocLoaded = false;
    tinyxml2::XMLDocument m_apnDoc;
    const tinyxml2::XMLElement* m_pNextApn = nullptr;
};
