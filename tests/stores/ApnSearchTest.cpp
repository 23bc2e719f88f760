/*
 * Tests how a CApnSearch steps through the APN rows of one network and how it picks a document,
 * and checks the built-in APN documents themselves. FindNext returns one row per call, in document
 * order, and then nothing on every later call. The document chosen on a search's first lookup
 * stays in use until Restart. GetApnDocument is keyed by the MCC's first digit, and each
 * document's text must match its exact XML layout and the generator's output for the installed
 * database.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "stores/ApnDocuments.h"
#include "stores/ApnSearch.h"
#include "tests/support/Files.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Apns(CApnSearch& search, const std::string& mcc, const std::string& mnc,
                              int calls) {
    std::vector<std::string> found;
    for (int i = 0; i < calls; ++i) {
        const auto candidate = search.FindNext(mcc, mnc);
        found.push_back(candidate ? candidate->apn : "<none>");
    }
    return found;
}

// Every candidate of a network, in order, until none is left.
std::vector<std::string> AllApns(const std::string& mcc, const std::string& mnc) {
    // A fresh search each time, so the list starts at the document's first row and stops at the
    // first empty result.
    CApnSearch search;
    std::vector<std::string> found;
    while (const auto candidate = search.FindNext(mcc, mnc)) {
        found.push_back(candidate->apn);
    }
    return found;
}

}  // namespace

TEST(ApnSearch, CandidatesOfANetworkComeInDocumentOrderThenNoneEveryTime) {
    CApnSearch search;
    // 262 01 has five rows in the 2xx document, the first two with credentials.
    const auto first = search.FindNext("262", "01");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->apn, "internet.t-d1.de");
    EXPECT_EQ(first->user, "");
    EXPECT_EQ(first->password, "t-d1");
    const auto second = search.FindNext("262", "01");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->user, "t-mobile");
    EXPECT_EQ(second->password, "tm");
    // Two rows are already taken, so five more calls give the last three rows and then nothing
    // twice: an exhausted scan stays exhausted without Restart.
    EXPECT_EQ(Apns(search, "262", "01", 5),
              (std::vector<std::string>{"internet.v6.telekom", "internet.telekom",
                                        "iot.telekom.net", "<none>", "<none>"}));
}

TEST(ApnSearch, ComparesWholeTextsWithoutNumbersOrLetterCase) {
    struct Case {
        const char* mcc;
        const char* mnc;
        bool found;
    };
    // "1" and "001" equal "01" as numbers but are not found, so the codes are compared as whole
    // strings.
    const Case cases[] = {
        {"262", "01", true},   {"262", "1", false},
        {"262", "001", false}, {"901", "01", false},  // fallback document
        {"202", "01", true},                          // the 2xx document's own 202/01 row
        {"abc", "01", false},  {"", "", false},
    };
    for (const Case& c : cases) {
        // Each case needs its own search, because a search keeps the document of its first lookup.
        CApnSearch search;
        EXPECT_EQ(search.FindNext(c.mcc, c.mnc).has_value(), c.found) << c.mcc << "/" << c.mnc;
    }
}

// A three-digit MNC finds its own network's rows, never those of the two-digit network its first
// digits name; one that the database writes with two digits (Telcel's 334 020 stands there as
// 334 02) is found by those.
TEST(ApnSearch, ThreeDigitNetworksGetTheirOwnCandidates) {
    struct Case {
        const char* mcc;
        const char* mnc;
        std::vector<std::string> apns;
    };
    const Case cases[] = {
        {"310",
         "260",
         {"fast.t-mobile.com", "epc.tmobile.com", "wap.voicestream.com",
          "internet2.voicestream.com", "internet3.voicestream.com", "mobilenet", "wholesale",
          "pwg"}},
        {"310", "410", {"NXTGENPHONE", "att.mvno", "tfdata"}},
        {"311", "480", {"vzwims", "vzwinternet"}},
        {"302", "720", {"internet.com", "ltemobile.apn", "ltedata.apn"}},
        // Beside 722 34 and 722 341 (gprs.personal.com, datos.personal.com).
        {"722", "340", {"arnet.personal.com"}},
        {"722", "34", {"gprs.personal.com", "datos.personal.com"}},
        // The database's two-digit form of a three-digit network.
        {"334", "020", {"internet.itelcel.com"}},
        {"334", "02", {"internet.itelcel.com"}},
        {"334", "030", {"internet.movistar.mx"}},
        // Neither form in the database; two digits never stand for three.
        {"334", "990", {}},
        {"310", "26", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllApns(c.mcc, c.mnc), c.apns) << c.mcc << " " << c.mnc;
    }
    // The credentials come from the row that the three-digit form 020 reaches.
    const auto telcel = CApnSearch().FindNext("334", "020");
    ASSERT_TRUE(telcel);
    EXPECT_EQ(telcel->user, "webgprs");
    EXPECT_EQ(telcel->password, "webgprs2002");
}

TEST(ApnSearch, TheFirstLookupsDocumentIsKeptForTheWholeStart) {
    CApnSearch search;
    ASSERT_TRUE(search.FindNext("262", "01"));
    // The 310 lookup runs through the 2xx document kept from the 262 lookup without a match, which
    // leaves the scan at its end.
    EXPECT_FALSE(search.FindNext("310", "260"));  // 3xx rows are not in the 2xx document
    EXPECT_FALSE(search.FindNext("262", "01"));   // and the scan reached the end
    // After Restart, the next lookup chooses its document again from its own MCC.
    search.Restart();
    EXPECT_TRUE(search.FindNext("310", "260"));
    search.Restart();
    EXPECT_EQ(search.FindNext("262", "01")->apn, "internet.t-d1.de");
}

TEST(ApnDocuments, HaveTheirExactStructure) {
    for (long key = 2; key <= 7; ++key) {
        const std::string text = GetApnDocument(key);
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<apns>\r\n", 0), 0u);
        EXPECT_EQ(text.substr(text.size() - 9), "</apns>\r\n");
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS) << key;
        int rows = 0;
        for (const auto* row = document.FirstChildElement("apns")->FirstChildElement();
             row != nullptr; row = row->NextSiblingElement()) {
            ++rows;
            EXPECT_STREQ(row->Name(), "apn");
            // Only the first three attributes are checked, and they must be mcc, mnc and apn in
            // that order.
            const tinyxml2::XMLAttribute* attribute = row->FirstAttribute();
            for (const char* name : {"mcc", "mnc", "apn"}) {
                ASSERT_NE(attribute, nullptr);
                EXPECT_STREQ(attribute->Name(), name);
                attribute = attribute->Next();
            }
            // The key is the MCC's first digit, so key 3 must give MCCs that begin with '3'.
            EXPECT_EQ(row->Attribute("mcc")[0], '0' + key);
        }
        EXPECT_GT(rows, 50) << key;
        // Every line ends in CR LF.
        EXPECT_EQ(text.find('\n') - 1, text.find('\r'));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  std::count(text.begin(), text.end(), '\r'));
    }
    // EXPECT_STREQ compares the texts, not the pointers: key 9 must give the same content as key
    // 1.
    EXPECT_STREQ(GetApnDocument(9), GetApnDocument(1));
    EXPECT_NE(std::string(GetApnDocument(0)).find("<apn mcc=\"202\" mnc=\"01\" apn=\"Internet\"/>"),
              std::string::npos);
}

#ifndef _WIN32  // the generator runs on Linux, where the database is installed
TEST(ApnDocuments, AreWhatTheGeneratorMakesOfTheInstalledDatabase) {
    const fs::path source = "/usr/share/mobile-broadband-provider-info/serviceproviders.xml";
    if (!fs::exists(source)) {
        GTEST_SKIP() << "mobile-broadband-provider-info is not installed";
    }
    // The process id in the folder's name keeps test runs that overlap from writing into the same
    // folder.
    const fs::path out = fs::temp_directory_path() / ("qp715-apn-" + std::to_string(ProcessId()));
    const std::string command = "python3 " QP715_SOURCE_DIR "/scripts/generate-apn-documents " +
                                source.string() + " " + out.string() + " >/dev/null";
    // std::system returns 0 here only if the shell command, including the generator, succeeded.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (long key = 2; key <= 7; ++key) {
        // Each generated apns-<key>xx.xml must equal the built-in document byte for byte.
        EXPECT_EQ(ReadFile(out / ("apns-" + std::to_string(key) + "xx.xml")), GetApnDocument(key))
            << key;
    }
    // EXPECT failures do not stop the test, so the folder is removed unless the generator's ASSERT
    // failed first.
    fs::remove_all(out);
}
#endif
