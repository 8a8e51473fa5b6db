#pragma once
// A time range of one or more consecutive recordings drawn through the projection model as an
// ordinary video: each picture of the clip shows the recording's picture of its time in the
// view the model holds (mode, orientation, pans, zoom), at the clip's size. The pictures are
// drawn on the CPU straight from the decoded planes into the encoder's (view_remap.h), as
// OpenGL would draw the view; the engine's model only holds the view.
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
    // When set, the range instead: from this picture of the first recording to this one of the
    // last, both included (as marked in the viewer).
    int64_t firstFrame = -1, lastFrame = -1;
    int width = 1280, height = 720;
    std::string output;
    // The recordings' sound, cut to the range, as AAC (when any recording has sound).
    bool sound = true;
    // Draws over each picture before it is encoded (the data overlay): on a transparent
    // picture of the clip's size laid over the drawn one, the recording (an index into
    // `inputs`) and its picture shown.
    std::function<void(QImage& picture, size_t recording, int64_t frame)> decorate;
    // Sets the view up for each picture before it is drawn (a kept path of the sphere view):
    // the model, the recording (an index into `inputs`) and its picture.
    std::function<void(CSphereModel& model, size_t recording, int64_t frame)> beforeDraw;
    // The bytes free for the user in a folder; the file system's word when not given (an
    // unknown figure does not stop the export, as it does not stop the joiner).
    std::function<uint64_t(const std::string& folder)> freeSpace;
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

// The range in seconds from picture `first` of the first recording to picture `last` of the
// last one, both included; false when either is not a picture of its recording.
bool RangeOfPictures(const std::vector<FrameTimes>& recordings, int64_t first, int64_t last,
                     double* fromSeconds, double* toSeconds);

// A generous bound on a clip's bytes: 0.2 bits a pixel of each picture (x264's constant
// quality of 20 stays well below it on camera pictures), 128 kbit/s of sound and 1 MiB for the
// file's tables.
uint64_t ClipBytesBound(const ClipTiming& timing, int width, int height);

// Writes the clip. Nothing is left at `output` unless the result is ok.
ClipOutcome ExportClip(const ClipRequest& request, GLPresentEngine& engine,
                       const ClipProgress& progress);

}  // namespace tavrilo
