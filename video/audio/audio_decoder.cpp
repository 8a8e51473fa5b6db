/*
 * Opens a recording's audio decoder with FFmpeg, converts its decoded samples through
 * libswresample into 16-bit interleaved stereo at the output's rate, and pushes them to an
 * AudioOutput. Open first runs Close, then finds the stream and opens its decoder, and builds the
 * resampler only when the output opens. A resampler that cannot be built closes the output, but
 * Open still returns true. Decode sends one packet and drains every frame it yields.
 */
#include "video/audio/audio_decoder.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace tavrilo {

av::CodecPtr OpenAudioDecoder(AVFormatContext* format, int relatedStream, int* stream) {
    const AVCodec* decoder = nullptr;
    *stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, relatedStream, &decoder, 0);
    if (*stream < 0 || decoder == nullptr) {
        return nullptr;
    }
    av::CodecPtr codec(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec.get(), format->streams[*stream]->codecpar);
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return nullptr;
    }
    return codec;
}

av::ResamplerPtr MakeResampler(const AVCodecContext* codec, int channels,
                               AVSampleFormat sampleFormat, int sampleRate) {
    AVChannelLayout out;
    av_channel_layout_default(&out, channels);
    // A stream that only says how many channels it has gets their usual layout.
    AVChannelLayout input;
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&input, codec->ch_layout.nb_channels);
    } else {
        av_channel_layout_copy(&input, &codec->ch_layout);
    }
    SwrContext* raw = nullptr;
    const int rc = swr_alloc_set_opts2(&raw, &out, sampleFormat, sampleRate, &input,
                                       codec->sample_fmt, codec->sample_rate, 0, nullptr);
    // Both layouts are released once the options have been set from them.
    av_channel_layout_uninit(&input);
    av_channel_layout_uninit(&out);
    // The context is wrapped before the checks so it is freed on either failure.
    av::ResamplerPtr resampler(raw);
    if (rc < 0 || swr_init(raw) < 0) {
        return nullptr;
    }
    return resampler;
}

bool AudioDecoder::Open(AVFormatContext* format, int videoStream, AudioOutput& output) {
    Close();
    codec_ = OpenAudioDecoder(format, videoStream, &stream_);
    if (!codec_) {
        stream_ = -1;
        return false;
    }
    frame_.reset(av_frame_alloc());
    if (output.Open() && !OpenResampler(output)) {
        output.Close();  // a layout we cannot convert: silent
    }
    return true;
}

bool AudioDecoder::OpenResampler(AudioOutput& output) {
    resample_ = MakeResampler(codec_.get(), 2, AV_SAMPLE_FMT_S16, output.sampleRate());
    return resample_ != nullptr;
}

void AudioDecoder::Close() {
    resample_.reset();
    codec_.reset();
    frame_.reset();
    stream_ = -1;
}

void AudioDecoder::Decode(const AVPacket* packet, bool audible, AudioOutput& output) {
    if (!codec_ || avcodec_send_packet(codec_.get(), packet) < 0) {
        return;  // damaged audio is skipped
    }
    AVFrame* frame = frame_.get();
    while (avcodec_receive_frame(codec_.get(), frame) >= 0) {
        if (resample_ && audible) {
            const int most = swr_get_out_samples(resample_.get(), frame->nb_samples);
            // swr_get_out_samples gives an upper bound of samples per channel; two interleaved
            // channels need twice that many int16 values, and a negative bound gives an empty
            // buffer.
            buffer_.resize(static_cast<size_t>(std::max(most, 0)) * 2);
            auto* out = reinterpret_cast<uint8_t*>(buffer_.data());
            const int got =
                swr_convert(resample_.get(), &out, most,
                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            if (got > 0) {
                // got counts samples per channel actually written.
                output.Push(buffer_.data(), got);
            }
        }
        // Each frame is unreferenced so the next receive reuses the one allocated frame.
        av_frame_unref(frame);
    }
}

void AudioDecoder::Flush() {
    if (codec_) {
        avcodec_flush_buffers(codec_.get());
    }
}

}  // namespace tavrilo
