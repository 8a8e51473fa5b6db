#pragma once
// Reading an exported clip back with FFmpeg: the frame strip of each of its pictures, and the
// colour below the middle of each. A clip of
// the flat view shows the lens's circle in its middle square; that square, scaled back to the
// source's size, carries the source picture's strip where the generator drew it.

#include <QColor>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tools/gen/frame_strip.h"

namespace tavrilo::test {

inline std::vector<int64_t> ClipStrips(const std::filesystem::path& clip, int source) {
    const std::filesystem::path raw = clip.string() + ".gray";
    const std::string size = std::to_string(source);
    const auto r =
        RunCommand("ffmpeg -v error -y -i " + Quote(clip) + " -vf crop=ih:ih,scale=" + size + ":" +
                   size + ":flags=area,format=gray -f rawvideo " + Quote(raw));
    std::vector<int64_t> strips;
    if (r.status != 0) {
        return strips;
    }
    const std::vector<uint8_t> bytes = ReadAll(raw);
    std::filesystem::remove(raw);
    const size_t picture = static_cast<size_t>(source) * static_cast<size_t>(source);
    for (size_t at = 0; at + picture <= bytes.size(); at += picture) {
        const auto n = gen::ReadFrameStrip(bytes.data() + at, source, source, source);
        strips.push_back(n ? static_cast<int64_t>(*n) : -1);
    }
    return strips;
}

// The mean colour of a small patch below the middle of each of the clip's pictures (where a
// direction panel hangs below the horizon), as FFmpeg decodes them; none when it cannot.
inline std::vector<QColor> ClipCentres(const std::filesystem::path& clip) {
    const std::filesystem::path raw = clip.string() + ".rgb";
    const auto r =
        RunCommand("ffmpeg -v error -y -i " + Quote(clip) +
                   " -vf 'crop=16:16:(iw-16)/2:ih*0.6' -pix_fmt rgb24 -f rawvideo " + Quote(raw));
    std::vector<QColor> out;
    if (r.status != 0) {
        return out;  // the caller's count shows it
    }
    const std::vector<uint8_t> bytes = ReadAll(raw);
    std::filesystem::remove(raw);
    constexpr size_t kPatch = 16 * 16;
    for (size_t at = 0; at + kPatch * 3 <= bytes.size(); at += kPatch * 3) {
        std::array<size_t, 3> sum{};
        for (size_t i = 0; i < kPatch * 3; ++i) {
            sum[i % 3] += bytes[at + i];
        }
        out.emplace_back(static_cast<int>(sum[0] / kPatch), static_cast<int>(sum[1] / kPatch),
                         static_cast<int>(sum[2] / kPatch));
    }
    return out;
}

}  // namespace tavrilo::test
