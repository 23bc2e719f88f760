#include <gtest/gtest.h>

#include "tests/support/RecordingModem.h"

TEST(LineCutting, ChunksBecomeLinesWithoutEmptyOnes) {
    struct Case {
        std::string chunk;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"\r\nOK\r\n", {"OK"}},
        {"text\r\n\r\nOK\r\n", {"text", "OK"}},
        {"", {}},
        {"\r\n\r\n\n\r", {}},
        {"\r\n+CSQ: 17,9", {"+CSQ: 17,9"}},  // the rest comes in the next chunk
        {"9\r\n\r\nOK\r\n", {"9", "OK"}},
        {std::string("OK\r\nA\0B\r\nERROR\r\n", 14), {"OK", "A", "ERROR"}},
        {std::string("\0junk\r\nOK\r\n", 11), {"OK"}},
        {"one\rtwo\nthree", {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        CRecordingModem modem("unused");
        modem.ProcessData(c.chunk.data(), static_cast<int>(c.chunk.size()));
        EXPECT_EQ(modem.Lines(), c.lines) << testing::PrintToString(c.chunk);
    }
}

TEST(LineCutting, TheCallersBufferIsLeftAlone) {
    std::string chunk = "+COPS: 0,0,\"x\"\r\nOK\r\n";
    const std::string before = chunk;
    CRecordingModem modem("unused");
    modem.ProcessData(chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_EQ(chunk, before);
}
