/*
 * Builds the views that byte sources hand out, and releases them. A view either borrows bytes,
 * owns a buffer, or holds a guarded mapping. Moves hand the mapping over, so only one view ever
 * unmaps it. MemorySource serves borrowed views into its own vector.
 */
#include "platform/byte_source.h"

#include "platform/mapping_guard.h"

#include <sys/mman.h>

#include <algorithm>
#include <utility>

namespace tavrilo {

MappedView MappedView::Borrowed(ByteView bytes) {
    MappedView v;
    v.view_ = bytes;
    return v;
}

MappedView MappedView::Owned(std::vector<uint8_t> bytes) {
    MappedView v;
    v.owned_ = std::move(bytes);
    v.view_ = ByteView(std::span<const uint8_t>(v.owned_.data(), v.owned_.size()));
    return v;
}

// Leaves the moved-from view with no mapping and an empty view, so its destructor does nothing.
MappedView::MappedView(MappedView&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      mappedLength_(std::exchange(other.mappedLength_, 0)),
      guard_(std::exchange(other.guard_, -1)),
      failed_(std::move(other.failed_)),
      owned_(std::move(other.owned_)),
      view_(std::exchange(other.view_, ByteView())) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
    if (this != &other) {
        // The mapping this view already holds is released before the other's is taken, so it is
        // not leaked.
        Release();
        base_ = std::exchange(other.base_, nullptr);
        mappedLength_ = std::exchange(other.mappedLength_, 0);
        guard_ = std::exchange(other.guard_, -1);
        failed_ = std::move(other.failed_);
        owned_ = std::move(other.owned_);
        view_ = std::exchange(other.view_, ByteView());
    }
    return *this;
}

MappedView::~MappedView() {
    Release();
}

void MappedView::Release() {
    if (base_ != nullptr) {
        // The guard slot's fault state is read before the slot is given up. A fault sets the
        // shared flag that the file reports through readFailed.
        if (failed_ && MappingFaulted(guard_)) {
            failed_->store(true);
        }
        ReleaseMappingGuard(std::exchange(guard_, -1));
        munmap(base_, mappedLength_);
        base_ = nullptr;
    }
}

std::optional<MappedView> MemorySource::View(uint64_t offset, uint64_t length,
                                             uint64_t limit) const {
    // Example: 100 bytes, limit 80, offset 70 and length 50 give end 80 and a 10-byte view
    // starting at 70.
    const uint64_t end = std::min<uint64_t>(limit, bytes_.size());
    if (offset >= end || length == 0) {
        return std::nullopt;
    }
    const uint64_t n = std::min(length, end - offset);
    return MappedView::Borrowed(
        ByteView(std::span<const uint8_t>(bytes_.data() + offset, static_cast<size_t>(n))));
}

}  // namespace tavrilo
