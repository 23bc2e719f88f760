/*
 * Builds popup menus from a flat list of entries in which Submenu and EndSubmenu bracket the
 * nested items. It later sets the check marks of the Check entries by command id, so the same list
 * serves both.
 */
#include "ui/win32/CommandMenu.h"

#include <vector>

#include "base/win32/WideText.h"

HMENU MakeCommandMenu(std::span<const MenuEntry> entries) {
    const HMENU menu = ::CreatePopupMenu();
    // A stack: Submenu pushes the new menu so that the following entries go into it, and
    // EndSubmenu pops back to its parent. For example, Command, Submenu, Check, EndSubmenu puts
    // the Check in the submenu and the next entry back in the top menu.
    std::vector<HMENU> open = {menu};  // the menu being filled, innermost last
    for (const MenuEntry& entry : entries) {
        const HMENU current = open.back();
        switch (entry.kind) {
            case MenuEntry::Kind::Separator:
                ::AppendMenuW(current, MF_SEPARATOR, 0, nullptr);
                break;
            case MenuEntry::Kind::Submenu: {
                const HMENU submenu = ::CreatePopupMenu();  // its parent destroys it
                ::AppendMenuW(current, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                              Wide(entry.text).c_str());
                open.push_back(submenu);
                break;
            }
            case MenuEntry::Kind::EndSubmenu:
                open.pop_back();
                break;
            case MenuEntry::Kind::Command:
            case MenuEntry::Kind::Check:
                ::AppendMenuW(current, MF_STRING, static_cast<UINT_PTR>(entry.command),
                              Wide(entry.text).c_str());
                break;
        }
    }
    return menu;
}

void CheckMenuCommands(HMENU menu, std::span<const MenuEntry> entries,
                       const std::function<bool(int)>& checked) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Check) {
            // By command: found in the submenus too.
            ::CheckMenuItem(menu, static_cast<UINT>(entry.command),
                            MF_BYCOMMAND | (checked(entry.command) ? MF_CHECKED : MF_UNCHECKED));
        }
    }
}
