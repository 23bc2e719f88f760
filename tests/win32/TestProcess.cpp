#include "tests/win32/TestProcess.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "base/win32/UniqueHandle.h"

struct CTestProcess::Handles {
    CUniqueHandle process;
};

CTestProcess::CTestProcess(const wchar_t* role) : m_handles(std::make_unique<Handles>()) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=RasTestProcess.*";
    ::SetEnvironmentVariableW(L"QP715_RAS_TEST_PROCESS", role);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process)) {
        m_handles->process.Reset(process.hProcess);
        ::CloseHandle(process.hThread);
    }
    ::SetEnvironmentVariableW(L"QP715_RAS_TEST_PROCESS", nullptr);
}

CTestProcess::~CTestProcess() {
    Kill();
}

bool CTestProcess::Kill() {
    if (!m_handles->process.Valid()) {
        return false;
    }
    ::TerminateProcess(m_handles->process.Get(), 9);
    return WaitForExit(std::chrono::seconds(30));
}

bool CTestProcess::WaitForExit(std::chrono::milliseconds limit) {
    return m_handles->process.Valid() &&
           ::WaitForSingleObject(m_handles->process.Get(), static_cast<DWORD>(limit.count())) ==
               WAIT_OBJECT_0;
}

unsigned long CTestProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(m_handles->process.Get(), &code);
    return code;
}

void EndStuckTest(const char* what) {
    std::printf("[  FAILED  ] stuck for good: %s\n", what);
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    ::ExitProcess(3);  // not reached
}
