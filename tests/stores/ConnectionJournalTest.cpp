// The running connection's journal beside the History: what it holds while the connection is
// up, what the next start makes of one that a killed program left behind (and of anything else
// so named), and that the disk's part holds up no caller.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

#include "stores/ConnectionJournal.h"
#include "stores/RunningConnection.h"
#include "stores/TrafficHistory.h"
#include "tests/support/Eventually.h"
#include "tests/support/Files.h"
#include "tests/support/HistoryFolder.h"
#include "tests/support/NoticeLog.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/Times.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using ConnectionJournalTest = CHistoryFolderTest;

// A disk of its own (an ext4 image on a loop device, in this process's own mounts) that can be
// frozen as a stalled disk is: every write to it waits until it thaws.
class CFreezableDisk {
  public:
    explicit CFreezableDisk(const fs::path& at) : m_at(at) {
        fs::create_directories(at);
        const fs::path image = at.string() + ".img";
        const std::string make = "truncate -s 16M '" + image.string() + "' && mkfs.ext4 -q -F '" +
                                 image.string() + "' && mount -o loop '" + image.string() + "' '" +
                                 at.string() + "'";
        m_mounted = std::system(make.c_str()) == 0;
    }
    ~CFreezableDisk() {
        Thaw();
        if (m_mounted) {
            ::umount2(m_at.c_str(), MNT_DETACH);
        }
    }
    CFreezableDisk(const CFreezableDisk&) = delete;
    CFreezableDisk& operator=(const CFreezableDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    bool Freeze() {
        m_frozen = Call(FIFREEZE);
        return m_frozen;
    }
    void Thaw() {
        if (m_frozen && Call(FITHAW)) {
            m_frozen = false;
        }
    }

  private:
    bool Call(unsigned long request) {
        const int fd = ::open(m_at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool done = fd >= 0 && ::ioctl(fd, request, 0) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return done;
    }

    fs::path m_at;
    bool m_mounted = false;
    bool m_frozen = false;
};

}  // namespace

TEST_F(ConnectionJournalTest,
       HoldsTheConnectionAsItStandsAndWhatAKilledProgramLeftBecomesItsRecord) {
    struct Row {
        const char* period;
        std::chrono::steady_clock::duration every;
        std::uint64_t received;  // in the journal after totals of 1048576 received, 65536 sent
        std::uint64_t sent;
    };
    for (const Row& row :
         {Row{"every update is due", 0s, 1048576, 65536}, Row{"none is due yet", 1h, 0, 0}}) {
        SCOPED_TRACE(row.period);
        fs::remove_all(Folder());
        FreeTrafficHistory();
        const auto before = std::chrono::system_clock::now();
        {
            CRunningConnection connection(row.every);
            connection.Open(LocalTime(2026, 12, 14, 10));
            ASSERT_TRUE(Eventually([this] { return Journal().has_value(); }, 30s));
            const auto held = Journal();
            EXPECT_EQ(FileTimeTicks(held->ftStart), TicksOf(LocalTime(2026, 12, 14, 10)));
            EXPECT_EQ(held->dwReceived, 0u);
            // Its end is the time it was written (local time, 100 ns since 1601; a day apart at
            // most).
            const auto unixTicks =
                std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch())
                        .count() *
                    10'000'000 +
                116444736000000000;
            EXPECT_LT(std::abs(static_cast<std::int64_t>(FileTimeTicks(held->ftEnd)) - unixTicks),
                      std::int64_t{86400} * 10'000'000);
            // A running program's journal is not a leftover.
            EXPECT_EQ(RecoverConnectionJournals(), 0);
            EXPECT_TRUE(Journal());
            EXPECT_FALSE(fs::exists(Folder() / "History"));
            connection.SetReceived(1048576);
            connection.SetSent(65536);
        }  // the program's end without the record, as a kill ends it: the lock goes, the file stays
        const auto left = Journal();
        ASSERT_TRUE(left);
        EXPECT_EQ(FileTimeTicks(left->ftStart), TicksOf(LocalTime(2026, 12, 14, 10)));
        EXPECT_EQ(left->dwReceived, row.received);
        EXPECT_EQ(left->dwSent, row.sent);
        // Beside it, what a replacement cut short leaves, and a journal that is no record.
        std::ofstream(Folder() / "Connection-1-2.journal.tmp") << "31296433;378";
        std::ofstream(Folder() / "Connection-3-4.journal") << "damaged\r\n";

        EXPECT_EQ(RecoverConnectionJournals(), 1);
        EXPECT_EQ(History(), TrafficRecordLine(*left) + "\r\n");
        EXPECT_TRUE(Others().empty());
        EXPECT_EQ(RecoverConnectionJournals(), 0);  // once
        EXPECT_EQ(History(), TrafficRecordLine(*left) + "\r\n");
    }
}

TEST_F(ConnectionJournalTest, ARecordTheHistoryCannotTakeWaitsInTheJournalForTheNextStart) {
    CNoticeLog log;
    {
        CRunningConnection connection;
        connection.Open(LocalTime(2026, 12, 14, 10));
        connection.SetReceived(7);
        connection.SetSent(8);
        fs::create_directories(Folder() / "History");  // in the way of the file
        connection.End(LocalTime(2026, 12, 14, 12));
        EXPECT_EQ(log.Notices(), std::vector<UserNotice>{UserNotice::HistoryNotWritten});
    }
    const auto kept = Journal();
    ASSERT_TRUE(kept);
    EXPECT_EQ(TrafficRecordLine(*kept), "31296433;3783544832;31296450;2769100800;7;8");

    fs::remove(Folder() / "History");
    FreeTrafficHistory();
    EXPECT_EQ(RecoverConnectionJournals(), 1);
    EXPECT_EQ(History(), "31296433;3783544832;31296450;2769100800;7;8\r\n");
    EXPECT_TRUE(Others().empty());
}

TEST_F(ConnectionJournalTest, AFolderThatTakesNothingIsToldAtTheConnectionsStart) {
    std::ofstream(temp.Path() / "a-file") << "not a folder";
    SetDataFolder(temp.Path() / "a-file");
    // Nothing goes anywhere else instead, nor is anything there touched.
    const fs::path workingFolder = fs::current_path();
    fs::current_path(temp.Path());
    std::ofstream(temp.Path() / ".tmp") << "the user's";
    CNoticeLog log;
    {
        CRunningConnection connection;
        connection.Open(LocalTime(2026, 12, 14, 10));
        EXPECT_TRUE(Eventually([&log] { return !log.Notices().empty(); }, 30s));
        EXPECT_EQ(log.Notices(), std::vector<UserNotice>{UserNotice::HistoryNotWritten});
        connection.End(LocalTime(2026, 12, 14, 12));
    }
    EXPECT_EQ(log.Notices().size(), 1u);  // once
    fs::current_path(workingFolder);
    EXPECT_EQ(ReadFile(temp.Path() / ".tmp"), "the user's");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 2);
}

// What a killed program, a cut write or someone else can leave in the History's folder under a
// journal's name. A journal is one line of ours; anything else so named is passed by at once,
// left where it is and never read, and the start goes on.
TEST_F(ConnectionJournalTest, OnlyAJournalOfOursIsTakenAndNothingElseHoldsUpTheStart) {
    fs::create_directories(Folder());
    const std::string line = "31296433;3783544832;31296450;2769100800;7;8\r\n";
    std::ofstream(Folder() / "Connection-1-1.journal") << line;  // a killed program's
    struct Planted {
        const char* what;
        std::string name;
        bool rootOnly;
    };
    const std::vector<Planted> planted = {
        {"a FIFO, which an open without O_NONBLOCK waits on for a writer", "Connection-2-2.journal",
         false},
        {"a gibibyte, sparse, whose first line is a record", "Connection-3-3.journal", false},
        {"a link to a journal", "Connection-4-4.journal", false},
        {"a device that reads as empty", "Connection-5-5.journal", true},
        {"another user's journal", "Connection-6-6.journal", true},
        {"a FIFO named as a journal's temporary file", "Connection-7-7.journal.tmp", false},
    };
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::mkfifo((Folder() / planted[0].name).c_str(), 0600), 0);
    {
        std::ofstream huge(Folder() / planted[1].name, std::ios::binary);
        huge << line;
    }
    fs::resize_file(Folder() / planted[1].name, std::uint64_t{1} << 30);
    std::ofstream(temp.Path() / "elsewhere") << line;
    fs::create_symlink(temp.Path() / "elsewhere", Folder() / planted[2].name);
    if (root) {
        ASSERT_EQ(::mknod((Folder() / planted[3].name).c_str(), S_IFCHR | 0600, ::makedev(1, 3)),
                  0);
        std::ofstream(Folder() / planted[4].name) << line;
        ASSERT_EQ(::chown((Folder() / planted[4].name).c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::mkfifo((Folder() / planted[5].name).c_str(), 0600), 0);

    auto recovery = std::async(std::launch::async, [] { return RecoverConnectionJournals(); });
    if (recovery.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the start waited on a FIFO";
        // A writer that comes and goes lets a waiting open return; the FIFOs are met one by one.
        for (int round = 0; round < 60 && recovery.wait_for(1s) != std::future_status::ready;
             ++round) {
            for (const int at : {0, 5}) {
                const int fd = ::open((Folder() / planted[at].name).c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        }
    }
    EXPECT_EQ(recovery.get(), 1);
    EXPECT_EQ(History(), line);
    for (const Planted& file : planted) {
        SCOPED_TRACE(file.what);
        if (file.rootOnly && !root) {
            continue;
        }
        EXPECT_TRUE(fs::exists(fs::symlink_status(Folder() / file.name)));
    }
    EXPECT_EQ(ReadFile(temp.Path() / "elsewhere"), line);
}

// A journal counts only with its line end: one cut inside its last number would be a record with
// a wrong count.
TEST_F(ConnectionJournalTest, AJournalWithoutItsLineEndIsNoRecord) {
    fs::create_directories(Folder());
    std::ofstream(Folder() / "Connection-1-1.journal")
        << "31296433;3783544832;31296450;2769100800;1048576;655";
    std::ofstream(Folder() / "Connection-2-2.journal")
        << "31296434;3783544832;31296450;2769100800;1048576;65536\r\n";
    EXPECT_EQ(RecoverConnectionJournals(), 1);
    EXPECT_EQ(History(), "31296434;3783544832;31296450;2769100800;1048576;65536\r\n");
    EXPECT_TRUE(Others().empty());
}

// A program killed after its record reached the History and before its journal went leaves
// both: the next start takes the journal as already recorded. A journal whose connection the
// History lacks is recorded all the same, whatever other records the History holds.
TEST_F(ConnectionJournalTest, AJournalWhoseRecordTheHistoryHoldsIsNotRecordedAgain) {
    fs::create_directories(Folder());
    // The record as the connection's end wrote it, after years of records (more than the start
    // reads back); the journal still holds the connection as it stood at its last replacement.
    std::string before;
    for (std::uint32_t day = 0; before.size() < 256 * 1024; ++day) {
        before += TrafficRecordLine({{0, 31200000 + day * 200}, {0, 31200001 + day * 200}, 1, 2}) +
                  "\r\n";
    }
    const std::string recorded = "31296433;3783544832;31296450;2769100800;7340032;1048576\r\n";
    const std::string later = "31296440;0;31296441;0;3;4\r\n";
    std::ofstream(Folder() / "History", std::ios::binary) << before << recorded;
    std::ofstream(Folder() / "Connection-31296433-1.journal")
        << "31296433;3783544832;31296449;2769100800;5242880;786432\r\n";
    std::ofstream(Folder() / "Connection-31296440-2.journal") << later;

    EXPECT_EQ(RecoverConnectionJournals(), 1);
    EXPECT_EQ(History(), before + recorded + later);
    EXPECT_TRUE(Others().empty());
}

// The journal's replacements (each one flushed to the disk) are the journal's own work: a disk
// that stalls holds up neither a connection's start nor its minutely update on the caller's
// thread (the window's). Once the disk is back, the journal's last text and the connection's
// record come in their order: the record, and no journal after it.
TEST_F(ConnectionJournalTest, AStalledDiskHoldsUpNeitherTheStartNorTheUpdates) {
    std::string why;
    if (!EnterPrivateMounts(&why)) {
        GTEST_SKIP() << why;
    }
    CFreezableDisk disk(temp.Path() / "disk");
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no loop device for an ext4 image";
    }
    SetDataFolder(temp.Path() / "disk");
    GetTrafficHistory();  // the History's folder is there before the disk stalls
    ASSERT_TRUE(fs::is_directory(Folder()));
    {
        CRunningConnection connection(0s);
        ASSERT_TRUE(disk.Freeze()) << std::strerror(errno);
        auto calls = std::async(std::launch::async, [&connection] {
            connection.Open(LocalTime(2026, 12, 14, 10));
            connection.SetReceived(7);
            connection.SetSent(8);
        });
        const bool returned = calls.wait_for(60s) == std::future_status::ready;
        disk.Thaw();
        calls.get();
        EXPECT_TRUE(returned) << "the caller waited for the stalled disk";
        connection.End(LocalTime(2026, 12, 14, 12));
    }
    EXPECT_EQ(History(), "31296433;3783544832;31296450;2769100800;7;8\r\n");
    EXPECT_TRUE(Others().empty());
}
