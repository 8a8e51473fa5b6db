#pragma once
// A time range of one or more consecutive recordings drawn through the projection model as an
// ordinary video: each picture of the clip shows the recording's picture of its time in the
// view the model holds (mode, orientation, pans, zoom), at the clip's size.
//
// Thread: the one the drawing engine was initialised on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recordings/frame_times.h"
#include "video/output/clip_encoder.h"
#include "video/render/present_engine.h"

namespace tavrilo {

struct ClipRequest {
    // Consecutive recordings; their pictures make one timeline in this order.
    std::vector<std::string> inputs;
    // The range in seconds from the first recording's start; `to` past the end stops there.
    double fromSeconds = 0;
    double toSeconds = 0;
    int width = 1280, height = 720;
    std::string output;
    // The recordings' sound, cut to the range, as AAC (when any recording has sound).
    bool sound = true;
    // Draws over each picture before it is encoded (the data overlay): the picture, the
    // recording (an index into `inputs`) and its picture shown.
    std::function<void(QImage& picture, size_t recording, int64_t frame)> decorate;
};

struct ClipOutcome {
    bool ok = false;
    bool cancelled = false;
    int64_t frames = 0;  // pictures written
    double rate = 0;     // pictures a second
    std::string error;
};

// Sees each picture written (done, total); returns false to cancel the export.
using ClipProgress = std::function<bool(int64_t done, int64_t total)>;

// The clip's picture count and rate for a range of recordings with these picture times: the
// first recording's mean rate, over the range cut to the timeline's end.
struct ClipTiming {
    double rate = 0;
    int64_t frames = 0;
};
ClipTiming TimeClip(const std::vector<FrameTimes>& recordings, double fromSeconds,
                    double toSeconds);

// Writes the clip. Nothing is left at `output` unless the result is ok.
ClipOutcome ExportClip(const ClipRequest& request, GLPresentEngine& engine,
                       const ClipProgress& progress);

}  // namespace tavrilo
