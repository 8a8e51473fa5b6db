// The clip export from the main window, as a user makes it: the start and the end marked with
// I and O on two recordings of a folder, the range on the seek bar, the view's menu, the export
// as a file job with its progress and its message, the clip read back picture by picture, and
// an export cancelled with Escape that leaves nothing behind.

#include <QImage>

#include "tests/support/clip_strips.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/child_windows/c_controller_dlg.h"
#include "ui/child_windows/c_movie_menu.h"
#include "video/render/sphere_model.h"
#include "widgets/c_skin_progress_bar_ctrl.h"

namespace tavrilo::windowtest {
namespace {

using ClipExportWindow = MainWindow;

const MenuItem* FindItem(const std::vector<MenuItem>& items, int id) {
    for (const MenuItem& i : items) {
        if (i.id == id) {
            return &i;
        }
    }
    return nullptr;
}

TEST_F(ClipExportWindow, AMarkedRangeAcrossTwoRecordingsBecomesAClipOfTheViewWithItsData) {
    const fs::path out = folder / "clips";
    fs::create_directories(out);
    const fs::path clip = out / "incident.mp4";
    QString proposed;
    MakeOnCard("--size 256 --seconds 2 --folders 1 --per-folder 2", [&](MainWindowOptions& o) {
        o.pickClipOptions = [](QWidget*) { return std::optional(ClipChoice{1280, 720, true}); };
        o.pickSaveFile = [&](QWidget*, const QString& p) {
            proposed = p;
            return QString::fromStdString(clip.string());
        };
    });
    ASSERT_TRUE(WaitLoaded());
    window->layout().SetProjection(2, false);  // the flat view: the strip reads back from the clip
    EngineContext& ctx = window->engine();
    const int64_t firstCount = GetEngineOps().GetFrameCount(&ctx);
    ASSERT_GT(firstCount, 40);
    EXPECT_TRUE(FindItem(window->input().ContextMenuItems(), kCommandClipExport)->grayed);

    // The start at picture 40 of the first recording.
    window->refresh().SeekTo(40);
    ASSERT_TRUE(Wait([&] { return GetEngineOps().GetPosition(&ctx) == 40; }));
    PressKey(Qt::Key_I);
    EXPECT_EQ(window->ui().seek->markedFirst(), 40);
    EXPECT_EQ(window->ui().seek->markedLast(), 40);
    // The end at picture 20 of the second.
    PressKey(Qt::Key_PageDown);
    ASSERT_TRUE(
        Wait([&] { return window->flow().currentIndex() == 1 && window->flow().loaded(); }));
    ASSERT_TRUE(WaitLoaded());
    window->refresh().SeekTo(20);
    ASSERT_TRUE(Wait([&] { return GetEngineOps().GetPosition(&ctx) == 20; }));
    PressKey(Qt::Key_O);
    ASSERT_TRUE(window->clip().marks().complete());
    EXPECT_EQ(window->ui().seek->markedFirst(), 0);
    EXPECT_EQ(window->ui().seek->markedLast(), 20);
    // The band is drawn on the seek bar: orange where the range is, none beyond it.
    const QImage bar = window->ui().seek->grab().toImage();
    const auto amber = [&](int position) {
        const int x =
            static_cast<int>(bar.width() * (position + 0.5) / (window->ui().seek->maximum() + 1));
        const QColor c = bar.pixelColor(x, bar.height() / 2);
        return c.red() > 200 && c.green() > 60 && c.green() < 150 && c.blue() < 60;
    };
    EXPECT_TRUE(amber(10));
    EXPECT_FALSE(amber(50));
    EXPECT_FALSE(FindItem(window->input().ContextMenuItems(), kCommandClipExport)->grayed);
    Shot("clip-marked");

    // The export runs as a job and ends with the completion message.
    {
        MessageAnswers answers({kMsgOk});
        window->OnCommand(kCommandClipExport);
        EXPECT_TRUE(window->jobs().running());
        EXPECT_TRUE(window->ui().progress->isVisible());
        ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
        EXPECT_EQ(answers.texts[0], QStringLiteral("完了しました。"));
    }
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("_A_clip.mp4"))) << proposed.toStdString();
    EXPECT_EQ(window->settings().ReadSetting("FOLDERPATH", "CLIP_FOLDER"), out.string());
    // Pictures 40 to the end of the first recording, then 0 to 20 of the second, each once.
    std::vector<int64_t> expected;
    for (int64_t i = 40; i < firstCount; ++i) {
        expected.push_back(i);
    }
    for (int64_t i = 0; i <= 20; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(test::ClipStrips(clip, 256), expected);
    // The overlay's text lies along the bottom.
    const fs::path still = folder / "still.png";
    ASSERT_EQ(
        RunCommand("ffmpeg -v error -y -i " + Quote(clip) + " -frames:v 1 " + Quote(still)).status,
        0);
    const QImage picture(QString::fromStdString(still.string()));
    int bright = 0;
    for (int y = 650; y < 720; ++y) {
        for (int x = 0; x < 400; ++x) {
            bright += qGray(picture.pixel(x, y)) > 200;
        }
    }
    EXPECT_GT(bright, 300);
    // The recording is taken up again after the job.
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(window->clip().marks().complete());

    // Escape while the next export runs: it stops, says nothing and leaves no file.
    fs::remove(clip);
    {
        MessageAnswers answers({kMsgOk});
        window->OnCommand(kCommandClipExport);
        ASSERT_TRUE(window->jobs().running());
        ASSERT_TRUE(
            Wait([&] { return window->ui().progress->pos() > 0 || !window->jobs().running(); }));
        PressKey(Qt::Key_Escape);
        ASSERT_TRUE(Wait([&] { return !window->jobs().running(); }));
        ASSERT_TRUE(WaitLoaded());
        EXPECT_TRUE(answers.texts.empty());
    }
    EXPECT_TRUE(fs::is_empty(out)) << "neither the clip nor its part";
}

TEST_F(ClipExportWindow, AnExportThatCannotBeWrittenSaysWhyAndTheMarksGoWithTheList) {
    MakeOnCard("--size 128 --seconds 2 --folders 2 --per-folder 1", [&](MainWindowOptions& o) {
        o.pickClipOptions = [](QWidget*) { return std::optional(ClipChoice{}); };
        o.pickSaveFile = [&](QWidget*, const QString&) {
            return QString::fromStdString((folder / "clips" / "x.mp4").string());
        };
        o.freeSpace = [](const std::string&) { return uint64_t{1000}; };
    });
    ASSERT_TRUE(WaitLoaded());
    PressKey(Qt::Key_I);
    window->refresh().SeekTo(30);
    ASSERT_TRUE(Wait([&] { return GetEngineOps().GetPosition(&window->engine()) == 30; }));
    PressKey(Qt::Key_O);
    ASSERT_TRUE(window->clip().marks().complete());
    {
        MessageAnswers answers({kMsgOk});
        window->OnCommand(kCommandClipExport);
        ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
        EXPECT_TRUE(
            answers.texts[0].startsWith(QStringLiteral("クリップの書き出しに失敗しました。")))
            << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("not enough room")));
    }
    EXPECT_FALSE(fs::exists(folder / "clips"));
    // Another folder's list: the marks named rows of the old one.
    ASSERT_TRUE(WaitLoaded());
    QTreeWidget* tree = window->ui().files->tree();
    tree->setCurrentItem(tree->topLevelItem(1));
    ASSERT_TRUE(WaitLoaded());
    EXPECT_FALSE(window->clip().marks().in().set());
    EXPECT_EQ(window->ui().seek->markedFirst(), -1);
}

TEST_F(ClipExportWindow, TheTurnsMadeWhileTheRangePlaysAreReplayedByTheExport) {
    const fs::path clip = folder / "turning.mp4";
    MakeOnCard("--size 480 --seconds 3 --folders 1 --per-folder 1", [&](MainWindowOptions& o) {
        o.pickClipOptions = [](QWidget*) { return std::optional(ClipChoice{1280, 720, false}); };
        o.pickSaveFile = [&](QWidget*, const QString&) {
            return QString::fromStdString(clip.string());
        };
    });
    ASSERT_TRUE(WaitLoaded());
    window->layout().SetProjection(3, false);  // the sphere
    EngineContext& ctx = window->engine();
    const int64_t frames = GetEngineOps().GetFrameCount(&ctx);
    // The whole recording marked, the path kept from now on.
    PressKey(Qt::Key_I);
    window->refresh().SeekTo(frames - 1);
    ASSERT_TRUE(Wait([&] { return GetEngineOps().GetPosition(&ctx) >= frames - 30; }));
    PressKey(Qt::Key_O);
    ASSERT_TRUE(window->clip().marks().complete());
    EXPECT_TRUE(FindItem(window->input().ContextMenuItems(), kCommandClipPath)->grayed == false);
    window->OnCommand(kCommandClipPath);
    ASSERT_TRUE(window->display().recordPath);
    EXPECT_TRUE(FindItem(window->input().ContextMenuItems(), kCommandClipPath)->checked);
    // Played from the start while the pad turns the sphere to the left.
    window->refresh().SeekTo(0);
    ASSERT_TRUE(Wait([&] { return GetEngineOps().GetPosition(&ctx) == 0; }));
    PressKey(Qt::Key_Space);
    ASSERT_EQ(ctx.PlayState, MovieState::kPlaying);
    QTest::mousePress(window->ui().pad->button(kPadLeft), Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return GetEngineOps().GetPosition(&ctx) > frames * 2 / 3; }));
    QTest::mouseRelease(window->ui().pad->button(kPadLeft), Qt::LeftButton);
    PressKey(Qt::Key_Space);
    EXPECT_GT(window->clip().path().size(), 10u);
    // The pad's last step may still be under way on a busy machine: the view rests first.
    Turn shown = CurrentViewState().sphereOrientation.current;
    auto changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(Wait([&] {
        const Turn now = CurrentViewState().sphereOrientation.current;
        if (now != shown) {
            shown = now;
            changed = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - changed > std::chrono::milliseconds(300);
    }));
    {
        MessageAnswers answers({kMsgOk});
        window->OnCommand(kCommandClipExport);
        ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
        EXPECT_EQ(answers.texts[0], QStringLiteral("完了しました。"));
    }
    // The clip looks where the view looked: its first and its last pictures differ by far,
    // and the view is as the user left it.
    const std::vector<QColor> centres = test::ClipCentres(clip);
    ASSERT_GT(centres.size(), 60u);
    const QColor a = centres.front(), b = centres[centres.size() * 2 / 3];
    EXPECT_GT(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                  std::abs(a.blue() - b.blue()),
              60)
        << a.name().toStdString() << " " << b.name().toStdString();
    EXPECT_EQ(CurrentViewState().sphereOrientation.current, shown);
}

}  // namespace
}  // namespace tavrilo::windowtest
