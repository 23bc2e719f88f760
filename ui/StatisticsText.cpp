/*
 * Turns the connection's raw counters into the window's texts: an elapsed time as hours, minutes
 * and seconds, a rate in kilobytes per second, and a byte count in megabytes.
 */
#include "ui/StatisticsText.h"

#include <cstdio>

std::string FormatDuration(std::int64_t seconds) {
    char text[64];
    // Hours are not wrapped at 24: 90061 s gives 25 hours, then 90061 % 3600 / 60 = 1 minute and 1
    // second, so "25:01:01".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string FormatSpeed(std::int64_t bytesPerSecond) {
    if (bytesPerSecond < 0) {
        return "0 KB/s";
    }
    // Computed in single precision, as the figures have always been.
    char text[64];
    std::snprintf(text, sizeof text, "%.1f KB/s",
                  static_cast<double>(static_cast<float>(bytesPerSecond) / 1024));
    return text;
}

std::optional<std::string> FormatMegabytes(std::int64_t bytes) {
    if (bytes < 0) {
        return std::nullopt;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f MB",
                  static_cast<double>(static_cast<float>(bytes) / 1024 / 1024));
    return text;
}
