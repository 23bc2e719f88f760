/*
 * Walks the built-in APN document of an MCC row by row, returning the next row whose mcc and mnc
 * attributes match. FindNext parses the document chosen by the MCC's hundreds on its first call
 * after a restart and keeps a cursor to the next unvisited row; HasNetwork scans the whole parsed
 * document to decide whether a three-digit MNC must be shortened.
 */
#include "stores/ApnSearch.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "stores/ApnDocuments.h"

namespace {

// Case-insensitive whole-text comparison; a missing attribute, passed as null, never matches.
bool SameText(const char* a, const std::string& b) {
    if (a == nullptr) {
        return false;
    }
    std::string_view left(a);
    if (left.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(left[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string Attribute(const tinyxml2::XMLElement* row, const char* name) {
    const char* value = row->Attribute(name);
    return value ? value : "";
}

}  // namespace

std::optional<ApnCandidate> CApnSearch::FindNext(const std::string& mcc, const std::string& mnc) {
    if (!m_bApnDocLoaded) {
        // The MCC read as a decimal number (a text without digits reads as 0).
        const long key = std::strtol(mcc.c_str(), nullptr, 10) / 100;
        m_pNextApn = nullptr;
        // A failed parse or a missing root leaves the cursor null, so this and every later lookup
        // until Restart find nothing.
        if (m_apnDoc.Parse(GetApnDocument(key)) == tinyxml2::XML_SUCCESS) {
            if (const auto* root = m_apnDoc.FirstChildElement("apns")) {
                m_pNextApn = root->FirstChildElement("apn");
            }
        }
        m_bApnDocLoaded = true;
    }
    // For example mnc "020" with no row of "020" is looked for as "02".
    const std::string network = mnc.size() == 3 && !HasNetwork(mcc, mnc) ? mnc.substr(0, 2) : mnc;
    while (m_pNextApn) {
        const tinyxml2::XMLElement* row = m_pNextApn;
        // Advanced before the test, so the next call resumes after this row whether it matched or
        // not.
        m_pNextApn = row->NextSiblingElement();
        if (SameText(row->Attribute("mcc"), mcc) && SameText(row->Attribute("mnc"), network)) {
            return ApnCandidate{Attribute(row, "apn"), Attribute(row, "user"),
                                Attribute(row, "password")};
        }
    }
    return std::nullopt;
}

bool CApnSearch::HasNetwork(const std::string& mcc, const std::string& mnc) const {
    const auto* root = m_apnDoc.FirstChildElement("apns");
    for (const auto* row = root ? root->FirstChildElement("apn") : nullptr; row;
         row = row->NextSiblingElement()) {
        if (SameText(row->Attribute("mcc"), mcc) && SameText(row->Attribute("mnc"), mnc)) {
            return true;
        }
    }
    return false;
}
