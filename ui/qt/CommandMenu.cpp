#include "ui/qt/CommandMenu.h"

void FillCommandMenu(QMenu& menu, std::span<const MenuEntry> entries,
                     const std::function<void(int)>& command) {
    for (const MenuEntry& entry : entries) {
        if (entry.command == 0) {
            menu.addSeparator();
        } else {
            menu.addAction(entry.text, &menu, [command, id = entry.command] { command(id); });
        }
    }
}
