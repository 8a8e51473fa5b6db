#pragma once
// Reading an exported clip back with FFmpeg: the frame strip of each of its pictures. A clip of
// the flat view shows the lens's circle in its middle square; that square, scaled back to the
// source's size, carries the source picture's strip where the generator drew it.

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

}  // namespace tavrilo::test
