/*
 * Holds the recent frames in a deque with a running byte total. Each push trims from the front,
 * and PopFront keeps the replay index pointing at the same frame as old ones leave.
 */
#include "video/frames/kept_frames.h"

#include <algorithm>

namespace tavrilo {

size_t KeptFrames::BytesOf(const VideoFrame& frame) {
    // Full-size luma plus two quarter-size chroma planes give 1.5 bytes a pixel: 1440 x 1440 gives
    // 3,110,400 bytes.
    return static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3 / 2;
}

size_t KeptFrames::Push(const VideoFrame& frame, size_t limit, size_t byteLimit) {
    limit = std::min(limit, maxFrames_);
    byteLimit = std::min(byteLimit, maxBytes_);
    frames_.push_back(frame);
    bytes_ += BytesOf(frame);
    size_t dropped = 0;
    // The size() > 1 test keeps the frame just pushed, even when it alone exceeds the byte limit.
    while ((bytes_ > byteLimit || frames_.size() > limit) && frames_.size() > 1) {
        PopFront();
        ++dropped;
    }
    return dropped;
}

bool KeptFrames::HasRoomFor(const VideoFrame& frame) const {
    return frames_.size() < maxFrames_ && bytes_ + BytesOf(frame) <= maxBytes_;
}

size_t KeptFrames::CapacityFor(const VideoFrame& frame) const {
    // The floor of 1 avoids dividing by zero for a frame with no pixels.
    const size_t each = std::max<size_t>(BytesOf(frame), 1);
    return std::min(maxFrames_, maxBytes_ / each);
}

bool KeptFrames::Replay(VideoFrame* out) {
    if (replay_ >= frames_.size()) {
        return false;
    }
    *out = frames_[replay_++];
    return true;
}

void KeptFrames::ReplayFrom(size_t position) {
    replay_ = std::min(position, frames_.size());
}

size_t KeptFrames::Find(int64_t index) const {
    const auto at = std::find_if(frames_.begin(), frames_.end(),
                                 [index](const VideoFrame& f) { return f.index == index; });
    // find_if returns end() when no frame matches, which becomes size().
    return static_cast<size_t>(at - frames_.begin());
}

void KeptFrames::DropBefore(int64_t index) {
    while (!frames_.empty() && frames_.front().index < index) {
        PopFront();
    }
}

void KeptFrames::Adopt(KeptFrames other) {
    frames_ = std::move(other.frames_);
    bytes_ = other.bytes_;
    // A replay position equal to size() means nothing is replayed.
    replay_ = frames_.size();
}

void KeptFrames::Clear() {
    frames_.clear();
    bytes_ = 0;
    replay_ = 0;
}

void KeptFrames::PopFront() {
    bytes_ -= BytesOf(frames_.front());
    frames_.pop_front();
    if (replay_ > 0) {
        --replay_;  // the frame handed out next stays the same one
    }
}

}  // namespace tavrilo
