/*
 * Starts this same test program again as a child that runs only the RasTestProcess tests, passing
 * the role through an environment variable. The child sits behind the header's opaque pointer, and
 * Kill and WaitForEnd forward to it.
 */
#include "tests/win32/TestProcess.h"

#include <cstdio>
#include <string>

#include "tests/win32/DesktopProbe.h"

struct CTestProcess::Program {
    explicit Program(const std::wstring& self)
        : started(self, L"--gtest_filter=RasTestProcess.*") {}
    CStartedProgram started;
};

namespace {

std::wstring ThisProgram() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return self;
}

}  // namespace

CTestProcess::CTestProcess(const wchar_t* role) {
    ::SetEnvironmentVariableW(L"QP715_RAS_TEST_PROCESS", role);
    // The child inherits the variable only while it is set, so it is cleared right after the start
    // and later children do not see this role.
    m_program = std::make_unique<Program>(ThisProgram());
    ::SetEnvironmentVariableW(L"QP715_RAS_TEST_PROCESS", nullptr);
}

CTestProcess::~CTestProcess() = default;

bool CTestProcess::Kill() {
    return m_program->started.Kill();
}

std::optional<unsigned long> CTestProcess::WaitForEnd(std::chrono::milliseconds limit) {
    return m_program->started.WaitForEnd(limit);
}

void EndStuckTest(const char* what) {
    std::printf("[  FAILED  ] stuck for good: %s\n", what);
    // Flushed first because TerminateProcess runs no runtime cleanup, so buffered output would
    // otherwise be lost.
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    ::ExitProcess(3);  // not reached
}
