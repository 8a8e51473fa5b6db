// The main window on a real display: its children in every layout, full screen, moving, the
// keys that must do nothing, first start, the missing-OpenGL message, and the 360 view's mouse
// handling on a generated recording.

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/c_source_open_dlg.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/widgets/skin_support.h"
#include "texts/ui_texts.h"
#include "tools/gen/frame_strip.h"
#include "ui/child_windows/c_movie_dialog.h"
#include "ui/child_windows/c_movie_menu.h"
#include "ui/child_windows/movie_interaction.h"
#include "ui/main/c_quovel_dlg.h"
#include "ui/main/layout_rects.h"
#include "video/render/snapshot.h"
#include "video/render/sphere_model.h"
#include "views/c_g_sensor_dlg.h"
#include "views/c_info_dlg.h"
#include "widgets/app_message.h"
#include "widgets/c_msg_dlg.h"
#include "widgets/c_skin_button.h"
#include "widgets/c_skin_progress_bar_ctrl.h"
#include "widgets/c_skin_slider_ctrl.h"

#include <set>

namespace tavrilo {
namespace {

using namespace windowtest;
using test::Grab;

TEST(WindowLayout, EveryChildInEachLayout) {
    // Layout 0 without the wide band has a 722 by 406 video over a 10-pixel seek slider, and below
    // them the info panel and pad share the 722 width as 582 plus 140.
    const LayoutRects l0 = ComputeLayout(0, false);
    EXPECT_EQ(l0.video, QRect(6, 26, 722, 406));
    EXPECT_EQ(l0.seekSlider, QRect(6, 432, 722, 10));
    EXPECT_EQ(l0.infoPanel, QRect(6, 442, 582, 120));
    EXPECT_EQ(l0.pad, QRect(588, 442, 140, 120));
    EXPECT_EQ(l0.graph, QRect(6, 562, 722, 98));
    EXPECT_EQ(l0.mapOrLogo, QRect(728, 26, 386, 405));
    EXPECT_EQ(l0.fileManager, QRect(728, 431, 386, 229));
    EXPECT_EQ(l0.buttons[0], QRect(20, 665, 32, 32));
    // Pins the pure layout functions to fixed rectangles of the 1120 by 700 window, so a spacing
    // change in any layout fails here before the window tests run.
    EXPECT_EQ(l0.buttons[11], QRect(20 + 43 * 11, 665, 32, 32));
    EXPECT_EQ(l0.buttons[12], QRect(50 + 43 * 12, 665, 32, 32));  // the gap before the last four
    EXPECT_EQ(l0.close, QRect(1064, 0, 46, 18));
    EXPECT_EQ(l0.size, QRect(1038, 0, 26, 18));
    EXPECT_EQ(l0.minimise, QRect(1012, 0, 26, 18));
    EXPECT_EQ(l0.volume, QRect(1000, 670, 100, 20));
    // The job progress bar overlaps the bottom 22 pixels of the video, ending where the seek
    // slider starts at 432.
    EXPECT_EQ(l0.progress, QRect(6, 410, 722, 22));
    // The zoom centre is half the video's width and height (722/2, 406/2), measured from the
    // video's own corner; layouts 1 and 2 give 868/2 = 434 by 493/2 = 246, and 1108/2 by 628/2.
    EXPECT_EQ(l0.zoomCentre, QPoint(361, 203));
    const LayoutRects wide = ComputeLayout(0, true);
    // The wide band takes the full 1108 width and starts just below the bar, whose bottom edge is
    // at 66.
    EXPECT_EQ(wide.video, QRect(6, 67, 1108, 323));
    EXPECT_FALSE(wide.videoEdge);
    EXPECT_EQ(wide.seekSlider, QRect(6, 432, 722, 10));  // V stays the normal video area
    // Built from two corner points, so both corners are inside and the bar is 1108 wide and 41
    // high.
    EXPECT_EQ(wide.barTop, QRect(QPoint(6, 26), QPoint(1113, 66)));
    const LayoutRects l1 = ComputeLayout(1, false);
    EXPECT_EQ(l1.video, QRect(6, 26, 868, 493));
    EXPECT_EQ(l1.seekSlider, QRect(6, 519, 868, 10));
    EXPECT_EQ(l1.infoPanel, QRect(6, 529, 868, 131));
    // Layout 1 drops the pad, graph and map; the file manager becomes a 240-wide column beside the
    // video.
    EXPECT_TRUE(l1.pad.isEmpty());
    EXPECT_TRUE(l1.graph.isEmpty());
    EXPECT_TRUE(l1.mapOrLogo.isEmpty());
    EXPECT_EQ(l1.fileManager, QRect(874, 26, 240, 634));
    EXPECT_EQ(l1.zoomCentre, QPoint(434, 246));
    const LayoutRects l2 = ComputeLayout(2, false);
    EXPECT_EQ(l2.video, QRect(6, 26, 1108, 628));
    EXPECT_EQ(l2.seekSlider, QRect(6, 654, 1108, 10));
    EXPECT_TRUE(l2.infoPanel.isEmpty());
    EXPECT_TRUE(l2.fileManager.isEmpty());
    // Layout 2 packs the visible buttons, so slot 8 takes the seventh place at 20 + 258 = 278,
    // while slots 6 and 12 get empty rectangles.
    EXPECT_EQ(l2.buttons[8], QRect(20 + 43 * 6, 665, 32, 32));  // packed after slots 0-5
    EXPECT_TRUE(l2.buttons[6].isEmpty());
    EXPECT_TRUE(l2.buttons[12].isEmpty());
    EXPECT_EQ(l2.zoomCentre, QPoint(554, 314));
    EXPECT_EQ(NextLayout(0), 1);
    EXPECT_EQ(NextLayout(2), 0);
    // Back onto the work area by what sticks out; a window inside stays.
    const QRect work(0, 0, 1920, 1040);
    EXPECT_EQ(PlaceOnWorkArea(QRect(100, 80, 1120, 700), work), QPoint(100, 80));
    // This window sticks out 200 pixels right (1000 + 1120 - 1920) and 260 down (600 + 700 -
    // 1040), so it moves back by those amounts to (800, 340).
    EXPECT_EQ(PlaceOnWorkArea(QRect(1000, 600, 1120, 700), work), QPoint(800, 340));
    EXPECT_EQ(PlaceOnWorkArea(QRect(-50, -20, 1120, 700), work), QPoint(0, 0));
    // A window larger than the work area is pinned to its top-left corner.
    EXPECT_EQ(PlaceOnWorkArea(QRect(10, 10, 2000, 1100), work), QPoint(0, 0));
    EXPECT_EQ(GetUiText(SizeTooltipSlot(0)), "中");
    EXPECT_EQ(GetUiText(SizeTooltipSlot(1)), "大");
    EXPECT_EQ(GetUiText(SizeTooltipSlot(2)), "小");
    // Projection 4 keeps the wide band's shape: 1920 x 323 / 1108 truncates to 559, and (1080 -
    // 559) / 2 gives 260; projection 3 fills the monitor.
    EXPECT_EQ(FullScreenVideoRect(QRect(0, 0, 1920, 1080), 4), QRect(0, 260, 1920, 559));
    EXPECT_EQ(FullScreenVideoRect(QRect(0, 0, 1920, 1080), 3), QRect(0, 0, 1920, 1080));
}

TEST(ViewInteraction, MomentumRunsDownAndOnlyAlongTheDrag) {
    // A horizontal speed of 100 with a floor of 3 must coast exactly 97 steps and stop at 3.
    CMoment m;
    m.vx = 100;
    int steps = 0;
    while (MomentumStep(m, 3)) {
        ++steps;
    }
    EXPECT_EQ(steps, 97);  // each step lowers a speed of 1..100 by exactly 1
    EXPECT_EQ(m.vx, 3);
    CMoment p;
    p.vx = 10;
    // With both speeds set, one step keeps the horizontal coast but clears the vertical speed and
    // its accumulator.
    p.vy = 50;
    ASSERT_TRUE(MomentumStep(p, 4));
    EXPECT_EQ(p.vy, 0);  // the panorama never coasts vertically
    EXPECT_EQ(p.accY, 0);
    // The last two arguments set the angle: atan(5/20) is about 14 degrees and passes, atan(20/20)
    // is 45 and fails, so the limit lies between them.
    EXPECT_TRUE(StartsMomentum({0, 0}, {100, 0}, 20, 5));    // 14 degrees off the drag
    EXPECT_FALSE(StartsMomentum({0, 0}, {100, 0}, 20, 20));  // 45 degrees
    EXPECT_FALSE(StartsMomentum({0, 0}, {100, 0}, 0, 0));    // no speed
}

TEST(ViewInteraction, ZoomStepsResetPastThree) {
    ZoomState z;
    // Reset sets factor 1 around the layout-0 centre, the starting point for the clicks below.
    z.Reset({361, 203});
    const QRect picture(0, 0, 722, 406), client(0, 0, 722, 406);
    // Each click raises the factor by one and recomputes the centre from the click, both
    // rectangles and the current factor.
    z.Step({100, 50}, picture, client, {361, 203});
    EXPECT_FLOAT_EQ(z.factor, 2.0f);
    EXPECT_EQ(z.point, QPoint(100, 50));
    // x = 100 - trunc((100 x 0 + 722) / 1) + 722 = 100; y = 50 - trunc((50 x 0 + 0) / 1) + 0.
    EXPECT_EQ(z.centre, QPoint(100, 50));
    EXPECT_EQ(z.offset, QPoint(0, 0));
    // At factor 2 the click moves the centre: x = 300 - trunc((300 + 722) / 2) + 722 = 511.
    ZoomState twice = z;
    twice.Step({300, 100}, picture, client, {361, 203});
    EXPECT_EQ(twice.centre, QPoint(511, 50));
    // The offset is the click less the new centre: 300 - 511 = -211 across and 100 - 50 = 50 down.
    EXPECT_EQ(twice.offset, QPoint(300 - 511, 50));
    z.Step({100, 50}, picture, client, {361, 203});
    EXPECT_FLOAT_EQ(z.factor, 3.0f);
    z.Step({100, 50}, picture, client, {361, 203});
    EXPECT_FLOAT_EQ(z.factor, 1.0f);  // past 3: back to no zoom at the layout's centre
    EXPECT_EQ(z.centre, QPoint(361, 203));
    EXPECT_EQ(z.offset, QPoint(0, 0));
}

// A first start must write the settings file byte for byte and show no message.
TEST_F(MainWindow, FirstStartWritesExactlyTheThreeDisplayKeys) {
    Make();
    std::ifstream in(folder / "Default_Folder.ini");
    std::stringstream text;
    text << in.rdbuf();
    // Comparing the whole text fails the test on an extra key, a changed order or LF line ends.
    EXPECT_EQ(text.str(), "[DISPLAY]\r\nINFOCHECK=31\r\nASPECT=on\r\nVOLUME=65535\r\n");
    EXPECT_TRUE(errors.empty());
    // The volume slider starts at the value just written.
    EXPECT_EQ(window->ui().volumeSlider->pos(), 65535);
}

// Each click moves to the next layout and lays out its children as the layout functions say, with
// the window still 1120 by 700 at its old position.
TEST_F(MainWindow, SizeButtonCyclesTheLayoutsAndKeepsThePlace) {
    Make();
    ExpectChildrenOf(0);
    const QPoint start = window->pos();
    for (int layout : {1, 2, 0}) {
        QTest::mouseClick(window->ui().sizeButton, Qt::LeftButton);
        EXPECT_EQ(window->display().layout, layout);
        EXPECT_EQ(window->size(), QSize(1120, 700));
        ExpectChildrenOf(layout);
    }
    EXPECT_EQ(window->pos(), start);
}

// A drag from y 10 moves the window by (40, 20) and one from y 30 does not; Escape and Enter leave
// it shown; in full screen the same drag moves nothing.
TEST_F(MainWindow, MovedByItsTopStripButNotInFullScreenAndKeysChangeNothing) {
    Make();
    const QPoint start = window->pos();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(500, 10));
    QTest::mouseMove(window.get(), QPoint(540, 30));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(540, 30));
    EXPECT_EQ(window->pos(), start + QPoint(40, 20));
    // Lower down the window stays.
    const QPoint moved = window->pos();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(500, 30));
    QTest::mouseMove(window.get(), QPoint(560, 60));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(560, 60));
    EXPECT_EQ(window->pos(), moved);
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        PressKey(static_cast<Qt::Key>(key));
        EXPECT_TRUE(window->isVisible()) << key;
    }
    ASSERT_TRUE(window->layout().EnterFullScreen());
    const QPoint full = window->pos();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(500, 10));
    QTest::mouseMove(window.get(), QPoint(560, 60));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(560, 60));
    EXPECT_EQ(window->pos(), full);
}

TEST_F(MainWindow, FullScreenPanoramaIsABandAcrossTheMonitor) {
    Make();
    // Projection 4 with the wide flag moves the video into the band and the map into its own
    // frame.
    Open(Recording("pano.MP4", "--size 256 --seconds 2"));
    window->layout().SetProjection(4, true);
    EXPECT_TRUE(window->display().wide);
    EXPECT_EQ(window->ui().videoContainer->geometry(), QRect(6, 67, 1108, 323));
    EXPECT_TRUE(window->ui().mapFrame->isVisible());  // the map moved to its own frame
    Shot("layout0-panorama-wide");
    ASSERT_TRUE(window->layout().EnterFullScreen());
    // The child rectangle is in window coordinates, so the expected band is computed from the
    // monitor size at origin zero rather than its global geometry.
    const QRect monitor = window->screen()->geometry();
    EXPECT_EQ(window->geometry(), monitor);
    EXPECT_EQ(window->ui().videoContainer->geometry(),
              FullScreenVideoRect(QRect({0, 0}, monitor.size()), 4));
    // The exact band is checked only on a 1920 by 1080 monitor, the size the layout test traced.
    if (monitor.size() == QSize(1920, 1080)) {
        EXPECT_EQ(window->ui().videoContainer->geometry(), QRect(0, 260, 1920, 559));
    }
    // Full screen hides bar button 2 and the map frame; leaving it restores the normal size and
    // the button.
    EXPECT_FALSE(window->ui().barButton(2)->isVisible());
    EXPECT_FALSE(window->ui().mapFrame->isVisible());
    Shot("fullscreen-panorama");
    window->layout().LeaveFullScreen();
    EXPECT_EQ(window->size(), QSize(1120, 700));
    EXPECT_TRUE(window->ui().barButton(2)->isVisible());
}

TEST_F(MainWindow, WithoutOpenGl33TheMessageShowsOnceAndTheProjectionStaysFlat) {
    // Made with false, the window must report exactly one message naming OpenGL 3.3.
    Make(false);
    QApplication::processEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("OpenGL 3.3")));
    // Neither the display-mode command nor a direct request for projection 3 gets past projection
    // 2, and neither shows the message again.
    window->OnCommand(kCommandBar + 9);  // the display-mode switch
    window->layout().SetProjection(3, false);
    EXPECT_EQ(window->display().projection, 2);
    // Events are processed before the second count, so a queued repeat would be counted.
    QApplication::processEvents();
    EXPECT_EQ(errors.size(), 1u);
}

// Saves shots of the sphere in layout 0, of layouts 1 and 2, and of flat full screen after the
// third click returns to layout 0.
TEST_F(MainWindow, ScreenshotsOfEachLayoutWithARecordingOpen) {
    Make();
    Open(Recording("shots.MP4", "--size 512 --seconds 2"));
    window->layout().SetProjection(3, false);
    EXPECT_EQ(window->display().projection, 3);
    Shot("layout0-sphere");
    for (const char* name : {"layout1", "layout2"}) {
        QTest::mouseClick(window->ui().sizeButton, Qt::LeftButton);
        Shot(name);
    }
    QTest::mouseClick(window->ui().sizeButton, Qt::LeftButton);
    window->layout().SetProjection(2, false);
    ASSERT_TRUE(window->layout().EnterFullScreen());
    Shot("fullscreen-flat");
    window->layout().LeaveFullScreen();
    EXPECT_EQ(window->display().layout, 0);
}

TEST_F(MainWindow, DoubleClickNearTheEndDoesNotEnterFullScreen) {
    Make();
    const fs::path file = Recording("end.MP4", "--size 128 --seconds 2");
    Open(file);
    GetEngineOps().SeekFrame(&window->engine(), 55);  // 60 frames: 5 left
    CMovieStatic* view = window->ui().movie;
    // At frame 55 a double click must not enter full screen; at frame 10 the same double click
    // must.
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(window->display().fullScreen);
    GetEngineOps().SeekFrame(&window->engine(), 10);
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(window->display().fullScreen);
    window->layout().LeaveFullScreen();
}

// Flat modes 1 and 2 ignore even a diagonal drag, the sphere turns on a sideways drag, and the
// panorama turns on a sideways drag but not an upright one.
TEST_F(MainWindow, DragsTurnOnlyTheSphereAndThePanoramaSideways) {
    Make();
    Open(Recording("drag.MP4", "--size 256 --seconds 2"));
    CMovieStatic* view = window->ui().movie;
    // Presses, moves in five equal parts and releases, then stops the view's timers so one case's
    // coasting cannot change the next case's starting state.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 5; ++i) {
            // From (300, 200) to (400, 260), the first move goes to (320, 212).
            QTest::mouseMove(view, from + (to - from) * i / 5);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        window->ui().movie->StopTimers();
    };
    struct Case {
        int mode;
        QPoint from, to;
        bool turns;
    };
    for (const Case& c :
         {Case{1, {300, 200}, {400, 260}, false}, Case{2, {300, 200}, {400, 260}, false},
          Case{3, {300, 200}, {400, 200}, true}, Case{4, {300, 150}, {300, 250}, false},
          Case{4, {300, 200}, {400, 200}, true}}) {
        window->layout().SetProjection(c.mode, c.mode == 4);
        const ViewState before = CurrentViewState();
        drag(c.from, c.to);
        const ViewState after = CurrentViewState();
        // A change in any of the five values counts as a turn, so a mode that turns the wrong
        // thing also fails.
        const bool turned = before.sphereOrientation.current != after.sphereOrientation.current ||
                            before.panoramaPanX != after.panoramaPanX ||
                            before.panoramaPanY != after.panoramaPanY ||
                            before.flatPanX != after.flatPanX || before.flatPanY != after.flatPanY;
        EXPECT_EQ(turned, c.turns) << "mode " << c.mode;
    }
}

TEST_F(MainWindow, AFastDragCoastsAndComesToRest) {
    Make();
    Open(Recording("coast.MP4", "--size 256 --seconds 2"));
    window->layout().SetProjection(3, false);
    CMovieStatic* view = window->ui().movie;
    // Five moves of 50 pixels each leave a release speed of 50.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 200));
    for (int x = 150; x <= 400; x += 50) {
        QTest::mouseMove(view, QPoint(x, 200));  // 50 pixels per move
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(400, 200));
    EXPECT_TRUE(view->coasting());
    const ViewState released = CurrentViewState();
    // A speed of 50 runs down by one a step: 47 steps until it is 3.
    EXPECT_TRUE(test::WaitUntil([&] { return !view->coasting(); }));
    EXPECT_EQ(view->momentumSteps(), 47);
    // The coast itself turned the sphere after the release.
    EXPECT_NE(CurrentViewState().sphereOrientation.current, released.sphereOrientation.current);
    // A slow release (2 pixels a move) takes no momentum step.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseMove(view, QPoint(102, 200));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(102, 200));
    EXPECT_TRUE(test::WaitUntil([&] { return !view->coasting(); }));
    EXPECT_EQ(view->momentumSteps(), 0);
}

TEST_F(MainWindow, TheJobProgressBarShowsAboveTheVideo) {
    Make();
    Open(Recording("job.MP4", "--size 256 --seconds 2"));
    const QRect video = window->ui().videoContainer->geometry();
    // A job that reports half its work and waits.
    std::atomic<bool> release{false};
    // The job reports 50 of 100 and then blocks until the test releases it, which keeps the bar on
    // screen.
    ASSERT_TRUE(window->jobs().StartFileJob([&](JobReporter& r) {
        r.Progress(50, 100);
        test::WaitUntil([&] { return release.load(); });
        return JobEnd::kDone;
    }));
    EXPECT_EQ(window->ui().progress->geometry().topLeft(), QPoint(6, 410));
    // The video gives way to the bar, read back from the screen.
    EXPECT_LT(window->ui().videoContainer->geometry().bottom(), 410);
    // Both probes sit mid-height in the 22-high bar, 100 and 700 pixels in, on either side of the
    // filled half's end at 361; they are global because the whole primary screen is grabbed.
    const QPoint at = window->mapToGlobal(QPoint(6 + 100, 410 + 11));
    const QPoint right = window->mapToGlobal(QPoint(6 + 700, 410 + 11));
    QImage screen;
    // Grabs the screen again and again until the filled part shows blue, since painting can lag
    // behind the job's report.
    EXPECT_TRUE(test::WaitUntil([&] {
        QApplication::processEvents();
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return screen.pixel(at) == qRgb(0, 0, 255);
    }));
    EXPECT_EQ(screen.pixel(right), qRgb(255, 255, 255));
    // Once released, the job ends; the bar must then hide and the video get back its earlier
    // rectangle.
    release = true;
    EXPECT_TRUE(test::WaitUntil([&] {
        QApplication::processEvents();
        return !window->jobs().running();
    }));
    EXPECT_FALSE(window->ui().progress->isVisible());
    EXPECT_EQ(window->ui().videoContainer->geometry(), video);
}

TEST_F(MainWindow, SensorPanelsOnARecordingWithEveryMark) {
    // Eight seconds of G data with one event mark each second from 1 to 7.
    const fs::path file =
        Recording("marks.MP4",
                  "--size 256 --seconds 8 --kind G --event 1:X --event 2:Y "
                  "--event 3:Z --event 4:D1 --event 5:D2 --event 6:F9 --event 7:F8");
    Make();
    Open(file);
    // The track is published when the player's ready notice has been handled.
    ASSERT_TRUE(test::WaitUntil([&] {
        QApplication::processEvents();
        return window->flow().recording() && window->flow().recording()->frameIndex.size() > 120;
    }));
    CGSensorDlg* graph = window->ui().graph;
    // Showing frames 120 to 240 must draw marks that include codes 0, 2 and 3.
    graph->SetCursor(120, 240);
    QApplication::processEvents();
    const QImage shot = Grab(*graph);
    EXPECT_FALSE(graph->lastMarks().empty());
    std::set<int> codes;
    for (const auto& m : graph->lastMarks()) {
        codes.insert(m.code);
    }
    EXPECT_TRUE(codes.count(0) && codes.count(2) && codes.count(3)) << codes.size();
    // The trip panel at frame 120 of the published track, as the playback flow feeds it.
    CInfoDlg* info = window->ui().info;
    {
        const RecordingSnapshot& track = *window->flow().recording();
        const GSample* g = track.SampleAt(120);
        ASSERT_NE(g, nullptr);
        const GpsSample* fix = track.FixOf(g);
        ASSERT_NE(fix, nullptr);
        // At frame 120 the panel must show the same G values, GPS validity and status byte as the
        // track's sample and fix there.
        info->SetFrame(120);
        EXPECT_EQ(info->values().g[0], g->Gx);
        EXPECT_EQ(info->values().g[2], g->Gz);
        EXPECT_EQ(info->values().gpsValid, fix->Valid);
        EXPECT_EQ(info->values().speedKmh, fix->Valid ? fix->Speed : -1.0);
        EXPECT_EQ(info->values().statusByte, g->Status);
        EXPECT_TRUE(info->hasStartTime());
    }
    Shot("panels-layout0");
    QTest::mouseClick(window->ui().sizeButton, Qt::LeftButton);
    Shot("panels-layout1");
    QTest::mouseClick(window->ui().sizeButton, Qt::LeftButton);
    Shot("panels-layout2");
    // After two clicks the info panel has followed the window into layout 2.
    EXPECT_EQ(info->layout(), 2);
}

TEST_F(MainWindow, TheFileManagerListsTheSourceAndARowOpensItsRecording) {
    // Two folders of six recordings give one tree item per folder.
    MakeOnCard("--size 128 --seconds 2 --folders 2 --per-folder 6");
    CFilerContainerDlg* files = window->ui().files;
    EXPECT_EQ(files->geometry(), ComputeLayout(0, false).fileManager);
    ASSERT_EQ(files->tree()->topLevelItemCount(), 2);
    ASSERT_FALSE(files->rows().empty());
    // A row chosen in the list opens its recording; the caption buttons wait for it.
    files->SelectRow(1);
    EXPECT_FALSE(window->ui().sizeButton->isEnabled());
    EXPECT_TRUE(test::WaitUntil([&] {
        QApplication::processEvents();
        return window->flow().loaded();
    }));
    EXPECT_TRUE(window->ui().sizeButton->isEnabled());
    Shot("filemanager-layout0");
    QTest::mouseClick(window->ui().sizeButton, Qt::LeftButton);
    // In layout 1 the file manager takes its column; in layout 2 it is hidden.
    EXPECT_EQ(files->geometry(), ComputeLayout(1, false).fileManager);
    EXPECT_TRUE(files->tree()->isVisible());
    Shot("filemanager-layout1");
    QTest::mouseClick(window->ui().sizeButton, Qt::LeftButton);
    EXPECT_FALSE(files->isVisible());
    // The source dialog, as the browse button shows it.
    CSourceOpenDlg dialog(window->settings(), NoDrives(), window.get());
    dialog.show();
    // The source dialog is saved as a picture only when TAVRILO_SHOTS names a folder.
    if (const char* dir = std::getenv("TAVRILO_SHOTS")) {
        QApplication::processEvents();
        dialog.grab().save(QString::fromStdString(std::string(dir) + "/source-dialog.png"));
    }
}

TEST_F(MainWindow, OneQuickClickZoomsOnceAndADoubleClickNever) {
    Make();
    Open(Recording("zoom.MP4", "--size 256 --seconds 2"));
    window->layout().SetProjection(3, false);
    CMovieStatic* view = window->ui().movie;
    const int doubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // A single click stays pending through the double-click interval and then zooms once, to
    // factor 2.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_TRUE(view->singleClickPending());
    EXPECT_TRUE(test::WaitUntil([&] {
        QApplication::processEvents();
        return !view->singleClickPending();
    }));
    EXPECT_FLOAT_EQ(window->display().zoom.factor, 2.0f);
    // A double click: no zoom step, however long we wait (past the double-click time).
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(200, 150));
    // The tick count is the double-click interval divided by 50, plus two; 400 ms gives 10.
    ASSERT_TRUE(LetTicksPass(doubleClick / 50 + 2));
    EXPECT_FALSE(view->singleClickPending());
    // The double click adds no zoom step: the factor stays 2, or reads 1 if the double click
    // entered full screen.
    EXPECT_FLOAT_EQ(window->display().zoom.factor, window->display().fullScreen ? 1.0f : 2.0f);
    window->layout().LeaveFullScreen();
}

TEST_F(MainWindow, ContextMenuItemsFollowThePlayState) {
    Make();
    auto ids = [](const std::vector<MenuItem>& items) {
        std::vector<int> out;
        for (const MenuItem& i : items) {
            out.push_back(i.id);
        }
        return out;
    };
    EXPECT_EQ(ids(window->input().ContextMenuItems()), (std::vector<int>{38012}));  // nothing open
    Open(Recording("menu.MP4", "--size 128 --seconds 2"));
    window->layout().SetProjection(3, false);
    EngineContext& ctx = window->engine();
    EXPECT_EQ(ctx.PlayState, MovieState::kStopped);
    // With a recording open and stopped the menu has 15 entries, playing adds three after the
    // first, and item 0's text follows the play state.
    EXPECT_EQ(ids(window->input().ContextMenuItems()),
              (std::vector<int>{38002, 0, 38009, 38010, 38201, 0, 38006, 38014, 0, 38300, 38301,
                                38303, 38302, 0, 38012}));
    GetEngineOps().Play(&ctx);
    auto playing = window->input().ContextMenuItems();
    EXPECT_EQ(ids(playing),
              (std::vector<int>{38002, 38000, 38004, 38003, 0, 38009, 38010, 38201, 0, 38006, 38014,
                                0, 38300, 38301, 38303, 38302, 0, 38012}));
    EXPECT_EQ(playing[0].text.toStdString(), "一時停止");
    // Item 2 is enabled while playing and greyed when paused, as is item 3.
    EXPECT_FALSE(playing[2].grayed);
    EXPECT_FALSE(playing[6].grayed);  // reset works in the sphere
    GetEngineOps().Pause(&ctx);
    auto paused = window->input().ContextMenuItems();
    EXPECT_EQ(paused[0].text.toStdString(), "再生");
    EXPECT_TRUE(paused[2].grayed);
    EXPECT_TRUE(paused[3].grayed);
    ASSERT_TRUE(window->layout().EnterFullScreen());
    // Full screen ends the list with item 38200 greyed instead of 38012.
    auto full = window->input().ContextMenuItems();
    EXPECT_EQ(full.back().id, 38200);  // the aspect item instead of still/settings/browse
    EXPECT_TRUE(full.back().grayed);   // only in view mode 1
    window->layout().LeaveFullScreen();
}

TEST_F(MainWindow, AVideoNoDecoderTakesIsReportedWithTheCodecText) {
    Make();
    const fs::path good = Recording("codec.MP4", "--size 128 --seconds 2");
    auto bytes = test::ReadAll(good);
    // The bytes are copied into a string so find and replace can edit the file.
    std::string text(bytes.begin(), bytes.end());
    // The video's sample entry (the file type box names "avc1" too, as a brand).
    const size_t at = text.find("avc1", text.find("stsd"));
    ASSERT_NE(at, std::string::npos);
    // The name keeps its length, so every box size and offset stays valid and only the codec is
    // unknown.
    text.replace(at, 4, "zzzz");
    const fs::path broken = folder / "broken.MP4";
    std::ofstream(broken, std::ios::binary) << text;
    // Opening fails, and the single message shown is UI text 114.
    EXPECT_FALSE(window->flow().OpenRecording(broken.string()));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].toStdString(), std::string(GetUiText(114)));
}

}  // namespace
}  // namespace tavrilo
