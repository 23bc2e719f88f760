#pragma once

#include <QIcon>

// The icons of resources/icons, built into the program: the program's (128) and the tray's
// pictures (131 to 146), each at every size drawn.
QIcon ProgramIcon();
QIcon TrayPicture(int iconId);
