// The marked range of a clip: the start and the end keep their order, and the seek bar of each
// recording shows its own part of the range.

#include <gtest/gtest.h>

#include "ui/main/clip_marks.h"

namespace tavrilo {
namespace {

using Span = std::optional<std::pair<int64_t, int64_t>>;

TEST(ClipMarks, TheEndsKeepTheirOrder) {
    ClipMarks m;
    EXPECT_FALSE(m.complete());
    m.MarkIn(2, 100);
    m.MarkOut(2, 400);
    EXPECT_TRUE(m.complete());
    // A start after the end drops the end; an end before the start drops the start.
    m.MarkIn(2, 500);
    EXPECT_EQ(m.in().frame, 500);
    EXPECT_FALSE(m.out().set());
    m.MarkOut(1, 50);
    EXPECT_FALSE(m.in().set());
    EXPECT_EQ(m.out().row, 1);
    // One picture marked at both ends is a range of one.
    m.MarkIn(1, 50);
    EXPECT_TRUE(m.complete());
    m.Clear();
    EXPECT_FALSE(m.in().set());
    EXPECT_FALSE(m.out().set());
}

TEST(ClipMarks, EachRecordingsSeekBarShowsItsPart) {
    ClipMarks m;
    EXPECT_EQ(m.SpanIn(0, 900), Span());
    m.MarkIn(1, 600);
    EXPECT_EQ(m.SpanIn(1, 900), Span({600, 600})) << "the start alone";
    EXPECT_EQ(m.SpanIn(2, 900), Span());
    m.MarkOut(3, 200);
    EXPECT_EQ(m.SpanIn(0, 900), Span());
    EXPECT_EQ(m.SpanIn(1, 900), Span({600, 899}));
    EXPECT_EQ(m.SpanIn(2, 900), Span({0, 899}));
    EXPECT_EQ(m.SpanIn(3, 900), Span({0, 200}));
    EXPECT_EQ(m.SpanIn(4, 900), Span());
    // A recording shorter than the mark (another file at that row since): clamped to it.
    EXPECT_EQ(m.SpanIn(1, 300), Span({299, 299}));
    EXPECT_EQ(m.SpanIn(3, 0), Span());
}

}  // namespace
}  // namespace tavrilo
