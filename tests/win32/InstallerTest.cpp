// The installer as a user meets it on a desktop (Wine's virtual desktop on a virtual display,
// scripts/test-windows): its pages clicked through with the pointer, the program that its last
// page starts, the Start menu's shortcut, and the uninstaller, which waits while the program
// runs and then asks about the settings and the History. QP715_SETUP names the installer. Wine
// runs every program elevated: the install is the one for every user. scripts/test-windows
// compares the prefix before and after.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/win32/WideText.h"
#include "stores/win32/KnownFolders.h"
#include "tests/win32/DesktopProbe.h"

#include <shellapi.h>
#include <shlobj.h>

using namespace std::chrono_literals;

namespace {

// The wizard's buttons: Next, Install, Finish and Uninstall are its default button.
constexpr int kDefaultButton = 1;
constexpr int kFolderField = 1019;   // the directory page's folder
constexpr int kStartProgram = 1203;  // the finish page's "Start QP-715 Manager"
const wchar_t kSetupCaption[] = L"QP-715 Manager Setup";
const char kUninstallCaption[] = "QP-715 Manager Uninstall";

std::filesystem::path KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) {
        folder = path;
    }
    ::CoTaskMemFree(path);
    return folder;
}

std::filesystem::path InstalledFolder() {
    return KnownFolder(FOLDERID_ProgramFiles) / "QP-715 Manager";
}

std::filesystem::path Shortcut() {
    return KnownFolder(FOLDERID_CommonPrograms) / "QP-715 Manager.lnk";
}

// Every text the window shows, one after the other.
std::string AllTexts(HWND window) {
    std::string texts;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM parameter) -> BOOL {
            if (::IsWindowVisible(child)) {
                *reinterpret_cast<std::string*>(parameter) += TextOf(child) + "\n";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// A click on the control once it takes one.
void ClickControl(HWND window, int id) {
    HWND control = nullptr;
    WaitUntil([&] { return (control = ControlWithin(window, id)) && ::IsWindowEnabled(control); },
              20s);
    Click(Centre(WindowRectOf(control)));
}

// The program that shows the window, by its file.
std::filesystem::path ProgramOf(HWND window) {
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    const bool known = process && ::QueryFullProcessImageNameW(process, 0, path, &size);
    if (process) {
        ::CloseHandle(process);
    }
    return known ? std::filesystem::path(path) : std::filesystem::path();
}

// The program's own message box, "No Modem Found!!", which it shows without a modem: the program
// has started. It ends once the box is closed.
HWND NoModemBox() {
    HWND box = FindVisibleWindow(L"#32770", "Error");
    return box && AllTexts(box).find("No Modem Found!!") != std::string::npos ? box : nullptr;
}

// Its OK pressed (a click that no other window in front can take).
void CloseNoModemBox(HWND box) {
    ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, 20s));
}

// The visible windows of the desktop with their texts, for a test that did not find its own.
std::string VisibleWindows() {
    std::string list;
    ::EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            if (::IsWindowVisible(window)) {
                auto& texts = *reinterpret_cast<std::string*>(parameter);
                texts.append("[").append(TextOf(window)).append("]\n").append(AllTexts(window));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    return list;
}

// A window of the uninstaller's (its caption, which its pages end with a space) that holds this
// control; it runs as a copy of itself, so its windows are found by their captions.
HWND UninstallerWindow(int control) {
    struct Search {
        int control;
        HWND found;
    } search{control, nullptr};
    WaitUntil(
        [&] {
            ::EnumWindows(
                [](HWND window, LPARAM parameter) -> BOOL {
                    auto* wanted = reinterpret_cast<Search*>(parameter);
                    if (::IsWindowVisible(window) &&
                        TextOf(window).starts_with(kUninstallCaption) &&
                        ::GetDlgItem(window, wanted->control)) {
                        wanted->found = window;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        60s);
    return search.found;
}

TEST(Installer, InstallsThroughItsPagesAndItsLastPageStartsTheInstalledProgram) {
    CStartedProgram setup(_wgetenv(L"QP715_SETUP"), L"");
    ASSERT_TRUE(setup.Started());
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (wizard = setup.VisibleWindow(kSetupCaption)); }, 60s));

    EXPECT_NE(AllTexts(wizard).find("This installs QP-715 Manager " QP715_VERSION ","),
              std::string::npos)
        << AllTexts(wizard);
    ClickControl(wizard, kDefaultButton);
    ASSERT_TRUE(WaitUntil([&] { return ControlWithin(wizard, kFolderField) != nullptr; }, 20s));
    EXPECT_EQ(TextOf(ControlWithin(wizard, kFolderField)), InstalledFolder().string());
    EXPECT_EQ(ControlText(wizard, kDefaultButton), "&Install");

    ClickControl(wizard, kDefaultButton);
    ASSERT_TRUE(WaitUntil([&] { return ControlText(wizard, kDefaultButton) == "&Finish"; }, 120s));
    HWND start = ControlWithin(wizard, kStartProgram);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(TextOf(start), "Start QP-715 Manager");
    EXPECT_EQ(::SendMessageW(start, BM_GETCHECK, 0, 0), BST_CHECKED);
    ClickControl(wizard, kDefaultButton);
    EXPECT_EQ(setup.WaitForEnd(60s), std::optional<DWORD>(0));

    // Started from the folder it was installed into.
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = NoModemBox()); }, 60s));
    EXPECT_EQ(ProgramOf(box), InstalledFolder() / "qp715-manager.exe");
    CloseNoModemBox(box);

    // The Start menu's shortcut starts the same program.
    ASSERT_TRUE(std::filesystem::exists(Shortcut())) << Shortcut();
    ASSERT_GT(reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", Shortcut().c_str(),
                                                        nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    ASSERT_TRUE(WaitUntil([&] { return (box = NoModemBox()); }, 60s));
    EXPECT_EQ(ProgramOf(box), InstalledFolder() / "qp715-manager.exe");
    CloseNoModemBox(box);
}

TEST(Installer, UninstallWaitsForTheProgramAndRemovesSettingsAndHistoryWhenAsked) {
    // The user's settings and History, as the program keeps them.
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER,
                                L"Software\\Tolvane QP-715 Manager\\qp715-manager\\CONFIG", 0,
                                nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD autoStart = 1;
    ::RegSetValueExW(key, L"AutoStart", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&autoStart),
                     sizeof autoStart);
    ::RegCloseKey(key);
    const auto data = LocalAppDataFolder() / "qp715-manager";
    std::filesystem::create_directories(data);
    std::ofstream(data / "History") << "30000000;1;30000000;2;1048576;65536\r\n";

    // The program runs: the uninstaller waits until the user has ended it.
    CStartedProgram program((InstalledFolder() / "qp715-manager.exe").wstring(), L"");
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = NoModemBox()); }, 60s));
    CStartedProgram uninstaller((InstalledFolder() / "Uninstall.exe").wstring(), L"");
    HWND running = UninstallerWindow(IDRETRY);
    ASSERT_NE(running, nullptr) << VisibleWindows();
    EXPECT_NE(AllTexts(running).find("QP-715 Manager is running."), std::string::npos);
    CloseNoModemBox(box);
    ASSERT_TRUE(program.WaitForEnd(30s).has_value());
    ::SetForegroundWindow(running);
    ClickControl(running, IDRETRY);

    HWND wizard = UninstallerWindow(kDefaultButton);
    ASSERT_NE(wizard, nullptr) << VisibleWindows();
    EXPECT_EQ(ControlText(wizard, kDefaultButton), "&Uninstall");
    ClickControl(wizard, kDefaultButton);
    HWND question = UninstallerWindow(IDYES);
    ASSERT_NE(question, nullptr) << VisibleWindows();
    EXPECT_NE(AllTexts(question).find(
                  "Remove your QP-715 Manager settings and your traffic History as well?"),
              std::string::npos)
        << AllTexts(question);
    ::SetForegroundWindow(question);
    ClickControl(question, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return ControlText(wizard, kDefaultButton) == "&Close"; }, 60s));
    ClickControl(wizard, kDefaultButton);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(wizard); }, 30s));

    EXPECT_FALSE(std::filesystem::exists(data));
    EXPECT_FALSE(std::filesystem::exists(InstalledFolder()));
    EXPECT_FALSE(std::filesystem::exists(Shortcut()));
    EXPECT_NE(
        ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Tolvane QP-715 Manager", 0, KEY_READ, &key),
        ERROR_SUCCESS);
}

}  // namespace
