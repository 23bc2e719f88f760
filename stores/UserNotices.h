#pragma once

#include <functional>

// What the stores cannot do for the user and must tell them: each once per run, in one line,
// by whichever front end runs (the window, the console). Raised on any thread.
enum class UserNotice : int {
    PasswordKeptForThisRun = 1,  // the keyring did not answer in time, or is locked or gone
    HistoryNotWritten = 2,       // the traffic history could not be written
    SettingsNotWritten = 3,      // the settings could not be written
};

// The line the user reads.
const char* UserNoticeText(UserNotice notice);

// Any thread. The first time a notice is raised in a run, the listener is called with it on the
// raising thread (a front end posts it to its window's thread), or when it is installed if
// there is none yet; later raises do nothing.
void RaiseUserNotice(UserNotice notice);

// The front end's listener. Null removes it and ends the run: every notice may be raised once
// again.
void SetUserNoticeListener(std::function<void(UserNotice)> listener);
