#pragma once

#include <mutex>
#include <vector>

#include "stores/UserNotices.h"

// The notices a front end would have been given while the object lives.
class CNoticeLog {
  public:
    CNoticeLog() {
        SetUserNoticeListener([this](UserNotice notice) {
            std::lock_guard lock(m_mutex);
            m_notices.push_back(notice);
        });
    }
    ~CNoticeLog() { SetUserNoticeListener(nullptr); }
    CNoticeLog(const CNoticeLog&) = delete;
    CNoticeLog& operator=(const CNoticeLog&) = delete;

    std::vector<UserNotice> Notices() {
        std::lock_guard lock(m_mutex);
        return m_notices;
    }

  private:
    std::mutex m_mutex;
    std::vector<UserNotice> m_notices;
};
