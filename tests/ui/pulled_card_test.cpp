// A card pulled during each thing the window does with it: the work in hand ends, nothing it
// was writing stays behind, the views close and the window stays. Each case runs twice: the
// card's folder renamed away, and the card a file system of its own (a tmpfs mounted on the
// card's folder) unmounted under the window as a pulled card is: open files stay readable or
// fail, new opens find nothing, and the mount point stays behind as an empty folder.

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/ui/main_window_fixture.h"
#include "widgets/c_skin_progress_bar_ctrl.h"

namespace tavrilo {
namespace {

using namespace windowtest;

enum class PullKind { kRename, kUnmount };

// Holds the `opens`-th opening of a file in the card's folders until `pull` has run, from a
// thread of its own: whatever reads the card on the window thread is then in the middle of
// its work, wherever the scheduler puts the threads. Needs the right to watch file access.
class PullAtAnOpen {
  public:
    PullAtAnOpen(const fs::path& card, int opens, std::function<void()> pull)
        : fd_(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY)) {
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        for (const fs::directory_entry& e : fs::directory_iterator(card)) {
            if (e.is_directory() &&
                fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                              e.path().c_str()) != 0) {
                error_ = errno;
            }
        }
        thread_ = std::thread([this, opens, pull = std::move(pull)] {
            alignas(fanotify_event_metadata) char buffer[4096];
            int seen = 0;
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) {
                    continue;
                }
                const ssize_t n = read(fd_, buffer, sizeof buffer);
                auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
                for (ssize_t left = n; FAN_EVENT_OK(event, left);
                     event = FAN_EVENT_NEXT(event, left)) {
                    if (++seen == opens) {
                        pull();
                        pulled_ = true;
                    }
                    const fanotify_response allow{event->fd, FAN_ALLOW};
                    (void)!write(fd_, &allow, sizeof allow);
                    close(event->fd);
                }
            }
        });
    }
    ~PullAtAnOpen() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (fd_ >= 0) {
            close(fd_);  // lets every opening still held go on
        }
    }
    // Why file access cannot be watched here (0 when it can).
    int error() const { return error_; }
    bool pulled() const { return pulled_; }

  private:
    int fd_;
    int error_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> pulled_{false};
    std::thread thread_;
};

class PulledCard : public MainWindow, public ::testing::WithParamInterface<PullKind> {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (!IsSkipped() && GetParam() == PullKind::kUnmount) {
            Mount();
        }
    }
    void TearDown() override {
        window.reset();
        if (mounted_) {
            umount2((folder / "card").c_str(), MNT_DETACH);
        }
        MainWindow::TearDown();
    }
    void Mount() {
        const fs::path card = folder / "card";
        fs::create_directories(card);
        if (mount("tavrilo-test-card", card.c_str(), "tmpfs", 0, "size=128m") != 0) {
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno)
                         << "); the test script runs as root, where it can";
        }
        mounted_ = true;
    }
    bool renamed() const { return GetParam() == PullKind::kRename; }
    void Pull() {
        if (renamed()) {
            fs::rename(folder / "card", folder / "pulled");
        } else {
            ASSERT_EQ(umount2((folder / "card").c_str(), MNT_DETACH), 0) << std::strerror(errno);
            mounted_ = false;
        }
    }
    // The card back in its place for another window: the same card, or a new one written
    // with `generatorOptions` on a new mount.
    void PutBack(const std::string& generatorOptions) {
        if (renamed()) {
            fs::rename(folder / "pulled", folder / "card");
            return;
        }
        Mount();
        MakeCard(generatorOptions);
    }
    bool mounted_ = false;
    // The recording files on the card (the generator's stray one included).
    size_t RecordingsOn(const std::string& card) {
        size_t n = 0;
        for (const fs::path& f : Tree(folder / card)) {
            n += f.extension() == ".MP4";
        }
        return n;
    }
    // From the job's thread: pulls the card and holds the job until the window has seen it, so
    // that the job's next look at its stop flag finds it cleared.
    void PullUnderTheJob() {
        Pull();
        test::WaitUntil([&] { return window->jobs().sourceLost(); }, std::chrono::seconds(10));
    }
    // What the user sees once the loss was handled: no recording, the play button off, the
    // controls back from the job, the window still there.
    void ExpectClosedAndUsable() {
        EngineContext& ctx = window->engine();
        EXPECT_EQ(ctx.PlayState, MovieState::kClosed);
        EXPECT_EQ(window->flow().currentIndex(), -1);
        EXPECT_FALSE(window->flow().loaded());
        EXPECT_FALSE(window->jobs().running());
        EXPECT_FALSE(window->ui().barButton(2)->isEnabled());
        EXPECT_FALSE(window->ui().progress->isVisible());
        EXPECT_TRUE(window->ui().files->list()->isEnabled());
        EXPECT_TRUE(window->isVisible());
    }
    // Lets an opening that might still start run out: no selection settling, no opening
    // stage pending, nothing opening, twice in a row with the event loop run in between.
    void Settle() {
        const auto quiet = [&] {
            PlaybackFlow& flow = window->flow();
            return !flow.busy() && !flow.settleTimer_.isActive() &&
                   !flow.timeoutTimer_.isActive() && !flow.afterOpenTimer_.isActive();
        };
        ASSERT_TRUE(Wait([&] {
            if (!quiet()) {
                return false;
            }
            QApplication::processEvents();
            return quiet();
        }));
    }
};

TEST_P(PulledCard, WhileARecordingIsSelectedAndOpening) {
    const std::string card = "--size 128 --seconds 4 --folders 1 --per-folder 3";
    MakeOnCard(card);
    MessageAnswers answers({});
    for (bool inOpening : {false, true}) {  // during the settle delay, then in the opening
        if (inOpening) {
            window.reset();
            PutBack(card);
            Make(true, [&](MainWindowOptions& o) {
                o.source = (folder / "card").string();
                o.sourceKind = SourceKind::kCard;
            });
        }
        ASSERT_TRUE(WaitLoaded());
        auto* list = window->ui().files->list();
        const int openings = window->flow().openingsStarted();
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
        if (inOpening) {
            ASSERT_TRUE(Wait([&] { return window->flow().openingsStarted() > openings; }));
        } else {
            ASSERT_TRUE(Wait([&] { return window->flow().settleTimer_.isActive(); }));
        }
        Pull();
        ASSERT_TRUE(Wait([&] { return window->engine().PlayState == MovieState::kClosed; }));
        Settle();
        ExpectClosedAndUsable();
    }
    // At most the opening that found its file gone said so (with why: it cannot be read);
    // nothing else was asked.
    EXPECT_LE(answers.texts.size(), 2u);
    for (const QString& text : answers.texts) {
        EXPECT_EQ(text,
                  QStringLiteral("動画のオープンに失敗しました。\nファイルを読み込めません。"))
            << text.toStdString();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_P(PulledCard, DuringTheScanOfTheCard) {
    // The window lists the card as it starts: its folders, every recording's kind, the
    // recording the firmware is read from, the first folder's recordings. The card goes after
    // the first few files were read.
    const std::string card = "--size 64 --seconds 2 --folders 4 --per-folder 10";
    MakeCard(card);
    ASSERT_FALSE(HasFatalFailure());
    MessageAnswers answers({});
    {
        PullAtAnOpen puller(folder / "card", 8, [this] { Pull(); });
        if (puller.error() != 0) {
            GTEST_SKIP() << "file access cannot be watched here (" << std::strerror(puller.error())
                         << "); the test script runs as root, where it can";
        }
        MakeOnMadeCard();
        ASSERT_TRUE(test::WaitUntil([&] { return puller.pulled(); }));
    }
    // It went while the first folder was read: that folder lists nothing.
    EXPECT_TRUE(window->ui().files->listed().empty());
    // The watcher saw the card go; what it posts is handled while the window settles.
    ASSERT_TRUE(Wait([&] { return window->ui().files->watchedPath().empty(); }));
    Settle();
    ExpectClosedAndUsable();
    EXPECT_TRUE(answers.texts.empty());
    EXPECT_TRUE(errors.empty());
    // Back in its place (or, unmounted, a card written anew on a new mount), the card lists
    // and plays in a new window: the scan took nothing from it.
    window.reset();
    PutBack(card);
    MakeOnMadeCard();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_EQ(window->ui().files->rows().size(), 10u);
    EXPECT_EQ(RecordingsOn("card"), 41u);
}

TEST_P(PulledCard, WhileTheNextRecordingIsPrefetched) {
    MakeOnCard("--size 128 --seconds 4 --folders 1 --per-folder 3");
    // The first frame is shown as the prefetch of the next recording starts.
    ASSERT_TRUE(WaitLoaded());
    PressKey(Qt::Key_Space);
    Pull();
    ASSERT_TRUE(Wait([&] { return window->engine().PlayState == MovieState::kClosed; }));
    Settle();
    ExpectClosedAndUsable();
    EXPECT_TRUE(errors.empty());
}

TEST_P(PulledCard, WhilePlayingARecordingThatShrinks) {
    // A recording cut short under the player (the recorder's file truncated, a card failing):
    // playback goes on to where the data ends and the next recording takes over.
    MakeOnCard("--size 128 --seconds 4 --folders 1 --per-folder 2");
    ASSERT_TRUE(WaitLoaded());
    const RecordingList rows = window->ui().files->rows();
    const std::string playing = window->engine().Track.Path;
    ASSERT_EQ(playing, rows[0].Path);
    PressKey(Qt::Key_Space);
    ASSERT_EQ(window->engine().PlayState, MovieState::kPlaying);
    ASSERT_TRUE(Wait([&] { return GetEngineOps().GetPosition(&window->engine()) > 5; }));
    fs::resize_file(playing, fs::file_size(playing) / 3);
    ASSERT_TRUE(Wait([&] { return window->flow().currentIndex() == 1 && window->flow().loaded(); },
                     std::chrono::seconds(30)));
    EXPECT_EQ(window->engine().Track.Path, rows[1].Path);
    EXPECT_TRUE(window->isVisible());
}

TEST_P(PulledCard, DuringTheCsvExport) {
    const fs::path out = folder / "csv";
    fs::create_directories(out);
    MakeOnCard("--size 128 --seconds 2 --folders 2 --per-folder 3", [&](MainWindowOptions& o) {
        o.pickFolder = [&](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(out.string());
        };
        o.jobProgressSeen = [this](int64_t done, int64_t) {
            if (done == 1) {
                PullUnderTheJob();
            }
        };
    });
    ASSERT_TRUE(WaitLoaded());
    MessageAnswers answers({kMsgOk});
    QTest::mouseClick(window->ui().barButton(15), Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], QStringLiteral("CSVファイルが作成できません。"));
    EXPECT_TRUE(Tree(out).empty());  // neither the file nor its temporary
    EXPECT_EQ(window->settings().ReadSetting("FOLDERPATH", "CSV_FOLDER"), "");
    Settle();
    ExpectClosedAndUsable();
    EXPECT_FALSE(window->ui().barButton(15)->isEnabled());
}

TEST_P(PulledCard, DuringAJoin) {
    const fs::path out = folder / "joined";
    fs::create_directories(out);
    MakeOnCard("--size 128 --seconds 2 --folders 1 --per-folder 3", [&](MainWindowOptions& o) {
        o.pickSaveFile = [&](QWidget*, const QString&) {
            return QString::fromStdString((out / "trip.mp4").string());
        };
        o.jobProgressSeen = [this](int64_t done, int64_t total) {
            if (done > 0 && done < total) {
                PullUnderTheJob();
            }
        };
    });
    ASSERT_TRUE(WaitLoaded());
    const size_t before = RecordingsOn("card");
    const std::vector<QString> texts = JoinFirstAndThird();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], QStringLiteral("動画の連結に失敗しました。"));
    EXPECT_TRUE(Tree(out).empty());
    EXPECT_EQ(window->settings().ReadSetting("FOLDERPATH", "CONNECT_FOLDER"), "");
    Settle();
    ExpectClosedAndUsable();
    // The recordings themselves are untouched.
    if (renamed()) {
        EXPECT_EQ(RecordingsOn("pulled"), before);
    }
}

TEST_P(PulledCard, DuringADeletion) {
    std::vector<std::string> trashed;
    MakeOnCard("--size 128 --seconds 2 --folders 1 --per-folder 3", [&](MainWindowOptions& o) {
        o.moveToTrash = [&](const std::string& path) {
            if (!trashed.empty()) {
                PullUnderTheJob();
            }
            trashed.push_back(path);
            return fs::remove(path);
        };
    });
    ASSERT_TRUE(WaitLoaded());
    const size_t before = RecordingsOn("card");
    SelectionAnswer select([](CFileSelectDlg& d) {
        QTest::mouseClick(d.selectAllSwitch(), Qt::LeftButton);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    MessageAnswers answers({kMsgOk});
    QTest::mouseClick(window->ui().barButton(13), Qt::LeftButton);
    ASSERT_TRUE(Wait([&] { return !window->jobs().running() && !answers.texts.empty(); }));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], QStringLiteral("動画ファイルの削除に失敗しました。"));
    // The last went before the pull; the second was asked for as the card went (and was not
    // there to remove); the first was not asked for.
    ASSERT_EQ(trashed.size(), 2u);
    if (renamed()) {
        EXPECT_EQ(RecordingsOn("pulled"), before - 1);
    }
    Settle();
    ExpectClosedAndUsable();
}

INSTANTIATE_TEST_SUITE_P(, PulledCard, ::testing::Values(PullKind::kRename, PullKind::kUnmount),
                         [](const ::testing::TestParamInfo<PullKind>& info) {
                             return info.param == PullKind::kRename ? "Renamed" : "Unmounted";
                         });

}  // namespace
}  // namespace tavrilo
