// Starting with the desktop on Linux: the XDG autostart entry that the window's check box writes
// and removes, as desktop-file-validate and the session read it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "ui/platform/posix/XdgAutostart.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kValidator = "/usr/bin/desktop-file-validate";

// What desktop-file-validate says about the file: empty when it finds nothing wrong.
std::string Validate(const fs::path& file) {
    CChildProcess validator({kValidator, file.string()}, {}, CChildProcess::Errors::WithOutput);
    std::string said = validator.ReadToEnd();
    const int status = validator.Wait();
    return status == 0 ? said : said + " (status " + std::to_string(status) + ")";
}

std::string LineOf(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\n" + key + "=");
    return at == std::string::npos ? std::string()
                                   : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The user's configuration folder, for one test.
class CConfigHome {
  public:
    CConfigHome() { ::setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1); }
    ~CConfigHome() { ::unsetenv("XDG_CONFIG_HOME"); }
    CConfigHome(const CConfigHome&) = delete;
    CConfigHome& operator=(const CConfigHome&) = delete;
    fs::path Entry() const { return m_folder.Path() / "autostart" / "qp715-manager.desktop"; }

  private:
    CTempFolder m_folder;
};

}  // namespace

// The program's path and options as the launcher is to read them back: quoted where a character
// would mean something else to it, '%' doubled, each backslash of the quoting written twice as
// the file's strings want; a path that no entry can hold is refused.
TEST(XdgAutostart, TheEntryStartsTheProgramWhereverItLies) {
    ASSERT_TRUE(fs::exists(kValidator)) << "scripts/setup installs desktop-file-utils";
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        const char* exec;  // nullptr: refused
        const char* tryExec = "";
    };
    const Case cases[] = {
        {"/usr/bin/qp715-manager",
         {"--background"},
         "Exec=/usr/bin/qp715-manager --background",
         "TryExec=/usr/bin/qp715-manager"},
        {"/usr/bin/qp715-manager",
         {"--background", "--profile", "work.2"},
         "Exec=/usr/bin/qp715-manager --background --profile work.2"},
        {"/opt/QP 715/qp715-manager",
         {"--background"},
         "Exec=\"/opt/QP 715/qp715-manager\" --background",
         "TryExec=/opt/QP 715/qp715-manager"},
        {"/home/a$b/qp715-manager", {}, "Exec=\"/home/a\\\\$b/qp715-manager\""},
        {"/home/100%/qp715-manager", {}, "Exec=/home/100%%/qp715-manager"},
        {"/home/back\\slash/qp715-manager",
         {},
         "Exec=\"/home/back\\\\\\\\slash/qp715-manager\"",
         "TryExec=/home/back\\\\slash/qp715-manager"},
        {"/home/say\"hi\"/qp715-manager", {}, "Exec=\"/home/say\\\\\"hi\\\\\"/qp715-manager\""},
        {"/home/`id`;(x)/qp715-manager", {}, "Exec=\"/home/\\\\`id\\\\`;(x)/qp715-manager\""},
        {"/home/Jürgen/qp715-manager", {}, "Exec=/home/Jürgen/qp715-manager"},
        {"/home/two\nlines/qp715-manager", {}, nullptr},
        {"/home/latin\xe9/qp715-manager", {}, nullptr},
        {"", {}, nullptr},
    };
    CTempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const auto text = CXdgAutostart::EntryText(c.program, c.arguments);
        ASSERT_EQ(text.has_value(), c.exec != nullptr);
        if (!text) {
            continue;
        }
        EXPECT_EQ(LineOf(*text, "Exec"), c.exec);
        if (*c.tryExec != '\0') {
            EXPECT_EQ(LineOf(*text, "TryExec"), c.tryExec);
        }
        const fs::path file = folder.Path() / "qp715-manager.desktop";
        std::ofstream(file, std::ios::binary) << *text;
        EXPECT_EQ(Validate(file), "");
    }
}

// The check box's two ways: the entry is written (whole, and valid) and removed; an entry that
// the desktop's settings switched off, or none, reads as off; what stands in the entry's place
// and is not a file is left alone and said.
TEST(XdgAutostart, TheBoxWritesAndRemovesTheEntry) {
    CConfigHome home;
    CXdgAutostart start("/usr/bin/qp715-manager", {"--background"});
    EXPECT_EQ(CXdgAutostart::EntryPath(), home.Entry());
    EXPECT_FALSE(start.IsOn());
    EXPECT_EQ(start.Set(false), std::nullopt);  // nothing to remove

    EXPECT_EQ(start.Set(true), std::nullopt);
    ASSERT_TRUE(fs::is_regular_file(home.Entry()));
    EXPECT_TRUE(start.IsOn());
    EXPECT_EQ(Validate(home.Entry()), "");
    EXPECT_EQ(LineOf(ReadFile(home.Entry()), "Exec"), "Exec=/usr/bin/qp715-manager --background");

    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        std::string text = ReadFile(home.Entry());
        text.replace(text.find("X-GNOME-Autostart-enabled=true"), 30, off);
        std::ofstream(home.Entry(), std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(start.IsOn()) << off;
        EXPECT_EQ(start.Set(true), std::nullopt);  // on again, whole
        EXPECT_TRUE(start.IsOn());
    }

    EXPECT_EQ(start.Set(false), std::nullopt);
    EXPECT_FALSE(fs::exists(home.Entry()));
    EXPECT_FALSE(start.IsOn());

    // A folder of the user's where the entry would be.
    fs::create_directories(home.Entry() / "kept");
    const auto written = start.Set(true);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find(home.Entry().string()), std::string::npos);
    EXPECT_FALSE(start.IsOn());
    EXPECT_TRUE(start.Set(false));
    EXPECT_TRUE(fs::exists(home.Entry() / "kept"));
}

// Without XDG_CONFIG_HOME the entry is in ~/.config/autostart, made when missing.
TEST(XdgAutostart, WithoutAConfigHomeTheEntryIsInTheHomesConfigFolder) {
    CTempFolder home;
    const std::string before = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", home.Path().c_str(), 1);
    CXdgAutostart start("/usr/bin/qp715-manager", {"--background"});
    EXPECT_EQ(start.Set(true), std::nullopt);
    EXPECT_TRUE(
        fs::is_regular_file(home.Path() / ".config" / "autostart" / "qp715-manager.desktop"));
    ::setenv("HOME", before.c_str(), 1);
}
