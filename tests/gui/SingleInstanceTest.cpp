#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileSystemWatcher>
#include <QProcess>

#include "tests/gui/GuiWait.h"
#include "tests/support/Files.h"
#include "ui/qt/SingleInstance.h"

namespace {

// qp715-manager on the simulator, offscreen, with the test's runtime folder: as another start
// of the program in the same session.
class CManagerProcess {
  public:
    explicit CManagerProcess(const std::filesystem::path& runtime) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QP715_MANAGER, {"--simulate"});
    }
    ~CManagerProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // The program ended by itself, with status 0.
    bool EndsWell() {
        WaitFor(&process, &QProcess::finished,
                [this] { return process.state() == QProcess::NotRunning; });
        return process.state() == QProcess::NotRunning &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QProcess process;
};

class SingleInstanceTest : public ::testing::Test {
  protected:
    SingleInstanceTest() { ::chmod(runtime.Path().c_str(), 0700); }
    QString Folder() const { return QString::fromStdString(runtime.Path().string()); }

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
    QFileSystemWatcher watcher({Folder()});
    const auto listening = [&] {
        return std::filesystem::exists(runtime.Path() / "qp715-manager.socket");
    };
    ASSERT_TRUE(WaitFor(&watcher, &QFileSystemWatcher::directoryChanged, listening));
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
