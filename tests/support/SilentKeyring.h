#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestPaths.h"

// A session bus of its own for this test process, on which the Secret Service never answers
// (tests/support/silent-secret-service.py). Programs started afterwards inherit it.
// WaitUntilAsked reads the owner's output: it must not be called when nothing will ever ask.
class CSilentKeyring {
  public:
    CSilentKeyring() {
        const std::string& printed = m_bus.ReadUntil("\n");
        m_address = printed.substr(0, printed.find('\n'));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
        m_owner.emplace(
            std::vector<std::string>{QP715_SOURCE_DIR "/tests/support/silent-secret-service.py"});
        m_bReady = m_owner->ReadUntil("ready\n").find("ready\n") != std::string::npos;
    }

    // The bus is up and the keyring's name is held by the silent owner.
    bool Ready() const { return !m_address.empty() && m_bReady; }
    // Waits until a program has called the keyring (and now waits for its answer).
    bool WaitUntilAsked() {
        return m_owner->ReadUntil("asked\n").find("asked\n") != std::string::npos;
    }
    const std::string& Address() const { return m_address; }

  private:
    CChildProcess m_bus{{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"},
                        {},
                        CChildProcess::Errors::Quiet};
    std::optional<CChildProcess> m_owner;
    std::string m_address;
    bool m_bReady = false;
};
