#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/ControlIds.h"
#include "ui/DesktopNotifier.h"
#include "ui/DesktopStart.h"
#include "ui/DialogTemplate.h"
#include "ui/UmbrixView.h"

// A view and a desktop without a toolkit: it keeps what the window sets, answers the window's
// questions from the test's lists, and lets the test see boxes, timers, the tray, the desktop's
// notifications and whether the program starts with the desktop.
class CFakeView : public IUmbrixView,
                  public ITrayArea,
                  public IDesktopNotifier,
                  public IDesktopStart {
  public:
    // As the views start: each control with its template's text, but the custom texts, which
    // paint only what the window sets.
    CFakeView() {
        for (const TemplateControl& control : MainDialogTemplate().controls) {
            if (control.kind != TemplateControl::Kind::CustomText) {
                texts[control.id] = control.text;
            }
        }
    }

    void SetText(int id, const std::string& text) override {
        texts[id] = text;
        if (id == statusId) {
            statuses.push_back(text);
        }
    }
    std::string GetText(int id) override {
        const auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    void SetTextStyle(int id, const TextStyle& style) override { styles[id] = style; }
    void ShowControl(int id, bool isShown) override { shown[id] = isShown; }
    void EnableControl(int id, bool isEnabled) override { enabled[id] = isEnabled; }
    bool IsChecked(int id) override { return checked[id]; }
    void SetChecked(int id, bool isChecked) override { checked[id] = isChecked; }

    double DpiX() override { return dpiX; }
    double DpiY() override { return dpiY; }
    ScreenRect AvailableArea() override { return area; }
    std::optional<ScreenRect> Taskbar() override { return taskbar; }
    ScreenRect WindowRect() override { return window; }
    void ResizeWindow(int width, int height) override {
        window.width = width;
        window.height = height;
    }
    void MoveWindow(int x, int y) override {
        window.x = x;
        window.y = y;
    }
    void ShowWindow(bool isShown) override { visible = isShown; }
    bool IsWindowShown() override { return visible; }
    bool IsMinimized() override { return minimized; }
    void Activate() override { ++activations; }
    void Restore() override { minimized = false; }
    bool TrackPointerLeave() override { return trackingWorks; }
    void SetNormalWindow(bool isNormal) override { normalWindow = isNormal; }

    void SetTimer(int id, int periodMs) override { timers[id] = periodMs; }
    void KillTimer(int id) override { timers.erase(id); }
    bool TimerRuns(int id) const { return timers.count(id) != 0; }

    void MessageBox(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
        Modal();
        if (whileBoxShown) {
            whileBoxShown();  // what a toolkit's modal loop handles meanwhile
        }
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
        Modal();
        return yes;
    }
    std::optional<std::string> AskPin(std::optional<int> attemptsLeft, bool refused) override {
        pinAsked.push_back(attemptsLeft);
        pinRefused.push_back(refused);
        Modal();
        if (pinAnswers.empty()) {
            return std::nullopt;
        }
        auto answer = pinAnswers.front();
        pinAnswers.pop_front();
        return answer;
    }
    std::optional<PukEntry> AskPuk(std::optional<int> attemptsLeft) override {
        pukAsked.push_back(attemptsLeft);
        Modal();
        if (pukAnswers.empty()) {
            return std::nullopt;
        }
        auto answer = pukAnswers.front();
        pukAnswers.pop_front();
        return answer;
    }
    std::optional<AllowanceEntry> AskAllowance(const AllowanceEntry& entry) override {
        allowanceShown.push_back(entry);
        Modal();
        if (allowanceAnswers.empty()) {
            return std::nullopt;
        }
        auto answer = allowanceAnswers.front();
        allowanceAnswers.pop_front();
        return answer;
    }
    void ShowAbout() override {
        ++aboutShown;
        Modal();
    }
    void ShowHistory() override { ++historyShown; }
    void ShowMessages(CMessagesWindow& messages) override { messagesWindow = &messages; }
    void ShowNotice(const std::string& text, const std::string& caption) override {
        notices.push_back(caption + ": " + text);
    }
    // What the window looks like while one of its modal dialogs is open.
    struct DuringModal {
        bool visible;
        bool autoHideRuns;
    };
    void EndDialog() override { ended = true; }

    void Modal() { duringModal.push_back({visible, TimerRuns(TIMER_AUTOHIDE)}); }

    // The notification area.
    bool Available() override { return trayAvailable; }
    void Add(int iconId) override { trayIcon = iconId; }
    void Modify(int iconId) override { trayIcon = iconId; }
    void SetToolTip(const std::string& text) override { toolTip = text; }
    void Remove() override { trayIcon.reset(); }

    // The desktop: notifications as "summary|body", the start with it.
    void Notify(const std::string& summary, const std::string& body) override {
        notifications.push_back(summary + "|" + body);
    }
    bool IsOn() override { return startsWithDesktop; }
    std::optional<std::string> Set(bool on) override {
        if (desktopStartProblem) {
            return desktopStartProblem;
        }
        startsWithDesktop = on;
        return std::nullopt;
    }

    std::map<int, std::string> texts;
    int statusId = IDC_STATUS;  // the status line, whose every text is kept
    std::vector<std::string> statuses;
    std::map<int, TextStyle> styles;
    std::map<int, bool> shown;
    std::map<int, bool> enabled;
    std::map<int, bool> checked;
    double dpiX = 96;
    double dpiY = 96;
    ScreenRect area{0, 0, 1920, 1040};  // a 40-pixel panel at the bottom of 1920 x 1080
    std::optional<ScreenRect> taskbar;  // as a view reports it beside the area
    ScreenRect window{100, 100, 10, 10};
    bool visible = true;
    bool minimized = false;
    int activations = 0;
    bool trackingWorks = true;
    bool normalWindow = false;
    std::map<int, int> timers;
    std::vector<std::string> boxes;
    std::function<void()> whileBoxShown;
    bool yes = true;  // the answer to questions
    std::vector<DuringModal> duringModal;
    std::vector<std::string> notices;
    std::deque<std::optional<std::string>> pinAnswers;
    std::vector<std::optional<int>> pinAsked;
    std::vector<bool> pinRefused;
    std::deque<std::optional<PukEntry>> pukAnswers;
    std::vector<std::optional<int>> pukAsked;
    std::deque<std::optional<AllowanceEntry>> allowanceAnswers;
    std::vector<AllowanceEntry> allowanceShown;
    int aboutShown = 0;
    int historyShown = 0;
    CMessagesWindow* messagesWindow = nullptr;  // the last one asked to be shown
    bool ended = false;
    bool trayAvailable = true;
    std::optional<int> trayIcon;
    std::string toolTip;
    std::vector<std::string> notifications;
    bool startsWithDesktop = false;
    std::optional<std::string> desktopStartProblem;  // what Set answers instead, if anything
};
