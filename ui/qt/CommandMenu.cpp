/*
 * Builds a Qt menu tree from a flat list of entries, in which Submenu and EndSubmenu bracket
 * nested menus, and hands each chosen command to whatever window the callback returns at that
 * moment. One shared Checks object is held by every action's lambda and every aboutToShow
 * connection. It keeps the checkable actions with their command ids, so their marks can be read
 * again from the window whenever a menu opens and after each command.
 */
#include "ui/qt/CommandMenu.h"

#include <QAction>
#include <memory>
#include <vector>

namespace {

// The check boxes of one menu tree and the window their marks come from.
struct Checks {
    // The checkable actions, each with the command id whose state it shows, in the order they were
    // added.
    std::vector<std::pair<QAction*, int>> actions;
    std::function<IUmbrixWindow*()> window;

    void Refresh() const {
        IUmbrixWindow* current = window();
        for (const auto& [action, id] : actions) {
            // With no window, every box is unchecked rather than left as it was.
            action->setChecked(current && current->IsCommandChecked(id));
        }
    }
};

}  // namespace

void FillCommandMenu(QMenu& menu, std::span<const MenuEntry> entries,
                     std::function<IUmbrixWindow*()> window) {
    // Shared: each lambda below holds a copy, so the object lives as long as the menu's actions
    // and connections do.
    auto checks = std::make_shared<Checks>();
    checks->window = std::move(window);
    std::vector<QMenu*> open = {&menu};  // the menu being filled, innermost last
    for (const MenuEntry& entry : entries) {
        QMenu* current = open.back();
        switch (entry.kind) {
            case MenuEntry::Kind::Separator:
                current->addSeparator();
                break;
            case MenuEntry::Kind::Submenu:
                // The entries after this one go into the new submenu, until its EndSubmenu.
                open.push_back(current->addMenu(entry.text));
                break;
            case MenuEntry::Kind::EndSubmenu:
                // Back to the enclosing menu.
                open.pop_back();
                break;
            case MenuEntry::Kind::Command:
            case MenuEntry::Kind::Check: {
                // The receiver is the outer menu, so the connection ends when that menu is
                // destroyed.
                QAction* action =
                    current->addAction(entry.text, &menu, [checks, id = entry.command] {
                        if (IUmbrixWindow* target = checks->window()) {
                            target->OnCommand(id);
                        }
                        // Refreshed even when no window took the command, since a command may
                        // change what is checked.
                        checks->Refresh();
                    });
                if (entry.kind == MenuEntry::Kind::Check) {
                    action->setCheckable(true);
                    checks->actions.emplace_back(action, entry.command);
                }
                break;
            }
        }
    }
    // findChildren searches the whole tree, so each submenu below the menu refreshes the same
    // marks when it opens.
    for (QMenu* each : menu.findChildren<QMenu*>()) {
        QObject::connect(each, &QMenu::aboutToShow, each, [checks] { checks->Refresh(); });
    }
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [checks] { checks->Refresh(); });
    // Marks are set at once, before the first opening.
    checks->Refresh();
}
