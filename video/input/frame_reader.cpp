/*
 * Reads frames by number from one open video input. Open reads the track's per-frame times before
 * it opens the decoder, and Decode pulls the next picture and numbers it from those times.
 * ReadFrame seeks to a key frame before the wanted frame and decodes forward, starting over from
 * earlier key frames when the picture is not reached. NextFrame just continues from where the last
 * decode stopped.
 */
#include "video/input/frame_reader.h"

#include "video/input/av_frames.h"
#include "video/input/orientation.h"

namespace tavrilo {
namespace {

constexpr AVRational k100ns{1, 10000000};
// How many key frames further back a read goes when its picture did not come from the first.
constexpr int kEarlierKeyFrames = 3;

}  // namespace

void FrameReader::Close() {
    in_.Close();
    times_ = {};
}

bool FrameReader::Open(const std::string& path, std::string* error) {
    // Closing first means a failed Open leaves the reader closed, with frameCount() at 0.
    Close();
    draining_ = false;
    VideoTrackInfo read = ReadVideoTrack(path);
    if (!read.times) {
        *error = path + ": " + read.error.check;
        return false;
    }
    if (!OpenVideoInput(path, &in_, error)) {
        return false;
    }
    times_ = std::move(*read.times);
    return true;
}

int FrameReader::width() const {
    return ShownSize().first;
}
int FrameReader::height() const {
    return ShownSize().second;
}

std::pair<int, int> FrameReader::ShownSize() const {
    if (!in_.codec) {
        return {0, 0};
    }
    int width = in_.codec->width, height = in_.codec->height;
    OrientedSize(OrientationOf(in_.videoStream()), &width, &height);
    return {width, height};
}

int64_t FrameReader::frameCount() const {
    return in_.isOpen() ? times_.count() : 0;
}

std::optional<VideoFrame> FrameReader::Decode(std::string* error) {
    av::FramePtr frame(av_frame_alloc());
    bool reading = false;
    const int rc = DecodePicture(&in_, frame.get(), &draining_, &reading);
    if (rc == AVERROR_EOF) {
        return std::nullopt;
    }
    if (rc < 0) {
        *error = (reading ? "reading failed: " : "decoding failed: ") + AvErrorText(rc);
        return std::nullopt;
    }
    VideoFrame v = WrapDecodedFrame(std::move(frame), in_.videoStream(), &in_.convert);
    // The number comes from the track's times, not from a decode counter, so reordered B-frames
    // still get their shown position.
    v.index = times_.NearestFrame100ns(v.time100ns);
    return v;
}

std::optional<VideoFrame> FrameReader::ReadFrame(int64_t index, std::string* error) {
    if (!in_.isOpen()) {
        *error = "no recording open";
        return std::nullopt;
    }
    if (index < 0 || index >= frameCount()) {
        *error = "frame " + std::to_string(index) + " is past the end (" +
                 std::to_string(frameCount()) + " frames)";
        return std::nullopt;
    }
    // The first seek aims at the wanted frame's own start, in the stream's time base.
    int64_t from = av_rescale_q(times_.Start100ns(index), k100ns, in_.videoStream()->time_base);
    for (int attempt = 0; attempt <= kEarlierKeyFrames; ++attempt) {
        const int64_t key = SeekToKeyFrame(&in_, from);
        draining_ = false;
        for (;;) {
            std::optional<VideoFrame> frame = Decode(error);
            if (!frame) {
                // Decode sets `error` only on a failure; at the stream's end it returns nullopt
                // and leaves `error` as it was.
                if (!error->empty()) {
                    return std::nullopt;
                }
                break;  // the end before the picture: an earlier key frame may bring it
            }
            if (frame->index == index) {
                return frame;
            }
            if (frame->index > index) {
                break;  // passed it: its picture needs an earlier key frame
            }
        }
        if (key == INT64_MIN) {
            break;
        }
        // The next attempt seeks one tick before the key frame this one landed on, so it reaches
        // the key frame before that.
        from = key - 1;
    }
    *error = "frame " + std::to_string(index) + " could not be decoded";
    return std::nullopt;
}

std::optional<VideoFrame> FrameReader::NextFrame(std::string* error) {
    if (!in_.isOpen()) {
        *error = "no recording open";
        return std::nullopt;
    }
    return Decode(error);
}

}  // namespace tavrilo
