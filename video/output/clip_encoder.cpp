/*
 * Writes an H.264 MP4, with AAC sound when asked, under a temporary name and renames it to the
 * target in Finish. Open checks the format and then builds the MP4 muxer, the x264 encoder and the
 * optional AAC encoder with its sample FIFO. Only after that does it open the file and write the
 * header, because streams copy their parameters from opened encoders and the header needs every
 * stream. Pictures go through Encode with a frame counter as their pts, while sound is queued in
 * the FIFO and encoded in whole encoder frames. Finish flushes both encoders, and Abandon or the
 * destructor deletes the unfinished file.
 */
#include "video/output/clip_encoder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include "video/input/video_input.h"

namespace tavrilo {
namespace {

// Sets `error` to the failed step and FFmpeg's text for `rc`, then returns false, so each failure
// reads "step: reason".
bool Failed(std::string* error, const std::string& what, int rc) {
    *error = what + ": " + AvErrorText(rc);
    return false;
}

}  // namespace

ClipEncoder::~ClipEncoder() {
    Abandon();
}

bool ClipEncoder::Open(const std::string& target, const ClipFormat& format, std::string* error) {
    Abandon();
    // Sizes must be even, because a 4:2:0 picture needs whole chroma samples on both sides for the
    // x264 encoder.
    if (format.width <= 0 || format.height <= 0 || format.width % 2 || format.height % 2 ||
        format.rateNum <= 0 || format.rateDen <= 0) {
        *error = "the clip's size and rate must be positive (and the size even)";
        return false;
    }
    const std::filesystem::path path(target);
    target_ = target;
    // Beside the target, so that the last step is a rename within one file system; hidden, and
    // with an ending the muxer does not guess from.
    temporary_ = (path.parent_path() / ("." + path.filename().string() + ".part")).string();
    // The encoders report their statistics at the information level: not to the user's terminal.
    if (av_log_get_level() > AV_LOG_WARNING) {
        av_log_set_level(AV_LOG_WARNING);
    }
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (x264 == nullptr) {
        *error = "this FFmpeg has no libx264 encoder";
        return false;
    }
    AVFormatContext* out = nullptr;
    int rc = avformat_alloc_output_context2(&out, nullptr, "mp4", temporary_.c_str());
    if (rc < 0) {
        return Failed(error, "cannot make an MP4 writer", rc);
    }
    output_.reset(out);
    codec_.reset(avcodec_alloc_context3(x264));
    AVCodecContext* c = codec_.get();
    c->width = format.width;
    c->height = format.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // A time base of one frame makes each picture's pts its frame number; for example, 30000/1001
    // frames a second gives 1001/30000.
    c->time_base = AVRational{format.rateDen, format.rateNum};
    c->framerate = AVRational{format.rateNum, format.rateDen};
    c->color_range = format.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    c->colorspace = format.bt709 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    c->color_primaries = format.bt709 ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
    c->color_trc = format.bt709 ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
    bt709_ = format.bt709;
    fullRange_ = format.fullRange;
    // With a global header the encoder puts its parameter sets in extradata, which the MP4 header
    // carries.
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) {
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    av_opt_set(c->priv_data, "preset", format.preset.c_str(), 0);
    av_opt_set(c->priv_data, "crf", std::to_string(format.crf).c_str(), 0);
    if ((rc = avcodec_open2(c, x264, nullptr)) < 0) {
        return Failed(error, "cannot open the H.264 encoder", rc);
    }
    // The stream is added after avcodec_open2, so the parameters it copies include the encoder's
    // extradata.
    stream_ = avformat_new_stream(out, nullptr);
    if (stream_ == nullptr || avcodec_parameters_from_context(stream_->codecpar, c) < 0) {
        *error = "cannot add the video stream";
        return false;
    }
    // Writing the header may change the stream's time base. Encode therefore rescales each packet
    // from the codec's time base to whichever one the stream ends with.
    stream_->time_base = c->time_base;
    stream_->avg_frame_rate = c->framerate;
    // Sound is set up before the file is opened, since the header needs every stream to exist.
    if (format.audioRate > 0 && !OpenAudio(format, error)) {
        return false;
    }
    if ((rc = avio_open(&out->pb, temporary_.c_str(), AVIO_FLAG_WRITE)) < 0) {
        // The muxer exists but no file does, so clearing temporary_ keeps Abandon from removing
        // anything.
        output_.reset();  // nothing was created
        temporary_.clear();
        return Failed(error, "cannot create the file", rc);
    }
    if ((rc = avformat_write_header(out, nullptr)) < 0) {
        return Failed(error, "cannot write the file's header", rc);
    }
    // One picture frame is reused. Calling av_frame_make_writable before each fill gives it new
    // memory while the encoder still holds the old.
    picture_.reset(av_frame_alloc());
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = format.width;
    picture_->height = format.height;
    if ((rc = av_frame_get_buffer(picture_.get(), 0)) < 0) {
        return Failed(error, "no memory for a picture", rc);
    }
    packet_.reset(av_packet_alloc());
    frames_ = 0;
    samples_ = soundPts_ = 0;
    return true;
}

bool ClipEncoder::OpenAudio(const ClipFormat& format, std::string* error) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (aac == nullptr) {
        *error = "this FFmpeg has no AAC encoder";
        return false;
    }
    audio_.reset(avcodec_alloc_context3(aac));
    AVCodecContext* a = audio_.get();
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    a->sample_rate = format.audioRate;
    av_channel_layout_default(&a->ch_layout, format.audioChannels);
    a->bit_rate = 64000 * format.audioChannels;
    a->time_base = AVRational{1, format.audioRate};
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) {
        a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int rc = avcodec_open2(a, aac, nullptr);
    if (rc < 0) {
        return Failed(error, "cannot open the AAC encoder", rc);
    }
    audioStream_ = avformat_new_stream(output_.get(), nullptr);
    if (audioStream_ == nullptr || avcodec_parameters_from_context(audioStream_->codecpar, a) < 0) {
        *error = "cannot add the sound stream";
        return false;
    }
    audioStream_->time_base = a->time_base;
    fifo_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, format.audioChannels, a->frame_size));
    sound_.reset(av_frame_alloc());
    sound_->format = AV_SAMPLE_FMT_FLTP;
    sound_->sample_rate = format.audioRate;
    av_channel_layout_copy(&sound_->ch_layout, &a->ch_layout);
    sound_->nb_samples = a->frame_size;
    if (!fifo_ || (rc = av_frame_get_buffer(sound_.get(), 0)) < 0) {
        // When only the FIFO allocation failed, rc is still avcodec_open2's non-negative result,
        // so ENOMEM is reported instead.
        return Failed(error, "no memory for sound", rc < 0 ? rc : AVERROR(ENOMEM));
    }
    return true;
}

bool ClipEncoder::WriteSamples(const float* const* planes, int count, std::string* error) {
    if (!audio_ || count <= 0) {
        return true;
    }
    // The FIFO only reads the planes, whatever its signature says.
    void** data = reinterpret_cast<void**>(const_cast<float**>(planes));
    if (av_audio_fifo_write(fifo_.get(), data, count) < count) {
        *error = "no memory for sound";
        return false;
    }
    // samples_ counts every sample given, silence included; ClipSound measures the clip's sound
    // position by it.
    samples_ += count;
    return EncodeWaitingSound(false, error);
}

bool ClipEncoder::WriteSilence(int64_t count, std::string* error) {
    if (!audio_) {
        return true;
    }
    const int channels = audio_->ch_layout.nb_channels;
    // One zero buffer serves every channel, so 10000 samples go in as 4096, 4096 and 1808.
    std::vector<float> zeros(4096, 0.0f);
    std::vector<const float*> planes(static_cast<size_t>(channels), zeros.data());
    while (count > 0) {
        const int n = static_cast<int>(std::min<int64_t>(count, 4096));
        if (!WriteSamples(planes.data(), n, error)) {
            return false;
        }
        count -= n;
    }
    return true;
}

bool ClipEncoder::EncodeWaitingSound(bool all, std::string* error) {
    const int size = audio_->frame_size;
    // Example: with a frame size of 1024 and 2500 samples waiting, two frames are sent and 452
    // samples wait for more; with `all`, those 452 go as a third, short frame.
    while (av_audio_fifo_size(fifo_.get()) >= size ||
           (all && av_audio_fifo_size(fifo_.get()) > 0)) {
        const int n = std::min(size, av_audio_fifo_size(fifo_.get()));
        int rc = av_frame_make_writable(sound_.get());
        if (rc < 0) {
            return Failed(error, "no memory for sound", rc);
        }
        sound_->nb_samples = n;  // the last frame may be short
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(sound_->data), n);
        sound_->pts = soundPts_;
        soundPts_ += n;
        if (!Encode(audio_.get(), audioStream_, sound_.get(), error)) {
            return false;
        }
    }
    return true;
}

bool ClipEncoder::WritePicture(const QImage& picture, std::string* error) {
    if (!codec_ || picture.isNull()) {
        *error = "no clip is open, or no picture";
        return false;
    }
    // The drawing's own formats go to the converter as they are; others become RGB first.
    AVPixelFormat format = AV_PIX_FMT_RGB24;
    QImage rgb = picture;
    if (picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32) {
        format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    } else if (picture.format() == QImage::Format_RGBA8888) {
        format = AV_PIX_FMT_RGBA;
    } else if (picture.format() != QImage::Format_RGB888) {
        rgb = picture.convertToFormat(QImage::Format_RGB888);
    }
    // The converter is rebuilt only when the incoming size or format changes, and it also scales
    // the picture to the clip's size.
    scaler_.reset(sws_getCachedContext(scaler_.release(), rgb.width(), rgb.height(), format,
                                       codec_->width, codec_->height, AV_PIX_FMT_YUV420P,
                                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) {
        *error = "cannot convert the picture";
        return false;
    }
    // The colours the stream says.
    const int* coefficients = sws_getCoefficients(bt709_ ? SWS_CS_ITU709 : SWS_CS_ITU601);
    // The same coefficients serve source and destination. The source range is 1 (full, as RGB is)
    // and the destination range is the clip's; brightness is 0, and contrast and saturation are
    // 1.0 in 16.16.
    sws_setColorspaceDetails(scaler_.get(), coefficients, 1, coefficients, fullRange_ ? 1 : 0, 0,
                             1 << 16, 1 << 16);
    int rc = av_frame_make_writable(picture_.get());
    if (rc < 0) {
        return Failed(error, "no memory for a picture", rc);
    }
    const uint8_t* src[1] = {rgb.constBits()};
    const int stride[1] = {static_cast<int>(rgb.bytesPerLine())};
    sws_scale(scaler_.get(), src, stride, 0, rgb.height(), picture_->data, picture_->linesize);
    picture_->pts = frames_;
    if (!Encode(codec_.get(), stream_, picture_.get(), error)) {
        return false;
    }
    ++frames_;
    return true;
}

bool ClipEncoder::WritePicture(const YuvPicture& picture, std::string* error) {
    // The planes are copied, not scaled or converted, so size and colours must match exactly.
    if (!codec_ || picture.width != codec_->width || picture.height != codec_->height) {
        *error = "no clip is open, or a picture not of the clip's size";
        return false;
    }
    if (picture.bt709 != bt709_ || picture.fullRange != fullRange_) {
        *error = "a picture in colours other than the clip's";
        return false;
    }
    const int rc = av_frame_make_writable(picture_.get());
    if (rc < 0) {
        return Failed(error, "no memory for a picture", rc);
    }
    for (int i = 0; i < 3; ++i) {
        const int width = i == 0 ? picture.width : (picture.width + 1) / 2;
        const int height = i == 0 ? picture.height : (picture.height + 1) / 2;
        av_image_copy_plane(picture_->data[i], picture_->linesize[i], picture.plane(i),
                            picture.stride(i), width, height);
    }
    picture_->pts = frames_;
    if (!Encode(codec_.get(), stream_, picture_.get(), error)) {
        return false;
    }
    ++frames_;
    return true;
}

bool ClipEncoder::Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame,
                         std::string* error) {
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0) {
        return Failed(error, "the encoder refused its input", rc);
    }
    // A sent frame may give no packet or several. EAGAIN means the encoder wants more input and
    // EOF that a flush is complete; both end the call with success.
    for (;;) {
        rc = avcodec_receive_packet(codec, packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            return Failed(error, "the encoder failed", rc);
        }
        // Example: frame 3 in a 1/30 base becomes 1536 if the stream's base became 1/15360.
        av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        rc = av_interleaved_write_frame(output_.get(), packet_.get());
        if (rc < 0) {
            return Failed(error, "cannot write to the file", rc);
        }
    }
}

bool ClipEncoder::Finish(std::string* error) {
    if (!codec_) {
        *error = "no clip is open";
        return false;
    }
    // A null frame flushes the video encoder, which writes the packets it held back.
    if (!Encode(codec_.get(), stream_, nullptr, error)) {
        return false;
    }
    if (audio_ &&
        (!EncodeWaitingSound(true, error) || !Encode(audio_.get(), audioStream_, nullptr, error))) {
        return false;
    }
    const int rc = av_write_trailer(output_.get());
    if (rc < 0) {
        return Failed(error, "cannot finish the file", rc);
    }
    output_.reset();  // closes the file
    // With codec_ null, a later WritePicture or Finish fails. After a successful rename temporary_
    // is empty, so Abandon then removes nothing.
    codec_.reset();
    audio_.reset();
    std::error_code ec;
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        *error = "cannot name the clip " + target_ + ": " + ec.message();
        // On a failed rename the finished file is removed, not left under its hidden name.
        Abandon();
        return false;
    }
    temporary_.clear();
    return true;
}

void ClipEncoder::Abandon() {
    output_.reset();
    codec_.reset();
    audio_.reset();
    if (!temporary_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
        temporary_.clear();
    }
}

}  // namespace tavrilo
