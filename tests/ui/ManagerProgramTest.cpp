// The frame of the program qp715-manager that the Qt and the Win32 toolkit fill in: what it
// tells, the exit status, and which of the toolkit's parts it uses in which order.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FakeView.h"
#include "tests/support/Files.h"
#include "ui/platform/ManagerProgram.h"

namespace {

// A toolkit that records what the frame asks of it; its loop ends the window at once.
class CRecordingToolkit : public IManagerToolkit {
  public:
    // Prefixes error text with "error: " and appends everything to one string, so a case can
    // compare the whole output, error mark included, as a single prefix.
    void Tell(const std::string& text, bool error) override {
        told += (error ? "error: " : "") + text;
    }
    // A set status makes the frame stop right after the start and return it; the "--simulate" case
    // with 0 gets status 0 and only the "start" step.
    std::optional<int> Start() override {
        steps.push_back("start");
        return startStatus;
    }
    // Always succeeds, so every frame that gets this far goes on to use the view.
    bool MakeWindow(CMessageLoop&) override {
        steps.push_back("make window");
        return true;
    }
    IUmbrixView& View() override { return view; }
    // Tray and View hand out the same fake, so the tray and the window share one recorded state.
    ITrayArea& Tray() override { return view; }
    // A null window is recorded as "detach", which lets the expected order show the frame
    // detaching before it ends the window.
    void Attach(IUmbrixWindow* window) override {
        steps.push_back(window ? "attach" : "detach");
        attached = window;
    }
    // Records "run shown" only when a window is attached and the fake reports it shown. The 7 it
    // returns is the status the full-run case expects, so that case also checks that the frame
    // hands Run's result back as the exit status.
    int Run() override {
        steps.push_back(attached && view.IsWindowShown() ? "run shown" : "run");
        return 7;
    }
    void EndWindow() override { steps.push_back("end window"); }

    // Left empty, the frame goes past the start to make the window.
    std::optional<int> startStatus;
    std::string told;
    std::vector<std::string> steps;
    IUmbrixWindow* attached = nullptr;
    CFakeView view;
};

}  // namespace

TEST(ManagerProgram, TellsRunsAndTakesDownInOrder) {
    CTempFolder folder;
    const std::string scenario = (folder.Path() / "scenario").string();
    std::ofstream(scenario) << "";
    const std::string profile = TestScopedName("qp715-frame");
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> startStatus;  // the toolkit's start: another copy runs, ...
        int status;
        std::string told;
        std::vector<std::string> steps;
    };
    const std::vector<std::string> whole = {"start",     "make window", "attach",
                                            "run shown", "detach",      "end window"};
    const std::string badProfile =
        "error: qp715-manager: a profile name is 1 to 128 letters, digits, '-', '_' and '.', not "
        "starting with '.'\n";
    // Version and unknown-option cases never reach the toolkit. A bad profile or unreadable
    // scenario still starts and makes the window, then only ends it with status 2.
    const Case cases[] = {
        {{"--version"}, std::nullopt, 0, "qp715-manager " QP715_VERSION "\n", {}},
        {{"--frobnicate"},
         std::nullopt,
         2,
         "error: qp715-manager: unknown option --frobnicate (see qp715-manager --help)\n",
         {}},
        {{"--simulate"}, 0, 0, "", {"start"}},
        {{"--simulate=" + scenario, "--profile", profile}, std::nullopt, 7, "", whole},
        // The profile name becomes a path: nothing that leads out of the settings' folder.
        {{"--simulate", "--profile", "../x"},
         std::nullopt,
         2,
         badProfile,
         {"start", "make window", "end window"}},
        {{"--simulate", "--profile", ".hidden"},
         std::nullopt,
         2,
         badProfile,
         {"start", "make window", "end window"}},
        {{"--simulate", "--profile", "in/../../x"},
         std::nullopt,
         2,
         badProfile,
         {"start", "make window", "end window"}},
        {{"--simulate", "--profile", "in\\x"},
         std::nullopt,
         2,
         badProfile,
         {"start", "make window", "end window"}},
        {{"--simulate", "--profile", std::string(129, 'p')},
         std::nullopt,
         2,
         badProfile,
         {"start", "make window", "end window"}},
        {{"--simulate=/no/such/scenario", "--profile", profile},
         std::nullopt,
         2,
         "error: qp715-manager: /no/such/scenario: cannot read",
         {"start", "make window", "end window"}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh toolkit so no steps or text carry over.
        CRecordingToolkit toolkit;
        toolkit.startStatus = c.startStatus;
        EXPECT_EQ(RunManagerProgram(c.arguments, toolkit), c.status) << c.arguments[0];
        // rfind at position 0 returns 0 only when the told text begins with the expected one, so
        // extra text after the cannot-read message still passes.
        EXPECT_EQ(toolkit.told.rfind(c.told, 0), 0u) << toolkit.told;
        EXPECT_EQ(toolkit.steps, c.steps) << c.arguments[0];
    }
}
