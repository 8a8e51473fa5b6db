// The engine's context, its table and the track pipeline, including the threads that share it.

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/mp4_bytes.h"
#include "tests/support/wait.h"

namespace tavrilo {
namespace {

using namespace tavrilo::test;
using namespace std::chrono_literals;

// A back-end that opens anything: the frame count comes from the file's own tables.
class StubPlayer : public PlayerBackend {
  public:
    // Accepts any path and frame table. Whether OpenMovie succeeds therefore depends only on the
    // engine's own checks of the file, which the short-movie and refusal tests rely on.
    bool Open(const std::string&, const FrameTimes&) override { return true; }
    bool CanReverse() const override { return false; }
    // The last volume and rate the engine set are kept so that RateCodes can read back what
    // reached the back-end.
    void SetVolume(uint16_t v) override { volume = v; }
    bool SetRate(float r, bool) override {
        rate = r;
        return true;
    }
    uint16_t volume = 0;
    float rate = 0;
};

// Matches the factory shape stored in `ctx.MakePlayer`. The context argument is not needed here.
std::unique_ptr<PlayerBackend> MakeStubPlayer(EngineContext&) {
    return std::make_unique<StubPlayer>();
}

// Builds n empty records plus a movie header whose time-to-sample table lists 90 pictures of 33333
// ticks. OpenMovieMeasuresTheRecording expects this to give 33.333 ms per picture. The header
// duration is given in milliseconds.
Bytes RecordingWithRecords(int n, uint32_t mvhdSeconds = 3) {
    std::vector<Bytes> records(static_cast<size_t>(n), Record({}));
    return Recording(Gps0Payload(records), MoovWithStts(Stts({{90, 33333}}), mvhdSeconds * 1000));
}

class Engine : public ::testing::Test {
  protected:
    void SetUp() override {
        ops.Init(&ctx, nullptr);
        // Set after Init because calls made while Ready is 0 are refused.
        // PrefetchNullEmptiesTheReader and RateCodes check this at their ends.
        ctx.Ready = 1;
        ctx.MakePlayer = MakeStubPlayer;
    }
    // Shutdown returns 1 when called a second time, so tests that shut down themselves can still
    // pass through here.
    void TearDown() override { ops.Shutdown(&ctx); }

    // OpenMovie with the stub back-end, so the frame count is known.
    void Open(const TempFile& f) { ASSERT_EQ(ops.OpenMovie(&ctx, f.path().c_str()), 1); }

    const EngineOps& ops = GetEngineOps();
    EngineContext ctx;
};

TEST_F(Engine, InitSetsTheStartingState) {
    EXPECT_EQ(ctx.RateCode, 1);
    EXPECT_EQ(ctx.PlayState, MovieState::kClosed);
    EXPECT_EQ(ctx.FileMutexName, "hFileMutex");
    EXPECT_EQ(ctx.CacheMutexName, "hCacheFileMutex");
    // The current and prefetch readers share the one global scan mutex. The reader holding the
    // loaded track has none.
    EXPECT_EQ(ctx.Track.ScanMutex, &FindMutex());
    EXPECT_EQ(ctx.Prefetch.ScanMutex, &FindMutex());
    EXPECT_EQ(ctx.LoadedTrack.ScanMutex, nullptr);
}

TEST_F(Engine, InitTwiceLeavesOneLiveSet) {
    std::recursive_mutex* firstFile = ctx.FileMutex.get();
    // These fields are dirtied so the second Init has to reset them. Otherwise the checks below
    // would pass trivially.
    ctx.RateCode = 4;
    ctx.Prefetch.Path = "/somewhere";
    ASSERT_EQ(ops.Init(&ctx, nullptr), 1);
    ASSERT_TRUE(ctx.FileMutex);
    ASSERT_TRUE(ctx.CacheMutex);
    EXPECT_EQ(ctx.RateCode, 1);
    EXPECT_EQ(ctx.Prefetch.Path, "");
    // The new mutexes work (a stale one would be destroyed memory under the sanitizers).
    std::lock_guard a(*ctx.FileMutex);
    std::lock_guard b(*ctx.CacheMutex);
    (void)firstFile;
}

TEST_F(Engine, ShutdownClosesEverything) {
    ops.Shutdown(&ctx);
    // After Shutdown both mutexes are released, the names are cleared and the current reader no
    // longer points at the scan mutex.
    EXPECT_FALSE(ctx.FileMutex);
    EXPECT_FALSE(ctx.CacheMutex);
    EXPECT_EQ(ctx.FileMutexName, "");
    EXPECT_EQ(ctx.Track.ScanMutex, nullptr);
    EXPECT_EQ(ops.Shutdown(&ctx), 1);  // twice is harmless
}

TEST_F(Engine, TableSlotsInOrder) {
    // The table's fixed slots return constant values. SetHardwareDecode stores the flag and hands
    // back the context pointer. GetPosition is -1 with no movie.
    EXPECT_EQ(ops.Reserved8(&ctx), 1);
    EXPECT_EQ(ops.Reserved14(&ctx), 0);
    EXPECT_EQ(ops.Reserved39(&ctx), 1);
    EXPECT_EQ(ops.SetHardwareDecode(&ctx, 1), &ctx);
    EXPECT_EQ(ctx.HardwareDecode, 1);
    EXPECT_EQ(ops.GetPosition(&ctx), -1);
    EXPECT_EQ(ops.GetFrameCount(&ctx), 0);  // no movie open
    // View slots fail without a presenter.
    EXPECT_EQ(ops.DragView(&ctx, 1, 1, 1), 0);
    EXPECT_EQ(ops.FlipView(&ctx), 0);
}

TEST_F(Engine, OpenMovieMeasuresTheRecording) {
    TempFile f(RecordingWithRecords(3));
    Open(f);
    // A successful open leaves the movie stopped, not playing. The picture duration is copied both
    // to the context and to the reader that will hold the loaded track.
    EXPECT_EQ(ctx.PlayState, MovieState::kStopped);
    EXPECT_FLOAT_EQ(ctx.FrameDurationMs, 33.333f);
    EXPECT_FLOAT_EQ(ctx.LoadedTrack.FrameDurationMs, 33.333f);
    EXPECT_EQ(ops.GetFrameCount(&ctx), 90);  // the pictures the track lists
    EXPECT_FLOAT_EQ(ops.GetFrameDuration(&ctx), 33.333f);
    // Track was the scratch reader and is left empty.
    EXPECT_EQ(ctx.Track.Path, "");
    EXPECT_FALSE(ctx.Track.File.IsOpen());
    EXPECT_EQ(ops.CloseMovie(&ctx), 1);
    EXPECT_EQ(ctx.PlayState, MovieState::kClosed);
}

TEST_F(Engine, ShortMoviesOpenOnlyAtFifteenMilliseconds) {
    // Each movie has 30 pictures of the given tick length and a header duration in milliseconds.
    auto movie = [](uint32_t milliseconds, uint32_t delta) {
        return Recording(Gps0Payload({}), MoovWithStts(Stts({{30, delta}}), milliseconds));
    };
    TempFile oneSecond33(movie(1000, 33333));
    // A 1000 ms header with 33.333 ms pictures is refused. The refusal table below names the
    // reason "shorter than 1.5 seconds".
    EXPECT_EQ(ops.OpenMovie(&ctx, oneSecond33.path().c_str()), 0);
    EXPECT_EQ(ctx.PlayState, MovieState::kClosed);
    TempFile oneSecond15(movie(1000, 15000));
    // The same 1000 ms length opens when its pictures last 15 ms.
    EXPECT_EQ(ops.OpenMovie(&ctx, oneSecond15.path().c_str()), 1);
    TempFile twoSeconds(movie(1600, 33333));
    // A 1600 ms header clears the 1.5 second limit at the usual picture length.
    EXPECT_EQ(ops.OpenMovie(&ctx, twoSeconds.path().c_str()), 1);
    TempFile notMp4(Text(std::string(300, 'x')));
    EXPECT_EQ(ops.OpenMovie(&ctx, notMp4.path().c_str()), 0);
}

TEST_F(Engine, AFileWithoutPicturesIsRefusedWithItsReason) {
    const Bytes mvhd = Box("mvhd", Mvhd(1000, 5000));
    const Bytes sound = VideoTrak(Box("stts", Stts({{100, 1024}})), 48000, "soun");
    struct Case {
        Bytes bytes;
        std::string reason;
        VideoProblem problem;
    } cases[] = {
        {Bytes(), "the file is empty", VideoProblem::kEmpty},
        {Recording(Gps0Payload({}), Box("moov", mvhd)), "the file has no video track",
         VideoProblem::kNoVideo},
        {Recording(Gps0Payload({}), Box("moov", Cat({mvhd, sound}))), "the file has no video track",
         VideoProblem::kNoVideo},
        {Recording(Gps0Payload({}), Box("moov", Cat({mvhd, Box("mvex", Bytes(8, 0))}))),
         "the file is a fragmented MP4, which this viewer does not play",
         VideoProblem::kFragmented},
        {Cat({Box("ftyp", Text("isom0000")), Box("mdat", Bytes(100, 0))}),
         "the file has no movie header (moov): it was cut short while recording",
         VideoProblem::kCut},
        {Text(std::string(300, 'x')), "the file is not an MP4 or MOV file", VideoProblem::kNotMp4},
        // A phone's still picture: a HEIF brand and its items, no movie. Not a cut recording.
        {Cat({Box("ftyp", Text("heic0000mif1heic")), Box("meta", Bytes(24, 0)),
              Box("mdat", Bytes(100, 0))}),
         "the file is a still image (HEIF or AVIF), not a video", VideoProblem::kStillImage},
        {Cat({Box("ftyp", Text("isom0000")), Box("meta", Bytes(24, 0))}),
         "the file is a still image (HEIF or AVIF), not a video", VideoProblem::kStillImage},
        {Cat({Box("ftyp", Text("isom0000")), Box("free", Bytes(24, 0))}),
         "the file has neither a movie header (moov) nor media data", VideoProblem::kDamaged},
        {Recording(Gps0Payload({}), MoovWithStts(Stts({{30, 33333}}), 1000)),
         "the recording is shorter than 1.5 seconds", VideoProblem::kTooShort},
    };
    // Every case must fail with 0, leave its reason text and problem code in the context, and keep
    // the movie closed.
    for (const Case& c : cases) {
        TempFile f(c.bytes);
        EXPECT_EQ(ops.OpenMovie(&ctx, f.path().c_str()), 0);
        EXPECT_EQ(ctx.OpenError, c.reason);
        EXPECT_EQ(ctx.OpenProblem, c.problem) << c.reason;
        EXPECT_EQ(ctx.PlayState, MovieState::kClosed);
    }
    // The first track need not be the video: the pictures are the video track's.
    TempFile soundFirst(
        Recording(Gps0Payload({}),
                  Box("moov", Cat({mvhd, sound, VideoTrak(Box("stts", Stts({{75, 40000}})))}))));
    // The sound track comes before the video track here. The count of 75 and the 40 ms duration
    // can only come from the video track's table.
    EXPECT_EQ(ops.OpenMovie(&ctx, soundFirst.path().c_str()), 1);
    EXPECT_EQ(ctx.OpenError, "");
    EXPECT_EQ(ctx.OpenProblem, VideoProblem::kNone);
    EXPECT_EQ(ops.GetFrameCount(&ctx), 75);
    EXPECT_FLOAT_EQ(ops.GetFrameDuration(&ctx), 40.0f);
}

TEST_F(Engine, OpenMovieWithoutABackEndFails) {
    ctx.MakePlayer = nullptr;
    TempFile f(RecordingWithRecords(3));
    // With no factory there is no back-end to open with, so the open fails and the state stays
    // closed.
    EXPECT_EQ(ops.OpenMovie(&ctx, f.path().c_str()), 0);
    EXPECT_EQ(ctx.PlayState, MovieState::kClosed);
}

TEST_F(Engine, LoadTrackParsesAndIndexesThenPublishes) {
    TempFile f(RecordingWithRecords(30));
    Open(f);
    // Loading builds one G sample per record (30) and one index entry per picture (90). The
    // current reader keeps the path, but nothing is published yet.
    ASSERT_EQ(ops.LoadTrack(&ctx, f.path().c_str()), 1);
    EXPECT_EQ(ctx.LoadedTrack.GSamples.size(), 30u);
    EXPECT_EQ(ctx.LoadedTrack.FrameIndex.size(), 90u);
    EXPECT_EQ(ctx.Track.Path, f.path());
    EXPECT_EQ(engine::PublishedRecording(&ctx), nullptr);
    // Publishing moves the samples from the loaded reader into the current one and leaves the
    // loaded reader empty.
    EXPECT_TRUE(engine::PublishTrack(&ctx));
    EXPECT_EQ(ctx.Track.GpsSamples.size(), 30u);
    EXPECT_TRUE(ctx.LoadedTrack.GpsSamples.empty());
    // The views' snapshot: the published track with each G sample classified once.
    const RecordingData shown = engine::PublishedRecording(&ctx);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->path, f.path());
    EXPECT_EQ(shown->gps.size(), 30u);
    EXPECT_EQ(shown->frameIndex, ctx.Track.FrameIndex);
    ASSERT_EQ(shown->classes.size(), shown->g.size());
    // Each class in the snapshot equals a fresh classification of the same sample with the
    // snapshot's gate.
    EXPECT_EQ(shown->classes[4], ClassifySample(shown->g[4], shown->gate));
    EXPECT_EQ(shown->FixOf(shown->SampleAt(0)), &shown->gps[0]);
    // Frames run from 0 to 89, so frame 90 has no sample.
    EXPECT_EQ(shown->SampleAt(90), nullptr);
    // Unloading clears the current reader's samples and path, and withdraws the published
    // snapshot.
    EXPECT_EQ(ops.UnloadTrack(&ctx), 1);
    EXPECT_TRUE(ctx.Track.GpsSamples.empty());
    EXPECT_EQ(ctx.Track.Path, "");
    EXPECT_EQ(engine::PublishedRecording(&ctx), nullptr);
    // What a view kept stays as it was after the engine let go of the track.
    EXPECT_EQ(shown->gps.size(), 30u);
    ops.Shutdown(&ctx);
    // Shutdown after an unload must not bring a snapshot back.
    EXPECT_EQ(engine::PublishedRecording(&ctx), nullptr);
}

TEST_F(Engine, TrackWithoutGpsRecordsLoadsButPublishesNothing) {
    TempFile f(RecordingWithRecords(0));
    Open(f);
    // With zero records the parse still succeeds, so the load returns 1. There is nothing to
    // publish, so PublishTrack returns false.
    ASSERT_EQ(ops.LoadTrack(&ctx, f.path().c_str()), 1);
    EXPECT_FALSE(engine::PublishTrack(&ctx));
}

TEST_F(Engine, LoadTrackNeedsAFrameCount) {
    TempFile f(RecordingWithRecords(5));
    // No movie open: no frame count, so the per-frame index cannot be built.
    EXPECT_EQ(ops.LoadTrack(&ctx, f.path().c_str()), 0);
}

TEST_F(Engine, LoadTrackTakesAFinishedPrefetchWithoutReopening) {
    auto f = std::make_unique<TempFile>(RecordingWithRecords(12));
    const std::string path = f->path();
    Open(*f);
    // PrefetchTrack returns only after its load completes, so Loaded already reads 1 on the next
    // line.
    ASSERT_TRUE(engine::PrefetchTrack(&ctx, path.c_str()));
    EXPECT_EQ(ctx.Prefetch.Loaded.load(), 1);
    // The file is gone: only the prefetched data can make this succeed.
    f.reset();
    ASSERT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(ops.LoadTrack(&ctx, path.c_str()), 1);
    EXPECT_EQ(ctx.LoadedTrack.GSamples.size(), 12u);
    // Taking the prefetched data empties the prefetch reader and clears its path, so the same data
    // cannot be taken twice.
    EXPECT_TRUE(ctx.Prefetch.GSamples.empty());
    EXPECT_EQ(ctx.Prefetch.Path, "");
}

TEST_F(Engine, LoadTrackOfAnotherPathCancelsARunningPrefetch) {
    TempFile wanted(RecordingWithRecords(7));
    TempFile stale(RecordingWithRecords(3));
    Open(wanted);

    // Hold the shared scan lock so the prefetch stops at its first scan step.
    std::unique_lock scans(FindMutex());
    // Starts true so that a false result can only come from the prefetch being cancelled.
    bool prefetchResult = true;
    std::thread prefetcher(
        [&] { prefetchResult = engine::PrefetchTrack(&ctx, stale.path().c_str()); });
    // Waits until the prefetch has marked itself busy. The later load request must meet a prefetch
    // that is running, not one still to start.
    EXPECT_TRUE(test::WaitUntil([&] { return ctx.Prefetch.Busy.load() != 0; }));
    int loadResult = 0;
    // Runs on its own thread so that this thread stays free to release the scan lock once the
    // cancel flag is seen.
    std::thread loader([&] { loadResult = ops.LoadTrack(&ctx, wanted.path().c_str()); });
    EXPECT_TRUE(test::WaitUntil([&] { return ctx.Prefetch.Cancel.load() != 0; }));
    // The lock is released only after Cancel is raised. The blocked prefetch therefore sees the
    // cancel at its first scan step.
    scans.unlock();
    prefetcher.join();
    loader.join();

    EXPECT_FALSE(prefetchResult);
    EXPECT_EQ(loadResult, 1);
    EXPECT_EQ(ctx.LoadedTrack.GSamples.size(), 7u);
    // After the cancel, the prefetch's loaded, cancel and busy flags are all back at 0, ready for
    // the next request.
    EXPECT_EQ(ctx.Prefetch.Loaded.load(), 0);
    EXPECT_EQ(ctx.Prefetch.Cancel.load(), 0);
    EXPECT_EQ(ctx.Prefetch.Busy.load(), 0);
}

TEST_F(Engine, PrefetchNullEmptiesTheReader) {
    TempFile f(RecordingWithRecords(4));
    ASSERT_TRUE(engine::PrefetchTrack(&ctx, f.path().c_str()));
    EXPECT_EQ(ctx.Prefetch.RequestedPath, f.path());
    // A null path clears the requested path, the loaded path, the samples and the loaded flag, and
    // counts as success.
    EXPECT_TRUE(engine::PrefetchTrack(&ctx, nullptr));
    EXPECT_EQ(ctx.Prefetch.RequestedPath, "");
    EXPECT_EQ(ctx.Prefetch.Path, "");
    EXPECT_TRUE(ctx.Prefetch.GSamples.empty());
    EXPECT_EQ(ctx.Prefetch.Loaded.load(), 0);
    ctx.Ready = 0;
    // With Ready at 0 even the null request is refused.
    EXPECT_FALSE(engine::PrefetchTrack(&ctx, nullptr));
}

TEST_F(Engine, ConcurrentPrefetchesAndLoadsStayConsistent) {
    TempFile a(RecordingWithRecords(5));
    TempFile b(RecordingWithRecords(9));
    Open(a);
    std::atomic<bool> stop{false};
    // Two threads prefetch the two files without pause while the main thread alternates loads.
    // Each load must end with its own file's count of 5 or 9, never the other file's samples.
    std::thread p1([&] {
        while (!stop)
            engine::PrefetchTrack(&ctx, a.path().c_str());
    });
    std::thread p2([&] {
        while (!stop)
            engine::PrefetchTrack(&ctx, b.path().c_str());
    });
    for (int i = 0; i < 40; ++i) {
        const bool first = i % 2 == 0;
        ASSERT_EQ(ops.LoadTrack(&ctx, (first ? a : b).path().c_str()), 1);
        EXPECT_EQ(ctx.LoadedTrack.GSamples.size(), first ? 5u : 9u);
    }
    stop = true;
    p1.join();
    p2.join();
}

TEST_F(Engine, RateCodes) {
    TempFile f(RecordingWithRecords(3));
    Open(f);
    auto* player = static_cast<StubPlayer*>(ctx.Player.get());
    ops.SetVolume(&ctx, 40000);
    EXPECT_EQ(player->volume, 40000);

    // Not playing: both directions give 1. Not ready: 0.
    EXPECT_EQ(engine::NextRateCode(&ctx, 1), 1);
    ctx.PlayState = MovieState::kPlaying;
    // While playing, stepping down from x1 gives -1.
    EXPECT_EQ(engine::NextRateCode(&ctx, 0), -1);
    // Without reverse play, -1 from x1 becomes x0.5 with code -2, muted.
    ASSERT_EQ(ops.SetRate(&ctx, -1), 1);
    EXPECT_EQ(ctx.RateCode, -2);
    EXPECT_EQ(player->rate, 0.5f);
    EXPECT_EQ(player->volume, 0);
    EXPECT_EQ(engine::NextRateCode(&ctx, 0), -4);  // on to x1/4, where the ladder stops
    EXPECT_EQ(engine::NextRateCode(&ctx, 1), 1);
    ASSERT_EQ(ops.SetRate(&ctx, -4), 1);
    EXPECT_EQ(player->rate, 0.25f);
    EXPECT_EQ(engine::NextRateCode(&ctx, 0), -4);
    EXPECT_EQ(engine::NextRateCode(&ctx, 1), -2);
    ASSERT_EQ(ops.SetRate(&ctx, -2), 1);
    ops.SetRate(&ctx, -1);  // from -2 back to x1
    EXPECT_EQ(ctx.RateCode, 1);
    EXPECT_EQ(player->rate, 1.0f);
    EXPECT_EQ(player->volume, 40000);
    // At x4 stepping up stays at 4 and stepping down gives 2.
    ops.SetRate(&ctx, 4);
    EXPECT_EQ(player->rate, 4.0f);
    EXPECT_EQ(engine::NextRateCode(&ctx, 1), 4);
    EXPECT_EQ(engine::NextRateCode(&ctx, 0), 2);
    // A code outside the ladder resets an upward step to 1.
    ctx.RateCode = 7;
    EXPECT_EQ(engine::NextRateCode(&ctx, 1), 1);
    ctx.Ready = 0;
    EXPECT_EQ(engine::NextRateCode(&ctx, 1), 0);

    // Without reverse play, code -4 maps to a quarter speed forwards. With reverse play it maps to
    // -4. Code 3, which is off the ladder, maps to 1.
    EXPECT_EQ(engine::RateForCode(-4, false), 0.25f);
    EXPECT_EQ(engine::RateForCode(-4, true), -4.0f);
    EXPECT_EQ(engine::RateForCode(3, true), 1.0f);
}

TEST_F(Engine, CameraInfoAndAllTracks) {
    // The first file holds two records and a camera block in mode 'D'. The second holds three
    // records, so the route has five points.
    TempFile a(Recording(Gps0Payload({Record({}), Record({})}, -1, CameraBlock('D'))));
    TempFile b(RecordingWithRecords(3));
    CameraInfo info;
    EXPECT_EQ(engine::ReadCameraInfo(&ctx, &info, a.path().c_str()), 1);
    EXPECT_EQ(info.Mode, 'D');

    RecordingList list(2);
    list[0].Path = a.path();
    list[1].Path = b.path();
    ASSERT_TRUE(engine::CollectAllTracks(&ctx, list));
    const auto route = engine::ListRoute(&ctx);
    ASSERT_EQ(route->size(), 5u);
    // The third point is the second file's first record: indexes start again at 0 in each file.
    EXPECT_EQ((*route)[2].Index, 0);
    // An empty list succeeds and leaves an empty route.
    EXPECT_TRUE(engine::CollectAllTracks(&ctx, {}));
    EXPECT_TRUE(engine::ListRoute(&ctx)->empty());
    EXPECT_EQ(route->size(), 5u);  // replaced, not changed under the map that holds it
    // One unreadable file makes the whole collection fail.
    list[1].Path = "/nonexistent";
    EXPECT_FALSE(engine::CollectAllTracks(&ctx, list));
}

TEST_F(Engine, ContentTestSlot) {
    TempFile good(RecordingWithRecords(1));
    TempFile bad(Text(std::string(400, 'x')));
    EXPECT_EQ(ops.IsRecordingFile(&ctx, good.path().c_str()), 1);
    // 400 bytes of text have neither the tail marker nor "ftyp", so the content test answers 0.
    EXPECT_EQ(ops.IsRecordingFile(&ctx, bad.path().c_str()), 0);
}

}  // namespace
}  // namespace tavrilo

namespace tavrilo {
namespace {

// A back-end with a display whose every call writes its fields: a call that reached it without
// the file lock while another thread closed it would be a race (and a use after free).
class ThreadedPlayer : public StubPlayer {
  public:
    int Start() override { return ++calls, 0; }
    int Pause() override { return ++calls, 0; }
    int SeekTo(int64_t t) override { return position = t, 0; }
    // Reads one past the last position sought.
    std::optional<int64_t> ClockTime() override { return position + 1; }
    bool HasVideoDisplay() const override { return true; }
    bool NativeVideoSize(int32_t* w, int32_t* h) const override {
        *w = *h = 64;
        return true;
    }
    bool Repaint() override { return ++calls, true; }
    bool SetVideoRect(const PictureRect& r, bool) override { return rect = r, true; }
    int DragView(float, float, float) override { return ++calls, 1; }
    bool SaveCurrentImage(const std::string&, int32_t, int32_t) override { return ++calls, true; }
    int calls = 0;
    int64_t position = 0;
    PictureRect rect;
};

std::unique_ptr<PlayerBackend> MakeThreadedPlayer(EngineContext&) {
    return std::make_unique<ThreadedPlayer>();
}

class ThreadedWindow : public MessageTarget {
  public:
    void PostAppMessage(uint32_t, intptr_t, intptr_t) override {}
    // The window is 320 x 240, so the zoom centre 160, 120 used below is its middle.
    bool ClientSize(int32_t* w, int32_t* h) const override {
        *w = 320;
        *h = 240;
        return true;
    }
};

TEST(EngineThreads, WindowCallsWhileOtherThreadsOpenCloseLoadAndPrefetch) {
    EngineContext ctx;
    ThreadedWindow window;
    const EngineOps& ops = GetEngineOps();
    ops.Init(&ctx, &window);
    ctx.Ready = 1;
    ctx.MakePlayer = MakeThreadedPlayer;
    TempFile a(RecordingWithRecords(6));
    TempFile b(RecordingWithRecords(9));
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    // The opening thread of the main window: open, load, close, over and over.
    std::thread opener([&] {
        // Alternates the two files over 200 rounds. Loading and publishing happen only after a
        // successful open.
        for (int i = 0; i < 200; ++i) {
            const TempFile& f = i % 2 ? a : b;
            if (ops.OpenMovie(&ctx, f.path().c_str()) == 1) {
                ++opened;
                ops.LoadTrack(&ctx, f.path().c_str());
                engine::PublishTrack(&ctx);
            }
            // Unload and close run every round, including after a failed open, so the other
            // threads also meet a closed engine.
            ops.UnloadTrack(&ctx);
            ops.CloseMovie(&ctx);
        }
        // Ends the window loop and the prefetch loop once the opener is done.
        stop = true;
    });
    // The prefetch thread of the next recording.
    std::thread prefetcher([&] {
        for (int i = 0; !stop; ++i) {
            engine::PrefetchTrack(&ctx, (i % 2 ? b : a).path().c_str());
        }
    });
    // The window thread: everything the controls and the views call.
    int answered = 0;
    // Results are ignored except the video size, whose count also picks the rate of 2 or 1 for the
    // next round.
    while (!stop) {
        ops.SetRate(&ctx, answered % 3 ? 2 : 1);
        ops.SetVolume(&ctx, 30000);
        engine::NextRateCode(&ctx, 1);
        ops.Play(&ctx);
        ops.GetPosition(&ctx);
        ops.SeekFrame(&ctx, 10);
        int32_t w = 0, h = 0;
        answered += ops.GetVideoSize(&ctx, &w, &h);
        ops.SetZoom(&ctx, 160, 120, 0, 0, 1.5f, 1);
        ops.SetAspectMode(&ctx, 1);
        ops.DragView(&ctx, 0.1f, 0.0f, 1.0f);
        ops.Repaint(&ctx);
        // The snapshot path lies in a directory that does not exist.
        ops.SaveSnapshot(&ctx, "/nonexistent/still.jpg");
        ops.GetFrameDuration(&ctx);
        ops.Pause(&ctx);
        std::lock_guard lock(*ctx.FileMutex);  // as the views read the published track
        (void)ctx.Track.GSamples.size();
    }
    opener.join();
    prefetcher.join();
    // At least one open must have succeeded for the test to prove anything. The opener's final
    // CloseMovie leaves the engine closed.
    EXPECT_GT(opened.load(), 0);
    EXPECT_EQ(ctx.PlayState, MovieState::kClosed);
    ops.Shutdown(&ctx);
}

}  // namespace
}  // namespace tavrilo
