// A long session in the real main window: it plays through a card with the continuing flow
// (the play button pressed again when a recording waits at its first frame) while a script
// changes the rate, seeks, and switches the view every few seconds. Each minute it prints the
// resident memory, the threads and the open file descriptors; at the end, the memory against
// where it stood after the first recording.
//
// Usage: soak_bench CARD_DIR MINUTES

#include <dirent.h>
#include <malloc.h>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "bench/window_bench.h"
#include "files/c_filer_container_dlg.h"
#include "tests/support/process_status.h"
#include "ui/main/c_quovel_dlg.h"
#include "ui/main/window_process.h"

using namespace tavrilo;

namespace {

using Clock = std::chrono::steady_clock;

int OpenFiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr) {
            ++n;
        }
        closedir(d);
    }
    return n - 3;  // ".", ".." and the listing's own
}

double Mib(long kib) {
    return static_cast<double>(kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareWindowProcess();
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: soak_bench CARD_DIR MINUTES\n");
        return 2;
    }
    const auto length = std::chrono::minutes(std::max(1, std::atoi(argv[2])));
    int messages = 0;
    const MainWindowOptions o = bench::CardWindowOptions(argv[1], "soak-bench", &messages);
    CquovelDlg window(o);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    const EngineOps& ops = GetEngineOps();
    EngineContext& ctx = window.engine();
    std::mt19937 random(7);
    const auto start = Clock::now();
    auto nextAction = start + std::chrono::seconds(5);
    auto nextReport = start + std::chrono::minutes(1);
    int action = 0, played = 0, lastIndex = -1;
    long afterFirst = -1;
    std::printf(
        "minute  resident MiB  heap used / free in arenas / mapped MiB  threads  files  "
        "recording  recordings played\n");
    while (Clock::now() - start < length) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const int index = window.flow().currentIndex();
        if (index != lastIndex && index >= 0) {
            if (lastIndex >= 0) {
                ++played;
                if (played == 1) {
                    afterFirst = test::ProcessStatus("VmRSS");
                }
            }
            lastIndex = index;
        }
        // The continuing flow: a recording that waits at its first frame is played.
        if (window.flow().loaded() && ctx.PlayState == MovieState::kStopped) {
            QTest::keyClick(&window, Qt::Key_Space);
        }
        if (Clock::now() >= nextAction && window.flow().loaded() &&
            ctx.PlayState == MovieState::kPlaying) {
            nextAction = Clock::now() + std::chrono::seconds(5);
            const int64_t frames = ops.GetFrameCount(&ctx);
            switch (action++ % 6) {
                case 0:
                    QTest::keyClick(&window, Qt::Key_Plus);  // faster
                    break;
                case 1:
                    QTest::keyClick(&window, Qt::Key_Minus);  // and back
                    break;
                case 2:
                    if (frames > 2) {  // a seek within the first two thirds
                        window.refresh().SeekTo(
                            std::uniform_int_distribution<int64_t>(0, frames * 2 / 3)(random));
                    }
                    break;
                case 3:
                    window.layout().SetProjection(2, false);
                    break;
                case 4:
                    window.layout().SetProjection(4, false);
                    break;
                case 5:
                    window.layout().SetProjection(3, false);
                    break;
            }
        }
        if (Clock::now() >= nextReport) {
            nextReport += std::chrono::minutes(1);
            const auto minute =
                std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - start).count();
            // Where the heap stands: what is in use, what the allocator holds free in its
            // arenas (grown by fragmentation, not returned), and what it mapped on its own.
            const struct mallinfo2 heap = mallinfo2();
            std::printf("%6lld  %12.1f  %14.1f / %6.1f / %6.1f  %7ld  %5d  %9d  %17d\n",
                        static_cast<long long>(minute), Mib(test::ProcessStatus("VmRSS")),
                        static_cast<double>(heap.uordblks) / 1048576.0,
                        static_cast<double>(heap.fordblks) / 1048576.0,
                        static_cast<double>(heap.hblkhd) / 1048576.0,
                        test::ProcessStatus("Threads"), OpenFiles(), index, played);
            std::fflush(stdout);
        }
    }
    const long end = test::ProcessStatus("VmRSS");
    std::printf("recordings played through: %d; messages: %d\n", played, messages);
    if (afterFirst > 0) {
        const double change =
            100.0 * static_cast<double>(end - afterFirst) / static_cast<double>(afterFirst);
        std::printf(
            "resident memory after the first recording %.1f MiB, at the end %.1f MiB "
            "(%+.1f %%; target within 10 %%)\n",
            Mib(afterFirst), Mib(end), change);
    } else {
        std::printf("the first recording never ended: no comparison\n");
    }
    return 0;
}
