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
// other CR, LF or NUL, and its quotes pair up), whatever the module said.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "modem/EHSxModem.h"
#include "stores/AppProfile.h"
#include "tests/support/MemoryStores.h"

namespace {

class CDiscardingTarget : public IModemEventTarget {
  public:
    void PostModemEvent(int, std::int64_t) override {}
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
    InstallAppProfile(&profile, &vault);
    CDiscardingTarget target;
    CDrivenModem modem(&target);
    // The commands of a start, as Start queues them (without opening a port).
    for (const char* command :
         {"ATE0\r\n", "AT+CGMI\r\n", "AT+CGMM\r\n", "AT+CGMR\r\n", "AT+GSN\r\n", "AT+CPIN?\r\n",
          "AT+CFUN?\r\n", "AT+COPS?\r\n", "AT+CREG?\r\n", "AT+CCID\r\n"}) {
        modem.SendCommand(command);
    }
    WriteNextIfIdle(modem);

    std::string burst;
    const auto deliver = [&] {
        if (!burst.empty()) {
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
    return 0;
}
