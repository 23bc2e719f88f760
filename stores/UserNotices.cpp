/*
 * Holds the notice state for the whole process under one mutex: the notices raised in this run,
 * the listener, and the notices raised while there was no listener. RaiseUserNotice passes a
 * notice on once, or queues it. SetUserNoticeListener hands the queue to a new listener, or clears
 * all the state when the listener is null.
 */
#include "stores/UserNotices.h"

#include <mutex>
#include <set>
#include <vector>

namespace {

std::mutex g_mutex;
std::function<void(UserNotice)> g_listener;
std::set<UserNotice> g_raised;
std::vector<UserNotice> g_unheard;  // raised before a listener was there

}  // namespace

const char* UserNoticeText(UserNotice notice) {
    switch (notice) {
        case UserNotice::PasswordKeptForThisRun:
            return "No keyring answered: the APN password is kept for this run only.";
        case UserNotice::HistoryNotWritten:
            return "The traffic history cannot be written: connections are not recorded.";
        case UserNotice::SettingsNotWritten:
            return "The settings cannot be written: changes last for this run only.";
    }
    return "";
}

void RaiseUserNotice(UserNotice notice) {
    std::function<void(UserNotice)> listener;
    {
        std::lock_guard lock(g_mutex);
        // A notice that is already in g_raised stops here, so each notice reaches a listener at
        // most once until the listener is cleared.
        if (!g_raised.insert(notice).second) {
            return;
        }
        if (!g_listener) {
            g_unheard.push_back(notice);
            return;
        }
        // The copy keeps this call on the listener that was current under the lock, even if
        // another thread replaces it.
        listener = g_listener;
    }
    listener(notice);  // outside the lock: a listener may post to a busy queue
}

void SetUserNoticeListener(std::function<void(UserNotice)> listener) {
    std::vector<UserNotice> unheard;
    {
        std::lock_guard lock(g_mutex);
        g_listener = listener;
        if (!listener) {
            g_raised.clear();
            g_unheard.clear();
            return;
        }
        // Taken out under the lock and delivered after it, on the thread that installs the
        // listener.
        unheard.swap(g_unheard);
    }
    for (const UserNotice notice : unheard) {
        listener(notice);
    }
}
