#pragma once
// What the export does to a picture drawn as 4:2:0 planes besides the view: the data overlay,
// painted in RGB with alpha, laid over it; and a change of colours, for a recording whose
// samples are in other colours than the clip's.

#include <QImage>

#include "video/frames/yuv_picture.h"

namespace tavrilo {

// Lays `overlay` (the picture's size, premultiplied ARGB, transparent where it paints nothing)
// over `picture` in the picture's colours: each luma sample mixed by its pixel's alpha, each
// chroma sample by the mean of its four pixels'.
void BlendOverlay(YuvPicture& picture, const QImage& overlay);

// Turns the samples of `picture` into BT.709 or BT.601, studio or full range.
void ConvertColours(YuvPicture& picture, bool bt709, bool fullRange);

}  // namespace tavrilo
