#pragma once
// The range of a clip to export, as the user marks it while viewing: a start and an end, each
// a picture of a recording of the list (its row). The end may lie on a later recording of the
// list than the start; the export then runs on through the recordings between.

#include <cstdint>
#include <optional>
#include <utility>

namespace tavrilo {

struct ClipMark {
    int row = -1;  // -1: not marked
    int64_t frame = -1;
    bool set() const { return row >= 0; }
};

class ClipMarks {
  public:
    // Marks the start; an end before it no longer holds.
    void MarkIn(int row, int64_t frame);
    // Marks the end; a start after it no longer holds.
    void MarkOut(int row, int64_t frame);
    void Clear() { in_ = out_ = {}; }

    const ClipMark& in() const { return in_; }
    const ClipMark& out() const { return out_; }
    // Both ends are marked, the end not before the start.
    bool complete() const { return in_.set() && out_.set(); }

    // The pictures of recording `row` (with `frames` pictures) that the range covers, first and
    // last, for the seek bar: a start alone shows as its one picture. nullopt for none.
    std::optional<std::pair<int64_t, int64_t>> SpanIn(int row, int64_t frames) const;

  private:
    static bool Before(const ClipMark& a, const ClipMark& b) {
        return a.row < b.row || (a.row == b.row && a.frame < b.frame);
    }

    ClipMark in_, out_;
};

}  // namespace tavrilo
