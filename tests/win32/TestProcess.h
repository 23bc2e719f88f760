#pragma once

#include <chrono>
#include <memory>
#include <optional>

// This test program run again as a second process, for what needs one (a program killed while
// connected, a program that ends): it runs the tests named RasTestProcess.* with
// QP715_RAS_TEST_PROCESS set to the role. Killed, if still running, with the object. (The tests
// that use it cannot see windows.h, whose names the program's dial-up contract shares.)
class CTestProcess {
  public:
    explicit CTestProcess(const wchar_t* role);
    ~CTestProcess();
    CTestProcess(const CTestProcess&) = delete;
    CTestProcess& operator=(const CTestProcess&) = delete;

    // Kills it as a user's kill does, and waits until it has gone.
    bool Kill();
    // Its exit status once it has ended within the limit.
    std::optional<unsigned long> WaitForEnd(std::chrono::milliseconds limit);

  private:
    struct Program;
    std::unique_ptr<Program> m_program;
};

// A test that finds its threads stuck for good (a deadlock) cannot end them: it says so and ends
// the test program.
[[noreturn]] void EndStuckTest(const char* what);
