#pragma once
// The frames a decoder handed on last, kept in presentation order so that steps back and near
// seeks find their pictures without decoding again. Bounded by a number of frames and by
// bytes; the newest frame always stays, whatever it weighs. A replay position marks the next
// frame to hand out again (size() when nothing is replayed); it moves with the frames when old
// ones are pushed out.
//
// Not thread-safe: one decoder thread owns an instance.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "video/frames/video_frame.h"

namespace tavrilo {

class KeptFrames {
  public:
    // 32 frames: 16 before the one shown and 15 after it. 400 MiB: 32 frames of 2880 x 2880
    // take 380 MiB, of 1440 x 1440 95 MiB.
    static constexpr size_t kDefaultFrames = 32;
    static constexpr size_t kDefaultBytes = size_t{400} << 20;
    // While playing, the frames kept wait only for a pause and its first steps back: 48 MiB
    // keeps 16 frames of 1440 x 1440 (12 before the one shown), and at 2880 x 2880 only the 4
    // the presenter holds and hands on, which keeps real-time playback there within what
    // other players take.
    static constexpr size_t kDefaultPlayingBytes = size_t{48} << 20;

    KeptFrames() = default;
    KeptFrames(size_t maxFrames, size_t maxBytes) : maxFrames_(maxFrames), maxBytes_(maxBytes) {}

    // The bytes of a frame's three 4:2:0 planes.
    static size_t BytesOf(const VideoFrame& frame);

    // Adds `frame` after the others and pushes the oldest out past `limit` frames or
    // `byteLimit` bytes (never more than the bounds); returns how many went.
    size_t Push(const VideoFrame& frame, size_t limit, size_t byteLimit);
    size_t Push(const VideoFrame& frame) { return Push(frame, maxFrames_, maxBytes_); }
    // Whether one more frame like `frame` fits without pushing any out.
    bool HasRoomFor(const VideoFrame& frame) const;
    // How many frames like `frame` the bounds allow.
    size_t CapacityFor(const VideoFrame& frame) const;

    // Hands out the frame at the replay position and moves on; false when none is left.
    bool Replay(VideoFrame* out);
    size_t replayPosition() const { return replay_; }
    void ReplayFrom(size_t position);
    void StopReplay() { replay_ = frames_.size(); }

    // The position of the frame numbered `index`, or size() when it is not kept.
    size_t Find(int64_t index) const;
    // Drops the frames numbered below `index`.
    void DropBefore(int64_t index);
    // Takes another set's frames in their place, none of them replayed.
    void Adopt(KeptFrames other);
    void Clear();

    bool empty() const { return frames_.empty(); }
    size_t size() const { return frames_.size(); }
    size_t bytes() const { return bytes_; }
    const VideoFrame& front() const { return frames_.front(); }
    const VideoFrame& back() const { return frames_.back(); }
    const VideoFrame& operator[](size_t i) const { return frames_[i]; }
    auto begin() const { return frames_.begin(); }
    auto end() const { return frames_.end(); }

  private:
    void PopFront();

    size_t maxFrames_ = kDefaultFrames;
    size_t maxBytes_ = kDefaultBytes;
    std::deque<VideoFrame> frames_;
    size_t bytes_ = 0;
    size_t replay_ = 0;
};

}  // namespace tavrilo
