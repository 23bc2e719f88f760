#pragma once

#include <optional>

#include "ui/UmbrixView.h"

// Where the main window stands on the screen, for every view.

// The work area less a taskbar that lies on it (a shell that does not leave it out of the area
// yet): the taskbar's thickness off the side it lies on.
ScreenRect FreeArea(const ScreenRect& workArea, const std::optional<ScreenRect>& taskbar);

// The window's outer rectangle of the given size in the lower right corner of the free area,
// 5 pixels inside it. A window larger than the free area keeps its top left corner inside, so
// that its title bar stays in reach.
ScreenRect PlaceInCorner(const ScreenRect& workArea, const std::optional<ScreenRect>& taskbar,
                         int width, int height);
