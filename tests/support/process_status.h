#pragma once
// What the system reports of this process, for tests and benchmarks that watch its memory.

#include <fstream>
#include <string>

namespace tavrilo::test {

// A field of /proc/self/status ("VmRSS", "VmHWM", "Threads"), in its own unit (kB for
// memory); -1 without it.
inline long ProcessStatus(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

}  // namespace tavrilo::test
