#include "video/render/view_remap.h"

#include <algorithm>
#include <cmath>

namespace tavrilo {
namespace {

// The plane's value at (x, y) in sample positions (sample centres on whole numbers), bilinear
// between the four around it, the edges repeated beyond the plane, as a texture clamped to its
// edge is sampled.
inline uint8_t Sample(const uint8_t* plane, int stride, int width, int height, float x, float y) {
    x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const int fx = static_cast<int>((x - static_cast<float>(x0)) * 256.0f);
    const int fy = static_cast<int>((y - static_cast<float>(y0)) * 256.0f);
    const uint8_t* r0 = plane + static_cast<ptrdiff_t>(y0) * stride;
    const uint8_t* r1 = plane + static_cast<ptrdiff_t>(y1) * stride;
    const int top = r0[x0] * (256 - fx) + r0[x1] * fx;
    const int bottom = r1[x0] * (256 - fx) + r1[x1] * fx;
    return static_cast<uint8_t>((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
}

}  // namespace

void RemapPicture(const ViewMap& map, const VideoFrame& picture, const YuvPlanes& out, int rowFrom,
                  int rowTo) {
    const int w = picture.width, h = picture.height;
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    const uint8_t black = picture.fullRange ? 0 : 16;
    rowTo = std::min(rowTo, map.height());
    for (int y = std::max(rowFrom, 0); y < rowTo; ++y) {
        uint8_t* luma = out.planes[0] + static_cast<ptrdiff_t>(y) * out.strides[0];
        for (int x = 0; x < map.width(); ++x) {
            const auto uv =
                map.SourceAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            luma[x] = uv ? Sample(picture.planes[0], picture.strides[0], w, h,
                                  (*uv)[0] * static_cast<float>(w) - 0.5f,
                                  (*uv)[1] * static_cast<float>(h) - 0.5f)
                         : black;
        }
        if (y % 2 != 0) {
            continue;
        }
        // The chroma sample of the 2 x 2 pixels from (x, y): at their middle.
        const int cy = y / 2;
        uint8_t* cb = out.planes[1] + static_cast<ptrdiff_t>(cy) * out.strides[1];
        uint8_t* cr = out.planes[2] + static_cast<ptrdiff_t>(cy) * out.strides[2];
        for (int cx = 0; cx < (map.width() + 1) / 2; ++cx) {
            const auto uv = map.SourceAt(
                std::min(static_cast<float>(2 * cx + 1), static_cast<float>(map.width()) - 0.5f),
                std::min(static_cast<float>(y + 1), static_cast<float>(map.height()) - 0.5f));
            if (!uv) {
                cb[cx] = cr[cx] = 128;
                continue;
            }
            const float sx = (*uv)[0] * static_cast<float>(cw) - 0.5f;
            const float sy = (*uv)[1] * static_cast<float>(ch) - 0.5f;
            cb[cx] = Sample(picture.planes[1], picture.strides[1], cw, ch, sx, sy);
            cr[cx] = Sample(picture.planes[2], picture.strides[2], cw, ch, sx, sy);
        }
    }
}

}  // namespace tavrilo
