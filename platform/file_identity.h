#pragma once
// Which file or folder a path names right now: its device and inode. A card's folder that is
// still there after the card went (the mount point left behind as an empty folder) is another
// folder than the card's, and its identity tells so.

#include <cstdint>
#include <optional>
#include <string>

namespace tavrilo {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Nothing when the path cannot be looked at (gone, or the file system failing).
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace tavrilo
