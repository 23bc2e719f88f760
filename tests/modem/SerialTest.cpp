/*
 * Tests the serial dialogue class against a simulated module started for each test. Queued
 * commands are written one at a time, each only after CommandDone marks the one before answered.
 * Received bytes reach the receiver in bursts of at most 1024 bytes. A port opens for one dialogue
 * only. QueueCommandOnce and AbandonCommand are checked as well. The fixture starts the simulator,
 * hangs the recorder on the serial before Open, and closes the serial in TearDown.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "modem/Serial.h"
#include "tests/support/Eventually.h"
#include "tests/support/SimulatorFixture.h"

using namespace std::chrono_literals;

namespace {

// Keeps the bursts as they arrive, and their text.
class CChunkRecorder : public ISerialReceiver {
  public:
    // The mutex is there because the test thread polls Text and Sizes while this runs. Each call's
    // count is kept as one burst size, which the chunking test checks against 1024.
    void OnReceive(const char* data, int count) override {
        std::lock_guard lock(m_mutex);
        m_sizes.push_back(count);
        m_text.append(data, static_cast<std::size_t>(count));
    }
    std::string Text() const {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    std::vector<int> Sizes() const {
        std::lock_guard lock(m_mutex);
        return m_sizes;
    }
    // Counts every match, overlapping ones too. In "aaa" the search for "aa" finds 0, then
    // restarts at 1 and finds 1, giving 2.
    int Count(const std::string& what) const {
        const std::string text = Text();
        int count = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++count;
        }
        return count;
    }

  private:
    // Mutable so the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<int> m_sizes;
    std::string m_text;
};

class SerialTest : public ::testing::Test {
  protected:
    // An ASSERT inside a void helper only leaves the helper, so a test that calls it goes on after
    // a failed open.
    void Open(const std::string& scenario = "") {
        simulator = StartSimulator(scenario);
        serial.m_pReceiver = &recorder;
        ASSERT_EQ(serial.Open(simulator->AtPortPath()), ISerialPort::OpenResult::Opened);
    }
    // Runs even when an assertion stopped the test early, so the port is always released.
    void TearDown() override { serial.Close(); }

    std::unique_ptr<sim::CEls62Simulator> simulator;
    CChunkRecorder recorder;
    // Declared last, so it is destroyed first, before the recorder it points at and the simulator
    // it talks to.
    CSerial serial{MakeSerialPort()};
};

}  // namespace

TEST_F(SerialTest, CommandsGoOutOneAtATimeEachAfterCommandDone) {
    Open();
    serial.QueueCommand("ATE0\r\n");
    serial.QueueCommand("AT+CGMI\r\n");
    serial.QueueCommand("AT+CGMM\r\n");
    // Exactly one OK means ATE0 was answered and nothing else was.
    ASSERT_TRUE(Eventually([&] { return recorder.Count("OK") == 1; }));
    // Answered, but not yet marked done: nothing more may go out.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(simulator->Commands(), std::vector<std::string>{"ATE0"});
    EXPECT_EQ(serial.LastCommand(), "ATE0\r\n");

    // Marking ATE0 done is what lets AT+CGMI be written; without this call the queue stays stuck.
    serial.CommandDone();
    ASSERT_TRUE(simulator->WaitForCommand("AT+CGMI", 2s));
    ASSERT_TRUE(Eventually([&] { return recorder.Count("OK") == 2; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(simulator->Commands().size(), 2u);

    serial.CommandDone();
    ASSERT_TRUE(simulator->WaitForCommand("AT+CGMM", 2s));
    EXPECT_EQ(simulator->Commands(), (std::vector<std::string>{"ATE0", "AT+CGMI", "AT+CGMM"}));
    EXPECT_TRUE(Eventually([&] { return recorder.Text().find("ELS62-E") != std::string::npos; }));
}

TEST_F(SerialTest, CommandDoneOnTheLastCommandWakesNobody) {
    Open();
    serial.CommandDone();  // empty queue: nothing happens
    serial.QueueCommand("ATE0\r\n");
    ASSERT_TRUE(simulator->WaitForCommand("ATE0", 2s));
    // This marks the only command done. The sleep gives any stray write time to reach the
    // simulator.
    serial.CommandDone();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(simulator->Commands().size(), 1u);
}

TEST_F(SerialTest, ALateAnswerAfterClearQueueCompletesTheNewHead) {
    // The scenario delays the answers, so ATE0's OK comes after ClearQueue and after AT is
    // written.
    Open("latency 300\n");
    serial.QueueCommand("ATE0\r\n");
    ASSERT_TRUE(simulator->WaitForCommand("ATE0", 2s));
    serial.ClearQueue();
    // The queue is empty again, so the next command is written at once.
    serial.QueueCommand("AT\r\n");
    ASSERT_TRUE(simulator->WaitForCommand("AT", 2s));
    // The late OK of ATE0 arrives; whoever handles it takes the head (AT) as answered.
    ASSERT_TRUE(Eventually([&] { return recorder.Count("OK") >= 1; }));
    // The queue must not be stuck by the stray answer: after this, AT+CGMI goes out.
    serial.CommandDone();
    serial.QueueCommand("AT+CGMI\r\n");
    EXPECT_TRUE(simulator->WaitForCommand("AT+CGMI", 2s));
}

TEST_F(SerialTest, ALongBurstArrivesInChunksOfAtMost1024Bytes) {
    Open();
    // 1500 bytes is more than one 1024-byte burst, so at least two OnReceive calls are expected,
    // for example 1024 and 476.
    simulator->Send(std::string(1500, 'x'));
    ASSERT_TRUE(Eventually([&] { return recorder.Text().size() == 1500; }));
    const auto sizes = recorder.Sizes();
    EXPECT_GE(sizes.size(), 2u);
    for (const int size : sizes) {
        EXPECT_LE(size, 1024);
    }
}

TEST_F(SerialTest, RefusesACommandThatDoesNotFitTheCommandBuffer) {
    Open();
    // "AT" plus 2046 bytes is 2048 bytes, one more than the case accepted below.
    EXPECT_FALSE(serial.QueueCommand("AT" + std::string(2046, 'A')));
    EXPECT_TRUE(serial.QueueCommand("AT" + std::string(2043, 'A') + "\r\n"));  // 2047 bytes
    EXPECT_TRUE(Eventually([&] { return simulator->Commands().size() == 1; }));
}

TEST(Serial, OpenFailsOnAMissingPortAndCloseIsPromptAfterIt) {
    CSerial serial(MakeSerialPort());
    EXPECT_EQ(serial.Open("/dev/does-not-exist"), ISerialPort::OpenResult::Failed);
    serial.Close();
    // A failed open leaves the serial closed, and Close on it returns at once.
    EXPECT_FALSE(serial.m_bOpen);
}

TEST(Serial, APortHeldByOneDialogueIsInUseForAnyOtherUntilItIsClosed) {
    auto simulator = StartSimulator();
    auto first = MakeSerialPort();
    ASSERT_EQ(first->Open(simulator->AtPortPath()), ISerialPort::OpenResult::Opened);
    // Another copy of the program (which may run as root, past the tty's exclusive mode).
    EXPECT_EQ(MakeSerialPort()->Open(simulator->AtPortPath()), ISerialPort::OpenResult::InUse);
    // Closing the first holder frees the port for a new one.
    first->Close();
    auto second = MakeSerialPort();
    EXPECT_EQ(second->Open(simulator->AtPortPath()), ISerialPort::OpenResult::Opened);
}

TEST(Serial, ACommandQueuedBeforeOpenIsWrittenOnceTheWriterRuns) {
    auto simulator = StartSimulator();
    CChunkRecorder recorder;
    CSerial serial(MakeSerialPort());
    serial.m_pReceiver = &recorder;
    // The command is queued before any port is open; Open must start the writer that then sends
    // it.
    serial.QueueCommand("ATE0\r\n");
    ASSERT_EQ(serial.Open(simulator->AtPortPath()), ISerialPort::OpenResult::Opened);
    EXPECT_TRUE(simulator->WaitForCommand("ATE0", 2s));
    serial.Close();
}

TEST_F(SerialTest, AFollowUpQueryIsNotQueuedAgainWhileACopyWaitsUnwritten) {
    // The reply is a bare line break and never a final result, so AT+CGMI stays outstanding.
    Open("reply AT+CGMI => \\r\\n\n");  // never finished: everything behind it waits
    serial.QueueCommand("AT+CGMI\r\n");
    ASSERT_TRUE(simulator->WaitForCommand("AT+CGMI", 2s));
    // The first copy is queued behind AT+CGMI; the second is refused while that copy is still
    // unwritten.
    EXPECT_TRUE(serial.QueueCommandOnce("AT^SMONI\r\n"));
    EXPECT_FALSE(serial.QueueCommandOnce("AT^SMONI\r\n"));
    // A command queued plainly is never merged, nor does it stop a follow-up.
    EXPECT_TRUE(serial.QueueCommand("AT+COPS?\r\n"));
    EXPECT_TRUE(serial.QueueCommandOnce("AT+COPS?\r\n"));
    EXPECT_FALSE(serial.QueueCommandOnce("AT+COPS?\r\n"));

    serial.CommandDone();  // AT+CGMI answered: AT^SMONI goes out
    ASSERT_TRUE(simulator->WaitForCommand("AT^SMONI", 2s));
    // Written and waiting for its answer, it no longer stands for a new query.
    EXPECT_TRUE(serial.QueueCommandOnce("AT^SMONI\r\n"));
}

TEST_F(SerialTest, AnOutstandingCommandGivenUpOnLetsTheNextGoOut) {
    Open("reply AT+CGMI => \\r\\n\n");
    serial.QueueCommand("AT+CGMI\r\n");
    serial.QueueCommand("AT+CGMM\r\n");
    ASSERT_TRUE(simulator->WaitForCommand("AT+CGMI", 2s));
    // A command only becomes outstanding once it is written, hence the wait.
    ASSERT_TRUE(Eventually([&] { return serial.OutstandingCommand().has_value(); }));
    const auto outstanding = serial.OutstandingCommand();
    EXPECT_EQ(outstanding->command, "AT+CGMI\r\n");
    // A command is abandoned by its serial number, which frees the writer for AT+CGMM.
    EXPECT_TRUE(serial.AbandonCommand(outstanding->serial));
    EXPECT_FALSE(serial.AbandonCommand(outstanding->serial));  // once only
    ASSERT_TRUE(simulator->WaitForCommand("AT+CGMM", 2s));
    // A serial that is not the outstanding command's changes nothing.
    ASSERT_TRUE(Eventually([&] { return serial.OutstandingCommand().has_value(); }));
    EXPECT_FALSE(serial.AbandonCommand(outstanding->serial));
    EXPECT_EQ(serial.OutstandingCommand()->command, "AT+CGMM\r\n");
}
