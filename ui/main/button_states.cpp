/*
 * Derives the enabled flags of the bar buttons and the pad from a snapshot of window and engine
 * state. It also computes the end margin, where frame counts at 29.1 fps are scaled to the
 * recording's frame duration.
 */
#include "ui/main/button_states.h"

namespace tavrilo {

std::array<bool, kButtonCount> ComputeButtonStates(const ButtonContext& c) {
    std::array<bool, kButtonCount> on{};
    if (c.busy) {
        // While busy, every slot is off, including the CSV slot 15.
        return on;
    }
    on[15] = c.csvAvailable;
    if (c.listSize == 0) {
        on[12] = true;  // only the source can be chosen
        return on;
    }
    const bool playing = c.playState == MovieState::kPlaying;
    const bool single = c.listSize == 1;
    // "先頭" as soon as there is a way back: playing, paused, or resting after a seek or a
    // step anywhere but at the start.
    on[0] = playing || c.playState == MovieState::kPaused || (c.loaded && c.position > 0);
    on[1] = !single && c.currentIndex > 0;
    on[2] = playing || c.loaded;
    // The rate codes are bounded at ±4, so slot 3 turns off at −4 and slot 4 at 4.
    on[3] = playing && c.rateCode > -4;  // down to x1/4
    on[4] = playing && c.rateCode < 4;
    on[5] = !single && c.currentIndex < c.listSize - 1;
    on[6] = c.loaded;
    on[7] = c.sourceKind == SourceKind::kCard;
    on[8] = c.loaded;
    on[9] = c.threeD && c.projection != 1;
    on[10] = c.threeD;
    // In projection 3 slot 11 follows 3D availability; otherwise it is on only in layout 0.
    on[11] = c.projection == 3 ? c.threeD : c.layout == 0;
    on[12] = true;
    on[13] = c.sourceKind != SourceKind::kFile;
    on[14] = true;
    return on;
}

std::array<bool, 5> PadButtonStates(int projection, bool busy) {
    if (busy || (projection != 3 && projection != 4)) {
        return {};
    }
    // In the panorama only left and right are on.
    return projection == 3 ? std::array<bool, 5>{true, true, true, true, true}
                           : std::array<bool, 5>{false, true, true, false, false};
}

int MarginFramesAtRate(int rateCode) {
    return rateCode == 2 ? 40 : rateCode == 4 ? 80 : 20;
}

int64_t EndMarginFrames(int rateCode, float frameDurationMs) {
    if (frameDurationMs <= 0) {
        // A frame duration of zero or less gives no margin, and this also avoids dividing by zero.
        return 0;
    }
    // For example, rate code 4 with 16.67 ms frames gives 80000 / 29.1 / 16.67 ≈ 164.9, truncated
    // to 164 frames.
    return static_cast<int64_t>(MarginFramesAtRate(rateCode) * 1000.0 / 29.1 / frameDurationMs);
}

bool WithinEndMargin(const MarginContext& c) {
    if (!c.loaded || c.playState != MovieState::kPlaying || c.frameCount <= 0) {
        return false;
    }
    // The margin is reached once the frame shown plus the margin meets or passes the frame count.
    return c.position + EndMarginFrames(c.rateCode, c.frameDurationMs) >= c.frameCount;
}

}  // namespace tavrilo
