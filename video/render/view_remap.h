#pragma once
// Draws a decoded picture through a view map straight into 8-bit planar 4:2:0 planes: each
// output pixel samples the picture bilinearly where the map says, luma at full and chroma at
// half resolution, with the sample values the picture has (its range and colours kept).
// Pixels the view shows no picture at are black. Rows can be drawn in parts on several threads.

#include <array>
#include <cstdint>

#include "video/frames/video_frame.h"
#include "video/frames/yuv_picture.h"
#include "video/render/view_map.h"

namespace tavrilo {

// Draws output rows [rowFrom, rowTo) (even, except the picture's last) of `map`'s size.
void RemapPicture(const ViewMap& map, const VideoFrame& picture, const YuvPlanes& out, int rowFrom,
                  int rowTo);

}  // namespace tavrilo
