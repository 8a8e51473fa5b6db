#include "texts/trip_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrilo {
namespace {

TEST(TripTexts, DateGValuesSpeedAndRate) {
    SystemTime start;
    start.year = 2059;
    start.month = 5;
    start.day = 1;
    start.hour = 10;
    EXPECT_EQ(FrameDateText(start, true, 0, 33.0f), std::string("2024/05/01 10:00:00"));
    start.year = 2026;
    EXPECT_EQ(FrameDateText(start, true, 91, 33.0f), std::string("2026/05/01 10:00:03"));
    EXPECT_FALSE(FrameDateText(start, false, 0, 33.0f).has_value());  // nothing published yet
    EXPECT_FALSE(FrameDateText(start, true, -1, 33.0f).has_value());
    EXPECT_EQ(GValueText(0.126), std::string("0.12G"));
    EXPECT_EQ(GValueText(-0.126), std::string("-0.12G"));
    EXPECT_EQ(GValueText(-0.004), std::string("0.00G"));  // no minus sign on a zero
    EXPECT_EQ(GValueText(-0.0), std::string("0.00G"));
    EXPECT_FALSE(GValueText(-5.0).has_value());
    EXPECT_EQ(SpeedText(true, 1234), std::string("999 "));
    EXPECT_EQ(SpeedText(true, 42.4), std::string("42 "));
    EXPECT_FALSE(SpeedText(false, 42).has_value());
    EXPECT_FALSE(SpeedText(true, -1).has_value());
    EXPECT_EQ(RateText(2, true), "再生速度x2.0");
    EXPECT_EQ(RateText(-4, true), "再生速度x0.25");
    EXPECT_TRUE(RateText(2, false).empty());
    EXPECT_TRUE(RateText(1, true).empty());
    EXPECT_NE(StatusImage('R'), StatusImage('r'));
    EXPECT_NE(StatusImage('r'), StatusImage('M'));
}

}  // namespace
}  // namespace tavrilo
