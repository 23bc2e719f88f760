#include "ui/platform/posix/XdgAutostart.h"

#include <sstream>
#include <system_error>

#include "base/Utf8.h"
#include "stores/FileWrites.h"
#include "stores/UserFiles.h"

namespace fs = std::filesystem;

namespace {

// A desktop file's string value: a backslash is written twice (line breaks are refused before).
std::string StringValue(const std::string& text) {
    std::string value;
    for (const char c : text) {
        value += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return value;
}

// One argument of Exec: quoted when it holds a character that the launcher would read as
// something else, with '"', '`', '$' and '\' escaped inside the quotes; '%' is doubled, as a
// single one starts a field code.
std::string ExecArgument(const std::string& argument) {
    constexpr std::string_view kReserved = " \t\"'\\><~|&;$*?#()`";
    const bool quoted = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    std::string out = quoted ? "\"" : "";
    for (const char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            out += '\\';
        }
        out += c;
    }
    return quoted ? out + "\"" : out;
}

// Whether the entry's lines tell the session to pass it by (as desktops' settings switch an
// entry off without removing it).
bool SwitchedOff(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") {
            return true;
        }
    }
    return false;
}

}  // namespace

fs::path CXdgAutostart::EntryPath() {
    const fs::path home = UserConfigHome();
    return home.empty() ? fs::path() : home / "autostart" / "qp715-manager.desktop";
}

std::optional<std::string> CXdgAutostart::EntryText(const std::string& program,
                                                    const std::vector<std::string>& arguments) {
    if (program.empty() || program.find_first_of("\r\n") != std::string::npos ||
        AsUtf8(program) != program) {
        return std::nullopt;
    }
    std::string exec = ExecArgument(program);
    for (const std::string& argument : arguments) {
        exec += " " + ExecArgument(argument);
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=QP-715 Manager\n"
           "Comment=Waits for the QP-715 modem in the notification area and connects it\n"
           "Exec=" +
           StringValue(exec) +
           "\n"
           "TryExec=" +
           StringValue(program) +
           "\n"
           "Icon=qp715-manager\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool CXdgAutostart::IsOn() {
    const fs::path entry = EntryPath();
    std::error_code error;
    if (entry.empty() || !fs::is_regular_file(entry, error)) {
        return false;
    }
    // An entry is a few lines: a longer file is read only so far.
    return !SwitchedOff(ReadFileTail(entry, 64 * 1024));
}

std::optional<std::string> CXdgAutostart::Set(bool on) {
    const fs::path entry = EntryPath();
    if (entry.empty()) {
        return "There is no configuration folder for the desktop's autostart entry (HOME is not "
               "set).";
    }
    std::error_code error;
    if (!on) {
        const auto status = fs::symlink_status(entry, error);
        if (!fs::exists(status)) {
            return std::nullopt;
        }
        // Only a file (or a link) of that name is the entry; a folder there is the user's own.
        if ((!fs::is_regular_file(status) && !fs::is_symlink(status)) ||
            !fs::remove(entry, error)) {
            return "The desktop's autostart entry " + entry.string() + " cannot be removed.";
        }
        return std::nullopt;
    }
    const auto text = EntryText(m_program, m_arguments);
    if (!text) {
        return "This program's path cannot stand in a desktop's autostart entry: " +
               DisplayText(m_program);
    }
    fs::create_directories(entry.parent_path(), error);
    if (CReplacedFile written(entry); !written.Replace(*text)) {
        return "The desktop's autostart entry " + entry.string() + " cannot be written.";
    }
    return std::nullopt;
}

std::string RunningProgramPath() {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}
