/*
 * Mixes an RGB overlay into a picture's 4:2:0 planes and converts its samples between BT.601 and
 * BT.709 and between studio and full range. Both go through Colours, which turns a (colours,
 * range) pair into the weights and scales of the Y'CbCr equations. BlendOverlay mixes every luma
 * sample first, then each chroma sample from the mean of the up to four pixels it covers.
 * ConvertColours works one chroma block at a time: it converts each pixel's luma in place and
 * averages the block's converted chroma. It then stores the new colours in the picture, so a
 * second call with the same arguments returns at once.
 */
#include "video/render/yuv_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrilo {
namespace {

// One set of colours: the luma weights of red and blue, and the range's scales.
struct Colours {
    // Luma weights of red and blue; green's weight is whatever remains, e.g. BT.601: 1 - 0.299 -
    // 0.114 = 0.587.
    double kr, kb;
    // yOffset is the luma of black and yScale the span from black to white (studio: 16..235).
    // cScale is the chroma span around 128 (studio: 128 ± 112).
    double yOffset, yScale, cScale;

    static Colours Of(bool bt709, bool fullRange) {
        return {bt709 ? 0.2126 : 0.299, bt709 ? 0.0722 : 0.114, fullRange ? 0.0 : 16.0,
                fullRange ? 255.0 : 219.0, fullRange ? 255.0 : 224.0};
    }
    // RGB (0..1) to Y, Cb, Cr samples.
    std::array<double, 3> FromRgb(double r, double g, double b) const {
        // Worked check: studio white r = g = b = 1 gives y = 1, so Y = 16 + 219 = 235, and Cb = Cr
        // = 128 because b - y and r - y are 0.
        const double y = kr * r + (1 - kr - kb) * g + kb * b;
        return {yOffset + yScale * y, 128.0 + cScale * (b - y) / (2 * (1 - kb)),
                128.0 + cScale * (r - y) / (2 * (1 - kr))};
    }
    // Y, Cb, Cr samples to RGB (0..1).
    std::array<double, 3> ToRgb(double y, double cb, double cr) const {
        // Inverts FromRgb: it undoes offset and scale, gets r and b from the colour differences,
        // then solves the luma equation for g. Results are not limited to 0..1.
        const double l = (y - yOffset) / yScale;
        const double pb = (cb - 128.0) / cScale, pr = (cr - 128.0) / cScale;
        const double r = l + 2 * (1 - kr) * pr;
        const double b = l + 2 * (1 - kb) * pb;
        const double g = (l - kr * r - kb * b) / (1 - kr - kb);
        return {r, g, b};
    }
};

// Rounds half away from zero before clamping, e.g. 255.6 becomes 255 and -0.4 becomes 0.
uint8_t Clamp(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

void BlendOverlay(YuvPicture& picture, const QImage& overlay) {
    // In this format every colour component is already scaled by alpha, and the blend formulas
    // below rely on that.
    const QImage over = overlay.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A wrong-sized overlay leaves the picture untouched.
    if (over.size() != QSize(picture.width, picture.height)) {
        return;
    }
    const Colours c = Colours::Of(picture.bt709, picture.fullRange);
    YuvPlanes p = picture.planes();
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(over.constScanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            const int a = qAlpha(row[x]);
            if (a == 0) {
                continue;
            }
            // Premultiplied: the colour already carries its alpha.
            const auto yuv =
                c.FromRgb(qRed(row[x]) / 255.0, qGreen(row[x]) / 255.0, qBlue(row[x]) / 255.0);
            uint8_t& luma = p.planes[0][static_cast<ptrdiff_t>(y) * p.strides[0] + x];
            // Premultiplied "over" in offset space: luma·(1-α) + yOffset·α + yScale·y. Example,
            // studio, opaque white (a = 255): 0 + 235 - 0 = 235. Half-alpha black (a = 128) over
            // 235: about 117.2 + 16 - 8.0 ≈ 125.
            luma = Clamp(luma * (255 - a) / 255.0 + yuv[0] - c.yOffset * (255 - a) / 255.0);
        }
    }
    // Rounds up so an odd width or height still gets its last chroma column or row. Width 5 gives
    // 3 columns, and the last covers pixel 4 only.
    for (int cy = 0; cy < (picture.height + 1) / 2; ++cy) {
        for (int cx = 0; cx < (picture.width + 1) / 2; ++cx) {
            double a = 0, r = 0, g = 0, b = 0;
            int n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = 2 * cx + dx, y = 2 * cy + dy;
                    if (x < picture.width && y < picture.height) {
                        const QRgb px = over.pixel(x, y);
                        a += qAlpha(px), r += qRed(px), g += qGreen(px), b += qBlue(px);
                        ++n;
                    }
                }
            }
            // All covered pixels are transparent, so the chroma stays as it was.
            if (a == 0) {
                continue;
            }
            a /= n * 255.0, r /= n * 255.0, g /= n * 255.0, b /= n * 255.0;
            // The overlay's own chroma, over the picture's: chroma is centred on 128.
            const auto yuv = c.FromRgb(r, g, b);
            for (int i = 1; i < 3; ++i) {
                uint8_t& s =
                    p.planes[static_cast<size_t>(i)]
                            [static_cast<ptrdiff_t>(cy) * p.strides[static_cast<size_t>(i)] + cx];
                // Equals (s-128)(1-a) + (yuv-128) + 128: the picture's chroma offset fades by
                // alpha and the overlay's premultiplied offset is added.
                s = Clamp(s * (1 - a) + (yuv[static_cast<size_t>(i)] - 128.0) + 128.0 * a);
            }
        }
    }
}

void ConvertColours(YuvPicture& picture, bool bt709, bool fullRange) {
    // Nothing to convert; the samples stay byte for byte.
    if (picture.bt709 == bt709 && picture.fullRange == fullRange) {
        return;
    }
    const Colours from = Colours::Of(picture.bt709, picture.fullRange);
    const Colours to = Colours::Of(bt709, fullRange);
    YuvPlanes p = picture.planes();
    for (int cy = 0; cy < (picture.height + 1) / 2; ++cy) {
        for (int cx = 0; cx < (picture.width + 1) / 2; ++cx) {
            uint8_t& cb = p.planes[1][static_cast<ptrdiff_t>(cy) * p.strides[1] + cx];
            uint8_t& cr = p.planes[2][static_cast<ptrdiff_t>(cy) * p.strides[2] + cx];
            std::array<double, 3> sum{};
            int n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = 2 * cx + dx, y = 2 * cy + dy;
                    // At odd edges a block covers fewer than four pixels.
                    if (x >= picture.width || y >= picture.height) {
                        continue;
                    }
                    uint8_t& luma = p.planes[0][static_cast<ptrdiff_t>(y) * p.strides[0] + x];
                    // cb and cr are only written after the block's loop, so all of its pixels
                    // convert with the block's original chroma.
                    const auto rgb = from.ToRgb(luma, cb, cr);
                    const auto yuv = to.FromRgb(rgb[0], rgb[1], rgb[2]);
                    luma = Clamp(yuv[0]);
                    sum[1] += yuv[1], sum[2] += yuv[2];
                    ++n;
                }
            }
            // n is at least 1, because pixel (2cx, 2cy) is always inside the picture.
            cb = Clamp(sum[1] / n);
            cr = Clamp(sum[2] / n);
        }
    }
    // Later calls read these flags, so they must match the samples now in the planes.
    picture.bt709 = bt709;
    picture.fullRange = fullRange;
}

}  // namespace tavrilo
