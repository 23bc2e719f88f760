// qp715-remove-entry.exe: removes the dial-up entry that the programs write ("QP-715" in the
// default phone book). The uninstaller runs it, so that no entry of ours stays among the user's
// network connections. Exit status 0 once the entry is gone (also when there was none),
// otherwise RAS's error code.

#include "dialup/DialUp.h"
#include "ui/win32/setup/PhonebookEntryRemoval.h"

int wmain() {
    return static_cast<int>(RemovePhonebookEntry(kPhonebookEntryName));
}
