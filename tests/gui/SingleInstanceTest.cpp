#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include "tests/gui/GuiWait.h"
#include "tests/support/Files.h"
#include "tests/support/OtherUser.h"
#include "tests/support/PrivateMounts.h"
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

const std::filesystem::path kPrivateFolder = "/tmp/qp715-" + std::to_string(::geteuid());

}  // namespace

// The copies still meet, in a folder of the user's alone: never through a lock in the current
// folder (another start from elsewhere would miss it) or a socket name in /tmp that another user
// can hold.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheCopiesMeetInAFolderOfTheUsersAlone) {
    QP715_PRIVATE_TMP();
    PlantQtsRuntimeFolder();
    const std::filesystem::path work = "/tmp/work";
    std::filesystem::create_directories(work);
    CManagerProcess first({}, work);
    ASSERT_TRUE(WaitUntilExists(kPrivateFolder / "qp715-manager.socket"));
    {
        CManagerProcess second({}, "/");
        EXPECT_TRUE(second.EndsWell());
    }
    EXPECT_EQ(first.process.state(), QProcess::Running);
    struct stat folder {};
    ASSERT_EQ(::lstat(kPrivateFolder.c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(folder.st_uid, ::geteuid());
    EXPECT_TRUE(std::filesystem::is_empty(work));
    for (const auto& item : std::filesystem::directory_iterator("/tmp")) {
        EXPECT_EQ(item.path().filename().string().rfind("qp715-manager", 0), std::string::npos)
            << item.path();
    }
}

// When another user has taken the private folder's name too, the program cannot know whether
// another copy runs: it says why and does not start.
TEST_F(SingleInstanceTest, APrivateFolderThatAnotherUserTookIsRefusedWithAClearMessage) {
    QP715_PRIVATE_TMP();
    PlantQtsRuntimeFolder();
    ASSERT_EQ(RunAsOtherUser("mkdir -m 777 " + kPrivateFolder.string()), 0);
    CManagerProcess refused({}, "/", true);
    EXPECT_TRUE(refused.EndsWith(1));
    const std::string errors = refused.process.readAllStandardError().toStdString();
    EXPECT_NE(errors.find(kPrivateFolder.string() + ": owned by user 65534"), std::string::npos)
        << errors;
    EXPECT_TRUE(std::filesystem::is_empty(kPrivateFolder));
}
