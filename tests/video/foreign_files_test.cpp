// Frame exactness on MP4 and MOV files as users' files come: FFmpeg's encoders with other
// timescales and frame rates, B-frames, H.265 with its defaults, 10-bit and 4:4:4, a variable
// frame rate, a long group of pictures; FFmpeg's remuxes with edit lists (a cut, an empty edit
// in front, a negative offset, an edit that ends before the media); GStreamer's two muxers;
// a second video track. The generator's frames carry their number in a strip; FFmpeg
// re-encodes them, and its own decode says which picture is frame N. The frame table, the frame
// reader, `render` and the engine's seeks and steps must all agree with it.

#include <gtest/gtest.h>

#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>

#include "recordings/frame_times.h"
#include "tests/support/mp4_bytes.h"
#include "tests/video/playback_fixture.h"
#include "video/input/frame_reader.h"

namespace tavrilo {
namespace {

using namespace tavrilo::test;
using nlohmann::json;

constexpr int kSize = 256;  // the playback fixture's view: its snapshots read back at this size

struct Variant {
    const char* name;       // file name, its extension the container
    const char* generator;  // the source's options
    const char* encode;     // FFmpeg's options between input and output
    // FFmpeg's options before the input of a copy without re-encoding (a cut, an offset: an
    // edit list), or the GStreamer muxer the encoded video is copied into.
    const char* remux = nullptr;
    const char* gstreamer = nullptr;
    // Changes the written file's bytes (an edit list made shorter).
    void (*patch)(const fs::path&) = nullptr;
    // Pictures of the source before FFmpeg's first are not shown (a cut, a negative offset).
    bool startsLater = false;
};

// The written file's bytes, and back.
Bytes FileBytes(const fs::path& file) {
    return ReadAll(file);
}
void Put(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
uint32_t Be32At(const Bytes& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

// The one edit of the video ends 10 pictures (at 30 a second, in the movie's milliseconds)
// before the media, and the movie with it: a player shows the pictures up to the edit's end.
void ShortenTheEdit(const fs::path& file) {
    Bytes b = FileBytes(file);
    // Version 0 of each: the edit's duration, the movie's, the track's.
    for (const auto& [type, field] :
         {std::pair{"elst", 16}, std::pair{"mvhd", 24}, std::pair{"tkhd", 28}}) {
        const size_t at = BoxAt(b, type) + static_cast<size_t>(field);
        ASSERT_LT(at + 4, b.size());
        SetBe32(b, at, Be32At(b, at) - 333);
    }
    Put(file, b);
}

// The movie header compressed as QuickTime does it: "moov" holding "cmov" with "dcom" (the
// method, zlib) and "cmvd" (the inflated size and the stream). The header is the file's last
// box, so nothing it points at moves.
void CompressTheMovieHeader(const fs::path& file) {
    Bytes b = FileBytes(file);
    const size_t at = BoxAt(b, "moov");
    ASSERT_LT(at + 8, b.size());
    const Bytes moov(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
    uLongf packedSize = compressBound(static_cast<uLong>(moov.size()));
    Bytes packed(packedSize);
    ASSERT_EQ(
        compress2(packed.data(), &packedSize, moov.data(), static_cast<uLong>(moov.size()), 9),
        Z_OK);
    packed.resize(packedSize);
    Bytes cmvd;
    Be32(cmvd, static_cast<uint32_t>(moov.size()));
    Append(cmvd, packed);
    b.resize(at);
    Append(b, Box("moov", Box("cmov", Cat({Box("dcom", Text("zlib")), Box("cmvd", cmvd)}))));
    Put(file, b);
}

const Variant kVariants[] = {
    {"x264-bframes-15360.mp4", "--fps 30", "-c:v libx264 -preset veryfast -bf 3"},
    {"x264-30000.mp4", "--fps 29.97",
     "-c:v libx264 -preset veryfast -r 30000/1001 -video_track_timescale 30000"},
    {"x264-noB-90000.mp4", "--fps 29.97",
     "-c:v libx264 -preset veryfast -bf 0 -r 30000/1001 -video_track_timescale 90000"},
    {"x264-micro-27.5.mp4", "--fps 27.5",
     "-c:v libx264 -preset veryfast -video_track_timescale 1000000"},
    {"x265-defaults-25.mp4", "--fps 25", "-c:v libx265 -x265-params log-level=error"},
    {"x265-open-gop.mp4", "--fps 30",
     "-c:v libx265 -x265-params log-level=error:keyint=20:min-keyint=20:open-gop=1:bframes=4"},
    {"x264-open-gop.mp4", "--fps 30",
     "-c:v libx264 -preset veryfast -bf 3 -x264-params open-gop=1:keyint=15:min-keyint=15"},
    {"x264-vfr.mov", "--fps 30",
     "-vf setpts='if(lt(N\\,30)\\,2*N\\,30+N)/30/TB' -vsync passthrough -c:v libx264 "
     "-preset veryfast -bf 2"},
    {"x264-1000-29.97.mp4", "--fps 29.97",
     "-c:v libx264 -preset veryfast -r 30000/1001 -video_track_timescale 1000"},
    {"x264-long-gop.mp4", "--fps 30", "-c:v libx264 -preset veryfast -g 600 -bf 2"},
    {"x264-10bit.mp4", "--fps 30", "-c:v libx264 -preset veryfast -pix_fmt yuv420p10le"},
    {"x264-444.mp4", "--fps 30", "-c:v libx264 -preset veryfast -pix_fmt yuv444p"},
    {"x265-main10.mp4", "--fps 25",
     "-c:v libx265 -pix_fmt yuv420p10le -x265-params log-level=error"},
    // The first of two video tracks is the one shown, as FFmpeg picks it.
    {"x264-two-tracks.mp4", "--fps 30", "-map 0:v -map 0:v -c:v libx264 -preset veryfast"},
    // Cut without re-encoding 1.3 s in: the file starts at the key frame before, and its edit
    // list hides the pictures up to the cut.
    {"x264-cut.mp4", "--fps 30 --seconds 4", "-c:v libx264 -preset veryfast -g 30", "-ss 1.3",
     nullptr, nullptr, true},
    // An empty edit in front: the video starts half a second after the movie.
    {"x264-empty-edit.mp4", "--fps 30", "-c:v libx264 -preset veryfast -bf 2", "-itsoffset 0.5"},
    // A negative offset: the first 0.3 s of the media are before the movie's start.
    {"x264-negative-offset.mp4", "--fps 30", "-c:v libx264 -preset veryfast -bf 2",
     "-itsoffset -0.3", nullptr, nullptr, true},
    {"x264-short-edit.mp4", "--fps 30", "-c:v libx264 -preset veryfast -bf 0", "", nullptr,
     ShortenTheEdit},
    {"x264-cmov.mov", "--fps 30", "-c:v libx264 -preset veryfast -bf 2", "", nullptr,
     CompressTheMovieHeader},
    {"gst-qtmux.mov", "--fps 30", "-c:v libx264 -preset veryfast -bf 3", nullptr, "qtmux"},
    {"gst-mp4mux.mp4", "--fps 29.97", "-c:v libx264 -preset veryfast -bf 2 -r 30000/1001", nullptr,
     "mp4mux"},
};

fs::path Folder() {
    const fs::path dir =
        fs::temp_directory_path() / ("tavrilo-foreign-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// Writes a variant once per test run; empty when FFmpeg could not.
fs::path Write(const Variant& v) {
    const fs::path out = Folder() / v.name;
    if (fs::exists(out)) {
        return out;
    }
    const fs::path source = Folder() / (std::string("source-") + v.name + ".MP4");
    auto r = RunCommand(std::string(TAVRILO_GEN) + " recording " + Quote(source) + " --size " +
                        std::to_string(kSize) + " --seconds 3 --qp 0 --no-audio " + v.generator);
    EXPECT_EQ(r.status, 0) << r.output;
    const bool copied = v.remux != nullptr || v.gstreamer != nullptr;
    const fs::path encoded = copied ? fs::path(out.string() + ".whole.mp4") : out;
    r = RunCommand("ffmpeg -v error -y -i " + Quote(source) + " " + v.encode + " " +
                   Quote(encoded));
    EXPECT_EQ(r.status, 0) << r.output;
    if (v.remux != nullptr && r.status == 0) {
        r = RunCommand("ffmpeg -v error -y " + std::string(v.remux) + " -i " + Quote(encoded) +
                       " -c copy " + Quote(out));
        EXPECT_EQ(r.status, 0) << r.output;
    }
    if (v.gstreamer != nullptr && r.status == 0) {
        r = RunCommand("gst-launch-1.0 -q filesrc location=" + Quote(encoded) +
                       " ! qtdemux ! h264parse ! " + v.gstreamer +
                       " ! filesink location=" + Quote(out));
        EXPECT_EQ(r.status, 0) << r.output;
    }
    if (v.patch != nullptr && r.status == 0) {
        v.patch(out);
    }
    return r.status == 0 ? out : fs::path();
}

// FFmpeg's own decode: each picture's number (from its strip) and time, in presentation order.
struct Decoded {
    std::vector<int64_t> strips;
    std::vector<int64_t> times100ns;
};

Decoded DecodeWithFfmpeg(const fs::path& file) {
    Decoded d;
    const fs::path raw = file.string() + ".gray";
    auto r = RunCommand("ffmpeg -v error -y -i " + Quote(file) +
                        " -map 0:v:0 -f rawvideo -pix_fmt gray " + "-fps_mode passthrough " +
                        Quote(raw));
    EXPECT_EQ(r.status, 0) << r.output;
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> frame(kSize * kSize);
    while (in.read(reinterpret_cast<char*>(frame.data()),
                   static_cast<std::streamsize>(frame.size()))) {
        const auto n = gen::ReadFrameStrip(frame.data(), kSize, kSize, kSize);
        d.strips.push_back(n ? static_cast<int64_t>(*n) : -1);
    }
    r = RunCommand(
        "ffprobe -v quiet -select_streams v:0 -show_entries "
        "frame=best_effort_timestamp:stream=time_base -of json " +
        Quote(file));
    EXPECT_EQ(r.status, 0) << r.output;
    const json j = json::parse(r.output.substr(r.output.find('{')));
    const std::string base = j["streams"][0]["time_base"];
    const int64_t den = std::stoll(base.substr(base.find('/') + 1));
    for (const json& f : j["frames"]) {
        const int64_t ts = f["best_effort_timestamp"];
        d.times100ns.push_back((ts * 10'000'000 + den / 2) / den);
    }
    return d;
}

// The frames worth a seek: the ends, every key frame's neighbours and a stride through.
std::vector<int64_t> FramesToVisit(int64_t count) {
    std::vector<int64_t> frames = {0, 1, 2, 10, count / 2, count - 2, count - 1};
    for (int64_t n = 17; n < count - 2; n += 19) {
        frames.push_back(n);
    }
    for (int64_t n : {19, 20, 21, 39, 40, 41, 59, 60, 61}) {
        if (n < count) {
            frames.push_back(n);
        }
    }
    return frames;
}

void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

class ForeignFiles : public ::testing::TestWithParam<Variant> {
  protected:
    static void TearDownTestSuite() { fs::remove_all(Folder()); }
};

TEST_P(ForeignFiles, TheFrameTableAndTheFrameReaderAgreeWithFfmpegOnEveryPicture) {
    const fs::path file = Write(GetParam());
    ASSERT_FALSE(file.empty());
    const Decoded ff = DecodeWithFfmpeg(file);
    ASSERT_GT(ff.strips.size(), 60u);
    // Each source picture came through once, in order: FFmpeg's picture N carries number N
    // (N plus the pictures cut off before the first).
    EXPECT_EQ(ff.strips[0] == 0, !GetParam().startsLater);
    for (size_t n = 0; n < ff.strips.size(); ++n) {
        ASSERT_EQ(ff.strips[n], ff.strips[0] + static_cast<int64_t>(n)) << "FFmpeg's picture " << n;
    }

    const VideoTrackInfo video = ReadVideoTrack(file.string());
    ASSERT_TRUE(video.times) << video.error.check;
    const FrameTimes& times = *video.times;
    // For the record of the corpus: our count beside FFmpeg's.
    std::printf("corpus %s: %lld frames, FFmpeg decodes %zu, first at %.3f s\n", GetParam().name,
                static_cast<long long>(times.count()), ff.strips.size(),
                static_cast<double>(times.Start100ns(0)) / 1e7);
    ASSERT_EQ(times.count(), static_cast<int64_t>(ff.strips.size()));
    EXPECT_EQ(video.width, kSize);
    for (int64_t n = 0; n < times.count(); ++n) {
        EXPECT_EQ(times.Start100ns(n), ff.times100ns[static_cast<size_t>(n)]) << "frame " << n;
    }
    // The last picture ends where FFmpeg says the video ends (a cut's length is its edit's,
    // which starts up to a picture before the first picture shown).
    const auto probe =
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quote(file));
    const bool edited = GetParam().remux != nullptr || GetParam().patch != nullptr;
    EXPECT_NEAR(static_cast<double>(times.End100ns(times.count() - 1)) / 1e7,
                std::stod(probe.output), edited ? times.MeanDurationMs() / 1000 + 0.002 : 0.002);

    FrameReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(file.string(), &error)) << error;
    ASSERT_EQ(reader.frameCount(), times.count());
    auto strip = [](const std::optional<VideoFrame>& f) -> int64_t {
        if (!f) {
            return -2;
        }
        const auto n = gen::ReadFrameStrip(f->planes[0], f->strides[0], f->width, f->height);
        return n ? static_cast<int64_t>(*n) : -1;
    };
    // Every picture by a seek of its own, the next one by a step forward, the one before by a
    // seek back.
    for (int64_t n = 0; n < times.count(); ++n) {
        const auto f = reader.ReadFrame(n, &error);
        ASSERT_TRUE(f.has_value()) << "frame " << n << ": " << error;
        EXPECT_EQ(f->index, n);
        EXPECT_EQ(strip(f), ff.strips[static_cast<size_t>(n)]) << "frame " << n;
        if (n + 1 < times.count()) {
            EXPECT_EQ(strip(reader.NextFrame(&error)), ff.strips[static_cast<size_t>(n + 1)])
                << "after " << n;
        }
        if (n > 0) {
            EXPECT_EQ(strip(reader.ReadFrame(n - 1, &error)), ff.strips[static_cast<size_t>(n - 1)])
                << "before " << n;
        }
    }
}

class ForeignPlayback : public Playback, public ::testing::WithParamInterface<Variant> {
  protected:
    static void TearDownTestSuite() { fs::remove_all(Folder()); }
};

TEST_P(ForeignPlayback, SeeksAndStepsInTheEngineShowFfmpegsPictureAndRenderToo) {
    const fs::path file = Write(GetParam());
    ASSERT_FALSE(file.empty());
    const Decoded ff = DecodeWithFfmpeg(file);
    Open(file);
    const int64_t count = ops.GetFrameCount(&ctx);
    ASSERT_EQ(count, static_cast<int64_t>(ff.strips.size()));
    EXPECT_EQ(ShownFrame(), ff.strips[0]);
    for (int64_t n : FramesToVisit(count)) {
        for (int64_t target : {n, n + 1, n - 1}) {  // the seek, a step on, a step back
            if (target < 0 || target >= count) {
                continue;
            }
            ASSERT_EQ(ops.SeekFrame(&ctx, target), 1);
            EXPECT_EQ(ShownFrame(), ff.strips[static_cast<size_t>(target)]) << "seek " << target;
            EXPECT_EQ(ops.GetPosition(&ctx), target) << "seek " << target;
        }
    }
    ops.CloseMovie(&ctx);

    // render: the ends, and a picture with the ones a step on and a step back.
    for (int64_t n :
         {int64_t{0}, int64_t{10}, count / 2, count / 2 + 1, count / 2 - 1, count - 1}) {
        const fs::path jpeg = Folder() / (std::string(GetParam().name) + ".jpg");
        const auto r =
            RunCommand(std::string(TAVRILO_CLI) + " render " + Quote(file) +
                       " --view flat --frame " + std::to_string(n) + " -o " + Quote(jpeg));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(StripOfJpeg(jpeg), ff.strips[static_cast<size_t>(n)]) << "render --frame " << n;
    }
}

TEST_F(Playback, FortySecondsAtThirtyAreTwelveHundredDistinctPicturesStepByStep) {
    // The recorder's own timing (microseconds, 33333 a picture). Whole milliseconds made this
    // 1212 "frames", every hundredth step showing the same picture again.
    Open(Generate("forty.MP4", "--size 256 --seconds 40 --fps 30 --no-audio"));
    ASSERT_EQ(ops.GetFrameCount(&ctx), 1200);
    std::vector<int64_t> shown;
    for (int64_t n = 0; n < 1200; ++n) {
        // A step is a seek to the picture after the position, as the window's Right key does.
        const int32_t position = ops.GetPosition(&ctx);
        ASSERT_EQ(position, n == 0 ? 0 : n - 1);
        if (n > 0) {
            ASSERT_EQ(ops.SeekFrame(&ctx, position + 1), 1);
        }
        shown.push_back(ShownFrame());
    }
    for (size_t n = 0; n < shown.size(); ++n) {
        EXPECT_EQ(shown[n], static_cast<int64_t>(n)) << "step " << n;
    }
}

// A track's display matrix: a phone's portrait clip turned a quarter, half or three quarters,
// and a mirrored front camera. Every picture comes out of the frame reader as it is to be shown,
// compared by content with FFmpeg's own decode (which turns the picture the same way; FFmpeg
// 5.1 does not mirror, so the mirrored one is compared with its plain decode flipped).
TEST(ForeignOrientation, TurnedAndMirroredTracksComeOutAsTheirMatrixSays) {
    const fs::path plain = Folder() / "plain.mp4";
    auto r = RunCommand(
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x96:rate=30 -t 1 "
        "-c:v libx264 -preset veryfast -bf 0 " +
        Quote(plain));
    ASSERT_EQ(r.status, 0) << r.output;
    // A picture's luma, from FFmpeg (with the filters given) or from the reader.
    auto ffmpegPicture = [](const fs::path& file, const std::string& input,
                            const std::string& filters) {
        const fs::path raw = file.string() + ".gray";
        const auto run = RunCommand("ffmpeg -v error -y " + input + " -i " + Quote(file) +
                                    " -vf \"select=eq(n\\,10)" + filters +
                                    "\" -frames:v 1 -f rawvideo -pix_fmt yuv420p " + Quote(raw));
        EXPECT_EQ(run.status, 0) << run.output;
        // The luma plane leads, as many bytes as pixels (two thirds of a 4:2:0 picture).
        std::vector<uint8_t> luma = ReadAll(raw);
        luma.resize(luma.size() * 2 / 3);
        return luma;
    };
    auto ours = [](const fs::path& file, int* width, int* height) {
        FrameReader reader;
        std::string error;
        std::vector<uint8_t> out;
        if (!reader.Open(file.string(), &error)) {
            ADD_FAILURE() << error;
            return out;
        }
        const auto f = reader.ReadFrame(10, &error);
        if (!f) {
            ADD_FAILURE() << error;
            return out;
        }
        *width = f->width;
        *height = f->height;
        EXPECT_EQ(reader.width(), f->width);
        EXPECT_EQ(reader.height(), f->height);
        for (int y = 0; y < f->height; ++y) {
            out.insert(out.end(), f->planes[0] + static_cast<ptrdiff_t>(y) * f->strides[0],
                       f->planes[0] + static_cast<ptrdiff_t>(y) * f->strides[0] + f->width);
        }
        return out;
    };
    auto difference = [](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
        if (x.size() != y.size() || x.empty()) {
            return 255.0;
        }
        double sum = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            sum += std::abs(int{x[i]} - int{y[i]});
        }
        return sum / static_cast<double>(x.size());
    };
    const std::vector<uint8_t> upright = ffmpegPicture(plain, "", "");
    struct Case {
        const char* name;
        std::array<int32_t, 4> abcd;  // in 1.0 units
        bool turnsSides;
        const char* reference;  // FFmpeg's input options and filters for the same picture
        const char* filters;
    } cases[] = {
        {"quarter", {0, 1, -1, 0}, true, "", ""},
        {"half", {-1, 0, 0, -1}, false, "", ""},
        {"three quarters", {0, -1, 1, 0}, true, "", ""},
        {"mirror", {-1, 0, 0, 1}, false, "-noautorotate", ",hflip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path turned = Folder() / (std::string("turned-") + c.name + ".mp4");
        Bytes b = FileBytes(plain);
        // Version 0: the matrix follows 40 bytes of the track header's fields; a, b, c and d
        // are its first, second, fourth and fifth entries.
        const size_t matrix = BoxAt(b, "tkhd") + 8 + 40;
        ASSERT_LT(matrix + 36, b.size());
        const size_t at[4] = {matrix, matrix + 4, matrix + 12, matrix + 16};
        for (size_t i = 0; i < 4; ++i) {
            SetBe32(b, at[i], static_cast<uint32_t>(c.abcd[i] * 65536));
        }
        Put(turned, b);
        int width = 0, height = 0;
        const std::vector<uint8_t> picture = ours(turned, &width, &height);
        EXPECT_EQ(width, c.turnsSides ? 96 : 160);
        EXPECT_EQ(height, c.turnsSides ? 160 : 96);
        const std::vector<uint8_t> reference = ffmpegPicture(turned, c.reference, c.filters);
        EXPECT_LT(difference(picture, reference), 3.0);
        // And not by chance: the picture as it was stored differs.
        if (!c.turnsSides) {
            EXPECT_GT(difference(picture, upright), 20.0);
        }
    }
    // The identity changes nothing.
    int width = 0, height = 0;
    EXPECT_LT(difference(ours(plain, &width, &height), upright), 3.0);
    EXPECT_EQ(width, 160);
}

std::string VariantName(const ::testing::TestParamInfo<Variant>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ForeignFiles, ::testing::ValuesIn(kVariants), VariantName);
INSTANTIATE_TEST_SUITE_P(Corpus, ForeignPlayback, ::testing::ValuesIn(kVariants), VariantName);

}  // namespace
}  // namespace tavrilo
