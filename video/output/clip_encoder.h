#pragma once
// Writes an ordinary MP4 video: H.264 (libx264, yuv420p) from RGB pictures or from 4:2:0
// planes drawn at the clip's size, at a constant frame rate. The file is written under a temporary
// name beside the target and takes the target's name only when Finish succeeds: a cancelled, failed
// or interrupted clip leaves nothing at the target path.
//
// Thread: one thread at a time.

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "video/frames/yuv_picture.h"
#include "video/input/ffmpeg_handles.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace tavrilo {

struct ClipFormat {
    int width = 1280;
    int height = 720;
    // The frame rate as a fraction (frames per `rateDen` seconds).
    int rateNum = 30;
    int rateDen = 1;
    int crf = 20;  // x264's constant quality: 18 to 23 look like the source
    std::string preset = "veryfast";
    // The sound, AAC: samples a second and channels; 0 for a clip without sound.
    int audioRate = 0;
    int audioChannels = 0;
    // The colours the stream's samples are in, as it says: studio-range BT.709 unless the
    // pictures come as planes in other colours (those of the recording they were drawn from).
    bool bt709 = true;
    bool fullRange = false;
};

class ClipEncoder {
  public:
    ClipEncoder() = default;
    ~ClipEncoder();  // an unfinished clip is removed
    ClipEncoder(const ClipEncoder&) = delete;
    ClipEncoder& operator=(const ClipEncoder&) = delete;

    // Creates the temporary file beside `target`. False with `error` set when it cannot.
    bool Open(const std::string& target, const ClipFormat& format, std::string* error);
    // Adds the next picture (any size: it is scaled to the clip's).
    bool WritePicture(const QImage& picture, std::string* error);
    // Adds the next picture drawn as planes at the clip's size, in the clip's colours.
    bool WritePicture(const YuvPicture& picture, std::string* error);
    // Adds `count` samples of sound: one plane of floats per channel, at the clip's rate.
    bool WriteSamples(const float* const* planes, int count, std::string* error);
    // Adds `count` samples of silence.
    bool WriteSilence(int64_t count, std::string* error);
    int64_t samplesWritten() const { return samples_; }
    bool hasAudio() const { return audio_ != nullptr; }

    // Flushes the encoders, closes the file and gives it the target's name.
    bool Finish(std::string* error);
    // Drops the unfinished clip.
    void Abandon();

    int64_t framesWritten() const { return frames_; }
    const std::string& temporaryPath() const { return temporary_; }

  private:
    bool OpenAudio(const ClipFormat& format, std::string* error);
    // Sends `frame` (null: the end) to `codec` and writes what it gives back to `stream`.
    bool Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string* error);
    // Encodes the whole frames of sound waiting in the FIFO (with `all`, the rest too).
    bool EncodeWaitingSound(bool all, std::string* error);

    av::OutputPtr output_;
    av::CodecPtr codec_;
    av::ScalerPtr scaler_;
    av::FramePtr picture_;
    av::PacketPtr packet_;
    AVStream* stream_ = nullptr;
    av::CodecPtr audio_;
    AVStream* audioStream_ = nullptr;
    av::FramePtr sound_;
    std::unique_ptr<AVAudioFifo, void (*)(AVAudioFifo*)> fifo_{nullptr, av_audio_fifo_free};
    int64_t samples_ = 0;   // sound samples given
    int64_t soundPts_ = 0;  // samples encoded
    std::string target_, temporary_;
    int64_t frames_ = 0;
    bool bt709_ = true, fullRange_ = false;
};

}  // namespace tavrilo
