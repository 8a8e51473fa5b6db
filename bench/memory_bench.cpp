// The viewer's main window playing a card in real time: the recording it opens first plays at
// x1 for SECONDS from its first frame, then the process's peak resident memory (from its
// start) is printed with the frames shown and late. KEPT_MB, when given, is written to the
// window's settings as the bound of the frames kept while playing.
//
// Usage: memory_bench CARD_DIR SECONDS [KEPT_MB]

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/window_bench.h"
#include "files/c_filer_container_dlg.h"
#include "platform/settings.h"
#include "tests/support/process_status.h"
#include "ui/main/c_quovel_dlg.h"
#include "ui/main/window_process.h"
#include "video/present/ffmpeg_backend.h"
#include "video/present/frame_presenter.h"

using namespace tavrilo;

int main(int argc, char** argv) {
    PrepareWindowProcess();
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: memory_bench CARD_DIR SECONDS [KEPT_MB]\n");
        return 2;
    }
    const int seconds = std::max(1, std::atoi(argv[2]));
    const MainWindowOptions o = bench::CardWindowOptions(argv[1], "memory-bench");
    Settings settings(o.startFolder);
    settings.WriteSetting("DECODE", "KEPT_MB", argc > 3 ? argv[3] : "");
    CquovelDlg window(o);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    EngineContext& ctx = window.engine();
    if (!bench::WaitFor(
            [&] { return window.flow().loaded() && ctx.PlayState == MovieState::kStopped; })) {
        std::fprintf(stderr, "memory_bench: the first recording did not open\n");
        return 1;
    }
    auto* access = dynamic_cast<FfmpegPlayerAccess*>(ctx.Player.get());
    const int64_t shown0 = access->presenter().framesPresented();
    const int64_t late0 = access->presenter().framesLate();
    // Waiting at its first frame, the frames after it are decoded for steps (as in a pause).
    QTest::qWait(2000);
    const double waiting = static_cast<double>(test::ProcessStatus("VmRSS")) / 1024.0;
    QTest::keyClick(&window, Qt::Key_Space);
    QTest::qWait(seconds * 1000);
    std::printf(
        "  main window: %.1f MiB waiting at the first frame, then %d s at x1: peak %.1f MiB (now "
        "%.1f), %lld frames shown, %lld late\n",
        waiting, seconds, static_cast<double>(test::ProcessStatus("VmHWM")) / 1024.0,
        static_cast<double>(test::ProcessStatus("VmRSS")) / 1024.0,
        static_cast<long long>(access->presenter().framesPresented() - shown0),
        static_cast<long long>(access->presenter().framesLate() - late0));
    window.ShutDown();
    return 0;
}
