// tavrilo-faultfs SOURCE MOUNTPOINT CONTROL: shows the folder SOURCE at MOUNTPOINT (FUSE, in
// the foreground, one thread) and fails reads on demand, as a failing card does. Before each
// read it looks at the file CONTROL:
//   missing, empty or "ok"        reads pass
//   "eio"                         every read fails with EIO
//   "eio OFFSET"                  reads that reach past OFFSET bytes fail
//   "eio OFFSET TEXT"             the same, only for files whose path contains TEXT
// Listing, looking at, opening and deleting files always work. The tests mount it, change
// CONTROL while the viewer works, and unmount it.

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string g_source;
std::string g_control;

std::string Real(const char* path) {
    return g_source + path;
}

// Whether a read of [offset, offset + size) of `path` fails now.
bool ReadFails(const char* path, off_t offset, size_t size) {
    std::ifstream in(g_control);
    std::string mode;
    long long from = 0;
    std::string text;
    if (!(in >> mode) || mode != "eio") {
        return false;
    }
    in >> from >> text;
    if (!text.empty() && std::strstr(path, text.c_str()) == nullptr) {
        return false;
    }
    return offset + static_cast<off_t>(size) > from;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    return lstat(Real(path).c_str(), st) == 0 ? 0 : -errno;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    DIR* dir = opendir(Real(path).c_str());
    if (dir == nullptr) {
        return -errno;
    }
    while (dirent* e = readdir(dir)) {
        struct stat st {};
        st.st_ino = e->d_ino;
        st.st_mode = static_cast<mode_t>(e->d_type) << 12;
        if (fill(buffer, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            break;
        }
    }
    closedir(dir);
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    const int fd = open(Real(path).c_str(), fi->flags);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    if (ReadFails(path, offset, size)) {
        return -EIO;
    }
    const ssize_t n = pread(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = pwrite(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Release(const char*, fuse_file_info* fi) {
    close(static_cast<int>(fi->fh));
    return 0;
}

int Unlink(const char* path) {
    return unlink(Real(path).c_str()) == 0 ? 0 : -errno;
}

int StatFs(const char* path, struct statvfs* st) {
    return statvfs(Real(path).c_str(), st) == 0 ? 0 : -errno;
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
    // What the kernel keeps is asked for again at every opening, so a failure set meanwhile
    // is seen; and no read ahead, so that a read fails only where its own pages do.
    connection->max_readahead = 0;
    config->kernel_cache = 0;
    config->use_ino = 1;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tavrilo-faultfs SOURCE MOUNTPOINT CONTROL\n");
        return 2;
    }
    char resolved[PATH_MAX];
    if (realpath(argv[1], resolved) == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    g_source = resolved;
    g_control = argv[3];
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.release = Release;
    ops.unlink = Unlink;
    ops.statfs = StatFs;
    ops.init = Init;
    std::string fsname = "-ofsname=tavrilo-faultfs";
    char* args[] = {
        argv[0], const_cast<char*>("-f"), const_cast<char*>("-s"), fsname.data(), argv[2], nullptr};
    return fuse_main(5, args, &ops, nullptr);
}
