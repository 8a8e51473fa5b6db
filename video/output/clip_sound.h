#pragma once
// The sound of consecutive recordings over a clip's range: decoded recording after recording,
// converted to one format (float planes at the first recording's rate and channel count) and
// handed to the clip's encoder in step with its pictures. A recording without sound, or whose
// sound ends early, leaves silence in its place, so that the next one's sound stays in time
// with its pictures.
//
// Thread: one thread at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "video/input/ffmpeg_handles.h"
#include "video/output/clip_encoder.h"

namespace tavrilo {

class ClipSound {
  public:
    // `offsets100ns[k]`: where recording k starts on the clip's timeline (100 ns); the range
    // [from, to) of that timeline. False with `error` set only for an unreadable recording;
    // recordings without sound are fine (rate() is 0 when none has any).
    bool Open(const std::vector<std::string>& inputs, std::vector<int64_t> offsets100ns,
              int64_t from100ns, int64_t to100ns, std::string* error);

    int rate() const { return rate_; }
    int channels() const { return channels_; }

    // Gives `encoder` the sound up to `until100ns` on the timeline (at most the range's end).
    bool PumpUntil(int64_t until100ns, ClipEncoder& encoder, std::string* error);

  private:
    // Opens recording `k`'s sound at the range's start; false when it has none.
    bool OpenRecording(size_t k);
    // Decodes the current recording's next frame of sound and writes the part of it inside the
    // range; false at its end.
    bool WriteNextFrame(ClipEncoder& encoder, std::string* error);

    std::vector<std::string> inputs_;
    std::vector<int64_t> offsets_;
    int64_t from_ = 0, to_ = 0;
    int rate_ = 0, channels_ = 0;
    int64_t total_ = 0;  // the samples the range takes at the clip's rate

    size_t current_ = 0;  // the recording being decoded; inputs_.size() past the last
    bool open_ = false;
    av::InputPtr format_;
    av::CodecPtr codec_;
    av::ResamplerPtr resampler_;
    av::PacketPtr packet_;
    av::FramePtr decoded_;
    int stream_ = -1;
    bool draining_ = false;
};

}  // namespace tavrilo
