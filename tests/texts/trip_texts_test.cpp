/*
 * Checks the strings shown for a trip frame: its date, G value, speed in either unit and playback
 * rate, and that the status images differ by letter.
 */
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
    // Frame 91 with 33.0 lands three seconds after the start hour.
    EXPECT_EQ(FrameDateText(start, true, 91, 33.0f), std::string("2026/05/01 10:00:03"));
    EXPECT_FALSE(FrameDateText(start, false, 0, 33.0f).has_value());  // nothing published yet
    EXPECT_FALSE(FrameDateText(start, true, -1, 33.0f).has_value());
    // Two decimals, cut toward zero rather than rounded: 0.126 gives 0.12 on either side of zero.
    EXPECT_EQ(GValueText(0.126), std::string("0.12G"));
    EXPECT_EQ(GValueText(-0.126), std::string("-0.12G"));
    EXPECT_EQ(GValueText(-0.004), std::string("0.00G"));  // no minus sign on a zero
    EXPECT_EQ(GValueText(-0.0), std::string("0.00G"));
    EXPECT_FALSE(GValueText(-5.0).has_value());
    // A speed shows as a whole number followed by a space, capped at 999.
    EXPECT_EQ(SpeedText(true, 1234), std::string("999 "));
    EXPECT_EQ(SpeedText(true, 42.4), std::string("42 "));
    EXPECT_FALSE(SpeedText(false, 42).has_value());
    EXPECT_FALSE(SpeedText(true, -1).has_value());
    EXPECT_EQ(RateText(2, true), "再生速度x2.0");
    // A negative rate divides, so -4 shows x0.25; a rate of 1 is normal speed and shows nothing.
    EXPECT_EQ(RateText(-4, true), "再生速度x0.25");
    EXPECT_TRUE(RateText(2, false).empty());
    EXPECT_TRUE(RateText(1, true).empty());
    EXPECT_NE(StatusImage('R'), StatusImage('r'));
    EXPECT_NE(StatusImage('r'), StatusImage('M'));
}

TEST(TripTexts, SpeedInMilesPerHourIsTheKilometresOverTheMileRoundedAsTheKilometres) {
    // The mile figure rounds to the nearest whole number: 57.1 km/h is 35.48 mph and shows 35,
    // while 57.3 km/h is 35.60 mph and shows 36.
    EXPECT_EQ(SpeedText(true, 100, SpeedUnit::kMph), std::string("62 "));   // 62.14
    EXPECT_EQ(SpeedText(true, 50, SpeedUnit::kMph), std::string("31 "));    // 31.07
    EXPECT_EQ(SpeedText(true, 57.1, SpeedUnit::kMph), std::string("35 "));  // 35.48
    EXPECT_EQ(SpeedText(true, 57.3, SpeedUnit::kMph), std::string("36 "));  // 35.60
    EXPECT_EQ(SpeedText(true, 0.7, SpeedUnit::kMph), std::string("0 "));    // 0.43
    // The cap is on the number shown: 1000 km/h would show 999 but is 621 mph.
    EXPECT_EQ(SpeedText(true, 1000, SpeedUnit::kKmh), std::string("999 "));
    EXPECT_EQ(SpeedText(true, 1000, SpeedUnit::kMph), std::string("621 "));
    EXPECT_EQ(SpeedText(true, 2000, SpeedUnit::kMph), std::string("999 "));
    EXPECT_FALSE(SpeedText(false, 100, SpeedUnit::kMph).has_value());
    EXPECT_DOUBLE_EQ(SpeedInUnit(kKmPerMile * 30, SpeedUnit::kMph), 30.0);
    // The process-wide unit is what the default argument takes.
    SetSpeedUnit(SpeedUnit::kMph);
    EXPECT_EQ(SpeedText(true, 100), std::string("62 "));
    EXPECT_EQ(SpeedUnitText(CurrentSpeedUnit()), "mph");
    // The unit is process-wide, so it is set back to km/h for the tests that follow.
    SetSpeedUnit(SpeedUnit::kKmh);
    EXPECT_EQ(SpeedText(true, 100), std::string("100 "));
    EXPECT_EQ(SpeedUnitText(CurrentSpeedUnit()), "km/h");
}

}  // namespace
}  // namespace tavrilo
