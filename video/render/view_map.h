#pragma once
// Where each pixel of a view of the projection model takes its picture from, computed without
// OpenGL: the model's own meshes seen through its own cameras, as the rasteriser would place
// them. The texture coordinate is exact (perspective-correct, like the rasteriser's) at the
// points of a grid every kViewMapStep pixels and linear between them; in the cells where the
// picture's edge runs it is exact at every pixel. The clip export samples the decoded planes
// through it (view_remap.h).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "video/render/sphere_model.h"

namespace tavrilo {

inline constexpr int kViewMapStep = 8;

class ViewMap {
  public:
    // The map of the view `s` holds (mode, orientation, pans, zooms; the sphere's zoom is the
    // model's) at `width` x `height`, for pictures of `videoWidth` x `videoHeight`.
    static ViewMap Build(const ViewState& s, float sphereZoom, int width, int height,
                         int videoWidth, int videoHeight);

    int width() const { return width_; }
    int height() const { return height_; }
    // Whether the map is the one Build would make for these: the same view (every field a
    // drawing reads) of pictures of the same size.
    bool Fits(const ViewState& s, float sphereZoom, int videoWidth, int videoHeight) const;

    // Walks the points (x0 + k * dx, y), k from 0 to count - 1, of one row, cell by cell:
    // positions in pixels from the first pixel's centre (pixel (x, y) is at (x, y)), within the
    // output. Inside a cell the coordinates step linearly: `span(k, n, u, v, du, dv)` for n
    // points from k, the first at (u, v), each next one (du, dv) on; `none(k, n)` for points
    // where nothing is drawn; `point(k, u, v)` for one point of a cell on the picture's edge
    // (u NaN where nothing is drawn there).
    template <typename Span, typename None, typename Point>
    void ForRow(float y, float x0, float dx, int count, const Span& span, const None& none,
                const Point& point) const {
        const size_t gw = columns_.size();
        const int py = std::clamp(static_cast<int>(y + 0.5f), 0, height_ - 1);
        const size_t r = static_cast<size_t>(py / kViewMapStep);
        const float ty =
            (y - static_cast<float>(rows_[r])) / static_cast<float>(rows_[r + 1] - rows_[r]);
        int k = 0;
        while (k < count) {
            const float x = x0 + dx * static_cast<float>(k);
            const int px = std::clamp(static_cast<int>(x + 0.5f), 0, width_ - 1);
            const size_t c = static_cast<size_t>(px / kViewMapStep);
            // The points of this cell: those before the next cell's first pixel.
            const float end = static_cast<float>(columns_[c + 1]) - 0.5f;
            const int n =
                std::clamp(static_cast<int>(std::ceil((end - x0) / dx)) - k, 1, count - k);
            const uint8_t kind = cells_[r * (gw - 1) + c];
            if (kind == 1) {
                const auto& a = GridAt(c, r);
                const auto& b = GridAt(c + 1, r);
                const auto& d = GridAt(c, r + 1);
                const auto& e = GridAt(c + 1, r + 1);
                const float left0 = a[0] + (d[0] - a[0]) * ty, left1 = a[1] + (d[1] - a[1]) * ty;
                const float right0 = b[0] + (e[0] - b[0]) * ty, right1 = b[1] + (e[1] - b[1]) * ty;
                const float span0 = static_cast<float>(columns_[c + 1] - columns_[c]);
                const float t = (x - static_cast<float>(columns_[c])) / span0;
                const float step = dx / span0;
                span(k, n, left0 + (right0 - left0) * t, left1 + (right1 - left1) * t,
                     (right0 - left0) * step, (right1 - left1) * step);
            } else if (kind == 0) {
                none(k, n);
            } else {
                for (int j = k; j < k + n; ++j) {
                    const int qx = std::clamp(
                        static_cast<int>(x0 + dx * static_cast<float>(j) + 0.5f), 0, width_ - 1);
                    const std::array<float, 2>& uv = *EdgePixel(c, r, qx, py);
                    point(j, uv[0], uv[1]);
                }
            }
            k += n;
        }
    }

  private:
    // The coordinate at a grid point (NaN where nothing is drawn).
    const std::array<float, 2>& GridAt(size_t column, size_t row) const {
        return grid_[row * columns_.size() + column];
    }
    // The exact coordinate of each pixel of the edge cells, a block of kViewMapStep x
    // kViewMapStep per such cell.
    const std::array<float, 2>* EdgePixel(size_t column, size_t row, int x, int y) const;

    int width_ = 0, height_ = 0;
    ViewState view_;
    float sphereZoom_ = 1.0f;
    int videoWidth_ = 0, videoHeight_ = 0;
    std::vector<int> columns_, rows_;
    std::vector<std::array<float, 2>> grid_;
    std::vector<uint8_t> cells_;
    std::vector<int32_t> edgeSlot_;  // per cell: its block in edge_, -1 for none
    std::vector<std::array<float, 2>> edge_;
};

}  // namespace tavrilo
