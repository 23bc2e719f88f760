#include <gtest/gtest.h>

#include "sim/Els62Module.h"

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
