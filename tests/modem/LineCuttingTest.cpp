#include <gtest/gtest.h>

#include "tests/support/RecordingModem.h"
#include "tests/support/SimulatorFixture.h"
#include "ui/MessageLoop.h"

using namespace std::chrono_literals;

TEST(LineCutting, ChunksBecomeWholeLinesWithoutEmptyOnes) {
    struct Case {
        std::vector<std::string> chunks;  // as the port delivers them, one after the other
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"\r\nOK\r\n"}, {"OK"}},
        {{"text\r\n\r\nOK\r\n"}, {"text", "OK"}},
        {{""}, {}},
        {{"\r\n\r\n\n\r"}, {}},
        // A line is whole only at its CR or LF, wherever the reads cut it.
        {{"\r\n+CSQ: 17,9", "9\r\n\r\nOK\r\n"}, {"+CSQ: 17,99", "OK"}},
        {{"\r\nO", "K", "\r\n"}, {"OK"}},
        {{"no end yet"}, {}},
        // A NUL is a byte of the line like any other: the line ends only at its CR or LF.
        {{std::string("OK\r\nA\0B\r\nERROR\r\n", 16)}, {"OK", std::string("A\0B", 3), "ERROR"}},
        {{std::string("\0junk\r\nOK\r\n", 11)}, {std::string("\0junk", 5), "OK"}},
        {{"one\rtwo\nthree", "\r"}, {"one", "two", "three"}},
        // Noise that never ends a line is dropped, not kept for ever.
        {{std::string(CModem::kMaxLineLength + 1, 'z'), "\r\nOK\r\n"}, {"OK"}},
        // An over-long line is dropped whole, however the reads cut it: neither its tail nor
        // the whole of it is a line.
        {{std::string(CModem::kMaxLineLength + 1, 'z'), "tail\r\nOK\r\n"}, {"OK"}},
        {{std::string(3000, 'a'), std::string(2000, 'b') + "\r\nOK\r\n"}, {"OK"}},
        {{std::string(CModem::kMaxLineLength, 'c') + "\r\nOK\r\n"},
         {std::string(CModem::kMaxLineLength, 'c'), "OK"}},
    };
    for (const Case& c : cases) {
        CRecordingModem modem("unused");
        for (const std::string& chunk : c.chunks) {
            modem.ProcessData(chunk.data(), static_cast<int>(chunk.size()));
        }
        EXPECT_EQ(modem.Lines(), c.lines) << testing::PrintToString(c.chunks);
    }
}

TEST(LineCutting, TheCallersBufferIsLeftAlone) {
    std::string chunk = "+COPS: 0,0,\"x\"\r\nOK\r\n";
    const std::string before = chunk;
    CRecordingModem modem("unused");
    modem.ProcessData(chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_EQ(chunk, before);
}

TEST(LineCutting, AFinalResultCutByAPauseInTheModulesOutputFinishesItsCommand) {
    auto simulator = StartSimulator("reply AT => \\r\\n\n");  // the test gives the answer
    CRecordingModem modem(simulator->AtPortPath());
    CMessageLoop window;
    ASSERT_TRUE(modem.Start(&window));
    modem.SendCommand("AT\r\n");
    ASSERT_TRUE(simulator->WaitForCommand("AT", 2s));
    simulator->Send("\r\nO");
    std::this_thread::sleep_for(60ms);  // the module pauses inside its answer
    simulator->Send("K\r\n");
    modem.SendCommand("AT+CGMI\r\n");
    EXPECT_TRUE(simulator->WaitForCommand("AT+CGMI", 5s));
    modem.Stop();
}
