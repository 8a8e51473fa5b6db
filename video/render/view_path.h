#pragma once
// Where the sphere view looked while a clip's range played: the view's turn (a unit
// quaternion w, x, y, z) kept at the pictures it was seen at, so that the export looks where
// the user looked. Between kept pictures the turn is interpolated along the shortest arc;
// before the first and after the last the nearest one holds.
//
// Thread: one thread at a time (the window records, the export reads after it).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace tavrilo {

using Turn = std::array<double, 4>;

class ViewPath {
  public:
    // Keeps the turn seen at picture `frame` of recording `recording`; a later one for the
    // same picture replaces it.
    void Record(int recording, int64_t frame, const Turn& turn);
    void Clear() { turns_.clear(); }
    bool empty() const { return turns_.empty(); }
    size_t size() const { return turns_.size(); }

    // The turn for a picture; nullopt when nothing was kept.
    std::optional<Turn> At(int recording, int64_t frame) const;

  private:
    std::map<std::pair<int, int64_t>, Turn> turns_;
};

// The turn a share `t` (0 to 1) of the way from `a` to `b`, along the shorter arc.
Turn Slerp(const Turn& a, const Turn& b, double t);

}  // namespace tavrilo
