// Clips of a view: the exported file read back with FFmpeg's own tools (codec, size, picture
// count, length) and its pictures' frame strips read one by one, so that a dropped, repeated or
// misplaced source picture shows; a cancelled export leaves nothing; a range across two
// recordings runs on from one to the next.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>

#include "tests/support/clip_strips.h"
#include "tests/video/playback_fixture.h"
#include "video/render/clip_export.h"
#include "video/render/view_path.h"

namespace tavrilo {
namespace {

using namespace tavrilo::test;
using nlohmann::json;

constexpr int kSource = 256;

class ClipExport : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "OpenGL needs a display; the test script runs these under Xvfb";
        }
        av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics
        // Clears the shared view state before each test, so that a turn or zoom set through the
        // model by an earlier test (CurrentViewState is read directly further down) does not carry
        // into this one.
        ResetViewStateForTesting();
        ASSERT_TRUE(engine.Initialize());
        engine.SetVideoSize(kSource, kSource);
        engine.model().SetViewMode(VIEW_FLAT);
        // The process id keeps the folders of test processes running side by side apart; TearDown
        // removes the folder with whatever an export left in it.
        folder = fs::temp_directory_path() / ("tavrilo-clip-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The range is in seconds over the inputs taken as one run: with two 2-second recordings, 1.5
    // to 2.5 reaches from half a second before the end of the first to half a second into the
    // second. The output is always clip.mp4 in the test's folder.
    ClipRequest Request(std::vector<fs::path> inputs, double from, double to) {
        ClipRequest r;
        for (const fs::path& p : inputs) {
            r.inputs.push_back(p.string());
        }
        r.fromSeconds = from;
        r.toSeconds = to;
        r.output = (folder / "clip.mp4").string();
        return r;
    }

    // FFmpeg's view of the clip's video stream.
    static json Probe(const fs::path& file) {
        // With -count_frames, ffprobe decodes the whole stream to fill nb_read_frames, and the
        // JSON gives that count and the durations as strings, which is why they are compared as
        // "45" and read with std::stod.
        const auto r = RunCommand(
            "ffprobe -v error -count_frames -show_entries "
            "stream=codec_type,codec_name,width,height,pix_fmt,"
            "nb_read_frames,duration:format=duration -of json " +
            Quote(file));
        EXPECT_EQ(r.status, 0) << r.output;
        // Parsing without exceptions turns unreadable output into a discarded value, which the
        // callers test with is_discarded.
        return json::parse(r.output, nullptr, false);
    }

    // The frame strip of each of the clip's pictures.
    static std::vector<int64_t> Strips(const fs::path& file) { return ClipStrips(file, kSource); }

    // The frame numbers first, first + 1, and so on, count of them: Run(30, 45) is 30 through 74.
    static std::vector<int64_t> Run(int64_t first, int64_t count) {
        std::vector<int64_t> v(static_cast<size_t>(count));
        std::iota(v.begin(), v.end(), first);
        return v;
    }

    GLPresentEngine engine;
    fs::path folder;
};

TEST_F(ClipExport, ARangeBecomesAnH264ClipOfTheRangesPicturesInOrder) {
    const fs::path source = Generate("clip-4s.mp4", "--size 256 --seconds 4 --fps 30");
    const ClipRequest request = Request({source}, 1.0, 2.5);
    // At 30 pictures a second, 1.0 s to 2.5 s starts at frame 30 and stops before frame 75, which
    // gives the 45 pictures expected below.
    const ClipOutcome out = ExportClip(request, engine, {});
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.frames, 45);
    EXPECT_DOUBLE_EQ(out.rate, 30.0);

    const json probe = Probe(request.output);
    ASSERT_FALSE(probe.is_discarded());
    ASSERT_EQ(probe["streams"].size(), 2u);
    const json& stream = probe["streams"][0];
    EXPECT_EQ(stream["codec_type"], "video");
    EXPECT_EQ(stream["codec_name"], "h264");
    EXPECT_EQ(stream["pix_fmt"], "yuv420p");
    // The clip comes out at 1280 x 720 even though the source is only 256 pixels square.
    EXPECT_EQ(stream["width"], 1280);
    EXPECT_EQ(stream["height"], 720);
    EXPECT_EQ(stream["nb_read_frames"], "45");
    EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()), 1.5, 0.01);
    // The recording's sound over the same range.
    const json& sound = probe["streams"][1];
    EXPECT_EQ(sound["codec_type"], "audio");
    EXPECT_EQ(sound["codec_name"], "aac");
    EXPECT_NEAR(std::stod(sound["duration"].get<std::string>()), 1.5, 0.03);
    // Frames 30 to 74 of the source, each once.
    EXPECT_EQ(Strips(request.output), Run(30, 45));
    // Nothing but the clip is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
}

TEST_F(ClipExport, ARangeAcrossTwoRecordingsRunsOnFromTheFirstIntoTheSecond) {
    const fs::path a = Generate("clip-2s-a.mp4", "--size 256 --seconds 2 --fps 30");
    const fs::path b = Generate("clip-2s-b.mp4", "--size 256 --seconds 2 --fps 30");
    const ClipRequest request = Request({a, b}, 1.5, 2.5);
    const ClipOutcome out = ExportClip(request, engine, {});
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.frames, 30);
    std::vector<int64_t> expected = Run(45, 15);
    const std::vector<int64_t> second = Run(0, 15);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Strips(request.output), expected);
}

TEST_F(ClipExport, ACancelledOrImpossibleExportLeavesNothingAtTheTarget) {
    const fs::path source = Generate("clip-4s.mp4", "--size 256 --seconds 4 --fps 30");
    ClipRequest request = Request({source}, 0, 3);
    int64_t seen = 0;
    // The progress callback returns false to stop the export. Three seconds at 30 pictures a
    // second gives the total of 90, and the first call with done at 10 returns false, so seen ends
    // at 10.
    const ClipOutcome cancelled = ExportClip(request, engine, [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 90);
        seen = done;
        return done < 10;
    });
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(seen, 10);
    EXPECT_TRUE(fs::is_empty(folder)) << "neither the clip nor its part";

    // A range past the end, a recording that cannot be read, a folder that is not there.
    request.fromSeconds = 5;
    request.toSeconds = 6;
    // The source lasts only 4 seconds, so a range from 5 to 6 seconds holds no picture.
    EXPECT_EQ(ExportClip(request, engine, {}).error, "the range holds no picture");
    const fs::path empty = folder / "empty.mp4";
    // A zero-byte file with the .mp4 name, which cannot be read as a recording; its name is
    // expected in the error.
    std::ofstream(empty).close();
    const ClipOutcome unreadable = ExportClip(Request({empty}, 0, 1), engine, {});
    EXPECT_FALSE(unreadable.ok);
    EXPECT_NE(unreadable.error.find("empty.mp4"), std::string::npos) << unreadable.error;
    request = Request({source}, 0, 1);
    // The output's folder does not exist, and the export must fail without creating it.
    request.output = (folder / "missing" / "clip.mp4").string();
    EXPECT_FALSE(ExportClip(request, engine, {}).ok);
    EXPECT_FALSE(fs::exists(folder / "missing"));
    // Too little room: refused before anything is written, as the join is.
    request = Request({source}, 0, 3);
    // The byte bound for 90 pictures at 30 a second in 1280 x 720, the same timing as the
    // three-second range requested just above.
    const uint64_t needed = ClipBytesBound({30, 90}, 1280, 720);
    EXPECT_GT(needed, uint64_t{3} << 20);  // three seconds at about 5.5 Mbit/s, and the tables
    std::string asked;
    // freeSpace is asked with the folder of the output. When it returns exactly the bound, the
    // export is refused; one byte more (at the end of this test) lets it through, so the room must
    // exceed the bound.
    request.freeSpace = [&](const std::string& in) {
        asked = in;
        return needed;
    };
    const ClipOutcome full = ExportClip(request, engine, {});
    EXPECT_FALSE(full.ok);
    EXPECT_NE(full.error.find("not enough room"), std::string::npos) << full.error;
    EXPECT_EQ(fs::path(asked), folder);
    EXPECT_FALSE(fs::exists(folder / "clip.mp4"));
    request.freeSpace = [&](const std::string&) { return needed + 1; };
    EXPECT_TRUE(ExportClip(request, engine, {}).ok);
}

// The pattern is rendered in the sphere view at yaw 0, 90 and 180, and the centre colour of each
// picture is checked for the red, green or blue panel.
TEST_F(ClipExport, TheSphereLooksWhereTheViewWasTurned) {
    // The test pattern's direction panels: FRONT red, RIGHT green, BACK blue, LEFT yellow.
    const fs::path source = Generate("clip-1440.mp4", "--size 1440 --seconds 1 --fps 30");
    engine.SetVideoSize(1440, 1440);
    engine.model().SetViewMode(VIEW_SPHERE);
    struct Case {
        float yaw;
        bool red, green, blue;
    };
    float turned = 0;
    for (const Case& c : {Case{0, true, false, false}, Case{90, false, true, false},
                          Case{180, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw);
        // Turn moves relative to the current heading, so turned holds the yaw already applied and
        // only the difference is passed: 0, then 90, then 90 again to reach 180.
        engine.model().Turn(c.yaw - turned, 0);
        turned = c.yaw;
        const ClipRequest request = Request({source}, 0, 0.5);
        ASSERT_TRUE(ExportClip(request, engine, {}).ok);
        const std::vector<QColor> centres = test::ClipCentres(request.output);
        // Half a second at 30 pictures a second gives 15 pictures.
        ASSERT_EQ(centres.size(), 15u);
        // The panel's colour leads the other two by far (grid lines darken the patch).
        for (const QColor& colour : centres) {
            const int r = colour.red(), g = colour.green(), b = colour.blue();
            const std::string name = colour.name().toStdString();
            // A channel has to lead both of the others by more than 40 for the picture to count as
            // that panel's colour, and a colour is expected only for the case's own panel.
            EXPECT_EQ(r > g + 40 && r > b + 40, c.red) << name;
            EXPECT_EQ(g > r + 40 && g > b + 40, c.green) << name;
            EXPECT_EQ(b > r + 40 && b > g + 40, c.blue) << name;
        }
    }
}

TEST_F(ClipExport, TheSphereIsDrawnAtTheZoomItIsGiven) {
    const fs::path source = Generate("clip-1440.mp4", "--size 1440 --seconds 1 --fps 30");
    engine.SetVideoSize(1440, 1440);
    engine.model().SetViewMode(VIEW_SPHERE);
    std::vector<QImage> firsts;
    for (const float zoom : {1.0f, 2.0f}) {
        // Each pass overwrites first.png with the clip's first picture, after the previous one has
        // already been loaded into firsts.
        engine.model().SetSphereZoom(zoom);
        const ClipRequest request = Request({source}, 0, 0.1);
        ASSERT_TRUE(ExportClip(request, engine, {}).ok);
        const fs::path png = folder / "first.png";
        ASSERT_EQ(RunCommand("ffmpeg -v error -y -i " + Quote(request.output) + " -frames:v 1 " +
                             Quote(png))
                      .status,
                  0);
        firsts.emplace_back(QString::fromStdString(png.string()));
    }
    // Twice the zoom: the FRONT panel fills twice the width (its red reaches further out).
    const auto redWidth = [](const QImage& image) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x) {
            // Only the row at 60 % of the height is measured, counting pixels whose red leads
            // green and blue by more than 60.
            const QColor c = image.pixelColor(x, image.height() * 6 / 10);
            n += c.red() > c.green() + 60 && c.red() > c.blue() + 60;
        }
        return n;
    };
    // Asking for one and a half times the width, rather than exactly twice, leaves room for the
    // panel's edges and grid lines.
    EXPECT_GT(redWidth(firsts[1]), redWidth(firsts[0]) * 3 / 2)
        << redWidth(firsts[0]) << " " << redWidth(firsts[1]);
}

TEST_F(ClipExport, AKeptPathOfTheViewIsReplayedPictureByPicture) {
    const fs::path source = Generate("clip-1440.mp4", "--size 1440 --seconds 1 --fps 30");
    engine.SetVideoSize(1440, 1440);
    CSphereModel& model = engine.model();
    model.SetViewMode(VIEW_SPHERE);
    // Turning the model updates the shared view state, so the front and back orientations are read
    // from it, and the view is then set back to the front.
    const Turn front = CurrentViewState().sphereOrientation.current;
    model.Turn(180, 0);
    const Turn back = CurrentViewState().sphereOrientation.current;
    model.SetSphereTurn(front);
    // Looking to the front at the first picture, to the back at the fifteenth.
    ViewPath path;
    // Each Record takes a recording index, a frame and the turn to show there: frame 0 looks to
    // the front and frame 14 to the back.
    path.Record(0, 0, front);
    path.Record(0, 14, back);
    ClipRequest request = Request({source}, 0, 0.5);
    std::vector<int64_t> asked;
    // The export calls beforeDraw before each picture with the recording's index and the source
    // frame, so asked collects 0 through 14 and the model is set to the recorded path's turn for
    // that frame.
    request.beforeDraw = [&](CSphereModel& m, size_t k, int64_t frame) {
        asked.push_back(frame);
        m.SetSphereTurn(*path.At(static_cast<int>(k), frame));
    };
    ASSERT_TRUE(ExportClip(request, engine, {}).ok);
    EXPECT_EQ(asked, Run(0, 15));
    const std::vector<QColor> centres = test::ClipCentres(request.output);
    ASSERT_EQ(centres.size(), 15u);
    const QColor first = centres.front(), last = centres.back();
    EXPECT_GT(first.red(), first.blue() + 40) << first.name().toStdString();
    EXPECT_GT(last.blue(), last.red() + 40) << last.name().toStdString();
}

TEST_F(ClipExport, TheCommandLineWritesTheClipWithItsOverlayAndRefusesBadOptions) {
    const fs::path source = Generate("clip-4s.mp4", "--size 256 --seconds 4 --fps 30");
    const fs::path plain = folder / "plain.mp4", overlay = folder / "overlay.mp4";
    const std::string cli = std::string(TAVRILO_CLI) + " export " + Quote(source);
    auto r = RunCommand(cli + " --from 0 --to 1 -o " + Quote(plain));
    ASSERT_EQ(r.status, 0) << r.output;
    // The CLI may print other text before its JSON, so parsing starts at the first brace.
    const json printed = json::parse(r.output.substr(r.output.find('{')), nullptr, false);
    ASSERT_FALSE(printed.is_discarded()) << r.output;
    EXPECT_EQ(printed["frames"], 30);
    EXPECT_EQ(printed["width"], 1280);
    r = RunCommand(cli + " --from 0 --to 1 --size 1920x1080 --overlay -o " + Quote(overlay));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Probe(overlay)["streams"][0]["height"], 1080);
    // The overlay's band lies over the bottom of the picture, its text bright on it.
    const auto bottom = [](const fs::path& clip, int height) {
        const fs::path png = clip.string() + ".png";
        RunCommand("ffmpeg -v error -y -i " + Quote(clip) + " -frames:v 1 " + Quote(png));
        const QImage image(QString::fromStdString(png.string()));
        int bright = 0;
        // The measured patch is the band from 70 to 10 pixels above the bottom, 400 pixels wide,
        // counting pixels with a gray value above 200.
        for (int y = height - 70; y < height - 10; ++y) {
            for (int x = 0; x < 400; ++x) {
                bright += qGray(image.pixel(x, y)) > 200;
            }
        }
        return bright;
    };
    EXPECT_EQ(bottom(plain, 720), 0) << "the flat view leaves the corners black";
    EXPECT_GT(bottom(overlay, 1080), 500) << "the date, the speed and the G values";

    // The bad option sets are a reversed range, a 640x480 size, a yaw that is not a number, and a
    // range with no --to. Each must exit non-zero, print the export prefix and leave no x.mp4 in
    // the working directory.
    for (const char* bad : {" --from 2 --to 1 -o x.mp4", " --from 0 --to 1 --size 640x480 -o x.mp4",
                            " --from 0 --to 1 --yaw north -o x.mp4", " --from 0 -o x.mp4"}) {
        SCOPED_TRACE(bad);
        r = RunCommand(cli + bad);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.output.find("tavrilo-cli export: "), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists("x.mp4"));
    }
}

TEST(ClipTiming, TheFirstRecordingsRateOverTheRangeCutToTheEnd) {
    // Two recordings of 60 pictures each at 30000/1000, which is 30 a second, give 4 seconds in
    // all.
    const std::vector<FrameTimes> two = {FrameTimes::Uniform(60, 30000, 1000),
                                         FrameTimes::Uniform(60, 30000, 1000)};
    EXPECT_EQ(TimeClip(two, 0.5, 1.5).frames, 30);
    // 1.0 s to 9.0 s is cut at the 4 seconds there are, which leaves 3 s or 90 pictures.
    EXPECT_EQ(TimeClip(two, 1.0, 9.0).frames, 90) << "cut to the four seconds there are";
    EXPECT_EQ(TimeClip(two, 3.0, 2.0).frames, 0);
    // A timebase of 30000/1001 gives a rate of about 29.97 a second.
    EXPECT_NEAR(TimeClip({FrameTimes::Uniform(30, 30000, 1001)}, 0, 1).rate, 29.97, 0.001);
    EXPECT_EQ(TimeClip({}, 0, 1).frames, 0);

    // Marked pictures, both included: 45 of the first to 14 of the second.
    double from = 0, to = 0;
    // Picture 45 of the first recording starts at 45/30 = 1.5 s, and picture 14 of the second,
    // taken in full, ends at 2.0 + 15/30 = 2.5 s.
    ASSERT_TRUE(RangeOfPictures(two, 45, 14, &from, &to));
    EXPECT_DOUBLE_EQ(from, 1.5);
    EXPECT_DOUBLE_EQ(to, 2.5);
    EXPECT_EQ(TimeClip(two, from, to).frames, 30);
    ASSERT_TRUE(RangeOfPictures({two[0]}, 10, 10, &from, &to));
    EXPECT_EQ(TimeClip({two[0]}, from, to).frames, 1) << "one picture marked at both ends";
    // The first recording's pictures run from 0 to 59, so 60 is past its end; an end picture of -1
    // is refused too.
    EXPECT_FALSE(RangeOfPictures(two, 60, 14, &from, &to));
    EXPECT_FALSE(RangeOfPictures(two, 0, -1, &from, &to));
    EXPECT_FALSE(RangeOfPictures({two[0]}, 20, 10, &from, &to)) << "the end before the start";
}

}  // namespace
}  // namespace tavrilo
