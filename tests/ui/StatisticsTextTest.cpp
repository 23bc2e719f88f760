#include <gtest/gtest.h>

#include "ui/StatisticsText.h"

TEST(StatisticsText, DurationSpeedAndTotals) {
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    EXPECT_EQ(FormatDuration(5400), "01:30:00");
    EXPECT_EQ(FormatDuration(360000), "100:00:00");
    EXPECT_EQ(FormatDuration(3599), "00:59:59");

    EXPECT_EQ(FormatSpeed(1536), "1.5 kb/s");
    EXPECT_EQ(FormatSpeed(0), "0.0 kb/s");
    EXPECT_EQ(FormatSpeed(-1), "0 kb/s");  // a value with its top bit set
    EXPECT_EQ(FormatSpeed(INT64_MIN), "0 kb/s");

    EXPECT_EQ(FormatMegabytes(1048576), "1.00 MB");
    EXPECT_EQ(FormatMegabytes(0), "0.00 MB");
    EXPECT_EQ(FormatMegabytes(6442450944), "6144.00 MB");  // beyond 4 GiB
    EXPECT_FALSE(FormatMegabytes(-1));
}
