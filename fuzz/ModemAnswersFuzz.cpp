// The ELS62 dialogue fed arbitrary module output. The bytes go through the line cutting into the
// answer handling exactly as the reader thread hands them on, and the driver stands in for the
// writer thread, so the run needs no thread and no port.
//
// Input: the module's output. Two bytes are the driver's, not the module's: \x03 ends a read
// (the bytes before it arrive as one burst, as a pause in the output would cut them), \x02 lets
// every outstanding command pass its time limit. A read also ends after 1024 bytes. After every
// read the next queued command is "written" when none is outstanding.
//
// Checked: every command that goes out is one whole command line (it ends in CR LF and holds no
// other CR, LF or NUL, and its quotes pair up), whatever the module said; and the line cutting
// hands on the same lines however the reads cut the output: each non-empty line between line
// ends, NULs and all, and none that is longer than CModem::kMaxLineLength.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "modem/EHSxModem.h"
#include "stores/AppProfile.h"
#include "tests/support/MemoryStores.h"

namespace {

class CDiscardingTarget : public IModemEventTarget {
  public:
    void PostModemEvent(int, std::int64_t) override {}
    void PostStatistics(const ConnectionStatistics&) override {}
    void SendModemEvent(int, std::optional<std::string>, std::stop_token) override {}
    void PostRasDialEvent(unsigned, unsigned) override {}
};

class CDrivenModem : public CEHSxModem {
  public:
    explicit CDrivenModem(IModemEventTarget* target) : CEHSxModem("fuzz", nullptr) {
        m_pOwnerWnd = target;
        m_commandLimit = std::chrono::milliseconds(0);
        m_pingTrialLimit = std::chrono::milliseconds(0);
    }
    using CEHSxModem::Poll;
};

// Keeps the lines that the line cutting hands on.
class CLineRecorder : public CModem {
  public:
    CLineRecorder() : CModem("fuzz", nullptr) {}
    bool Start(IModemEventTarget*) override { return false; }
    void OnResponseLine(const std::string& line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// The lines of the whole output, cut at once.
std::vector<std::string> LinesOf(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (std::size_t end; (end = output.find_first_of("\r\n", pos)) != std::string::npos;
         pos = end + 1) {
        const std::string line = output.substr(pos, end - pos);
        if (!line.empty() && line.size() <= CModem::kMaxLineLength) {
            lines.push_back(line);
        }
    }
    return lines;
}

void CheckCommandLine(const std::string& command) {
    const bool whole = command.size() >= 2 && command.size() <= CSerial::kMaxCommandLength &&
                       command.compare(command.size() - 2, 2, "\r\n") == 0 &&
                       command.find_first_of(std::string("\r\n\0", 3)) == command.size() - 2;
    std::size_t quotes = 0;
    for (const char c : command) {
        quotes += c == '"' ? 1 : 0;
    }
    if (!whole || quotes % 2 != 0) {
        std::abort();
    }
}

void WriteNextIfIdle(CDrivenModem& modem) {
    if (modem.m_serial.OutstandingCommand()) {
        return;
    }
    if (const auto command = modem.m_serial.TakeHeadForWriting()) {
        CheckCommandLine(*command);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CMemoryProfile profile;
    static CMemoryVault vault;
    // Once: installing starts the password's own thread.
    [[maybe_unused]] static const bool installed = (InstallAppProfile(&profile, &vault), true);
    CDiscardingTarget target;
    CDrivenModem modem(&target);
    // The commands of a start, as Start queues them (without opening a port).
    for (const char* command :
         {"ATE0\r\n", "AT+CGMI\r\n", "AT+CGMM\r\n", "AT+CGMR\r\n", "AT+GSN\r\n", "AT+CPIN?\r\n",
          "AT+CFUN?\r\n", "AT+COPS?\r\n", "AT+CREG?\r\n", "AT+CCID\r\n"}) {
        modem.SendCommand(command);
    }
    WriteNextIfIdle(modem);

    CLineRecorder recorder;
    std::string output;
    std::string burst;
    const auto deliver = [&] {
        if (!burst.empty()) {
            output += burst;
            recorder.ProcessData(burst.data(), static_cast<int>(burst.size()));
            modem.ProcessData(burst.data(), static_cast<int>(burst.size()));
            burst.clear();
        }
        WriteNextIfIdle(modem);
    };
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\x03') {
            deliver();
        } else if (c == '\x02') {
            deliver();
            modem.Poll();
            WriteNextIfIdle(modem);
        } else {
            burst += c;
            if (burst.size() == CSerial::kReadSize) {
                deliver();
            }
        }
    }
    deliver();
    if (recorder.lines != LinesOf(output)) {
        std::abort();
    }
    return 0;
}
