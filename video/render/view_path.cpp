/*
 * Keeps turns in a map ordered by recording and then by picture, so At finds the kept turns around
 * a picture with one lower_bound and blends neighbours from the same recording with Slerp.
 */
#include "video/render/view_path.h"

#include <cmath>

namespace tavrilo {

void ViewPath::Record(int recording, int64_t frame, const Turn& turn) {
    turns_[{recording, frame}] = turn;
}

std::optional<Turn> ViewPath::At(int recording, int64_t frame) const {
    if (turns_.empty()) {
        return std::nullopt;
    }
    const auto key = std::pair(recording, frame);
    // This is the first kept key at or after the picture: at the start of the map it is the
    // nearest one, and past the end the last one holds.
    const auto after = turns_.lower_bound(key);
    if (after == turns_.begin()) {
        return after->second;
    }
    if (after == turns_.end()) {
        return std::prev(after)->second;
    }
    if (after->first == key) {
        return after->second;
    }
    const auto before = std::prev(after);
    // Across recordings the pictures are not counted on one scale: the turn holds until the
    // next kept one.
    if (before->first.first != after->first.first) {
        return before->second;
    }
    // With turns kept at pictures 10 and 20, picture 15 gives t = 0.5; the keys differ, so the
    // span is never zero.
    const double span = static_cast<double>(after->first.second - before->first.second);
    return Slerp(before->second, after->second,
                 static_cast<double>(frame - before->first.second) / span);
}

Turn Slerp(const Turn& a, const Turn& b, double t) {
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    Turn to = b;
    if (dot < 0) {  // the same turn with the other sign: the shorter way round
        dot = -dot;
        for (double& c : to) {
            c = -c;
        }
    }
    double wa = 1 - t, wb = t;
    // For nearly equal turns sin(angle) is tiny, so linear weights are used instead; the
    // normalisation below restores unit length either way.
    if (dot < 0.9995) {
        const double angle = std::acos(dot);
        wa = std::sin((1 - t) * angle) / std::sin(angle);
        wb = std::sin(t * angle) / std::sin(angle);
    }
    Turn out{};
    double norm = 0;
    for (size_t i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + wb * to[i];
        norm += out[i] * out[i];
    }
    norm = std::sqrt(norm);
    for (double& c : out) {
        c /= norm;
    }
    return out;
}

}  // namespace tavrilo
