/*
 * Feeds single response lines to CEHSxModem's parser through CProbeModem, which records each
 * command it would queue, writes "<clear>" for ClearCommands, and sends events to a
 * CRecordingTarget. Check runs each LineCase on a fresh modem with the given m_nRadioTech and
 * compares both the event and command lists. The ResponseFields tests pin down the helpers the
 * parser uses: field splitting, value extraction, number reading, and the tables that map raw
 * signal values to levels 0 to 5. CTestProfile supplies the settings read by the operator, ping
 * and ICCID cases.
 */
#include <gtest/gtest.h>

#include "modem/EHSxModem.h"
#include "modem/ResponseFields.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/TestProfile.h"

namespace {

// The dialogue without a port: what it would queue, and the events it raises.
class CProbeModem : public CEHSxModem {
  public:
    // Pointing the owner at the recording target makes every event land in target.Events().
    CProbeModem() : CEHSxModem("unused", MakeSerialPort()) { m_pOwnerWnd = &target; }
    bool SendCommand(std::string command) override {
        commands.push_back(command);
        return true;
    }
    // Both queuing paths end in the same list, so a test sees either kind of command.
    bool SendCommandOnce(std::string command) override { return SendCommand(command); }
    void ClearCommands() override { commands.push_back("<clear>"); }

    CRecordingTarget target;
    std::vector<std::string> commands;
};

struct LineCase {
    const char* line;
    std::vector<std::string> events;
    std::vector<std::string> commands;
};

// A fresh modem per case keeps state from one line out of the next; radio technology 0 is the
// default.
void Check(const std::vector<LineCase>& cases, int radioTech = 0) {
    for (const LineCase& c : cases) {
        CProbeModem modem;
        modem.m_nRadioTech = radioTech;
        modem.OnResponseLine(c.line);
        EXPECT_EQ(modem.target.Events(), c.events) << c.line;
        EXPECT_EQ(modem.commands, c.commands) << c.line;
    }
}

}  // namespace

// SplitFields cuts at every ':' and ',', drops empty fields and keeps blanks and quotes, so a
// quoted comma still splits. GetValueAfter gives the first non-empty field after the prefix, e.g.
// "5" for "x,,,5,6", and "" when the prefix is missing or nothing follows it.
TEST(ResponseFields, SplitKeepsBlanksAndQuotesAndHasNoEmptyField) {
    EXPECT_EQ(SplitFields("+CSQ: 17,99"), (std::vector<std::string>{"+CSQ", " 17", "99"}));
    EXPECT_EQ(SplitFields("::a,,b:"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitFields("+COPS: 0,0,\"Tele, kom\""),
              (std::vector<std::string>{"+COPS", " 0", "0", "\"Tele", " kom\""}));
    EXPECT_TRUE(SplitFields(",:,").empty());
    EXPECT_EQ(GetValueAfter("+CFUN: 4", "+CFUN:"), " 4");
    EXPECT_EQ(GetValueAfter("x,,,5,6", "x"), "5");
    EXPECT_EQ(GetValueAfter("+CFUN:", "+CFUN:"), "");
    EXPECT_EQ(GetValueAfter("nothing", "+CFUN:"), "");
}

TEST(ResponseFields, NumbersAndLevelTables) {
    // ReadNumber skips leading blanks, takes an optional sign, stops at the first non-digit, gives
    // 0 without digits and clamps at INT_MAX.
    EXPECT_EQ(ReadNumber("  -76dBm"), -76);
    EXPECT_EQ(ReadNumber("+12"), 12);
    EXPECT_EQ(ReadNumber("x1"), 0);
    EXPECT_EQ(ReadNumber(""), 0);
    EXPECT_EQ(ReadNumber("99999999999999999999"), INT_MAX);

    // Signal quality 2 to 7 gives 1, 8 to 13 gives 2, 14 to 19 gives 3, 20 to 25 gives 4 and 26 to
    // 31 gives 5; 0, 1, 99 and any out-of-range value give 0.
    const std::pair<int, int> csq[] = {{99, 0}, {31, 5}, {26, 5}, {25, 4},  {20, 4}, {19, 3},
                                       {14, 3}, {13, 2}, {8, 2},  {7, 1},   {2, 1},  {1, 0},
                                       {0, 0},  {32, 0}, {98, 0}, {100, 0}, {-5, 0}};
    for (const auto& [value, level] : csq) {
        EXPECT_EQ(LevelOfSignalQuality(value), level) << value;
    }
    // RSCP -110 or below gives 0, and each step starts at -109, -100, -90, -75 and -49.
    const std::pair<int, int> rscp[] = {{-120, 0}, {-110, 0}, {-109, 1}, {-101, 1},
                                        {-100, 2}, {-91, 2},  {-90, 3},  {-76, 3},
                                        {-75, 4},  {-50, 4},  {-49, 5},  {0, 5}};
    for (const auto& [value, level] : rscp) {
        EXPECT_EQ(LevelOfRscp(value), level) << value;
    }
    // RSRP -126 or below gives 0, and each step starts at -125, -112, -105, -90 and -69.
    const std::pair<int, int> rsrp[] = {{-140, 0}, {-126, 0}, {-125, 1}, {-113, 1},
                                        {-112, 2}, {-106, 2}, {-105, 3}, {-91, 3},
                                        {-90, 4},  {-70, 4},  {-69, 5},  {0, 5}};
    for (const auto& [value, level] : rsrp) {
        EXPECT_EQ(LevelOfRsrp(value), level) << value;
    }
}

TEST(Responses, CellMonitorGivesNetworkTypeThenLevel) {
    // 2G gives only the type. For 3G the fifth field is read as RSCP, -76 giving 3 and -75 giving
    // 4, while 0 or a short line gives only the type. For 4G the thirteenth field is read as RSRP,
    // where 0 gives 5. Search and limited service report level 0 before type 0, and an unknown
    // type or an empty line raises nothing.
    Check({
        {"^SMONI: 2G,71,-61,262,01,0143,83BA,33,33,3,6,G,NOCONN",
         {"MODEM_EVENT_NETWORK_TYPE 1"},
         {}},
        {"^SMONI: 3G,10564,296,-7.5,-76,262,01,0B8A,1A2B3C4,24,36,,NOCONN",
         {"MODEM_EVENT_NETWORK_TYPE 2", "MODEM_EVENT_SIGNAL_LEVEL 3"},
         {}},
        {"^SMONI: 3G,10564,296,-7.5,-75,262,01",
         {"MODEM_EVENT_NETWORK_TYPE 2", "MODEM_EVENT_SIGNAL_LEVEL 4"},
         {}},
        {"^SMONI: 3G,10564,296,-7.5,-49",
         {"MODEM_EVENT_NETWORK_TYPE 2", "MODEM_EVENT_SIGNAL_LEVEL 5"},
         {}},
        {"^SMONI: 3G,10564,296,-7.5,0", {"MODEM_EVENT_NETWORK_TYPE 2"}, {}},
        {"^SMONI: 3G,10564", {"MODEM_EVENT_NETWORK_TYPE 2"}, {}},
        {"^SMONI: 4G,6300,20,10,10,FDD,262,01,BF75,0345103,350,33,-90,-7,NOCONN",
         {"MODEM_EVENT_NETWORK_TYPE 3", "MODEM_EVENT_SIGNAL_LEVEL 4"},
         {}},
        {"^SMONI: 4G,6300,20,10,10,FDD,262,01,BF75,0345103,350,33,-69,-7,NOCONN",
         {"MODEM_EVENT_NETWORK_TYPE 3", "MODEM_EVENT_SIGNAL_LEVEL 5"},
         {}},
        {"^SMONI: 4G,6300,20,10,10,FDD,262,01,BF75,0345103,350,33,0,-7,NOCONN",
         {"MODEM_EVENT_NETWORK_TYPE 3", "MODEM_EVENT_SIGNAL_LEVEL 5"},
         {}},
        {"^SMONI: 4G,6300,20", {"MODEM_EVENT_NETWORK_TYPE 3"}, {}},
        {"^SMONI: 4G,SEARCH", {"MODEM_EVENT_SIGNAL_LEVEL 0", "MODEM_EVENT_NETWORK_TYPE 0"}, {}},
        {"^SMONI: 3G,10564,296,-7.5,-76,262,01,0B8A,1A2B3C4,24,36,,LIMSRV",
         {"MODEM_EVENT_SIGNAL_LEVEL 0", "MODEM_EVENT_NETWORK_TYPE 0"},
         {}},
        {"^SMONI: Searching", {"MODEM_EVENT_SIGNAL_LEVEL 0", "MODEM_EVENT_NETWORK_TYPE 0"}, {}},
        {"^SMONI: 5G,1,2", {}, {}},
        {"^SMONI:", {}, {}},
    });
}

TEST(Responses, SignalReportsDependOnTheRadioTechnology) {
    // With radio technology 2, rssi indications pass their raw value through, 99 included, and
    // +CSQ goes through the table, 17 giving 3.
    Check({{"+CIEV: rssi,3", {"MODEM_EVENT_SIGNAL_LEVEL 3"}, {}},
           {"^SIND: rssi,1,99", {"MODEM_EVENT_SIGNAL_LEVEL 99"}, {}},
           {"+CIEV: rssi,", {}, {}},
           {"+CSQ: 17,99", {"MODEM_EVENT_SIGNAL_LEVEL 3"}, {}}},
          2);
    // With radio technology 4, rssi indications ask for a cell monitor reading instead of
    // reporting a level, while +CSQ is still mapped: 31 gives 5 and 2 gives 1.
    Check({{"+CIEV: rssi,3", {}, {"AT^SMONI\r\n"}},
           {"^SIND: rssi,1,4", {}, {"AT^SMONI\r\n"}},
           {"+CSQ: 99,99", {"MODEM_EVENT_SIGNAL_LEVEL 0"}, {}},
           {"+CSQ: 31,99", {"MODEM_EVENT_SIGNAL_LEVEL 5"}, {}},
           {"+CSQ: 1,99", {"MODEM_EVENT_SIGNAL_LEVEL 0"}, {}},
           {"+CSQ: 2,99", {"MODEM_EVENT_SIGNAL_LEVEL 1"}, {}},
           {"+CSQ:", {}, {}}},
          4);
}

TEST(Responses, OperatorFunctionalityContextsAndRegistration) {
    // Only automatic mode with an alphanumeric name reports the operator, quotes kept. Radio off
    // also clears the queue, only context 1 yields an APN (an empty event when it has none), and a
    // registration report asks for a cell reading and the operator. Echo, RING and empty lines
    // raise nothing.
    Check({
        {"+COPS: 0,0,\"Telekom.de\",7", {"MODEM_EVENT_OPERATOR \"Telekom.de\""}, {}},
        {"+COPS: 1,0,\"Telekom.de\",7", {}, {}},
        {"+COPS: 0", {}, {}},
        {"+COPS: 0,0", {}, {}},
        {"+COPS: 0,1,\"TDG\"", {}, {}},
        {"+CFUN: 1", {}, {}},
        {"+CFUN: 4", {"MODEM_EVENT_RADIO_OFF"}, {"<clear>"}},
        {"+CFUN:", {}, {}},
        {"+CGDCONT: 1,\"IPV4V6\",\"internet\",\"0.0.0.0\",0,0",
         {"MODEM_EVENT_APN \"internet\""},
         {}},
        {"+CGDCONT: 1,\"IPV4V6\"", {"MODEM_EVENT_APN"}, {}},
        {"+CGDCONT: 2,\"IP\",\"mms\"", {}, {}},
        {"+CREG: 1,\"1A2B\",\"01C2D3E4\",7", {}, {"AT^SMONI\r\n", "AT+COPS?\r\n"}},
        {"+CREG: 2,0", {}, {"AT^SMONI\r\n", "AT+COPS?\r\n"}},
        // The module is asked how many attempts are left before the window asks for the code.
        {"+CPIN: SIM PIN", {}, {"<clear>", "AT^SPIC\r\n"}},
        {"+CPIN: SIM PUK", {}, {"<clear>", "AT^SPIC\r\n"}},
        {"+CPIN: SIM PIN2", {}, {}},  // the second PIN is not the SIM's PIN
        {"+CPIN: SIM PUK2", {}, {}},
        {"+CPIN: READY", {}, {}},
        {"ATE0", {}, {}},
        {"RING", {}, {}},
        {"", {}, {}},
    });
}

TEST(Responses, ANumericOperatorWithoutAMatchingRowReportsApnNotFound) {
    CTestProfile profile;
    // A numeric code that is unterminated, too short or not all digits does nothing; an unmatched
    // one reports APN not found. A matching one sets connection profile 0 from its row in a fixed
    // order and then sends the ping.
    Check({{"+COPS: 0,2,\"90101\",7", {"MODEM_EVENT_APN_NOT_FOUND"}, {}},
           {"+COPS: 0,2,\"262", {}, {}},
           {"+COPS: 0,2,\"2620\"", {}, {}},
           {"+COPS: 0,2,\"26201x\"", {}, {}},
           {"+COPS: 0,2,\"26201\",7",
            {},
            {"AT^SICS=0,conType,none\r\n", "AT^SICS=0,conType,GPRS0\r\n",
             "AT^SICS=0,apn,\"internet.t-d1.de\"\r\n", "AT^SICS=0,user,\"\"\r\n",
             "AT^SICS=0,passwd,\"t-d1\"\r\n", "AT^SISX=\"Ping\",0,8.8.8.8,4,2000\r\n"}}});
}

TEST(Responses, ThePingTargetIsASettingAndOnlyAnAddressIsUsed) {
    CTestProfile profile;
    // The target comes from PINGTARGET under CONFIG; any value that is not four dot-separated runs
    // of one to three digits, with nothing else around them, falls back to the default target.
    EXPECT_EQ(CEHSxModem::PingCommand(), "AT^SISX=\"Ping\",0,8.8.8.8,4,2000\r\n");
    profile.Profile().WriteProfileString("CONFIG", "PINGTARGET", "9.9.9.9");
    EXPECT_EQ(CEHSxModem::PingCommand(), "AT^SISX=\"Ping\",0,9.9.9.9,4,2000\r\n");
    for (const char* bad : {"9.9.9.9,1", "host\r\nAT+CFUN=4", "1.2.3", "1234.1.1.1", "a.b.c.d"}) {
        profile.Profile().WriteProfileString("CONFIG", "PINGTARGET", bad);
        EXPECT_EQ(CEHSxModem::PingCommand(), "AT^SISX=\"Ping\",0,8.8.8.8,4,2000\r\n") << bad;
    }
}

TEST(Responses, HardwareTakesItsSecondField) {
    struct CHardwareProbe : CProbeModem {
        using CEHSxModem::OnHardware;
    } modem;
    modem.OnHardware("HW: B2");
    modem.OnHardware("HW");
    // The second field keeps its leading blank, hence two spaces in the event; a line with no
    // second field raises nothing.
    EXPECT_EQ(modem.target.Events(), std::vector<std::string>{"MODEM_EVENT_HARDWARE  B2"});
}

// The ICCID reaches the window as the SIM's number, without the blank after the colon; the
// dialogue goes on to the APN settings after it.
TEST(Responses, TheIccidReachesTheWindowBeforeTheApnSettings) {
    CTestProfile profile;
    // After the ICCID event the operator format is switched to numeric, queried and switched back;
    // an empty +CCID raises nothing.
    Check({{"+CCID: 89490200001234567890",
            {"MODEM_EVENT_ICCID 89490200001234567890"},
            {"AT+COPS=0,2\r\n", "AT+COPS?\r\n", "AT+COPS=0,0\r\n"}},
           {"+CCID:", {}, {}}});
}
