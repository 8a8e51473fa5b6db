#pragma once
// Inflates zlib (RFC 1950) streams of DEFLATE (RFC 1951) data, as QuickTime compresses a movie
// header ("cmov"). Standard C++ only; every read is bounds-checked, and the output never grows
// past the size the caller allows, whatever the stream claims.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrilo {

// The inflated bytes of a zlib stream; nullopt when it is damaged, cut short, or would inflate
// to more than `limit` bytes.
std::optional<std::vector<uint8_t>> InflateZlib(std::span<const uint8_t> stream, size_t limit);

}  // namespace tavrilo
