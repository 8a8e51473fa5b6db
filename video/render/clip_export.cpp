#include "video/render/clip_export.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/atomic_file.h"
#include "video/input/frame_reader.h"
#include "video/output/clip_sound.h"
#include "video/render/view_remap.h"
#include "video/render/yuv_drawing.h"

namespace tavrilo {
namespace {

constexpr double k100nsPerSecond = 1e7;

// The recordings' timeline: which recording and which of its pictures a time shows.
class Timeline {
  public:
    explicit Timeline(const std::vector<FrameTimes>& times) : times_(times) {
        int64_t offset = 0;
        for (const FrameTimes& t : times_) {
            offsets_.push_back(offset);
            offset += t.Duration100ns();
        }
        end_ = offset;
    }
    int64_t end100ns() const { return end_; }
    const std::vector<int64_t>& offsets() const { return offsets_; }
    // The recording and its picture shown at `time` (100 ns from the first one's start).
    std::pair<size_t, int64_t> At(int64_t time) const {
        size_t k = 0;
        while (k + 1 < times_.size() && time >= offsets_[k + 1]) {
            ++k;
        }
        const FrameTimes& t = times_[k];
        return {k, t.FrameAt100ns(t.Start100ns(0) + time - offsets_[k])};
    }

  private:
    const std::vector<FrameTimes>& times_;
    std::vector<int64_t> offsets_;
    int64_t end_ = 0;
};

// Encodes the drawn pictures and the sound on a thread of its own while the next pictures are
// decoded and drawn. Pictures wait in a short queue; the drawing waits when it is full.
class EncodeStage {
  public:
    EncodeStage(ClipEncoder& encoder, ClipSound& sound) : encoder_(encoder), sound_(sound) {
        thread_ = std::thread([this] { Run(); });
    }
    ~EncodeStage() { Close(); }

    // Hands over a picture and the time the sound is to reach with it; false once encoding
    // failed (Close tells why).
    bool Push(YuvPicture picture, int64_t soundUntil) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return queue_.size() < kQueued || failed_; });
        if (failed_) {
            return false;
        }
        queue_.push_back({std::move(picture), soundUntil});
        ready_.notify_one();
        return true;
    }
    // Waits for the queue to be encoded; true when all went well, else `error` says why.
    bool Close(std::string* error = nullptr) {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        ready_.notify_one();
        if (thread_.joinable()) {
            thread_.join();
        }
        if (error != nullptr && failed_) {
            *error = error_;
        }
        return !failed_;
    }

  private:
    static constexpr size_t kQueued = 3;
    struct Item {
        YuvPicture picture;
        int64_t soundUntil;
    };

    void Run() {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
                if (queue_.empty()) {
                    return;
                }
                item = std::move(queue_.front());
                queue_.pop_front();
            }
            room_.notify_one();
            std::string error;
            if (!encoder_.WritePicture(item.picture, &error) ||
                !sound_.PumpUntil(item.soundUntil, encoder_, &error)) {
                std::lock_guard lock(mutex_);
                failed_ = true;
                error_ = error;
                queue_.clear();
                room_.notify_all();
                return;
            }
        }
    }

    ClipEncoder& encoder_;
    ClipSound& sound_;
    std::mutex mutex_;  // guards the fields below it
    std::condition_variable ready_, room_;
    std::deque<Item> queue_;
    bool closing_ = false;
    bool failed_ = false;
    std::string error_;
    std::thread thread_;
};

// Draws each picture of the clip through the view's map, on the CPU: the map is worked out
// again only when the view or the picture size changed since the last picture; the rows are
// drawn in two halves at once.
class ViewDrawer {
  public:
    ViewDrawer(int width, int height) : width_(width), height_(height) {}

    YuvPicture Draw(const VideoFrame& frame, const ViewState& view, float sphereZoom) {
        if (!map_ || !map_->Fits(view, sphereZoom, frame.width, frame.height)) {
            map_ = ViewMap::Build(view, sphereZoom, width_, height_, frame.width, frame.height);
        }
        YuvPicture picture(width_, height_);
        picture.bt709 = frame.bt709;
        picture.fullRange = frame.fullRange;
        const YuvPlanes planes = picture.planes();
        const int half = (height_ / 2) & ~1;
        auto upper =
            std::async(std::launch::async, [&] { RemapPicture(*map_, frame, planes, 0, half); });
        RemapPicture(*map_, frame, planes, half, height_);
        upper.wait();
        return picture;
    }

  private:
    int width_, height_;
    std::optional<ViewMap> map_;
};

}  // namespace

ClipTiming TimeClip(const std::vector<FrameTimes>& recordings, double fromSeconds,
                    double toSeconds) {
    ClipTiming timing;
    if (recordings.empty() || recordings.front().empty()) {
        return timing;
    }
    const FrameTimes& first = recordings.front();
    // To a thousandth of a picture a second, as the clip's stream counts time (30, 29.97, 25).
    timing.rate = std::round(1e6 / first.MeanDurationMs()) / 1000.0;
    const double end = Timeline(recordings).end100ns() / k100nsPerSecond;
    const double to = std::min(toSeconds, end);
    if (!(to > fromSeconds) || fromSeconds < 0) {
        return timing;
    }
    timing.frames = std::llround((to - fromSeconds) * timing.rate);
    return timing;
}

bool RangeOfPictures(const std::vector<FrameTimes>& recordings, int64_t first, int64_t last,
                     double* fromSeconds, double* toSeconds) {
    if (recordings.empty() || first < 0 || first >= recordings.front().count() || last < 0 ||
        last >= recordings.back().count()) {
        return false;
    }
    const Timeline timeline(recordings);
    const FrameTimes& a = recordings.front();
    const FrameTimes& b = recordings.back();
    *fromSeconds = static_cast<double>(a.Start100ns(first) - a.Start100ns(0)) / k100nsPerSecond;
    *toSeconds =
        static_cast<double>(timeline.offsets().back() + b.End100ns(last) - b.Start100ns(0)) /
        k100nsPerSecond;
    return *toSeconds > *fromSeconds;
}

uint64_t ClipBytesBound(const ClipTiming& timing, int width, int height) {
    const double seconds = timing.rate > 0 ? static_cast<double>(timing.frames) / timing.rate : 0;
    const double picture = 0.2 / 8 * width * height * static_cast<double>(timing.frames);
    return static_cast<uint64_t>(picture + seconds * 128000 / 8) + (uint64_t{1} << 20);
}

ClipOutcome ExportClip(const ClipRequest& request, GLPresentEngine& engine,
                       const ClipProgress& progress) {
    ClipOutcome out;
    // Every recording is opened first: one that cannot be read stops the export before a file
    // is made.
    std::vector<std::unique_ptr<FrameReader>> readers;
    std::vector<FrameTimes> times;
    for (const std::string& path : request.inputs) {
        auto reader = std::make_unique<FrameReader>();
        if (!reader->Open(path, &out.error)) {
            out.error = path + ": " + out.error;
            return out;
        }
        times.push_back(reader->times());
        readers.push_back(std::move(reader));
    }
    double fromSeconds = request.fromSeconds, toSeconds = request.toSeconds;
    if (request.firstFrame >= 0 &&
        !RangeOfPictures(times, request.firstFrame, request.lastFrame, &fromSeconds, &toSeconds)) {
        out.error = "the range's pictures are not in the recordings";
        return out;
    }
    const ClipTiming timing = TimeClip(times, fromSeconds, toSeconds);
    if (timing.frames <= 0) {
        out.error = "the range holds no picture";
        return out;
    }
    out.rate = timing.rate;
    // Room for the clip is checked before anything is written.
    const std::filesystem::path folder = std::filesystem::absolute(request.output).parent_path();
    const uint64_t free = (request.freeSpace ? request.freeSpace : AvailableSpace)(folder.string());
    if (ClipBytesBound(timing, request.width, request.height) >= free) {
        out.error = "not enough room in " + folder.string();
        return out;
    }
    const Timeline timeline(times);
    const int64_t from = std::llround(fromSeconds * k100nsPerSecond);
    // The clip's own end: its pictures' count at its rate, which the sound follows exactly.
    auto timeOf = [&](int64_t picture) {
        return from + std::llround(static_cast<double>(picture) * k100nsPerSecond / timing.rate);
    };
    ClipSound sound;
    if (request.sound &&
        !sound.Open(request.inputs, timeline.offsets(), from, timeOf(timing.frames), &out.error)) {
        return out;
    }
    size_t current = readers.size();  // the recording whose pictures are being read
    std::optional<VideoFrame> shown;
    // The recording's picture shown at clip picture i (the one shown already, or read on to).
    const auto pictureAt = [&](int64_t i) -> bool {
        // The middle of the clip picture's time: the recording's picture whose interval
        // holds it, whatever the rounding of either side's times.
        const int64_t time = from + std::llround((i + 0.5) * k100nsPerSecond / timing.rate);
        const auto [k, frame] = timeline.At(time);
        FrameReader& reader = *readers[k];
        if (k != current) {
            // The next recording: straight to its first picture of the range.
            if (current < readers.size()) {
                readers[current]->Close();
            }
            current = k;
            engine.SetVideoSize(reader.width(), reader.height());
            shown = reader.ReadFrame(frame, &out.error);
        }
        // On through the pictures to the one of this time (none when it is shown already).
        while (shown && shown->index < frame) {
            shown = reader.NextFrame(&out.error);
        }
        if (!shown) {
            out.error = request.inputs[k] + ": " + out.error;
        }
        return shown.has_value();
    };
    // The clip takes the colours of its first picture: its samples are written as they are.
    if (!pictureAt(0)) {
        return out;
    }
    ClipFormat format;
    format.width = request.width;
    format.height = request.height;
    format.rateNum = static_cast<int>(std::lround(timing.rate * 1000));
    format.rateDen = 1000;
    format.audioRate = sound.rate();
    format.audioChannels = sound.channels();
    format.bt709 = shown->bt709;
    format.fullRange = shown->fullRange;
    ClipEncoder encoder;
    if (!encoder.Open(request.output, format, &out.error)) {
        return out;
    }

    EncodeStage encoding(encoder, sound);
    ViewDrawer drawer(request.width, request.height);
    for (int64_t i = 0; i < timing.frames; ++i) {
        if (!pictureAt(i)) {
            return out;
        }
        if (request.beforeDraw) {
            request.beforeDraw(engine.model(), current, shown->index);
        }
        YuvPicture picture = drawer.Draw(*shown, CurrentViewState(), engine.model().sphereZoom());
        ConvertColours(picture, format.bt709, format.fullRange);
        if (request.decorate) {
            QImage overlay(request.width, request.height, QImage::Format_ARGB32_Premultiplied);
            overlay.fill(Qt::transparent);
            request.decorate(overlay, current, shown->index);
            BlendOverlay(picture, overlay);
        }
        if (!encoding.Push(std::move(picture), timeOf(i + 1))) {
            encoding.Close(&out.error);
            return out;
        }
        out.frames = i + 1;
        if (progress && !progress(i + 1, timing.frames)) {
            out.cancelled = true;
            return out;  // the encoder removes its file
        }
    }
    if (!encoding.Close(&out.error) || !encoder.Finish(&out.error)) {
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace tavrilo
