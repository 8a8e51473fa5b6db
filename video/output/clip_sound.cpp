/*
 * Builds a clip's sound for the range from_ to to_ from several recordings placed on one timeline
 * by their offsets. Open takes the sample rate and channel count from the first recording that has
 * sound. PumpUntil is then called with rising times and keeps the encoder's sample count level
 * with them. It opens recordings in turn, has WriteNextFrame decode and resample their frames, and
 * fills gaps with silence. The encoder's samplesWritten() is the one position everything is
 * measured against.
 */
#include "video/output/clip_sound.h"

#include <algorithm>

#include "video/audio/audio_decoder.h"

namespace tavrilo {
namespace {

constexpr AVRational k100ns{1, 10000000};

// The sound stream of `path` with its decoder, or false (`format` stays empty when the file
// cannot be read at all).
bool OpenSound(const std::string& path, av::InputPtr* format, av::CodecPtr* codec, int* stream) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    format->reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        // A file that opens but has no readable stream info, or no sound, gives false with
        // `format` set, and Open passes over it.
        return false;
    }
    *codec = OpenAudioDecoder(raw, -1, stream);
    return *codec != nullptr;
}

}  // namespace

bool ClipSound::Open(const std::vector<std::string>& inputs, std::vector<int64_t> offsets100ns,
                     int64_t from100ns, int64_t to100ns, std::string* error) {
    inputs_ = inputs;
    offsets_ = std::move(offsets100ns);
    from_ = from100ns;
    to_ = to100ns;
    // rate_ stays 0 when no input has sound, and PumpUntil then writes nothing.
    rate_ = channels_ = 0;
    // The clip's sound takes the format of the first recording that has any.
    for (const std::string& path : inputs_) {
        av::InputPtr format;
        av::CodecPtr codec;
        int stream = -1;
        if (OpenSound(path, &format, &codec, &stream)) {
            rate_ = codec->sample_rate;
            channels_ = std::clamp(codec->ch_layout.nb_channels, 1, 2);
            break;
        }
        if (!format) {
            *error = path + ": cannot be read";
            return false;
        }
    }
    // Example: 2.5 s, which is 25000000 units, at 48000 Hz gives 120000 samples.
    total_ = av_rescale(to_ - from_, rate_, 10000000);
    packet_.reset(av_packet_alloc());
    decoded_.reset(av_frame_alloc());
    current_ = 0;
    open_ = false;
    return true;
}

bool ClipSound::OpenRecording(size_t k) {
    open_ = false;
    format_.reset();
    codec_.reset();
    resampler_.reset();
    draining_ = false;
    if (!OpenSound(inputs_[k], &format_, &codec_, &stream_)) {
        return false;
    }
    resampler_ = MakeResampler(codec_.get(), channels_, AV_SAMPLE_FMT_FLTP, rate_);
    if (!resampler_) {
        return false;
    }
    // Near the range's start: the frames before it are cut when they come.
    const int64_t local = std::max<int64_t>(0, from_ - offsets_[k]);
    if (local > 0) {
        AVStream* st = format_->streams[stream_];
        avformat_seek_file(format_.get(), stream_, INT64_MIN,
                           av_rescale_q(local, k100ns, st->time_base), INT64_MAX, 0);
    }
    open_ = true;
    return true;
}

bool ClipSound::WriteNextFrame(ClipEncoder& encoder, std::string* error) {
    AVCodecContext* c = codec_.get();
    for (;;) {
        // A ready frame is taken. Otherwise packets of the sound stream are fed to the decoder and
        // other streams' packets are dropped, with a null packet at the file's end. Once draining,
        // EAGAIN or EOF returns false with no error, meaning the recording is used up.
        const int rc = avcodec_receive_frame(c, decoded_.get());
        if (rc >= 0) {
            break;
        }
        if (rc != AVERROR(EAGAIN) || draining_) {
            return false;
        }
        while (true) {
            if (av_read_frame(format_.get(), packet_.get()) < 0) {
                draining_ = true;
                avcodec_send_packet(c, nullptr);
                break;
            }
            if (packet_->stream_index == stream_) {
                avcodec_send_packet(c, packet_.get());
                av_packet_unref(packet_.get());
                break;
            }
            av_packet_unref(packet_.get());
        }
    }
    AVStream* st = format_->streams[stream_];
    // Timestamps count from the stream's start. So if a recording's offset is 5 s, a frame 1 s
    // into the stream is at 6 s on the clip's timeline.
    const int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    const int64_t pts =
        decoded_->best_effort_timestamp == AV_NOPTS_VALUE ? start : decoded_->best_effort_timestamp;
    const int64_t at = offsets_[current_] + av_rescale_q(pts - start, st->time_base, k100ns);
    // Where these samples belong in the clip, and how many it still takes.
    const int64_t first = av_rescale(at - from_, rate_, 10000000);
    const int64_t total = total_;
    // The bound includes samples the resampler holds back. The buffer keeps `out` floats per
    // channel, one plane after another.
    const int out = swr_get_out_samples(resampler_.get(), decoded_->nb_samples);
    std::vector<float> buffer(static_cast<size_t>(std::max(out, 1) * channels_));
    std::vector<uint8_t*> planes(static_cast<size_t>(channels_));
    for (int ch = 0; ch < channels_; ++ch) {
        planes[static_cast<size_t>(ch)] =
            reinterpret_cast<uint8_t*>(buffer.data() + static_cast<size_t>(ch) * out);
    }
    const int n =
        swr_convert(resampler_.get(), planes.data(), out,
                    const_cast<const uint8_t**>(decoded_->extended_data), decoded_->nb_samples);
    av_frame_unref(decoded_.get());
    if (n <= 0) {
        return true;
    }
    // A gap before them is silence; samples the clip has already (an overlap, or before the
    // range) are dropped; none go past the range's end.
    if (first > encoder.samplesWritten() &&
        !encoder.WriteSilence(std::min(first, total) - encoder.samplesWritten(), error)) {
        return false;
    }
    // Example: with the encoder at 1000 samples, first at 900 and n of 256, 100 are skipped and
    // 156 are kept if total allows. A frame lying wholly before the encoder's position skips all
    // n.
    const int64_t skip = std::clamp<int64_t>(encoder.samplesWritten() - first, 0, n);
    const int64_t keep = std::min<int64_t>(n - skip, total - encoder.samplesWritten());
    if (keep <= 0) {
        return true;
    }
    std::vector<const float*> from(static_cast<size_t>(channels_));
    for (int ch = 0; ch < channels_; ++ch) {
        from[static_cast<size_t>(ch)] =
            reinterpret_cast<const float*>(planes[static_cast<size_t>(ch)]) + skip;
    }
    return encoder.WriteSamples(from.data(), static_cast<int>(keep), error);
}

bool ClipSound::PumpUntil(int64_t until100ns, ClipEncoder& encoder, std::string* error) {
    if (rate_ == 0 || !encoder.hasAudio()) {
        return true;
    }
    const int64_t want = std::min(total_, av_rescale(until100ns - from_, rate_, 10000000));
    while (encoder.samplesWritten() < want) {
        if (current_ >= inputs_.size()) {
            return encoder.WriteSilence(want - encoder.samplesWritten(), error);
        }
        // A recording is passed over when the next one already starts at or before the range's
        // start. The last recording is never passed over this way.
        const bool past = current_ + 1 < inputs_.size() && offsets_[current_ + 1] <= from_;
        if (past || (!open_ && !OpenRecording(current_))) {
            ++current_;  // before the range, or without sound: the next one's position decides
            continue;
        }
        if (!WriteNextFrame(encoder, error)) {
            if (!error->empty()) {
                return false;
            }
            // The recording ran out without an error, so it is closed here and the next one is
            // opened on demand.
            open_ = false;
            ++current_;
        }
    }
    return true;
}

}  // namespace tavrilo
