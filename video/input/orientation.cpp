/*
 * Reads a stream's display matrix as quarter turns and mirrors and applies them to 4:2:0 frames.
 * OrientationOf rounds each 16.16 entry to a unit and keeps the result only when it is a signed
 * permutation. Orient makes one buffer for the three turned planes, and OrientPlane fills each
 * plane by finding, for every display pixel, its source pixel.
 */
#include "video/input/orientation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tavrilo {
namespace {

// A 16.16 matrix entry as -1, 0 or 1, and 2 for anything else.
int Unit(int32_t v) {
    constexpr int32_t kOne = 1 << 16;
    // kSlack is 65, about a thousandth of one, so entries a little off from exact units still
    // count as units.
    constexpr int32_t kSlack = kOne / 1000;
    if (std::abs(v) < kSlack) {
        return 0;
    }
    if (std::abs(v - kOne) < kSlack) {
        return 1;
    }
    if (std::abs(v + kOne) < kSlack) {
        return -1;
    }
    return 2;
}

// Copies one plane of `width` x `height` into its turned place.
void OrientPlane(const uint8_t* src, int srcStride, int width, int height, const Orientation& o,
                 uint8_t* dst, int dstStride) {
    int outW = width, outH = height;
    OrientedSize(o, &outW, &outH);
    // Where the picture's corners land: the display's origin is the smallest of them.
    const int xs[] = {0, width - 1, 0, width - 1};
    const int ys[] = {0, 0, height - 1, height - 1};
    int minX = INT32_MAX, minY = INT32_MAX;
    for (int i = 0; i < 4; ++i) {
        // Example: a=0, b=1, c=-1, d=0 on a 4x2 plane puts the corners at X in {0, -1} and Y in
        // {0, 3}. So minX is -1 and minY is 0, and the output is 2 wide and 4 high.
        minX = std::min(minX, o.a * xs[i] + o.c * ys[i]);
        minY = std::min(minY, o.b * xs[i] + o.d * ys[i]);
    }
    // The mapping is orthogonal: its inverse is its transpose.
    for (int j = 0; j < outH; ++j) {
        uint8_t* row = dst + static_cast<ptrdiff_t>(j) * dstStride;
        const int Y = j + minY;
        for (int i = 0; i < outW; ++i) {
            const int X = i + minX;
            // In that example, display pixel (0, 0) is X=-1, Y=0, and it is read from source x=0,
            // y=1.
            const int x = o.a * X + o.b * Y;
            const int y = o.c * X + o.d * Y;
            row[i] = src[static_cast<ptrdiff_t>(y) * srcStride + x];
        }
    }
}

}  // namespace

Orientation OrientationOf(const AVStream* stream) {
    const auto* m = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (m == nullptr) {
        return {};
    }
    // These four are the upper-left 2x2 of FFmpeg's row-major 3x3 matrix; its translation and
    // projective entries are not used.
    const Orientation o{Unit(m[0]), Unit(m[1]), Unit(m[3]), Unit(m[4])};
    // Only the eight signed permutations pass: each row holds one unit, and both diagonal places
    // are zero or neither is. Any entry of 2, as at 45 degrees, fails and gives the identity.
    const bool quarterTurns = std::abs(o.a) + std::abs(o.b) == 1 &&
                              std::abs(o.c) + std::abs(o.d) == 1 && o.a * o.b == 0 &&
                              o.c * o.d == 0 && (o.a == 0) == (o.d == 0);
    return quarterTurns ? o : Orientation{};
}

void OrientedSize(const Orientation& o, int* width, int* height) {
    if (o.swapsSides()) {
        std::swap(*width, *height);
    }
}

VideoFrame Orient(const VideoFrame& frame, const Orientation& o) {
    if (o.identity()) {
        return frame;
    }
    VideoFrame out = frame;
    OrientedSize(o, &out.width, &out.height);
    const int chromaW = (frame.width + 1) / 2, chromaH = (frame.height + 1) / 2;
    const int outChromaW = (out.width + 1) / 2, outChromaH = (out.height + 1) / 2;
    const size_t luma = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
    const size_t chroma = static_cast<size_t>(outChromaW) * static_cast<size_t>(outChromaH);
    auto bytes = std::make_shared<std::vector<uint8_t>>(luma + 2 * chroma);
    uint8_t* base = bytes->data();
    const std::array<uint8_t*, 3> planes = {base, base + luma, base + luma + chroma};
    OrientPlane(frame.planes[0], frame.strides[0], frame.width, frame.height, o, planes[0],
                out.width);
    for (size_t p = 1; p < 3; ++p) {
        OrientPlane(frame.planes[p], frame.strides[p], chromaW, chromaH, o, planes[p], outChromaW);
    }
    out.planes = {planes[0], planes[1], planes[2]};
    out.strides = {out.width, outChromaW, outChromaW};
    out.owner = std::move(bytes);
    return out;
}

}  // namespace tavrilo
