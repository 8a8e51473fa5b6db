// The data overlay of exported clips: its texts are the trip panel's for the picture shown,
// with placeholders where a value is missing, and its drawing lies along the bottom at the
// clip's own scale with the trace of the G values up to the moment.

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "texts/i18n/ui_language.h"
#include "video/render/clip_overlay.h"

namespace tavrilo {
namespace {

// Ten records a second over two seconds of thirty pictures a second; a fix in the first second
// only, the car at 45 km/h, and a jolt front to back at record 12.
RecordingSnapshot Track() {
    RecordingSnapshot t;
    t.frameDurationMs = 1000.0f / 30;
    t.start = SystemTime{2026, 6, 0, 1, 10, 3, 4, 0};
    t.hasStart = true;
    for (int i = 0; i < 20; ++i) {
        GpsSample fix;
        fix.Index = i;
        fix.Valid = i < 10 ? 1 : 0;
        fix.Speed = 45.4;
        t.gps.push_back(fix);
        GSample g;
        g.Index = i;
        g.Gx = i == 12 ? -0.456 : 0.02;
        g.Gy = -0.011;
        g.Gz = 0.129;
        g.GpsLink = i;
        t.g.push_back(g);
    }
    for (int frame = 0; frame < 60; ++frame) {
        t.frameIndex.push_back(frame / 3);
    }
    return t;
}

TEST(ClipOverlay, TheTextsAreThePanelsForThePictureShown) {
    const RecordingSnapshot track = Track();
    OverlayTexts t = OverlayTextsAt(track, 0);
    EXPECT_EQ(t.date, QStringLiteral("2026/06/01 10:03:04"));
    EXPECT_EQ(t.speed, QStringLiteral("45 km/h"));
    EXPECT_EQ(t.g[0], QStringLiteral("前後 0.02G"));
    EXPECT_EQ(t.g[1], QStringLiteral("左右 -0.01G"));
    EXPECT_EQ(t.g[2], QStringLiteral("上下 0.12G"));
    // A second on: the clock moves, the fix is gone, the jolt is there.
    t = OverlayTextsAt(track, 36);
    EXPECT_EQ(t.date, QStringLiteral("2026/06/01 10:03:05"));
    EXPECT_EQ(t.speed, QStringLiteral("--- km/h"));
    EXPECT_EQ(t.g[0], QStringLiteral("前後 -0.45G"));
    // Past the records, and a recording without any: the placeholders.
    t = OverlayTextsAt(track, 500);
    EXPECT_EQ(t.g[0], QStringLiteral("前後 -0.00G"));
    t = OverlayTextsAt(RecordingSnapshot{}, 0);
    EXPECT_EQ(t.date, QStringLiteral("----/--/-- --:--:--"));
    EXPECT_EQ(t.speed, QStringLiteral("--- km/h"));
}

TEST(ClipOverlay, InEnglishAndMilesPerHour) {
    ASSERT_TRUE(ApplyUiLanguage("en"));
    SetSpeedUnit(SpeedUnit::kMph);
    const OverlayTexts t = OverlayTextsAt(Track(), 0);
    ApplyUiLanguage("ja");
    SetSpeedUnit(SpeedUnit::kKmh);
    EXPECT_EQ(t.speed, QStringLiteral("28 mph"));  // 45.4 / 1.609344 = 28.2
    EXPECT_EQ(t.g[0], QStringLiteral("Fwd/back 0.02G"));
    EXPECT_EQ(t.g[1], QStringLiteral("Left/right -0.01G"));
    EXPECT_EQ(t.g[2], QStringLiteral("Up/down 0.12G"));
    // The longer names push the columns apart instead of being cut.
    const auto inkOf = [](const QImage& picture, auto colour) {
        std::vector<int> columns;
        const int y0 = picture.height() - 76 + 8 + 30 + 4;
        for (int x = 0; x < picture.width() - 330; ++x) {
            for (int y = y0; y < y0 + 30; ++y) {
                if (colour(picture.pixelColor(x, y))) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    };
    const auto green = [](const QColor& c) { return c.green() > 150 && c.red() < 90; };
    const auto red = [](const QColor& c) { return c.red() > 150 && c.green() < 90; };
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        QImage picture(1280, 720, QImage::Format_RGB888);
        picture.fill(Qt::black);
        ASSERT_TRUE(ApplyUiLanguage(language));
        DrawClipOverlay(picture, Track(), 36);  // "-0.45G", the widest value
        const double whole = QFontMetricsF(OverlayFont(22, true))
                                 .horizontalAdvance(OverlayTextsAt(Track(), 36).g[0]);
        ApplyUiLanguage("ja");
        const std::vector<int> first = inkOf(picture, green), second = inkOf(picture, red);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        // The first value's ink spans its whole text (a cut one stops at its column's edge),
        // and ends before the second name begins.
        EXPECT_GE(first.back() - first.front() + 1, whole - 4);
        EXPECT_LT(first.back(), second.front());
        EXPECT_GE(second.front(), 16 + 168);  // never closer than the Japanese layout
    }
}

TEST(ClipOverlay, ItIsDrawnAlongTheBottomAtTheClipsScale) {
    const RecordingSnapshot track = Track();
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.height());
        QImage picture(size, QImage::Format_RGB888);
        picture.fill(QColor(200, 200, 200));
        DrawClipOverlay(picture, track, 40);
        const double s = size.height() / 720.0;
        // Above the band the picture is untouched; the band darkens it.
        EXPECT_EQ(picture.pixelColor(size.width() / 2, static_cast<int>(size.height() - 90 * s)),
                  QColor(200, 200, 200));
        EXPECT_LT(qGray(picture.pixel(size.width() / 2, size.height() - 2)), 120);
        // The date's bright text at the left, the G values' colours, the trace at the right.
        int bright = 0, green = 0, traceGreen = 0;
        for (int y = static_cast<int>(size.height() - 76 * s); y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                bright += x < 350 * s && c.lightness() > 220;
                const bool isGreen = c.green() > 180 && c.red() < 90 && c.blue() < 90;
                green += x < 170 * s && isGreen;
                traceGreen += x > size.width() - 320 * s && isGreen;
            }
        }
        EXPECT_GT(bright, 300 * s * s);
        EXPECT_GT(green, 100 * s * s);
        EXPECT_GT(traceGreen, 30 * s);
    }
    // Early in a recording the trace runs on from the end of the one before.
    const auto traceLeftHalf = [](const QImage& image) {
        int n = 0;
        for (int y = 640; y < 720; ++y) {
            for (int x = 1280 - 316; x < 1280 - 166; ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.green() > 180 && c.red() < 90 && c.blue() < 90;
            }
        }
        return n;
    };
    QImage alone(1280, 720, QImage::Format_RGB888), joined(1280, 720, QImage::Format_RGB888);
    alone.fill(Qt::black);
    joined.fill(Qt::black);
    DrawClipOverlay(alone, track, 3);
    RecordingSnapshot before = track;  // a recording of twelve seconds of records
    before.g.resize(120, track.g[0]);
    DrawClipOverlay(joined, track, 3, &before);
    EXPECT_EQ(traceLeftHalf(alone), 0) << "a second of records stays at the right";
    EXPECT_GT(traceLeftHalf(joined), 20);
    // Without a sample for the picture there is no trace, only its zero line.
    QImage bare(1280, 720, QImage::Format_RGB888);
    bare.fill(Qt::black);
    DrawClipOverlay(bare, RecordingSnapshot{}, 0);
    int traceGreen = 0;
    for (int y = 640; y < 720; ++y) {
        for (int x = 960; x < 1280; ++x) {
            traceGreen += bare.pixelColor(x, y).green() > 180;
        }
    }
    EXPECT_EQ(traceGreen, 0);
}

// The export draws the open recording from the viewer's own snapshot, and reads only the
// others: a recording the decorator cannot read shows the placeholders.
TEST(ClipOverlay, TheOpenRecordingIsDrawnFromItsSnapshot) {
    auto open = std::make_shared<RecordingSnapshot>(Track());
    open->path = "/nowhere/open.MP4";
    QImage fromSnapshot(640, 360, QImage::Format_RGB888),
        placeholders(640, 360, QImage::Format_RGB888);
    fromSnapshot.fill(Qt::black);
    placeholders.fill(Qt::black);
    OverlayDecorator({open->path}, open)(fromSnapshot, 0, 3);
    OverlayDecorator({open->path})(placeholders, 0, 3);
    QImage expected(640, 360, QImage::Format_RGB888);
    expected.fill(Qt::black);
    DrawClipOverlay(expected, *open, 3);
    EXPECT_EQ(fromSnapshot, expected);
    QImage bare(640, 360, QImage::Format_RGB888);
    bare.fill(Qt::black);
    DrawClipOverlay(bare, RecordingSnapshot{}, 3);
    EXPECT_EQ(placeholders, bare);
    EXPECT_NE(fromSnapshot, placeholders);
}

}  // namespace
}  // namespace tavrilo
