// The decoder's kept frames: the bounds in frames and in bytes, and the replay position that
// follows the frames when old ones are pushed out.

#include <gtest/gtest.h>

#include <vector>

#include "video/frames/kept_frames.h"

namespace tavrilo {
namespace {

VideoFrame Frame(int64_t index, int side = 16) {
    VideoFrame f;
    f.width = f.height = side;
    f.index = index;
    f.time100ns = index * 400'000;
    return f;
}

std::vector<int64_t> Indices(const KeptFrames& kept) {
    std::vector<int64_t> out;
    for (const VideoFrame& f : kept) {
        out.push_back(f.index);
    }
    return out;
}

std::vector<int64_t> Replayed(KeptFrames& kept) {
    std::vector<int64_t> out;
    VideoFrame f;
    while (kept.Replay(&f)) {
        out.push_back(f.index);
    }
    return out;
}

TEST(KeptFrames, TheFrameBoundPushesTheOldestOutAndTheCallersLimitIsNeverAboveIt) {
    KeptFrames kept(4, 1 << 20);
    size_t dropped = 0;
    for (int64_t i = 0; i < 7; ++i) {
        dropped += kept.Push(Frame(i));
    }
    EXPECT_EQ(dropped, 3u);
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{3, 4, 5, 6}));
    // A smaller limit for this push (while playing) trims further; a larger one does not widen.
    EXPECT_EQ(kept.Push(Frame(7), 2, SIZE_MAX), 3u);
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{6, 7}));
    for (int64_t i = 8; i < 12; ++i) {
        kept.Push(Frame(i), 100, SIZE_MAX);
    }
    EXPECT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept.bytes(), 4 * KeptFrames::BytesOf(Frame(0)));
    // So with bytes: a push while playing keeps what its own byte limit allows.
    const size_t each = KeptFrames::BytesOf(Frame(0));
    EXPECT_EQ(kept.Push(Frame(12), 100, 2 * each + 1), 3u);
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{11, 12}));
    EXPECT_EQ(kept.Push(Frame(13), 100, 1), 2u);  // the newest stays whatever it weighs
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{13}));
}

TEST(KeptFrames, TheByteBoundKeepsFewerLargeFramesButAlwaysTheNewest) {
    const size_t each = KeptFrames::BytesOf(Frame(0, 64));  // 6144 bytes
    KeptFrames kept(32, 3 * each + each / 2);
    for (int64_t i = 0; i < 10; ++i) {
        kept.Push(Frame(i, 64));
    }
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{7, 8, 9}));
    EXPECT_LE(kept.bytes(), 3 * each + each / 2);
    EXPECT_EQ(kept.CapacityFor(Frame(0, 64)), 3u);
    EXPECT_FALSE(kept.HasRoomFor(Frame(0, 64)));
    EXPECT_TRUE(kept.HasRoomFor(Frame(0, 16)));

    // A frame larger than the whole bound replaces everything but is kept itself.
    kept.Push(Frame(10, 256));
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{10}));
    EXPECT_EQ(kept.bytes(), KeptFrames::BytesOf(Frame(10, 256)));
    kept.Push(Frame(11, 64));
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{11}));
}

TEST(KeptFrames, ReplayHandsOutTheFramesInOrderFromWhereASeekPutIt) {
    KeptFrames kept(8, 1 << 20);
    for (int64_t i = 20; i < 26; ++i) {
        kept.Push(Frame(i));
    }
    kept.StopReplay();
    VideoFrame f;
    EXPECT_FALSE(kept.Replay(&f));

    kept.ReplayFrom(kept.Find(22));
    EXPECT_EQ(Replayed(kept), (std::vector<int64_t>{22, 23, 24, 25}));
    EXPECT_EQ(kept.replayPosition(), kept.size());

    kept.ReplayFrom(100);  // past the end: nothing to replay
    EXPECT_FALSE(kept.Replay(&f));
    EXPECT_EQ(kept.Find(19), kept.size());
    EXPECT_EQ(kept.Find(99), kept.size());
}

TEST(KeptFrames, PushingOldFramesOutKeepsTheReplayOnTheSameFrame) {
    KeptFrames kept(5, 1 << 20);
    for (int64_t i = 0; i < 5; ++i) {
        kept.Push(Frame(i));
    }
    kept.ReplayFrom(kept.Find(3));  // frames 3 and 4 wait to be shown again
    kept.Push(Frame(5));            // decoding on while paused: frame 0 goes
    kept.Push(Frame(6));            // and frame 1
    EXPECT_EQ(kept[kept.replayPosition()].index, 3);
    EXPECT_EQ(Replayed(kept), (std::vector<int64_t>{3, 4, 5, 6}));

    // With the replay at the front, the frame pushed out was the one due: the next is the new
    // front, never a position before the frames.
    kept.ReplayFrom(0);
    kept.Push(Frame(7));
    EXPECT_EQ(kept.replayPosition(), 0u);
    EXPECT_EQ(Replayed(kept).front(), 3);
}

TEST(KeptFrames, DroppingFramesBeforeAPointAndAdoptingAnotherSet) {
    KeptFrames kept(16, 1 << 20);
    for (int64_t i = 0; i < 10; ++i) {
        kept.Push(Frame(i));
    }
    kept.DropBefore(6);
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{6, 7, 8, 9}));
    EXPECT_EQ(kept.bytes(), 4 * KeptFrames::BytesOf(Frame(0)));

    KeptFrames other(16, 1 << 20);
    other.Push(Frame(40, 32));
    other.Push(Frame(41, 32));
    other.ReplayFrom(0);
    kept.Adopt(other);
    EXPECT_EQ(Indices(kept), (std::vector<int64_t>{40, 41}));
    EXPECT_EQ(kept.bytes(), 2 * KeptFrames::BytesOf(Frame(0, 32)));
    VideoFrame f;
    EXPECT_FALSE(kept.Replay(&f)) << "adopted frames are not replayed until a seek says so";

    kept.Clear();
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(kept.bytes(), 0u);
    EXPECT_FALSE(kept.Replay(&f));
}

}  // namespace
}  // namespace tavrilo
