// The kept path of the sphere view: the turns between kept pictures follow the shorter arc,
// and the ends and the cuts between recordings hold the nearest turn.

#include <gtest/gtest.h>

#include <cmath>

#include "video/render/view_path.h"

namespace tavrilo {
namespace {

// A turn of `degrees` about the vertical.
Turn About(double degrees) {
    const double half = degrees * M_PI / 360;
    return {std::cos(half), 0, std::sin(half), 0};
}

double DegreesOf(const Turn& t) {
    return 2 * std::atan2(t[2], t[0]) * 180 / M_PI;
}

TEST(ViewPath, TurnsBetweenKeptPicturesFollowTheShorterArc) {
    ViewPath path;
    EXPECT_FALSE(path.At(0, 0).has_value());
    path.Record(0, 10, About(0));
    path.Record(0, 30, About(90));
    EXPECT_NEAR(DegreesOf(*path.At(0, 20)), 45, 1e-9);
    EXPECT_NEAR(DegreesOf(*path.At(0, 25)), 67.5, 1e-9);
    // Before the first and after the last, the nearest one.
    EXPECT_NEAR(DegreesOf(*path.At(0, 0)), 0, 1e-9);
    EXPECT_NEAR(DegreesOf(*path.At(0, 99)), 90, 1e-9);
    // The same turn with the other sign is no half turn away.
    path.Record(0, 40, {-About(100)[0], 0, -About(100)[2], 0});
    EXPECT_NEAR(std::abs(DegreesOf(*path.At(0, 35))), 95, 1e-6);
    // A later turn for the same picture replaces the first.
    path.Record(0, 30, About(80));
    EXPECT_NEAR(DegreesOf(*path.At(0, 30)), 80, 1e-9);
    EXPECT_EQ(path.size(), 3u);
}

TEST(ViewPath, TheTurnHoldsAcrossACutBetweenRecordings) {
    ViewPath path;
    path.Record(0, 50, About(30));
    path.Record(1, 5, About(60));
    EXPECT_NEAR(DegreesOf(*path.At(0, 59)), 30, 1e-9);
    EXPECT_NEAR(DegreesOf(*path.At(1, 0)), 30, 1e-9);
    EXPECT_NEAR(DegreesOf(*path.At(1, 5)), 60, 1e-9);
    path.Clear();
    EXPECT_TRUE(path.empty());
}

}  // namespace
}  // namespace tavrilo
