/*
 * Computes where the main window goes: FreeArea trims a taskbar that overlaps the work area off
 * the side it lies on, and PlaceInCorner puts a window of the given size in that free area's lower
 * right corner.
 */
#include "ui/WindowPlace.h"

#include <algorithm>

ScreenRect FreeArea(const ScreenRect& area, const std::optional<ScreenRect>& taskbar) {
    if (!taskbar) {
        return area;
    }
    const ScreenRect& bar = *taskbar;
    const int left = std::max(area.x, bar.x);
    const int top = std::max(area.y, bar.y);
    const int right = std::min(area.x + area.width, bar.x + bar.width);
    const int bottom = std::min(area.y + area.height, bar.y + bar.height);
    if (left >= right || top >= bottom) {
        return area;  // beside the area: already left out
    }
    ScreenRect free = area;
    // A bar wider than tall is horizontal; which half of the area its top or left edge lies in
    // decides the side it is trimmed from.
    const bool wide = bar.width > bar.height;
    if (wide && bar.y > area.y + area.height / 2) {  // at the bottom
        free.height = bar.y - area.y;
    } else if (wide) {  // at the top
        free.y = bar.y + bar.height;
        free.height = area.y + area.height - free.y;
    } else if (bar.x > area.x + area.width / 2) {  // on the right
        free.width = bar.x - area.x;
    } else {  // on the left
        free.x = bar.x + bar.width;
        free.width = area.x + area.width - free.x;
    }
    return free;
}

ScreenRect PlaceInCorner(const ScreenRect& workArea, const std::optional<ScreenRect>& taskbar,
                         int width, int height) {
    const ScreenRect free = FreeArea(workArea, taskbar);
    // With free x 0 and width 1920 and a window width of 300, x is 1920 - 300 - 5 = 1615; max
    // keeps x at free.x when the window is wider than the area.
    return {std::max(free.x, free.x + free.width - width - 5),
            std::max(free.y, free.y + free.height - height - 5), width, height};
}
