/*
 * Deletes a named dial-up entry from the default phone book through RAS and passes back only real
 * failures.
 */
#include "ui/win32/setup/PhonebookEntryRemoval.h"

#include <windows.h>

#include <ras.h>
#include <raserror.h>

#include "base/win32/WideText.h"

unsigned RemovePhonebookEntry(const std::string& entryName) {
    const DWORD result = ::RasDeleteEntryW(nullptr, Wide(entryName).c_str());
    // A missing entry counts as removed, so removing it again still returns 0.
    return result == ERROR_CANNOT_FIND_PHONEBOOK_ENTRY ? 0 : result;
}
