#pragma once
// Where each pixel of a view of the projection model takes its picture from, computed without
// OpenGL: the model's own meshes seen through its own cameras, as the rasteriser would place
// them. The texture coordinate is exact (perspective-correct, like the rasteriser's) at the
// points of a grid every kViewMapStep pixels and linear between them; in the cells where the
// picture's edge runs it is exact at every pixel. The clip export samples the decoded planes
// through it (view_remap.h).

#include <array>
#include <cstdint>
#include <optional>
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

    // The texture coordinate (0..1 across the picture) the pixel whose centre is (x, y) takes
    // its picture from; nothing where the view shows no picture (black). Any point of the
    // output, not only pixel centres, so that chroma can be placed between luma pixels.
    std::optional<std::array<float, 2>> SourceAt(float x, float y) const;

    // For the sampler: the grid columns and rows (pixel positions of the grid points), the
    // coordinates at each grid point (NaN where nothing is drawn), and for each cell whether
    // it lies wholly inside (1), wholly outside (0) or on the edge (2).
    const std::vector<int>& columns() const { return columns_; }
    const std::vector<int>& rows() const { return rows_; }
    const std::array<float, 2>& GridAt(size_t column, size_t row) const {
        return grid_[row * columns_.size() + column];
    }
    uint8_t CellKind(size_t column, size_t row) const {
        return cells_[row * (columns_.size() - 1) + column];
    }

  private:
    // The exact coordinate of each pixel of the edge cells, a block of kViewMapStep x
    // kViewMapStep per such cell.
    const std::array<float, 2>* EdgePixel(size_t column, size_t row, int x, int y) const;

    int width_ = 0, height_ = 0;
    std::vector<int> columns_, rows_;
    std::vector<std::array<float, 2>> grid_;
    std::vector<uint8_t> cells_;
    std::vector<int32_t> edgeSlot_;  // per cell: its block in edge_, -1 for none
    std::vector<std::array<float, 2>> edge_;
};

}  // namespace tavrilo
