#include <gtest/gtest.h>

#include "sim/Els62Module.h"
#include "sim/SmsEncoder.h"

namespace {

// All the text of a response, pieces joined.
std::string Text(const sim::Response& response) {
    std::string text;
    for (const auto& piece : response.pieces) {
        text += piece.text;
    }
    return text;
}

class ModuleTest : public ::testing::Test {
  protected:
    std::string At(const std::string& line) {
        return Text(module.HandleCommand(sim::CEls62Module::kAtPort, line));
    }
    sim::Scenario scenario;
    sim::CEls62Module module{scenario};
};

}  // namespace

TEST_F(ModuleTest, EchoesUntilAte0) {
    EXPECT_EQ(At("AT"), "AT\r\n\r\nOK\r\n");
    EXPECT_EQ(At("ATE0"), "ATE0\r\n\r\nOK\r\n");
    EXPECT_EQ(At("AT"), "\r\nOK\r\n");
}

TEST_F(ModuleTest, OperatorFormatsAndRegistration) {
    At("ATE0");
    EXPECT_EQ(At("AT+COPS?"), "\r\n+COPS: 0,0,\"Telekom.de\",7\r\n\r\nOK\r\n");
    At("AT+COPS=0,2");
    EXPECT_EQ(At("AT+COPS?"), "\r\n+COPS: 0,2,\"26201\",7\r\n\r\nOK\r\n");
    At("AT+COPS=0,0");
    At("AT+CREG=2");
    // Leaving and joining the network are reported once AT+CREG=2 is set.
    EXPECT_EQ(At("AT+COPS=2"), "\r\nOK\r\n\r\n+CREG: 0\r\n");
    EXPECT_EQ(At("AT+COPS?"), "\r\n+COPS: 2\r\n\r\nOK\r\n");
    EXPECT_EQ(At("AT+COPS=0"), "\r\nOK\r\n\r\n+CREG: 1,\"1A2B\",\"01C2D3E4\",7\r\n");
    EXPECT_EQ(At("AT+CREG?"), "\r\n+CREG: 2,1,\"1A2B\",\"01C2D3E4\",7\r\n\r\nOK\r\n");
}

TEST_F(ModuleTest, SignalIndicatorAndCellMonitorFollowTheNetwork) {
    At("ATE0");
    EXPECT_EQ(At("AT^SIND=rssi,1"), "\r\n^SIND: rssi,1,5\r\n\r\nOK\r\n");
    EXPECT_EQ(module.SetSignal(-120), "\r\n+CIEV: rssi,2\r\n");
    EXPECT_EQ(module.SetSignal(-121), "");  // same indicator, no report
    EXPECT_EQ(At("AT^SMONI"),
              "\r\n^SMONI: 4G,6300,20,10,10,FDD,262,01,BF75,0345103,350,33,-121,-7,NOCONN\r\n"
              "\r\nOK\r\n");
    module.SetTech(sim::RadioTech::Umts);
    EXPECT_EQ(At("AT^SMONI"),
              "\r\n^SMONI: 3G,10564,296,-7.5,-121,262,01,0B8A,1A2B3C4,24,36,,NOCONN\r\n\r\nOK\r\n");
    module.SetTech(sim::RadioTech::Limited);
    EXPECT_NE(At("AT^SMONI").find(",LIMSRV\r\n"), std::string::npos);
    module.SetTech(sim::RadioTech::Searching);
    EXPECT_EQ(At("AT^SMONI"), "\r\n^SMONI: 4G,SEARCH\r\n\r\nOK\r\n");
    EXPECT_EQ(At("AT+CSQ"), "\r\n+CSQ: 99,99\r\n\r\nOK\r\n");
}

TEST(Module, SimStatesAndExtendedErrors) {
    sim::Scenario absent;
    absent.sim = sim::SimCard::Absent;
    sim::CEls62Module noSim(absent);
    const auto at = [&](const std::string& line) {
        return Text(noSim.HandleCommand(sim::CEls62Module::kAtPort, line));
    };
    at("ATE0");
    EXPECT_EQ(at("AT+CPIN?"), "\r\nERROR\r\n");
    at("AT+CMEE=1");
    EXPECT_EQ(at("AT+CPIN?"), "\r\n+CME ERROR: 10\r\n");
    at("AT+CMEE=2");
    EXPECT_EQ(at("AT+CCID"), "\r\n+CME ERROR: SIM not inserted\r\n");

    sim::Scenario locked;
    locked.sim = sim::SimCard::PinNeeded;
    locked.pin = "1234";
    sim::CEls62Module pin(locked);
    const auto atPin = [&](const std::string& line) {
        return Text(pin.HandleCommand(sim::CEls62Module::kAtPort, line));
    };
    atPin("ATE0");
    EXPECT_EQ(atPin("AT+CPIN?"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
    EXPECT_EQ(atPin("AT+COPS?"), "\r\n+COPS: 0\r\n\r\nOK\r\n");
    EXPECT_EQ(atPin("AT+CPIN=\"9999\""), "\r\nERROR\r\n");
    EXPECT_EQ(atPin("AT+CPIN=\"1234\""), "\r\nOK\r\n");
    EXPECT_EQ(atPin("AT+CPIN?"), "\r\n+CPIN: READY\r\n\r\nOK\r\n");
}

TEST(Module, WrongPinsCountDownUntilTheSimWantsItsPukAndANewPin) {
    sim::Scenario locked;
    locked.sim = sim::SimCard::PinNeeded;
    locked.pin = "1234";
    locked.puk = "87654321";
    sim::CEls62Module module(locked);
    const auto at = [&](const std::string& line) {
        return Text(module.HandleCommand(sim::CEls62Module::kAtPort, line));
    };
    at("ATE0");
    EXPECT_EQ(at("AT^SPIC"), "\r\n^SPIC: 3\r\n\r\nOK\r\n");
    for (const char* left : {"2", "1"}) {
        EXPECT_EQ(at("AT+CPIN=\"0000\""), "\r\nERROR\r\n");
        EXPECT_EQ(at("AT^SPIC"), std::string("\r\n^SPIC: ") + left + "\r\n\r\nOK\r\n");
    }
    EXPECT_EQ(at("AT+CPIN=\"0000\""), "\r\nERROR\r\n");
    // Blocked: even the right PIN is refused; the PUK's ten attempts count now.
    EXPECT_EQ(at("AT+CPIN?"), "\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n");
    EXPECT_EQ(at("AT^SPIC"), "\r\n^SPIC: 10\r\n\r\nOK\r\n");
    EXPECT_EQ(at("AT+CPIN=\"1234\""), "\r\nERROR\r\n");
    EXPECT_EQ(at("AT+CPIN=\"11111111\",\"4321\""), "\r\nERROR\r\n");
    EXPECT_EQ(at("AT^SPIC"), "\r\n^SPIC: 8\r\n\r\nOK\r\n");
    EXPECT_EQ(at("AT+CPIN=\"87654321\",\"4321\""), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CPIN?"), "\r\n+CPIN: READY\r\n\r\nOK\r\n");

    // The SIM keeps its new PIN and its counters when the module starts again.
    sim::CEls62Module again(locked, module.SimCard());
    const auto atAgain = [&](const std::string& line) {
        return Text(again.HandleCommand(sim::CEls62Module::kAtPort, line));
    };
    atAgain("ATE0");
    EXPECT_EQ(atAgain("AT+CPIN?"), "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n");
    EXPECT_EQ(atAgain("AT+CPIN=\"1234\""), "\r\nERROR\r\n");
    EXPECT_EQ(atAgain("AT+CPIN=\"4321\""), "\r\nOK\r\n");
}

TEST(Module, PingPassesOnlyThroughAnApnTheScenarioLetsThrough) {
    struct Case {
        const char* apn;
        bool compact;
        const char* statistics;
    };
    const Case cases[] = {
        {"internet.t", false, "^SISX: \"Ping\", 2, 0, 4, 4, 0, 0"},
        {"wrong.apn", false, "^SISX: \"Ping\", 2, 0, 4, 0, 4, 100"},
        {"internet.t", true, "^SISX: \"Ping\",2,0,4,4,0,0"},
        {"wrong.apn", true, "^SISX: \"Ping\",2,0,4,0,4,100"},
    };
    for (const Case& c : cases) {
        sim::Scenario scenario;
        scenario.pingApns = {"internet.t"};
        scenario.pingCompact = c.compact;
        sim::CEls62Module module(scenario);
        const auto at = [&](const std::string& line) {
            return module.HandleCommand(sim::CEls62Module::kAtPort, line);
        };
        at("ATE0");
        at("AT^SICS=0,conType,none");
        at("AT^SICS=0,conType,GPRS0");
        at(std::string("AT^SICS=0,apn,\"") + c.apn + "\"");
        const sim::Response ping = at("AT^SISX=\"Ping\",0,8.8.8.8,4,2000");
        ASSERT_EQ(ping.pieces.size(), 5u);  // four echoes, then statistics and OK
        EXPECT_EQ(ping.pieces[0].delayMs, std::string(c.apn) == "wrong.apn" ? 2000 : 30);
        EXPECT_NE(ping.pieces[4].text.find(std::string("\r\n") + c.statistics + "\r\n"),
                  std::string::npos)
            << c.apn << ": " << ping.pieces[4].text;
        EXPECT_NE(ping.pieces[4].text.find("\r\nOK\r\n"), std::string::npos);
    }
}

TEST(Module, VerbatimRepliesAreUsedInTurnAndTheLastRepeats) {
    sim::Scenario scenario;
    scenario.replies["AT+CGMI"] = {"one", "two"};
    sim::CEls62Module module(scenario);
    const auto at = [&](const std::string& line) {
        return Text(module.HandleCommand(sim::CEls62Module::kAtPort, line));
    };
    at("ATE0");
    EXPECT_EQ(at("AT+CGMI"), "one");
    EXPECT_EQ(at("AT+CGMI"), "two");
    EXPECT_EQ(at("AT+CGMI"), "two");
}

TEST(Module, DialConnectsAndTheNetworkCanDropTheCall) {
    sim::Scenario scenario;
    sim::CEls62Module module(scenario);
    const int data = sim::CEls62Module::kDataPort;
    EXPECT_EQ(Text(module.HandleCommand(data, "ATD*99#")), "ATD*99#\r\n\r\nCONNECT\r\n");
    EXPECT_TRUE(module.InDataMode(data));
    const auto drops = module.DropDataCalls();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].second, "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(module.InDataMode(data));
}

// The basic commands of ITU-T V.250 that a standard dialer sends, and the others the module
// has, in turn on one port: basic commands run together on one line (blanks between them), an
// extended command after them, S-registers read as three digits, settings kept by AT&W and
// restored by ATZ, and the result codes as ATV and ATQ set them. What the module lacks, or a
// value out of range, is refused, and the line ends there.
TEST(Module, AnswersTheBasicCommandsOfV250) {
    struct Step {
        const char* line;
        const char* answer;
    };
    const Step steps[] = {
        {"ATZ", "ATZ\r\n\r\nOK\r\n"},
        {"AT&F", "AT&F\r\n\r\nOK\r\n"},
        // The line is echoed as it comes, before E0 takes effect.
        {"ATQ0 V1 E0 S0=0 &C1 &D2", "ATQ0 V1 E0 S0=0 &C1 &D2\r\n\r\nOK\r\n"},
        {"AT", "\r\nOK\r\n"},
        {"ATS0?", "\r\n000\r\n\r\nOK\r\n"},
        {"ats0=2", "\r\nOK\r\n"},
        {"ATS0?", "\r\n002\r\n\r\nOK\r\n"},
        {"ATS7?", "\r\n060\r\n\r\nOK\r\n"},
        {"ATS7=256", "\r\nERROR\r\n"},
        {"ATS99?", "\r\nERROR\r\n"},
        {"ATS7=99999999999", "\r\nERROR\r\n"},
        {"ATI", "\r\nCinterion\r\nELS62-E\r\nREVISION 01.000\r\n\r\nOK\r\n"},
        {"AT+GMM", "\r\nELS62-E\r\n\r\nOK\r\n"},
        {"ATX0 &S0 \\Q3 &C0", "\r\nOK\r\n"},
        {"AT&K3", "\r\nERROR\r\n"},
        {"ATL1", "\r\nERROR\r\n"},
        {"ATE2", "\r\nERROR\r\n"},
        // Run up to the command that fails.
        {"ATS0=3&K3S0=5", "\r\nERROR\r\n"},
        {"ATS0?", "\r\n003\r\n\r\nOK\r\n"},
        {"ATE0+CMEE=2;+CPIN?", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
        {"AT+CPIN=\"1234\"", "\r\n+CME ERROR: operation not allowed\r\n"},
        {"A/", "\r\n+CME ERROR: operation not allowed\r\n"},
        // Numeric result codes: information text without the leading line end.
        {"ATV0", "0\r"},
        {"AT+CSQ", "+CSQ: 26,99\r\n0\r"},
        {"ATE2", "4\r"},
        {"ATV1", "\r\nOK\r\n"},
        // No result codes at all; information text still comes.
        {"ATQ1", ""},
        {"AT+CSQ", "\r\n+CSQ: 26,99\r\n"},
        {"ATE2", ""},
        {"ATQ0", "\r\nOK\r\n"},
        // Stored, changed, restored; the factory settings echo again.
        {"ATS0=4&W", "\r\nOK\r\n"},
        {"ATS0=9 E1", "\r\nOK\r\n"},
        {"ATZ", "ATZ\r\n\r\nOK\r\n"},
        {"ATS0?", "\r\n004\r\n\r\nOK\r\n"},
        {"AT&F", "\r\nOK\r\n"},
        {"AT&V",
         "AT&V\r\n\r\nACTIVE PROFILE:\r\nE1 Q0 V1 X0 &C1 &D2 &S0 \\Q0\r\n"
         "S0:000 S3:013 S4:010 S5:008 S6:002 S7:060 S8:000 S10:002\r\n+CMEE: 0\r\n\r\nOK\r\n"},
        // Another line end and line feed: the line that sets them answers with them.
        {"ATE0S3=36S4=33", "ATE0S3=36S4=33\r\n$!OK$!"},
        {"ATS3=13S4=10", "\r\nOK\r\n"},
    };
    sim::Scenario scenario;
    sim::CEls62Module module(scenario);
    for (const Step& step : steps) {
        EXPECT_EQ(Text(module.HandleCommand(sim::CEls62Module::kDataPort, step.line)), step.answer)
            << step.line;
    }
}

// A call left with +++ is held: ATO goes back to it, ATH ends it. The network drops a held call
// too, and ATQ1 keeps its NO CARRIER back as well.
TEST(Module, ACallLeftWithTheEscapeIsHeldUntilHungUpOrDropped) {
    sim::Scenario scenario;
    sim::CEls62Module module(scenario);
    const int data = sim::CEls62Module::kDataPort;
    const int at = sim::CEls62Module::kAtPort;
    const auto command = [&](int port, const char* line) {
        return Text(module.HandleCommand(port, line));
    };
    command(data, "ATE0");
    EXPECT_EQ(command(data, "ATD*99***1#"), "\r\nCONNECT\r\n");
    EXPECT_EQ(Text(module.HandleData(data, "+++")), "\r\nOK\r\n");
    EXPECT_FALSE(module.InDataMode(data));
    EXPECT_EQ(command(data, "ATO"), "\r\nCONNECT\r\n");
    EXPECT_TRUE(module.InDataMode(data));
    module.HandleData(data, "+++");
    EXPECT_EQ(command(data, "ATH"), "\r\nOK\r\n");
    EXPECT_EQ(command(data, "ATO"), "\r\nNO CARRIER\r\n");

    EXPECT_EQ(command(data, "ATDT*99#"), "\r\nCONNECT\r\n");
    module.HandleData(data, "+++");
    command(at, "ATE0Q1");
    EXPECT_EQ(command(at, "ATD*99#"), "");
    const auto drops = module.DropDataCalls();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], std::make_pair(data, std::string("\r\nNO CARRIER\r\n")));
    EXPECT_FALSE(module.InDataMode(at));
    EXPECT_EQ(command(data, "ATO"), "\r\nNO CARRIER\r\n");
}

// Messages on the SIM in PDU mode: listed with their state and length (octets after the
// service centre's address), read, deleted; a delivered one announced as AT+CNMI asks; a SIM
// that is not ready refuses with +CMS ERROR.
TEST(Module, StoresListsReadsAndDeletesMessagesOnTheSim) {
    sim::Scenario scenario;
    scenario.messages = {{"+4915112345678", sim::SmsStamp{2026, 12, 1, 8, 0, 0, 60}, "Hallo"}};
    sim::CEls62Module module(scenario);
    const auto at = [&](const std::string& line) {
        return Text(module.HandleCommand(sim::CEls62Module::kAtPort, line));
    };
    const std::string hallo = sim::EncodeSmsDeliver("+4915112345678", "Hallo",
                                                    sim::SmsStamp{2026, 12, 1, 8, 0, 0, 60}, 1)[0];
    const std::string length = std::to_string(hallo.size() / 2 - 8);  // a centre of 7 octets
    struct Step {
        std::string line;
        std::string answer;
    };
    const Step before[] = {
        {"ATE0", "ATE0\r\n\r\nOK\r\n"},
        {"AT+CMGF=1", "\r\n+CMS ERROR: 303\r\n"},
        {"AT+CMGF=0", "\r\nOK\r\n"},
        {"AT+CPMS?", "\r\n+CPMS: \"SM\",1,30,\"SM\",1,30,\"SM\",1,30\r\n\r\nOK\r\n"},
        {"AT+CPMS=\"SM\",\"SM\",\"SM\"", "\r\n+CPMS: 1,30,1,30,1,30\r\n\r\nOK\r\n"},
        {"AT+CPMS=\"ME\"", "\r\n+CMS ERROR: 302\r\n"},
        {"AT+CMGL=4", "\r\n+CMGL: 1,0,," + length + "\r\n" + hallo + "\r\n\r\nOK\r\n"},
        {"AT+CMGL=0", "\r\nOK\r\n"},  // listed: read now
        {"AT+CMGR=1", "\r\n+CMGR: 1,," + length + "\r\n" + hallo + "\r\n\r\nOK\r\n"},
        {"AT+CMGR=2", "\r\nOK\r\n"},
        {"AT+CMGR=31", "\r\n+CMS ERROR: 321\r\n"},
        {"AT+CNMI=2,1,0,0,1", "\r\nOK\r\n"},
    };
    for (const Step& step : before) {
        EXPECT_EQ(at(step.line), step.answer) << step.line;
    }
    // 400 characters take three parts, in the next free places.
    EXPECT_EQ(module.Deliver({"Telekom", std::nullopt, std::string(400, 'z')}),
              "\r\n+CMTI: \"SM\",2\r\n\r\n+CMTI: \"SM\",3\r\n\r\n+CMTI: \"SM\",4\r\n");
    EXPECT_EQ(at("AT+CPMS?"), "\r\n+CPMS: \"SM\",4,30,\"SM\",4,30,\"SM\",4,30\r\n\r\nOK\r\n");
    const std::string unread = at("AT+CMGL=0");
    EXPECT_EQ(unread.find("+CMGL: 1,"), std::string::npos);
    EXPECT_NE(unread.find("+CMGL: 4,0,,"), std::string::npos);
    EXPECT_EQ(at("AT+CMGD=1"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CMGD=1"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CMGR=1"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CMGD=1,4"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CMGL=4"), "\r\nOK\r\n");
    EXPECT_EQ(at("AT+CNMI=0,0"), "\r\nOK\r\n");
    EXPECT_EQ(module.Deliver({"Telekom", std::nullopt, "x"}), "");

    scenario.sim = sim::SimCard::PinNeeded;
    sim::CEls62Module locked(scenario);
    EXPECT_EQ(Text(locked.HandleCommand(sim::CEls62Module::kAtPort, "AT+CMGL=4")),
              "AT+CMGL=4\r\n\r\n+CMS ERROR: 311\r\n");
}

// USSD: OK at once, the answer later on its own (in the default alphabet as bytes, or UCS-2
// in hexadecimal), a session the network keeps open (status 1), a refusal, and a code the
// network does not know.
TEST(Module, AnswersUssdCodesAsTheNetworkDoes) {
    sim::Scenario scenario;
    using Kind = sim::UssdBehaviour::Kind;
    scenario.ussd = {{"*100#", {Kind::Answer, 0, "Guthaben: 5,00 \u20AC"}},
                     {"*101#", {Kind::Answer, 3000, "\u041F\u0440\u0438"}},
                     {"*102#", {Kind::Ask, 0, "1 Tarif\n2 Ende"}},
                     {"1", {Kind::Answer, 0, "ok"}},
                     {"*103#", {Kind::Error, 0, ""}},
                     {"*104#", {Kind::Silent, 0, ""}}};
    sim::CEls62Module module(scenario);
    module.HandleCommand(sim::CEls62Module::kAtPort, "ATE0");
    const struct {
        const char* line;
        const char* answer;
        int delayMs;  // of the later line
        std::string later;
    } cases[] = {
        {"AT+CUSD=1,\"*100#\",15", "\r\nOK\r\n", 0,
         "\r\n+CUSD: 0,\"Guthaben: 5,00 \x1B\x65\",15\r\n"},
        {"AT+CUSD=1,\"*101#\",15", "\r\nOK\r\n", 3000, "\r\n+CUSD: 0,\"041F04400438\",72\r\n"},
        {"AT+CUSD=1,\"*102#\",15", "\r\nOK\r\n", 0, "\r\n+CUSD: 1,\"1 Tarif\n2 Ende\",15\r\n"},
        {"AT+CUSD=1,\"1\",15", "\r\nOK\r\n", 0, "\r\n+CUSD: 0,\"ok\",15\r\n"},
        {"AT+CUSD=2", "\r\nOK\r\n", 0, ""},
        {"AT+CUSD=1,\"*103#\",15", "\r\nERROR\r\n", 0, ""},
        {"AT+CUSD=1,\"*104#\",15", "\r\nOK\r\n", 0, ""},
        {"AT+CUSD=1,\"*999#\",15", "\r\nOK\r\n", 0, "\r\n+CUSD: 4\r\n"},
    };
    for (const auto& c : cases) {
        const auto response = module.HandleCommand(sim::CEls62Module::kAtPort, c.line);
        EXPECT_EQ(Text(response), c.answer) << c.line;
        std::string later;
        for (const auto& piece : response.later) {
            later += piece.text;
            EXPECT_EQ(piece.delayMs, c.delayMs) << c.line;
        }
        EXPECT_EQ(later, c.later) << c.line;
    }
    module.HandleCommand(sim::CEls62Module::kAtPort, "AT+CSCS=\"UCS2\"");
    EXPECT_EQ(module.HandleCommand(sim::CEls62Module::kAtPort, "AT+CUSD=1,\"1\"").later.at(0).text,
              "\r\n+CUSD: 0,\"006F006B\",15\r\n");
}
