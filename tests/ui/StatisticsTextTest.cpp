#include <gtest/gtest.h>

#include "ui/StatisticsText.h"

// Each value as a duration (seconds), a speed (bytes per second, in units of 1024) and a total
// (bytes, in units of 1048576). Values that tell 1024 from 1000 are among them.
TEST(StatisticsText, DurationSpeedAndTotals) {
    struct Case {
        std::int64_t value;
        const char* duration;  // nullptr: not a duration the monitor reports
        const char* speed;
        std::optional<std::string> total;  // nothing: the text stays as it was
    };
    const Case cases[] = {
        {0, "00:00:00", "0.0 KB/s", "0.00 MB"},
        {1536, "00:25:36", "1.5 KB/s", "0.00 MB"},
        {3599, "00:59:59", "3.5 KB/s", "0.00 MB"},
        {5400, "01:30:00", "5.3 KB/s", "0.01 MB"},
        {360000, "100:00:00", "351.6 KB/s", "0.34 MB"},
        {1000000, "277:46:40", "976.6 KB/s", "0.95 MB"},
        {1024000, "284:26:40", "1000.0 KB/s", "0.98 MB"},
        {1048576, "291:16:16", "1024.0 KB/s", "1.00 MB"},
        {6442450944, "1789569:42:24", "6291456.0 KB/s", "6144.00 MB"},  // beyond 4 GiB
        // A value with its top bit set: a counter that wrapped.
        {-1, nullptr, "0 KB/s", std::nullopt},
        {INT64_MIN, nullptr, "0 KB/s", std::nullopt},
    };
    for (const Case& c : cases) {
        if (c.duration) {
            EXPECT_EQ(FormatDuration(c.value), c.duration) << c.value;
        }
        EXPECT_EQ(FormatSpeed(c.value), c.speed) << c.value;
        EXPECT_EQ(FormatMegabytes(c.value), c.total) << c.value;
    }
}
