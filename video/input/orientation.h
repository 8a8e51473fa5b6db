#pragma once
// How a track asks for its pictures to be shown: its display matrix (a phone's portrait clip
// turned by 90 degrees, a mirrored front camera), honoured as FFmpeg's players honour it.
// Quarter turns and mirrors are applied to the decoded planes, so that every consumer (the
// window, the still, the export, `render`) gets the picture upright; other matrices (the
// recorder's identity, odd angles) leave the picture as it is.

#include <array>
#include <cstdint>

#include "video/frames/video_frame.h"
#include "video/input/ffmpeg_handles.h"

namespace tavrilo {

// A picture-to-display mapping of whole quarter turns and mirrors: display point (X, Y) =
// (a x + c y, b x + d y) before moving it into the picture's corner, as FFmpeg's display
// matrix is written.
struct Orientation {
    int a = 1, b = 0, c = 0, d = 1;

    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    // Width and height trade places.
    bool swapsSides() const { return a == 0; }
    bool operator==(const Orientation&) const = default;
};

// The stream's display matrix as an orientation; the identity when it has none or it is not
// made of quarter turns and mirrors.
Orientation OrientationOf(const AVStream* stream);

// The picture size as shown.
void OrientedSize(const Orientation& o, int* width, int* height);

// `frame` (8-bit 4:2:0) turned and mirrored as `o` says, into new planes; the frame itself
// when `o` is the identity.
VideoFrame Orient(const VideoFrame& frame, const Orientation& o);

}  // namespace tavrilo
