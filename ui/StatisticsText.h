#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How the window shows the connection's statistics.

// The speeds while no connection is up, as at the start.
inline constexpr const char* kNoSpeed = "0";

// "%02d:%02d:%02d": hours take more digits from 100 hours on (360000 s is "100:00:00").
std::string FormatDuration(std::int64_t seconds);
// "%.1f KB/s": kilobytes (1024 bytes) per second, 1536 is "1.5 KB/s"; a negative value, a
// counter that wrapped, shows "0 KB/s".
std::string FormatSpeed(std::int64_t bytesPerSecond);
// "%.2f MB" in units of 1048576 bytes; nothing for a negative value (the text stays as it was).
std::optional<std::string> FormatMegabytes(std::int64_t bytes);
