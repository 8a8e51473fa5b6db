/*
 * Writes one 4:2:0 output picture by sampling a 4:2:0 picture through a ViewMap, over a range of
 * rows the caller chooses. Each row is walked with ForRow: interpolated spans go through
 * Plane::Run, edge points go through Plane::At, and points with nothing drawn become black luma
 * and neutral chroma (128). Chroma rows are written on even output rows only, and each sample is
 * taken at the middle of its 2 x 2 pixels.
 */
#include "video/render/view_remap.h"

#include <algorithm>
#include <cmath>

namespace tavrilo {
namespace {

// One plane of the picture, sampled bilinearly at positions in its own samples (centres on
// whole numbers), the edges repeated beyond it, as a texture clamped to its edge is.
struct Plane {
    const uint8_t* data;
    int stride, width, height;

    uint8_t At(float x, float y) const {
        // Clamping first repeats the edge samples, and x1 and y1 stop at the last sample.
        x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
        y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const int fx = static_cast<int>((x - static_cast<float>(x0)) * 256.0f);
        const int fy = static_cast<int>((y - static_cast<float>(y0)) * 256.0f);
        const uint8_t* r0 = data + static_cast<ptrdiff_t>(y0) * stride;
        const uint8_t* r1 = data + static_cast<ptrdiff_t>(y1) * stride;
        const int top = r0[x0] * (256 - fx) + r0[x1] * fx;
        const int bottom = r1[x0] * (256 - fx) + r1[x1] * fx;
        // The 8-bit weights multiply to 65536, which a rounded shift by 16 takes off; for example,
        // neighbours 100 and 200 halfway across (fx 128, fy 0) give (38400 x 256 + 32768) >> 16 =
        // 150.
        return static_cast<uint8_t>((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
    }

    // n samples from (x, y), each (dx, dy) on, into out[0..n). The usual case, a run wholly
    // inside the plane, steps in 16.16 fixed point without a bound check.
    void Run(uint8_t* out, int n, float x, float y, float dx, float dy) const {
        const float lastX = x + dx * static_cast<float>(n - 1);
        const float lastY = y + dy * static_cast<float>(n - 1);
        const float maxX = static_cast<float>(width - 2), maxY = static_cast<float>(height - 2);
        // When both ends of a straight run lie within [0, size - 2], every point does, so the + 1
        // neighbours read below exist; any other run samples through the clamping At.
        if (!(std::min(x, lastX) >= 0 && std::max(x, lastX) <= maxX && std::min(y, lastY) >= 0 &&
              std::max(y, lastY) <= maxY)) {
            for (int j = 0; j < n; ++j) {
                out[j] = At(x + dx * static_cast<float>(j), y + dy * static_cast<float>(j));
            }
            return;
        }
        // In 16.16 fixed point, the top 16 bits index the sample, and bits 8 to 15 give an 8-bit
        // weight like the one At uses.
        int32_t fx = static_cast<int32_t>(x * 65536.0f), fy = static_cast<int32_t>(y * 65536.0f);
        const int32_t sx = static_cast<int32_t>(dx * 65536.0f);
        const int32_t sy = static_cast<int32_t>(dy * 65536.0f);
        for (int j = 0; j < n; ++j, fx += sx, fy += sy) {
            const uint8_t* p = data + static_cast<ptrdiff_t>(fy >> 16) * stride + (fx >> 16);
            const int wx = (fx >> 8) & 255, wy = (fy >> 8) & 255;
            const int top = p[0] * (256 - wx) + p[1] * wx;
            const int bottom = p[stride] * (256 - wx) + p[stride + 1] * wx;
            out[j] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + (1 << 15)) >> 16);
        }
    }
};

}  // namespace

void RemapPicture(const ViewMap& map, const VideoFrame& picture, const YuvPlanes& out, int rowFrom,
                  int rowTo) {
    const int w = picture.width, h = picture.height;
    // Chroma planes are half size, rounded up: 1919 x 1079 gives 960 x 540.
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    const Plane luma{picture.planes[0], picture.strides[0], w, h};
    const Plane blue{picture.planes[1], picture.strides[1], cw, ch};
    const Plane red{picture.planes[2], picture.strides[2], cw, ch};
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const float fcw = static_cast<float>(cw), fch = static_cast<float>(ch);
    const uint8_t black = picture.fullRange ? 0 : 16;
    const int chromaWidth = (map.width() + 1) / 2;
    rowTo = std::min(rowTo, map.height());
    for (int y = std::max(rowFrom, 0); y < rowTo; ++y) {
        uint8_t* row = out.planes[0] + static_cast<ptrdiff_t>(y) * out.strides[0];
        map.ForRow(
            static_cast<float>(y), 0.0f, 1.0f, map.width(),
            [&](int k, int n, float u, float v, float du, float dv) {
                // Map coordinates run from 0 to 1 over the picture, while sample centres sit on
                // whole numbers; for example, u = 0.5 on a 1920-wide plane lands at 959.5, between
                // samples 959 and 960.
                luma.Run(row + k, n, u * fw - 0.5f, v * fh - 0.5f, du * fw, dv * fh);
            },
            [&](int k, int n) { std::fill_n(row + k, n, black); },
            [&](int k, float u, float v) {
                row[k] = std::isnan(u) ? black : luma.At(u * fw - 0.5f, v * fh - 0.5f);
            });
        if (y % 2 != 0) {
            continue;
        }
        // The chroma sample of the 2 x 2 pixels from (x, y): at their middle.
        uint8_t* cb = out.planes[1] + static_cast<ptrdiff_t>(y / 2) * out.strides[1];
        uint8_t* cr = out.planes[2] + static_cast<ptrdiff_t>(y / 2) * out.strides[2];
        // With an odd output height, the last even row has no row below it, so its middle is held
        // at that row: row 1080 of 1081 samples at 1080, not 1080.5.
        const float middle =
            std::min(static_cast<float>(y) + 0.5f, static_cast<float>(map.height() - 1));
        // Starting at x 0.5 and stepping by 2 puts each point between a pair of pixels.
        map.ForRow(
            middle, 0.5f, 2.0f, chromaWidth,
            [&](int k, int n, float u, float v, float du, float dv) {
                const float x = u * fcw - 0.5f, yy = v * fch - 0.5f;
                blue.Run(cb + k, n, x, yy, du * fcw, dv * fch);
                red.Run(cr + k, n, x, yy, du * fcw, dv * fch);
            },
            [&](int k, int n) {
                std::fill_n(cb + k, n, uint8_t{128});
                std::fill_n(cr + k, n, uint8_t{128});
            },
            [&](int k, float u, float v) {
                if (std::isnan(u)) {
                    cb[k] = cr[k] = 128;
                    return;
                }
                cb[k] = blue.At(u * fcw - 0.5f, v * fch - 0.5f);
                cr[k] = red.At(u * fcw - 0.5f, v * fch - 0.5f);
            });
    }
}

}  // namespace tavrilo
