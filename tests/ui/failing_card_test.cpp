// A card that fails reads (EIO), as a worn or badly seated card does, under the real window:
// the card is a FUSE file system of the test's own (tavrilo-faultfs) over a generated card, and
// the test decides when and where its reads fail. Each case: no crash, a clear message or the
// quiet close, no partial output, and the viewer usable afterwards.

#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/file_identity.h"
#include "tests/ui/main_window_fixture.h"
#include "widgets/c_skin_progress_bar_ctrl.h"

namespace tavrilo {
namespace {

using namespace windowtest;

class FailingCard : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (IsSkipped()) {
            return;
        }
#ifndef TAVRILO_FAULTFS
        GTEST_SKIP() << "built without FUSE (libfuse3-dev): no failing card to test with";
#else
        if (geteuid() != 0 || !fs::exists("/dev/fuse")) {
            GTEST_SKIP() << "a FUSE file system cannot be mounted here (needs root and /dev/fuse)";
        }
        const auto r = RunCommand(std::string(TAVRILO_GEN) + " card " + Quote(folder / "source") +
                                  " --size 128 --seconds 12 --folders 1 --per-folder 3");
        ASSERT_EQ(r.status, 0) << r.output;
        card = folder / "card";
        control = folder / "control";
        fs::create_directories(card);
        Control("ok");
        // Spawned, not forked: the sanitizers' runtimes refuse threads in a forked child.
        const std::string tool = TAVRILO_FAULTFS, source = (folder / "source").string(),
                          mountPoint = card.string(), controlFile = control.string();
        char* args[] = {const_cast<char*>(tool.c_str()), const_cast<char*>(source.c_str()),
                        const_cast<char*>(mountPoint.c_str()),
                        const_cast<char*>(controlFile.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&fuse, tool.c_str(), nullptr, nullptr, args, environ), 0);
        // Mounted once the card's folder is another device than its parent.
        ASSERT_TRUE(Wait([&] {
            const auto c = IdentityOf(card.string()), f = IdentityOf(folder.string());
            return c && f && c->device != f->device;
        }));
#endif
    }
    void TearDown() override {
        window.reset();
        if (fuse > 0) {
            umount2(card.c_str(), MNT_DETACH);
            kill(fuse, SIGTERM);
            waitpid(fuse, nullptr, 0);
        }
        MainWindow::TearDown();
    }
    // What the card's reads do from now on (see tavrilo-faultfs).
    void Control(const std::string& mode) {
        std::ofstream(control) << mode << "\n";
    }
    void Start(const std::function<void(MainWindowOptions&)>& adjust = {}) {
        Make(true, [&](MainWindowOptions& o) {
            o.source = card.string();
            o.sourceKind = SourceKind::kCard;
            if (adjust) {
                adjust(o);
            }
        });
    }
    // The recordings of the card, in list order.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const RecordingEntry& r : window->ui().files->rows()) {
            names.push_back(fs::path(r.Path).filename().string());
        }
        return names;
    }
    // Plays the first recording to its first frame: the viewer works.
    void ExpectUsable() {
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->jobs().running());
        window->ui().files->SelectRow(0);
        EXPECT_TRUE(Wait([&] {
            return window->flow().loaded() && window->flow().currentIndex() == 0 &&
                   GetEngineOps().GetPosition(&window->engine()) >= 0;
        }));
    }
    fs::path card, control;
    pid_t fuse = 0;
};

TEST_F(FailingCard, ARecordingThatCannotBeReadSaysSoAndTheOthersPlay) {
    Start();
    ASSERT_TRUE(WaitLoaded());
    ASSERT_EQ(Names().size(), 3u);
    MessageAnswers answers({kMsgOk, kMsgOk});
    // Every read of the second recording fails: its opening says so.
    Control("eio 0 " + Names()[1]);
    window->ui().files->SelectRow(1);
    ASSERT_TRUE(Wait([&] { return !answers.texts.empty(); }));
    EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("動画のオープンに失敗しました。\n")));
    EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("ファイルを読み込めません。")));
    Control("ok");
    ExpectUsable();
}

TEST_F(FailingCard, SensorDataThatCannotBeReadLeavesTheVideoWithoutIt) {
    // Reads fail inside the sensor box (the last box of the generator's recordings), a page
    // past its start: the header and the video read, the sensor parser meets EIO.
    Start();
    ASSERT_TRUE(WaitLoaded());
    const std::string third = Names()[2];
    const fs::path original =
        folder / "source" / fs::relative(window->ui().files->rows()[2].Path, card);
    const auto r = RunCommand(std::string(TAVRILO_CLI) + " info " + Quote(original));
    ASSERT_EQ(r.status, 0) << r.output;
    int64_t sensors = -1;
    const nlohmann::json info = nlohmann::json::parse(r.output);
    for (const auto& box : info["boxes"]) {
        if (box["type"] == "gps0") {
            sensors = box["offset"].get<int64_t>();
        }
    }
    ASSERT_GT(sensors, 0);
    const int64_t from = (sensors / 4096 + 2) * 4096;
    ASSERT_LT(from, info["file_size"].get<int64_t>());
    Control("eio " + std::to_string(from) + " " + third);
    MessageAnswers answers({kMsgOk});
    window->ui().files->SelectRow(2);
    ASSERT_TRUE(Wait([&] {
        return (window->flow().currentIndex() == 2 && window->flow().loaded()) ||
               !answers.texts.empty();
    })) << window->flow().currentIndex()
        << " " << window->flow().loaded() << " " << errors.size() << " "
        << int(window->engine().PlayState) << " " << window->engine().Track.Path;
    // The video plays without its data: records read as zeros would be a wrong drive.
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_TRUE(window->engine().Track.GpsSamples.empty());
    EXPECT_TRUE(window->engine().Track.GSamples.empty());
    EXPECT_EQ(window->ui().info->hasStartTime(), false);
    Control("ok");
    ExpectUsable();
}

TEST_F(FailingCard, ReadsFailingWhilePlayingStopThePlaybackNotTheViewer) {
    Start();
    ASSERT_TRUE(WaitLoaded());
    MessageAnswers answers({kMsgOk, kMsgOk, kMsgOk});
    PressKey(Qt::Key_Space);
    ASSERT_TRUE(Wait([&] { return GetEngineOps().GetPosition(&window->engine()) > 3; }));
    Control("eio");
    // The player meets the failure: playback ends where the data stopped, and the next
    // recordings (unreadable too) fail to open, each said once at most.
    ASSERT_TRUE(Wait([&] {
        return window->engine().PlayState == MovieState::kClosed && !window->flow().busy();
    }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_LE(answers.texts.size(), 3u);
    Control("ok");
    ExpectUsable();
}

TEST_F(FailingCard, AJoinThatMeetsAFailingReadLeavesNoOutput) {
    const fs::path out = folder / "joined";
    fs::create_directories(out);
    Start([&](MainWindowOptions& o) {
        o.pickSaveFile = [&](QWidget*, const QString&) {
            return QString::fromStdString((out / "trip.mp4").string());
        };
        o.jobProgressSeen = [this](int64_t done, int64_t total) {
            if (done > 0 && done < total) {
                Control("eio");
            }
        };
    });
    ASSERT_TRUE(WaitLoaded());
    const std::vector<QString> texts = JoinFirstAndThird();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], QStringLiteral("動画の連結に失敗しました。"));
    EXPECT_TRUE(Tree(out).empty());  // neither the file nor its temporary
    Control("ok");
    ExpectUsable();
}

}  // namespace
}  // namespace tavrilo
