/*
 * Computes a ViewMap in software: the view's meshes are projected through the model's cameras into
 * window pixels and rasterised twice. The first pass samples only the grid points, and each cell
 * between them is then marked by how many of its four corners were drawn. The second pass samples
 * every pixel of the cells that have some, but not all, corners drawn. A NaN pair stands for a
 * point that no triangle covers.
 */
#include "video/render/view_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrilo {
namespace {

// NaN marks a point where nothing is drawn: the cell pass and ForRow test for it with isnan, so
// any real coordinate, zero included, counts as drawn.
constexpr float kNothing = std::numeric_limits<float>::quiet_NaN();
constexpr std::array<float, 2> kNoSource{kNothing, kNothing};

// A mesh as the rasteriser sees it: each vertex in window coordinates (pixels, y down) with
// 1/w and the texture coordinate over w, for perspective-correct interpolation.
struct Projected {
    float x, y, invW, uOverW, vOverW;
    bool front;  // in front of the eye: triangles with a vertex behind it are not drawn
};

// Divides each vertex by w and flips y, so clip-space y = 1 lands on row 0; for example, clip
// (0.5, 0.5, z, 1) on a 200 x 100 window lands at (150, 25). A vertex behind the eye keeps its
// zeroed fields.
template <typename Vertex>
std::vector<Projected> Project(const std::vector<Vertex>& vertices, const Mat4& clip, int width,
                               int height) {
    std::vector<Projected> out;
    out.reserve(vertices.size());
    for (const Vertex& v : vertices) {
        const std::array<float, 4> c = Transform({v.x, v.y, v.z, 1.0f}, clip);
        Projected p{};
        p.front = c[3] > 1e-6f;
        if (p.front) {
            p.invW = 1.0f / c[3];
            p.x = (c[0] * p.invW * 0.5f + 0.5f) * static_cast<float>(width);
            p.y = (0.5f - c[1] * p.invW * 0.5f) * static_cast<float>(height);
            p.uOverW = v.u * p.invW;
            p.vOverW = v.v * p.invW;
        }
        out.push_back(p);
    }
    return out;
}

// Calls `at(px, py, coordinate)` for each sample point (px, py) that `points` offers inside
// each triangle: `points(minX, maxX, minY, maxY, visit)` visits the points of a box.
template <typename Points, typename At>
void Rasterise(const std::vector<Projected>& v, const std::vector<uint32_t>& indices,
               const Points& points, const At& at) {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Projected& a = v[indices[t]];
        const Projected& b = v[indices[t + 1]];
        const Projected& c = v[indices[t + 2]];
        if (!a.front || !b.front || !c.front) {
            continue;
        }
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Three vertices on one line in window space cover no point and would divide by zero
        // below.
        if (area == 0.0f) {
            continue;
        }
        const float inv = 1.0f / area;
        const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
        const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
        points(minX, maxX, minY, maxY, [&](float px, float py) {
            // Barycentric weights, the same sign as the area inside (either winding).
            const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
            const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
            const float wc = 1.0f - wa - wb;
            // A weight of exactly zero is kept, so a point on an edge that two triangles share
            // reaches `at` twice, and the later value stays.
            if (wa < 0 || wb < 0 || wc < 0) {
                return;
            }
            // 1/w, u/w and v/w vary linearly across the window, so they are blended and then
            // divided back; blending u and v directly would not match the rasteriser.
            const float invW = wa * a.invW + wb * b.invW + wc * c.invW;
            at(px, py,
               std::array<float, 2>{(wa * a.uOverW + wb * b.uOverW + wc * c.uOverW) / invW,
                                    (wa * a.vOverW + wb * b.vOverW + wc * c.vOverW) / invW});
        });
    }
}

// 0, step, 2 step, ... below `size`, then `size`: the grid's positions along one side.
std::vector<int> GridPositions(int size) {
    // A size of 20 gives 0, 8, 16, 20 and a size of 16 gives 0, 8, 16. The last cell is narrower
    // when the size is not a multiple of the step, and the last position lies one past the last
    // pixel.
    std::vector<int> p;
    for (int x = 0; x < size; x += kViewMapStep) {
        p.push_back(x);
    }
    p.push_back(size);
    return p;
}

// The first and one past the last index of `positions` whose pixel centre lies in [lo, hi].
std::pair<size_t, size_t> Within(const std::vector<int>& positions, float lo, float hi) {
    // Position p has its pixel centre at p + 0.5, so lo <= p + 0.5 <= hi becomes lo - 0.5 <= p <=
    // hi - 0.5; the max below stops an empty range from turning round.
    const auto first = std::lower_bound(positions.begin(), positions.end(), lo - 0.5f,
                                        [](int p, float v) { return static_cast<float>(p) < v; });
    const auto last = std::upper_bound(positions.begin(), positions.end(), hi - 0.5f,
                                       [](float v, int p) { return v < static_cast<float>(p); });
    return {static_cast<size_t>(first - positions.begin()),
            static_cast<size_t>(std::max(first, last) - positions.begin())};
}

// The indices point into meshes the set does not own (the shared ones or the caller's flat
// screen), and those meshes must outlive it.
struct MeshSet {
    Mat4 clip;
    std::vector<std::vector<Projected>> projected;
    std::vector<const std::vector<uint32_t>*> indices;
};

MeshSet ProjectView(const ViewState& state, float sphereZoom, int width, int height, int videoWidth,
                    int videoHeight, IndexedScreenMesh* flat) {
    // The cameras write the aspect into the state they are given, so they are handed a copy.
    ViewState s = state;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    MeshSet m;
    switch (s.viewMode) {
        case VIEW_SPHERE: {
            const CameraMatrices c = CSphereModel::SphereCamera(s, aspect, sphereZoom);
            m.clip = Multiply(Multiply(c.world, c.view), c.projection);
            const SphereMesh& sphere = CSphereModel::SharedSphere();
            m.projected.push_back(Project(sphere.vertices, m.clip, width, height));
            m.indices.push_back(&sphere.indices);
            break;
        }
        case VIEW_PANORAMA: {
            const CameraMatrices c = CSphereModel::PanoramaCamera(s, aspect);
            m.clip = Multiply(Multiply(c.world, c.view), c.projection);
            for (const IndexedScreenMesh& strip : CSphereModel::SharedStrips()) {
                m.projected.push_back(Project(strip.vertices, m.clip, width, height));
                m.indices.push_back(&strip.indices);
            }
            break;
        }
        // Any other mode, including one not yet chosen, is drawn as the flat screen.
        default: {
            const CameraMatrices c = CSphereModel::FlatCamera(s, aspect);
            m.clip = Multiply(Multiply(c.world, c.view), c.projection);
            *flat = IndexTriangles(BuildFlatScreen(
                0, 0, static_cast<float>(videoWidth) / static_cast<float>(videoHeight), 1));
            // The flat screen is sized by the picture's width over height (1920 x 1080 gives about
            // 1.78 by 1) and lives in the caller's `flat`, so its index pointer stays valid after
            // the return.
            m.projected.push_back(Project(flat->vertices, m.clip, width, height));
            m.indices.push_back(&flat->indices);
            break;
        }
    }
    return m;
}

}  // namespace

// The view and sizes are kept for Fits, and the grid starts all NaN so that any point no triangle
// reaches reads as nothing drawn; with a size of zero or below it stays that way and no cells are
// made.
ViewMap ViewMap::Build(const ViewState& s, float sphereZoom, int width, int height, int videoWidth,
                       int videoHeight) {
    ViewMap map;
    map.width_ = width;
    map.height_ = height;
    map.view_ = s;
    map.sphereZoom_ = sphereZoom;
    map.videoWidth_ = videoWidth;
    map.videoHeight_ = videoHeight;
    map.columns_ = GridPositions(width);
    map.rows_ = GridPositions(height);
    const size_t gw = map.columns_.size(), gh = map.rows_.size();
    map.grid_.assign(gw * gh, kNoSource);
    if (width <= 0 || height <= 0 || videoWidth <= 0 || videoHeight <= 0) {
        return map;
    }
    IndexedScreenMesh flat;
    const MeshSet meshes =
        ProjectView(s, sphereZoom, width, height, videoWidth, videoHeight, &flat);

    // The grid points.
    const auto gridPoints = [&](float minX, float maxX, float minY, float maxY, const auto& visit) {
        // Only grid points whose pixel centre lies in the triangle's box are offered, and
        // Rasterise drops those outside the triangle.
        const auto [c0, c1] = Within(map.columns_, minX, maxX);
        const auto [r0, r1] = Within(map.rows_, minY, maxY);
        for (size_t r = r0; r < r1; ++r) {
            for (size_t c = c0; c < c1; ++c) {
                visit(static_cast<float>(map.columns_[c]) + 0.5f,
                      static_cast<float>(map.rows_[r]) + 0.5f);
            }
        }
    };
    const auto gridAt = [&](float px, float py, const std::array<float, 2>& uv) {
        // px is a grid position plus 0.5, so truncating gives the position back and lower_bound
        // finds its own index.
        const size_t c = static_cast<size_t>(
            std::lower_bound(map.columns_.begin(), map.columns_.end(), static_cast<int>(px)) -
            map.columns_.begin());
        const size_t r = static_cast<size_t>(
            std::lower_bound(map.rows_.begin(), map.rows_.end(), static_cast<int>(py)) -
            map.rows_.begin());
        map.grid_[r * gw + c] = uv;
    };
    for (size_t i = 0; i < meshes.projected.size(); ++i) {
        Rasterise(meshes.projected[i], *meshes.indices[i], gridPoints, gridAt);
    }

    // The cells: inside, outside, or on the picture's edge.
    map.cells_.assign((gw - 1) * (gh - 1), 0);
    map.edgeSlot_.assign(map.cells_.size(), -1);
    int32_t edges = 0;
    // A cell is 1 when all four corners are drawn (ForRow interpolates it), 0 when none are
    // (ForRow fills it), and 2 otherwise; a cell marked 2 takes the next edge slot in row-major
    // order.
    for (size_t r = 0; r + 1 < gh; ++r) {
        for (size_t c = 0; c + 1 < gw; ++c) {
            int drawn = 0;
            for (const size_t k :
                 {r * gw + c, r * gw + c + 1, (r + 1) * gw + c, (r + 1) * gw + c + 1}) {
                drawn += std::isnan(map.grid_[k][0]) ? 0 : 1;
            }
            const size_t cell = r * (gw - 1) + c;
            map.cells_[cell] = drawn == 4 ? 1 : drawn == 0 ? 0 : 2;
            if (drawn != 0 && drawn != 4) {
                map.edgeSlot_[cell] = edges++;
            }
        }
    }
    if (edges == 0) {
        return map;
    }
    // Every pixel of the edge cells.
    constexpr int kBlock = kViewMapStep * kViewMapStep;
    // Each edge cell gets a whole block that starts as NaN; in a narrower last column or row, the
    // entries past the output are never filled.
    map.edge_.assign(static_cast<size_t>(edges) * kBlock, kNoSource);
    const auto edgePixels = [&](float minX, float maxX, float minY, float maxY, const auto& visit) {
        // These bounds cover every pixel centre x + 0.5 inside the box, clamped to the output; for
        // example, a box from 3.2 to 5.9 gives pixels 2 to 6.
        const int x0 = std::max(0, static_cast<int>(std::floor(minX - 0.5f)));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(maxX - 0.5f)));
        const int y0 = std::max(0, static_cast<int>(std::floor(minY - 0.5f)));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(maxY - 0.5f)));
        for (int y = y0; y <= y1; ++y) {
            const size_t r = static_cast<size_t>(y / kViewMapStep);
            for (int x = x0; x <= x1; ++x) {
                const size_t c = static_cast<size_t>(x / kViewMapStep);
                if (map.cells_[r * (gw - 1) + c] == 2) {
                    visit(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                }
            }
        }
    };
    const auto edgeAt = [&](float px, float py, const std::array<float, 2>& uv) {
        const int x = static_cast<int>(px), y = static_cast<int>(py);
        const size_t cell = static_cast<size_t>(y / kViewMapStep) * (gw - 1) +
                            static_cast<size_t>(x / kViewMapStep);
        // The slot picks the cell's block, and (y mod step, x mod step) picks the pixel within it,
        // which is the layout EdgePixel reads.
        map.edge_[static_cast<size_t>(map.edgeSlot_[cell]) * kBlock +
                  static_cast<size_t>((y % kViewMapStep) * kViewMapStep + x % kViewMapStep)] = uv;
    };
    for (size_t i = 0; i < meshes.projected.size(); ++i) {
        Rasterise(meshes.projected[i], *meshes.indices[i], edgePixels, edgeAt);
    }
    return map;
}

// Compares exactly, and only the fields the mode's camera reads plus the source picture's size, so
// any change, however small, gives false; the output size is not compared here.
bool ViewMap::Fits(const ViewState& s, float sphereZoom, int videoWidth, int videoHeight) const {
    const ViewState& v = view_;
    if (videoWidth != videoWidth_ || videoHeight != videoHeight_ || s.viewMode != v.viewMode) {
        return false;
    }
    switch (s.viewMode) {
        case VIEW_SPHERE:
            return sphereZoom == sphereZoom_ && s.sphereUp == v.sphereUp &&
                   s.sphereOrientation.matrix == v.sphereOrientation.matrix;
        case VIEW_PANORAMA:
            return s.panoramaPanX == v.panoramaPanX && s.panoramaPanY == v.panoramaPanY &&
                   s.panoramaZoom == v.panoramaZoom && s.panoramaUp == v.panoramaUp;
        default:
            return s.flatPanX == v.flatPanX && s.flatPanY == v.flatPanY &&
                   s.flatZoom == v.flatZoom && s.flatUp == v.flatUp;
    }
}

// Expects a cell marked 2, whose slot is set; x and y are output pixels inside that cell.
const std::array<float, 2>* ViewMap::EdgePixel(size_t column, size_t row, int x, int y) const {
    const int32_t slot = edgeSlot_[row * (columns_.size() - 1) + column];
    return &edge_[static_cast<size_t>(slot) * kViewMapStep * kViewMapStep +
                  static_cast<size_t>((y % kViewMapStep) * kViewMapStep + x % kViewMapStep)];
}

}  // namespace tavrilo
