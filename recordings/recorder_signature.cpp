/*
 * Checks a file's bytes for the recorder's signature without reading the whole file. `stat`
 * rejects missing paths and non-regular files before anything is opened. The tail is checked first
 * and the head second, over one stream.
 */
#include "recordings/recorder_signature.h"

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

namespace tavrilo {

bool IsRecordingFileContent(const std::string& path) {
    struct stat st {};
    // `stat` comes before opening, so a directory is refused even on platforms where `ifstream`
    // would open it.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size < 260) {
        return false;  // shorter than the head the test reads (and than its 85-byte tail)
    }
    std::array<char, 85> tail{};
    // Seeks to size minus 85. The 260-byte minimum above keeps this offset non-negative, so it
    // cannot wrap.
    in.seekg(static_cast<std::streamoff>(size - tail.size()));
    if (!in.read(tail.data(), tail.size())) {
        return false;
    }
    std::replace(tail.begin(), tail.end(), '\0', ' ');
    if (std::string_view(tail.data(), tail.size()).find("CSOEND") == std::string_view::npos) {
        return false;
    }
    std::array<char, 260> head{};
    in.seekg(0);
    if (!in.read(head.data(), head.size())) {
        return false;
    }
    // Bytes 4..7 always lie inside the 260 bytes just read, so this view never runs past the
    // buffer.
    return std::string_view(head.data() + 4, 4) == "ftyp";
}

}  // namespace tavrilo
