#pragma once

#include <gtest/gtest.h>

#include "modem/ModemEvents.h"
#include "tests/support/FakeView.h"
#include "tests/support/ListedDevices.h"
#include "tests/support/TestProfile.h"
#include "ui/ControlIds.h"
#include "ui/MyUmbrixDlg.h"

// The window's behaviour on a fake view, without a modem: for what the window makes of each
// message. The tray icon is added as start-up adds it.
class WindowFixture : public ::testing::Test {
  protected:
    WindowFixture() {
        dlg.m_pTrayIcon = std::make_unique<CTrayIcon>(view);
        dlg.m_pTrayIcon->AddIcon();
    }

    void Post(int code, std::int64_t value) { dlg.OnModemEvent(code, value, std::nullopt); }
    void Send(int code, std::optional<std::string> text = std::nullopt) {
        dlg.OnModemEvent(code, 0, text);
    }
    // The window's own messages that it posted to itself.
    std::vector<unsigned> Posted() {
        std::vector<unsigned> messages;
        loop.DispatchPending([&](const WindowMessage& m) { messages.push_back(m.message); });
        return messages;
    }

    CTestProfile profile;
    CFakeView view;
    CMessageLoop loop;
    CListedDevices devices;
    CMyUmbrixDlg dlg{view, view, loop, devices, view, view};
};
