// The view drawn on the CPU from the decoded planes against the picture OpenGL draws of the
// same view: each mode, turned three ways, on a generated recording's picture.

#include "video/render/view_remap.h"

#include <gtest/gtest.h>

#include "tests/video/playback_fixture.h"
#include "video/input/frame_reader.h"
#include "video/render/present_engine.h"

namespace tavrilo {
namespace {

using namespace tavrilo::test;

// The luma of an RGB pixel as the drawing's colour conversion had it: the inverse of the
// shader's, for the picture's range and colours.
double LumaOf(QRgb rgb, const VideoFrame& frame) {
    const double kr = frame.bt709 ? 0.2126 : 0.299, kb = frame.bt709 ? 0.0722 : 0.114;
    const double y = (kr * qRed(rgb) + (1 - kr - kb) * qGreen(rgb) + kb * qBlue(rgb)) / 255.0;
    return frame.fullRange ? y * 255.0 : 16.0 + y * 219.0;
}

// The blue-difference chroma of an RGB pixel, likewise.
double BlueOf(QRgb rgb, const VideoFrame& frame) {
    const double kr = frame.bt709 ? 0.2126 : 0.299, kb = frame.bt709 ? 0.0722 : 0.114;
    const double y = kr * qRed(rgb) + (1 - kr - kb) * qGreen(rgb) + kb * qBlue(rgb);
    return 128.0 + (frame.fullRange ? 1.0 : 224.0 / 255.0) * (qBlue(rgb) - y) / (2 * (1 - kb));
}

struct Planes {
    Planes(int width, int height)
        : y(static_cast<size_t>(width * height)),
          u(static_cast<size_t>((width + 1) / 2 * ((height + 1) / 2))),
          v(u.size()) {
        out.planes = {y.data(), u.data(), v.data()};
        out.strides = {width, (width + 1) / 2, (width + 1) / 2};
    }
    std::vector<uint8_t> y, u, v;
    YuvPlanes out;
};

class ViewRemap : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "the comparison needs OpenGL on a display; the test script runs "
                            "these under Xvfb";
        }
        ResetViewStateForTesting();
        ASSERT_TRUE(engine.Initialize());
    }
    void TearDown() override { ResetViewStateForTesting(); }

    GLPresentEngine engine;
};

TEST_F(ViewRemap, EveryModeAtThreeTurnsIsTheGlPicture) {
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
            engine.model().ResetView();
            engine.model().Turn(turn.yaw, turn.pitch);
            ASSERT_EQ(engine.PresentFrame(&*frame), 0);
            const QImage gl = engine.GrabImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(gl.size(), QSize(kWidth, kHeight));
            const ViewMap map = ViewMap::Build(CurrentViewState(), engine.model().sphereZoom(),
                                               kWidth, kHeight, frame->width, frame->height);
            Planes planes(kWidth, kHeight);
            RemapPicture(map, *frame, planes.out, 0, kHeight);
            double difference = 0;
            int lit = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const double shown = LumaOf(gl.pixel(x, y), *frame);
                    difference += std::abs(shown - planes.y[static_cast<size_t>(y * kWidth + x)]);
                    lit += shown > 40 ? 1 : 0;
                }
            }
            if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
                const QString base =
                    QStringLiteral("%1/remap-%2-%3").arg(dir).arg(mode).arg(turn.yaw);
                gl.save(base + QStringLiteral("-gl.png"));
                QImage(planes.y.data(), kWidth, kHeight, kWidth, QImage::Format_Grayscale8)
                    .save(base + QStringLiteral("-cpu.png"));
            }
            EXPECT_LT(difference / (kWidth * kHeight), 2.0);
            // Chroma at half resolution, against the mean of the 2 x 2 pixels it serves.
            double chroma = 0;
            for (int y = 0; y < kHeight / 2; ++y) {
                for (int x = 0; x < kWidth / 2; ++x) {
                    double shown = 0;
                    for (const QPoint d :
                         {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                        shown += BlueOf(gl.pixel(2 * x + d.x(), 2 * y + d.y()), *frame) / 4;
                    }
                    chroma += std::abs(shown - planes.u[static_cast<size_t>(y * (kWidth / 2) + x)]);
                }
            }
            EXPECT_LT(chroma / (kWidth * kHeight / 4), 3.0);
            EXPECT_GT(lit, kWidth * kHeight / 10);  // a picture, not two black ones
        }
    }
}

}  // namespace
}  // namespace tavrilo
