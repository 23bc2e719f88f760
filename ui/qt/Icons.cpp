/*
 * Builds QIcons from the PNGs built into the program's resources, one file per id and pixel size,
 * so the platform can pick the size it draws.
 */
#include "ui/qt/Icons.h"

namespace {

QIcon IconOfSizes(int iconId, std::initializer_list<int> sizes) {
    QIcon icon;
    for (const int size : sizes) {
        // For example, id 131 at size 22 reads ":/icons/icon-131-22.png".
        icon.addFile(QString(":/icons/icon-%1-%2.png").arg(iconId).arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

QIcon ProgramIcon() {
    return IconOfSizes(128, {16, 22, 24, 32, 48, 64, 128, 256});
}

QIcon TrayPicture(int iconId) {
    return IconOfSizes(iconId, {16, 22, 24, 32, 48});
}
