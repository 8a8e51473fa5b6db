// The engine's whole opening of a recording on any bytes: the file written where the engine
// reads it, OpenMovie (the measuring pass over the mapped file, the player's opening: a stand-in
// here that opens anything), the track's prefetch and LoadTrack (which takes the prefetched
// records and builds the per-frame index), then the close, as the window does them.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine.h"

using namespace tavrilo;

namespace {

class StandInPlayer : public PlayerBackend {
  public:
    bool Open(const std::string&, const FrameTimes&) override { return true; }
    bool CanReverse() const override { return false; }
    void SetVolume(uint16_t) override {}
    bool SetRate(float, bool) override { return true; }
};

std::unique_ptr<PlayerBackend> MakeStandIn(EngineContext&) {
    return std::make_unique<StandInPlayer>();
}

// One file for the whole run, written anew for every input.
const std::string& InputPath() {
    static const std::string path =
        "/tmp/tavrilo-fuzz-engine-" + std::to_string(getpid()) + "/001_100000_A.MP4";
    static const bool made = [] {
        const std::string dir = path.substr(0, path.rfind('/'));
        return std::system(("mkdir -p " + dir).c_str()) == 0;
    }();
    (void)made;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    const EngineOps& ops = GetEngineOps();
    EngineContext ctx;
    ops.Init(&ctx, nullptr);
    ctx.Ready = 1;
    ctx.MakePlayer = MakeStandIn;
    if (ops.OpenMovie(&ctx, path.c_str()) == 1) {
        engine::PrefetchTrack(&ctx, path.c_str());
        ops.LoadTrack(&ctx, path.c_str());
        ops.GetFrameCount(&ctx);
        ops.CloseMovie(&ctx);
    }
    ops.Shutdown(&ctx);
    return 0;
}
