// The view drawn on the CPU from the decoded planes against the picture OpenGL draws of the
// same view: each mode, turned three ways, on a generated recording's picture.

#include "video/render/view_remap.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/video/playback_fixture.h"
#include "video/input/frame_reader.h"
#include "video/output/clip_encoder.h"
#include "video/render/present_engine.h"

namespace tavrilo {
namespace {

using namespace tavrilo::test;

// The luma of an RGB pixel as the drawing's colour conversion had it: the inverse of the
// shader's, for the picture's range and colours.
double LumaOf(QRgb rgb, const VideoFrame& frame) {
    // Inverts the colour conversion from RGB back to Y. The weights are BT.709's or BT.601's, Y is
    // first taken on 0..1 and then spread over the frame's range: for example, white (255, 255,
    // 255) gives y = 1, which is 255 at full range and 16 + 219 = 235 at limited range.
    const double kr = frame.bt709 ? 0.2126 : 0.299, kb = frame.bt709 ? 0.0722 : 0.114;
    const double y = (kr * qRed(rgb) + (1 - kr - kb) * qGreen(rgb) + kb * qBlue(rgb)) / 255.0;
    return frame.fullRange ? y * 255.0 : 16.0 + y * 219.0;
}

// The blue-difference chroma of an RGB pixel, likewise.
double BlueOf(QRgb rgb, const VideoFrame& frame) {
    const double kr = frame.bt709 ? 0.2126 : 0.299, kb = frame.bt709 ? 0.0722 : 0.114;
    const double y = kr * qRed(rgb) + (1 - kr - kb) * qGreen(rgb) + kb * qBlue(rgb);
    // Cb is 128 plus (B − Y) / (2(1 − kb)), narrowed by 224/255 at limited range. For example,
    // pure blue at BT.601 full range: Y = 0.114 × 255 ≈ 29.07, and 128 + 225.93 / 1.772 ≈ 255.5.
    return 128.0 + (frame.fullRange ? 1.0 : 224.0 / 255.0) * (qBlue(rgb) - y) / (2 * (1 - kb));
}

class ViewRemap : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a DISPLAY variable there is no OpenGL context to draw in, so every test here is
        // skipped rather than failed.
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "the comparison needs OpenGL on a display; the test script runs "
                            "these under Xvfb";
        }
        // The view state is reset here and again in TearDown, so no mode or turn left by one test
        // reaches the next.
        ResetViewStateForTesting();
        ASSERT_TRUE(engine.Initialize());
    }
    void TearDown() override { ResetViewStateForTesting(); }

    GLPresentEngine engine;
};

TEST_F(ViewRemap, EveryModeAtThreeTurnsIsTheGlPicture) {
    // A generated 512-pixel recording; frame 12 is taken from within it, not its first picture.
    const fs::path source = Generate("remap-512.mp4", "--size 512 --seconds 1 --fps 30");
    FrameReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(source.string(), &error)) << error;
    const std::optional<VideoFrame> frame = reader.ReadFrame(12, &error);
    ASSERT_TRUE(frame) << error;
    constexpr int kWidth = 640, kHeight = 360;
    engine.SetVideoSize(frame->width, frame->height);
    engine.SetTargetSize(kWidth, kHeight);
    struct Turn {
        float yaw, pitch;
    };
    for (const int mode : {VIEW_FLAT, VIEW_SPHERE, VIEW_PANORAMA}) {
        for (const Turn turn : {Turn{0, 0}, Turn{90, 20}, Turn{200, -35}}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << " yaw " << turn.yaw);
            engine.model().SetViewMode(mode);
            engine.model().SetWindowAspect(kWidth, kHeight);
            // ResetView comes before Turn, so each case turns from the same start instead of
            // adding to the previous case's turn.
            engine.model().ResetView();
            engine.model().Turn(turn.yaw, turn.pitch);
            ASSERT_EQ(engine.PresentFrame(&*frame), 0);
            const QImage gl = engine.GrabImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(gl.size(), QSize(kWidth, kHeight));
            // The CPU map is built from the same view state and zoom the engine has just drawn
            // with, for the same target and video sizes, so both pictures should show the same
            // view.
            const ViewMap map = ViewMap::Build(CurrentViewState(), engine.model().sphereZoom(),
                                               kWidth, kHeight, frame->width, frame->height);
            YuvPicture drawn(kWidth, kHeight);
            RemapPicture(map, *frame, drawn.planes(), 0, kHeight);
            double difference = 0;
            int lit = 0;
            // Luma is compared pixel by pixel, and the mean absolute difference must stay under 2
            // levels. Pixels brighter than 40 are counted as lit.
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const double shown = LumaOf(gl.pixel(x, y), *frame);
                    difference += std::abs(shown - drawn.plane(0)[y * kWidth + x]);
                    lit += shown > 40 ? 1 : 0;
                }
            }
            // When TAVRILO_SHOTS names a directory, both pictures are saved there for inspection:
            // the GL grab in colour and the CPU luma plane as greyscale.
            if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
                const QString base =
                    QStringLiteral("%1/remap-%2-%3").arg(dir).arg(mode).arg(turn.yaw);
                gl.save(base + QStringLiteral("-gl.png"));
                QImage(drawn.plane(0), kWidth, kHeight, kWidth, QImage::Format_Grayscale8)
                    .save(base + QStringLiteral("-cpu.png"));
            }
            EXPECT_LT(difference / (kWidth * kHeight), 2.0);
            // Chroma at half resolution, against the mean of the 2 x 2 pixels it serves.
            double chroma = 0;
            // The chroma plane is 320 × 180 with a row stride of kWidth / 2. Its 57,600 samples
            // are kWidth × kHeight / 4, the divisor of the mean below.
            for (int y = 0; y < kHeight / 2; ++y) {
                for (int x = 0; x < kWidth / 2; ++x) {
                    double shown = 0;
                    for (const QPoint d :
                         {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                        shown += BlueOf(gl.pixel(2 * x + d.x(), 2 * y + d.y()), *frame) / 4;
                    }
                    chroma += std::abs(shown - drawn.plane(1)[y * (kWidth / 2) + x]);
                }
            }
            EXPECT_LT(chroma / (kWidth * kHeight / 4), 3.0);
            // More than 23,040 of the 230,400 pixels must be lit. Otherwise two black pictures
            // would pass both difference checks.
            EXPECT_GT(lit, kWidth * kHeight / 10);  // a picture, not two black ones
        }
    }
}

TEST_F(ViewRemap, DrawnPlanesAreWrittenAsTheyAreInTheirOwnColours) {
    // A sphere view drawn from a picture, written losslessly, read back by FFmpeg.
    const fs::path source = Generate("remap-256.mp4", "--size 256 --seconds 1 --fps 30");
    FrameReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(source.string(), &error)) << error;
    const std::optional<VideoFrame> frame = reader.ReadFrame(3, &error);
    ASSERT_TRUE(frame) << error;
    ViewState s;
    s.viewMode = VIEW_SPHERE;
    s.viewReady = 1;
    // A sphere view with default turns, marked ready, at zoom 1 and 320 × 180. It is built once
    // and drawn under both colour standards.
    const ViewMap map = ViewMap::Build(s, 1.0f, 320, 180, frame->width, frame->height);
    for (const bool bt709 : {false, true}) {
        SCOPED_TRACE(bt709 ? "BT.709" : "BT.601");
        YuvPicture drawn(320, 180);
        drawn.bt709 = bt709;
        RemapPicture(map, *frame, drawn.planes(), 0, 180);
        // The process id in the name keeps concurrent runs from writing the same temporary clip.
        const fs::path clip =
            fs::temp_directory_path() / ("tavrilo-remap-" + std::to_string(getpid()) + ".mp4");
        ClipFormat format;
        format.width = 320;
        format.height = 180;
        format.crf = 0;  // lossless: the samples come back as they went in
        format.bt709 = bt709;
        ClipEncoder encoder;
        ASSERT_TRUE(encoder.Open(clip.string(), format, &error)) << error;
        ASSERT_TRUE(encoder.WritePicture(drawn, &error)) << error;
        YuvPicture other(320, 180);
        other.bt709 = !bt709;
        EXPECT_FALSE(encoder.WritePicture(other, &error));  // not the clip's colours
        YuvPicture small(160, 90);
        small.bt709 = bt709;
        EXPECT_FALSE(encoder.WritePicture(small, &error));  // not the clip's size
        ASSERT_TRUE(encoder.Finish(&error)) << error;
        // ffprobe prints the stream's colour space and range. Both clips must report limited (tv)
        // range, and BT.601 is tagged as smpte170m.
        const auto probe = RunCommand(
            "ffprobe -v error -show_entries stream=color_space,color_range "
            "-of csv=p=0 " +
            Quote(clip));
        EXPECT_EQ(probe.output, bt709 ? "tv,bt709\n" : "tv,smpte170m\n");
        // The clip is decoded to raw yuv420p. Equality with drawn.data holds only if the drawn
        // planes lie packed Y, then U, then V, with no padding: 86,400 bytes at 320 × 180.
        const fs::path raw = clip.string() + ".yuv";
        ASSERT_EQ(RunCommand("ffmpeg -v error -y -i " + Quote(clip) +
                             " -f rawvideo -pix_fmt yuv420p " + Quote(raw))
                      .status,
                  0);
        std::ifstream in(raw, std::ios::binary);
        const std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(back, drawn.data);
        fs::remove(clip);
        fs::remove(raw);
    }
}

}  // namespace
}  // namespace tavrilo
