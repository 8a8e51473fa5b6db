/*
 * Identifies a path by the device and inode that stat reports, or by nothing when the path is
 * empty or stat fails.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace tavrilo {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace tavrilo
