#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include "base/posix/PrivateFolder.h"
#include "tests/gui/GuiWait.h"
#include "tests/support/Files.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestPaths.h"
#include "ui/qt/SingleInstance.h"

namespace {

// qp715-manager on the simulator, offscreen, with the test's runtime folder (none when empty):
// as another start of the program in the same session. Its standard error is kept for the test
// when asked, else shown.
class CManagerProcess {
  public:
    explicit CManagerProcess(const std::filesystem::path& runtime,
                             const std::filesystem::path& workingFolder = {},
                             bool keepErrors = false) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("XDG_RUNTIME_DIR");
        if (!runtime.empty()) {
            environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        }
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
        process.setProcessChannelMode(keepErrors ? QProcess::ForwardedOutputChannel
                                                 : QProcess::ForwardedChannels);
        process.start(QP715_MANAGER, {"--simulate"});
    }
    ~CManagerProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // The program ended by itself, with this status.
    bool EndsWith(int status) {
        WaitFor(&process, &QProcess::finished,
                [this] { return process.state() == QProcess::NotRunning; });
        return process.state() == QProcess::NotRunning &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == status;
    }
    bool EndsWell() { return EndsWith(0); }

    QProcess process;
};

class SingleInstanceTest : public ::testing::Test {
  protected:
    SingleInstanceTest() { ::chmod(runtime.Path().c_str(), 0700); }
    QString Folder() const { return QString::fromStdString(runtime.Path().string()); }
    // Until a copy of the program listens in the runtime folder.
    bool WaitUntilListening() {
        QFileSystemWatcher watcher({Folder()});
        return WaitFor(&watcher, &QFileSystemWatcher::directoryChanged, [this] {
            return std::filesystem::exists(runtime.Path() / "qp715-manager.socket");
        });
    }

    CTempFolder runtime;
};

}  // namespace

TEST_F(SingleInstanceTest, ASecondStartAsksTheFirstToComeToTheFrontAndEnds) {
    CSingleInstance first(Folder());
    ASSERT_EQ(first.Claim(), CSingleInstance::Role::First);
    int activations = 0;
    QObject::connect(&first, &CSingleInstance::ActivateRequested, [&] { ++activations; });

    CManagerProcess second(runtime.Path());
    EXPECT_TRUE(second.EndsWell());
    EXPECT_TRUE(
        WaitFor(&first, &CSingleInstance::ActivateRequested, [&] { return activations == 1; }));
}

TEST_F(SingleInstanceTest, ACopyBusyInAMessageBoxStillAnswersAndAKilledCopysLockIsTakenOver) {
    // Offscreen there is no notification area: the first copy waits in the box that says so.
    CManagerProcess first(runtime.Path());
    ASSERT_TRUE(WaitUntilListening());
    {
        CManagerProcess second(runtime.Path());
        EXPECT_TRUE(second.EndsWell());
    }
    EXPECT_EQ(first.process.state(), QProcess::Running);

    first.process.kill();
    first.process.waitForFinished();
    ASSERT_TRUE(std::filesystem::exists(runtime.Path() / "qp715-manager.lock"));  // left behind
    CSingleInstance successor(Folder());
    ASSERT_EQ(successor.Claim(), CSingleInstance::Role::First);
    int activations = 0;
    QObject::connect(&successor, &CSingleInstance::ActivateRequested, [&] { ++activations; });
    CManagerProcess next(runtime.Path());
    EXPECT_TRUE(next.EndsWell());
    EXPECT_TRUE(
        WaitFor(&successor, &CSingleInstance::ActivateRequested, [&] { return activations == 1; }));
}

TEST_F(SingleInstanceTest, ATermSignalEndsTheProgramTheWindowsWayAndFreesTheLock) {
    CManagerProcess program(runtime.Path());
    ASSERT_TRUE(WaitUntilListening());
    program.process.terminate();
    EXPECT_TRUE(program.EndsWell());
    EXPECT_FALSE(std::filesystem::exists(runtime.Path() / "qp715-manager.lock"));
}

namespace {

// Until the file exists (the folder that holds it may not exist yet).
bool WaitUntilExists(const std::filesystem::path& file) {
    QTimer look;
    look.start(20);
    return WaitFor(&look, &QTimer::timeout, [&] { return std::filesystem::exists(file); });
}

// Without a runtime folder of the user's own (ssh, su, cron), the one Qt would stand in for it is
// in /tmp, where another user may have taken its name first.
std::filesystem::path PlantQtsRuntimeFolder() {
    const std::string folder = std::string("/tmp/runtime-") + ::getpwuid(::geteuid())->pw_name;
    EXPECT_EQ(RunAsOtherUser("mkdir -m 700 " + folder), 0);
    return folder;
}

const std::filesystem::path kTmpFolder = "/tmp/qp715-" + std::to_string(::geteuid());

// A home of the user's own, or none (HOME names nothing), for the programs the test starts and
// for the test itself.
std::filesystem::path UseHome(bool own) {
    const std::filesystem::path home = own ? "/tmp/home" : "/nonexistent";
    if (own) {
        std::filesystem::create_directories(home);
        ::chmod(home.c_str(), 0700);
    }
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("XDG_RUNTIME_DIR");
    return home;
}

}  // namespace

// The copies still meet, in a folder of the user's alone in the user's home, although another
// user took the name in /tmp first: never through a lock in the current folder (another start
// from elsewhere would miss it) or a socket name in /tmp that another user can hold.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheCopiesMeetInAFolderOfTheUsersAlone) {
    QP715_PRIVATE_TMP();
    PlantQtsRuntimeFolder();
    ASSERT_EQ(RunAsOtherUser("mkdir -m 777 " + kTmpFolder.string()), 0);
    const std::filesystem::path home = UseHome(true);
    const std::filesystem::path folder = UserRuntimeFolder();
    EXPECT_EQ(folder.parent_path(), home / ".cache");
    const std::filesystem::path work = "/tmp/work";
    std::filesystem::create_directories(work);
    CManagerProcess first({}, work);
    ASSERT_TRUE(WaitUntilExists(folder / "qp715-manager.socket"));
    {
        CManagerProcess second({}, "/");
        EXPECT_TRUE(second.EndsWell());
    }
    EXPECT_EQ(first.process.state(), QProcess::Running);
    struct stat status {};
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_TRUE(std::filesystem::is_empty(work));
    EXPECT_TRUE(std::filesystem::is_empty(kTmpFolder));
    for (const auto& item : std::filesystem::directory_iterator("/tmp")) {
        EXPECT_EQ(item.path().filename().string().rfind("qp715-manager", 0), std::string::npos)
            << item.path();
    }
}

// Without a home of the user's own either, the folder is in /tmp. When another user has taken
// its name there (a folder of theirs, or a link to one), the program cannot know whether another
// copy runs: it says why and does not start, and writes nothing into what they planted.
TEST_F(SingleInstanceTest, APrivateFolderThatAnotherUserTookIsRefusedWithAClearMessage) {
    QP715_PRIVATE_TMP();
    UseHome(false);
    const std::string theirs = "/tmp/theirs";
    const std::pair<std::string, std::string> plantings[] = {
        {"mkdir -m 777 " + kTmpFolder.string(), kTmpFolder.string() + ": owned by user 65534"},
        {"mkdir -m 777 " + theirs + " && ln -s " + theirs + " " + kTmpFolder.string(),
         kTmpFolder.string() + ": not a folder (a link?)"},
    };
    for (const auto& [planting, message] : plantings) {
        ASSERT_TRUE(MountPrivateTmp());  // afresh for each
        PlantQtsRuntimeFolder();
        ASSERT_EQ(RunAsOtherUser(planting), 0);
        CManagerProcess refused({}, "/", true);
        EXPECT_TRUE(refused.EndsWith(1)) << planting;
        const std::string errors = refused.process.readAllStandardError().toStdString();
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
        EXPECT_TRUE(std::filesystem::is_empty(kTmpFolder)) << planting;
    }
}
