/*
 * Opens a regular file read-only and serves ranges of it. Small ranges are read with pread into a
 * buffer the view owns; larger ones are mapped with mmap under the mapping guard. Each open
 * creates one shared failure flag. A read error sets it directly, and every mapped view gets a
 * copy, which it sets when the guard reports a fault at unmapping. Failed mappings are passed to a
 * process-wide reporter installed with SetMappingErrorReporter.
 */
#include "platform/mapped_file.h"

#include "platform/mapping_guard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrilo {
namespace {

// Ranges up to this size are read into memory (headers, small boxes, sensor records).
constexpr uint64_t kReadLimit = 256ull << 10;

// Guards g_reporter, which may be replaced on one thread while a mapping fails on another.
std::mutex g_reporterMutex;
std::function<void(const std::string&)> g_reporter;

void ReportMappingError(int error) {
    // The reporter is copied under the lock and called after the lock is released. A reporter that
    // installs a new reporter therefore does not deadlock, and a slow one does not hold the lock.
    std::function<void(const std::string&)> reporter;
    {
        std::lock_guard lock(g_reporterMutex);
        reporter = g_reporter;
    }
    if (reporter) {
        reporter(std::strerror(error));
    }
}

}  // namespace

// The guard slot is claimed as soon as the view exists; Release gives it up before unmapping.
MappedView::MappedView(void* base, size_t mappedLength, size_t lead, size_t length,
                       std::shared_ptr<std::atomic<bool>> failed)
    : base_(base),
      mappedLength_(mappedLength),
      guard_(GuardMapping(base, mappedLength)),
      failed_(std::move(failed)),
      view_(std::span<const uint8_t>(static_cast<const uint8_t*>(base) + lead, length)) {}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      failed_(std::move(other.failed_)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        failed_ = std::move(other.failed_);
    }
    return *this;
}

bool MappedFile::Open(const std::string& path) {
    // Closing first drops any previous descriptor, so a failed Open leaves the object closed.
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // Only regular files are accepted. st_size becomes the size that all later ranges are clipped
    // to.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    // Each open gets a fresh flag, so views of an earlier file keep reporting into their own flag.
    failed_ = std::make_shared<std::atomic<bool>>(false);
    return true;
}

void MappedFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = 0;
}

uint32_t MappedFile::AllocationGranularity() {
    // The page size, asked for once; mmap offsets must be a multiple of it.
    static const uint32_t page = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::optional<MappedView> MappedFile::MapRange(uint64_t offset, uint64_t length,
                                               uint64_t limit) const {
    if (fd_ < 0) {
        return std::nullopt;
    }
    // The range is clipped to limit and to the size seen at Open.
    limit = std::min(limit, size_);
    if (offset >= limit) {
        return std::nullopt;
    }
    length = std::min(length, limit - offset);
    // Keeps length at most half of SIZE_MAX, so adding the lead and casting to size_t cannot
    // overflow.
    if (length == 0 || length > SIZE_MAX / 2) {
        return std::nullopt;
    }
    if (length <= kReadLimit) {
        // Read, not mapped: a file that shrinks under us (truncated by another program, a card
        // pulled) then gives a short view. Larger views are mapped under the mapping guard.
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(fd_, bytes.data() + got, bytes.size() - got,
                                      static_cast<off_t>(offset + got));
            // A pread interrupted by a signal is retried. A return of zero means end of file, as
            // when the file got shorter, and keeps what was read so far.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                failed_->store(true);  // EIO: the medium failed
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        // When nothing at all is read there is no view; a partial read gives a short one.
        if (got == 0) {
            return std::nullopt;
        }
        bytes.resize(got);
        return MappedView::Owned(std::move(bytes));
    }
    // Example: with a page of 4096, offset 10000 and length 300000 give viewOffset 8192, lead 1808
    // and a 301808-byte mapping whose view starts 1808 bytes in.
    const uint64_t viewOffset = offset - offset % AllocationGranularity();
    const uint64_t lead = offset - viewOffset;
    const uint64_t viewLength = length + lead;
    void* base = mmap(nullptr, static_cast<size_t>(viewLength), PROT_READ, MAP_SHARED, fd_,
                      static_cast<off_t>(viewOffset));
    if (base == MAP_FAILED) {
        ReportMappingError(errno);
        return std::nullopt;
    }
    return MappedView(base, static_cast<size_t>(viewLength), static_cast<size_t>(lead),
                      static_cast<size_t>(length), failed_);
}

bool MappedFile::readFailed() const {
    // False for a file never opened, whose flag is null.
    return failed_ && failed_->load();
}

void SetMappingErrorReporter(std::function<void(const std::string& message)> reporter) {
    std::lock_guard lock(g_reporterMutex);
    g_reporter = std::move(reporter);
}

}  // namespace tavrilo
