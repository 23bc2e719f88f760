/*
 * Builds the texts of the pppd files for the phone-book entry: an options file from the RasEntry
 * flags, a chat script for the number, and the per-dial options carrying the user name. Each
 * function returns text for the caller to write. The quoting helpers keep outside text a single
 * word, for pppd and for /bin/sh.
 */
#include "dialup/pppd/PppdConfig.h"

namespace fs = std::filesystem;

// Text with a byte below 0x20 or DEL is refused, since a newline would end the option line. A
// quote or backslash is escaped, so a"b becomes "a\"b".
std::optional<std::string> QuotePppdWord(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return std::nullopt;
        }
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

namespace {

// The text as one word of /bin/sh, which runs pppd's connect command: in single quotes, inside
// which only the single quote itself needs care.
std::string ShellWord(const std::string& text) {
    // Each single quote closes the quoting, adds an escaped quote and reopens, so it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::string PppdEntryOptions(const RasEntry& entry, const std::string& devicePath,
                             const fs::path& chatScript) {
    std::string options =
        "# The QP-715 dial-up entry, written by qp715-manager at every modem start.\n";
    // A device path that cannot be quoted still leaves a word on the line, the empty "".
    options += QuotePppdWord(devicePath).value_or("\"\"") + "\n";
    options += "115200\nmodem\nnoipdefault\nusepeerdns\nhide-password\n";
    if (!chatScript.empty()) {
        // pppd hands the command to /bin/sh -c: the path is one word of the shell inside the
        // option's word.
        options += "connect " +
                   QuotePppdWord("/usr/sbin/chat -v -f " + ShellWord(chatScript.string()))
                       .value_or("\"\"") +
                   "\n";
    }
    if (entry.options & RasEntry::kRemoteDefaultGateway) {
        options += "defaultroute\n";
    }
    if (!(entry.options & RasEntry::kSwCompression)) {
        options += "noccp\n";
    }
    if (entry.options2 & RasEntry::kDontNegotiateMultilink) {
        options += "nomp\n";
    }
    if (!(entry.netProtocols & RasEntry::kProtocolIp)) {
        options += "noip\n";
    }
    if (entry.netProtocols & RasEntry::kProtocolIpv6) {
        options += "+ipv6\n";
    }
    // 0 and kIdleDisconnectDisabled both mean no idle option, while 300 gives "idle 300".
    if (entry.idleDisconnectSeconds != RasEntry::kIdleDisconnectDisabled &&
        entry.idleDisconnectSeconds != 0) {
        options += "idle " + std::to_string(entry.idleDisconnectSeconds) + "\n";
    }
    return options;
}

std::optional<std::string> PppdChatScript(const std::string& phoneNumber) {
    // Only digits and *#+, pass, so the number sits inside chat's double quotes unescaped. "*99#"
    // passes, and an empty number is refused.
    if (phoneNumber.empty() ||
        phoneNumber.find_first_not_of("0123456789*#+,") != std::string::npos) {
        return std::nullopt;
    }
    return "ABORT \"BUSY\"\nABORT \"NO CARRIER\"\nABORT \"ERROR\"\nABORT \"NO DIALTONE\"\n"
           "TIMEOUT 30\n\"\" \"AT\"\nOK \"ATD" +
           phoneNumber + "\"\nCONNECT \"\"\n";
}

std::optional<std::string> PppdDialOptions(const std::string& userName) {
    const auto user = QuotePppdWord(userName);
    if (!user) {
        return std::nullopt;
    }
    return "user " + *user + "\n";
}
