/*
 * Tests CInProcessLine: the test drives one end directly through Read, Write, Unread and Waitable,
 * while a host opens the other end by SlavePath through MakeInProcessSerialPort. Ready polls the
 * line's waitable without waiting, and ReadAll takes at most 64 bytes in one read. The tests show
 * that only one host may hold the slave at a time, that closing the line fails every host read and
 * write, and how HoldClientEnd and ReleaseClientEnd decide whether a host's close is seen.
 */
#include <gtest/gtest.h>

#include <future>

#include "modem/InProcessLine.h"

using namespace std::chrono_literals;

namespace {

bool Ready(const CInProcessLine& line) {
    const NativeWaitable waitable = line.Waitable();
    bool ready = false;
    // A zero wait only polls: ready is true only if the call succeeds and reports the waitable
    // signalled.
    return WaitForAny(&waitable, 1, 0, &ready) && ready;
}

std::string ReadAll(CInProcessLine& line) {
    char buffer[64];
    const int count = line.Read(buffer, sizeof buffer);
    // A count of 0 or less (no data, or the host end gone) gives an empty string.
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
}

}  // namespace

TEST(InProcessLine, CarriesBytesBothWaysToOneHostAtATimeAndFailsItsReadsWhenUnplugged) {
    CInProcessLine line;
    std::string error;
    ASSERT_TRUE(line.Open(&error)) << error;
    EXPECT_TRUE(IsInProcessLineName(line.SlavePath()));
    // Only the exact slave name opens; an unknown name fails, and a second host on a taken name
    // gets InUse.
    EXPECT_EQ(MakeInProcessSerialPort()->Open(line.SlavePath() + "9"),
              ISerialPort::OpenResult::Failed);
    auto host = MakeInProcessSerialPort();
    ASSERT_EQ(host->Open(line.SlavePath()), ISerialPort::OpenResult::Opened);
    EXPECT_EQ(MakeInProcessSerialPort()->Open(line.SlavePath()), ISerialPort::OpenResult::InUse);

    EXPECT_FALSE(Ready(line));
    ASSERT_TRUE(host->Write("AT\r"));
    EXPECT_TRUE(Ready(line));
    EXPECT_EQ(ReadAll(line), "AT\r");
    EXPECT_FALSE(Ready(line));

    char buffer[4];
    // A zero wait with nothing pending returns kNothing at once.
    EXPECT_EQ(host->ReadBurst(buffer, sizeof buffer, 0), ISerialPort::kNothing);
    line.Write("OK\r\n\r\n");
    // A read takes at most the buffer's size: 4 of the 6 bytes, leaving 2 counted by Unread for
    // the next read.
    ASSERT_EQ(host->ReadBurst(buffer, sizeof buffer, 1000), 4);  // cut at the buffer's size
    EXPECT_EQ(std::string(buffer, 4), "OK\r\n");
    EXPECT_EQ(line.Unread(), 2);
    EXPECT_EQ(host->ReadBurst(buffer, sizeof buffer, 1000), 2);

    // A read waiting without limit ends when the device goes, and so does every later one.
    auto blocked = std::async(std::launch::async, [&] {
        char byte;
        return host->ReadBurst(&byte, 1, -1);
    });
    // Still pending after 50 ms shows that a wait of -1 has no limit.
    EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout);
    // Close wakes the blocked read with kFailed; the port stays failed, so later reads fail and
    // Write returns false.
    line.Close();
    ASSERT_EQ(blocked.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(blocked.get(), ISerialPort::kFailed);
    EXPECT_EQ(host->ReadBurst(buffer, sizeof buffer, -1), ISerialPort::kFailed);
    EXPECT_FALSE(host->Write("AT\r"));
}

TEST(InProcessLine, AHostThatClosesItsPortIsSeenOnlyWhileTheLineDoesNotHoldItsEnd) {
    CInProcessLine line;
    std::string error;
    ASSERT_TRUE(line.Open(&error)) << error;
    auto host = MakeInProcessSerialPort();
    ASSERT_EQ(host->Open(line.SlavePath()), ISerialPort::OpenResult::Opened);
    host->Close();
    EXPECT_FALSE(Ready(line));  // held: the host's close goes unseen
    char buffer[8];
    EXPECT_EQ(line.Read(buffer, sizeof buffer), 0);

    ASSERT_EQ(host->Open(line.SlavePath()), ISerialPort::OpenResult::Opened);
    // Once released, the line sees the host's close: Ready turns true and Read returns -1 instead
    // of 0.
    line.ReleaseClientEnd();
    EXPECT_FALSE(line.ClientEndHeld());
    EXPECT_FALSE(Ready(line));  // the host still has it
    line.Write("CONNECT\r\n");
    host->Close();
    EXPECT_TRUE(Ready(line));
    EXPECT_EQ(line.Read(buffer, sizeof buffer), -1);

    line.HoldClientEnd(true);  // what the gone host did not read is dropped
    EXPECT_TRUE(line.ClientEndHeld());
    EXPECT_FALSE(Ready(line));
    EXPECT_EQ(line.Unread(), 0);
    EXPECT_EQ(line.Read(buffer, sizeof buffer), 0);
    // Released while no host has the port: seen at once, as a pty's master sees it.
    line.ReleaseClientEnd();
    EXPECT_TRUE(Ready(line));
    EXPECT_EQ(line.Read(buffer, sizeof buffer), -1);
}
