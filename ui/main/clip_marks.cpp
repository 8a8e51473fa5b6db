/*
 * Keeps the start and end marks ordered, by row and then by frame, and turns them into the
 * pictures that one recording covers.
 */
#include "ui/main/clip_marks.h"

#include <algorithm>

namespace tavrilo {

void ClipMarks::MarkIn(int row, int64_t frame) {
    in_ = {row, frame};
    if (out_.set() && Before(out_, in_)) {
        out_ = {};
    }
}

void ClipMarks::MarkOut(int row, int64_t frame) {
    out_ = {row, frame};
    if (in_.set() && Before(out_, in_)) {
        in_ = {};
    }
}

std::optional<std::pair<int64_t, int64_t>> ClipMarks::SpanIn(int row, int64_t frames) const {
    if (frames <= 0 || row < 0) {
        return std::nullopt;
    }
    if (!complete()) {
        // With neither mark set, out_'s row of -1 never matches a valid row, so nothing is
        // returned.
        const ClipMark& only = in_.set() ? in_ : out_;
        if (only.row != row) {
            return std::nullopt;
        }
        return std::pair(only.frame, only.frame);
    }
    if (row < in_.row || row > out_.row) {
        return std::nullopt;
    }
    // Recordings between the marks are covered whole: a start at row 2 frame 50 and an end at row
    // 4 frame 10 give row 3, with 300 pictures, the range 0 to 299.
    const int64_t first = row == in_.row ? in_.frame : 0;
    const int64_t last = row == out_.row ? out_.frame : frames - 1;
    return std::pair(std::clamp<int64_t>(first, 0, frames - 1),
                     std::clamp<int64_t>(last, 0, frames - 1));
}

}  // namespace tavrilo
