/*
 * Decodes zlib-wrapped DEFLATE data into a vector capped at the caller's limit. InflateZlib checks
 * the two header bytes and hands the rest to an Inflater. The Inflater reads block headers through
 * Bits and decodes each block either as stored bytes or through two canonical Huffman tables that
 * Huffman builds from code lengths. All blocks append to one output vector, so back-references may
 * reach into earlier blocks, and every append is checked against the limit first. Any failed read
 * or inconsistency ends the run with nullopt, and partial output is never returned.
 */
#include "platform/inflate.h"

#include <array>

namespace tavrilo {
namespace {

// Reads the stream bit by bit, least significant bit first, as DEFLATE packs it.
class Bits {
  public:
    explicit Bits(std::span<const uint8_t> data) : data_(data) {}
    // `count` bits (up to 16), or nullopt past the end.
    std::optional<uint32_t> Take(int count) {
        // Bit i of the result is the i-th bit read, so reading 1, 0, 1 in turn gives 5. Bits
        // consumed before running out stay consumed.
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) {
            if (byte_ >= data_.size()) {
                return std::nullopt;
            }
            v |= ((data_[byte_] >> bit_) & 1u) << i;
            if (++bit_ == 8) {
                bit_ = 0;
                ++byte_;
            }
        }
        return v;
    }
    // Stored blocks start on a byte boundary, so the rest of a partly read byte is dropped.
    void AlignToByte() {
        if (bit_ != 0) {
            bit_ = 0;
            ++byte_;
        }
    }
    size_t byte() const { return byte_; }
    // Moves past bytes without checking; Stored checks the range before calling it.
    void Skip(size_t bytes) { byte_ += bytes; }
    std::span<const uint8_t> data() const { return data_; }

  private:
    std::span<const uint8_t> data_;
    size_t byte_ = 0;
    int bit_ = 0;
};

// A canonical Huffman code: how many codes of each length, and the symbols in code order.
struct Huffman {
    // counts[len] is how many symbols have a code of that length.
    std::array<uint16_t, 16> counts{};
    std::vector<uint16_t> symbols;

    // False for a set of lengths that over-subscribes the code space.
    bool Build(std::span<const uint8_t> lengths) {
        // Example: lengths {2,1,3,3} give counts 1, 1 and 2 for lengths 1 to 3, and left runs 1,
        // 1, 0, so the code is full. symbols becomes {1,0,2,3}: symbol 1 holds the one 1-bit code,
        // symbol 0 the 2-bit code, and symbols 2 and 3 the 3-bit codes.
        counts.fill(0);
        for (uint8_t l : lengths) {
            ++counts[l];
        }
        // Symbols of length 0 get no code, so they are dropped before the code space is checked.
        counts[0] = 0;
        // left is the number of unused codes at each length. It doubles with each extra bit, and a
        // negative value means more codes than fit. A code that leaves codes unused is still
        // accepted.
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left = left * 2 - counts[static_cast<size_t>(len)];
            if (left < 0) {
                return false;
            }
        }
        // offsets[len] is where the first symbol of that length goes in symbols. Within a length,
        // symbols keep ascending order, as canonical codes require.
        std::array<uint16_t, 16> offsets{};
        for (size_t len = 1; len < 15; ++len) {
            offsets[len + 1] = static_cast<uint16_t>(offsets[len] + counts[len]);
        }
        // Sized for every symbol, though only those with a length are filled.
        symbols.assign(lengths.size(), 0);
        for (size_t s = 0; s < lengths.size(); ++s) {
            if (lengths[s] != 0) {
                symbols[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
            }
        }
        return true;
    }

    // Builds the code one bit at a time, most significant first. first is the first code of the
    // current length, and index is where that length's symbols start. With the code above, bits 1
    // then 0 give code 2 at length 2, where first is 2 and index 1, so the answer is symbols[1],
    // symbol 0.
    std::optional<uint16_t> Decode(Bits& in) const {
        int code = 0, first = 0, index = 0;
        for (size_t len = 1; len < 16; ++len) {
            const auto bit = in.Take(1);
            if (!bit) {
                return std::nullopt;
            }
            code |= static_cast<int>(*bit);
            const int count = counts[len];
            // True when code is below first plus count, that is, when it falls among this length's
            // codes.
            if (code - count < first) {
                const size_t at = static_cast<size_t>(index + (code - first));
                return at < symbols.size() ? std::optional<uint16_t>(symbols[at]) : std::nullopt;
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        // No code of up to 15 bits matched, which can happen in a code that leaves codes unused.
        return std::nullopt;
    }
};

// Base values and the number of extra bits that follow, for DEFLATE's length symbols 257 to 285;
// the two distance tables do the same for distance symbols 0 to 29.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
  public:
    Inflater(std::span<const uint8_t> data, size_t limit) : in_(data), limit_(limit) {}

    // Each block starts with a last-block bit and a two-bit type, and type 3 is rejected. Blocks
    // are read until the one marked last has been decoded.
    std::optional<std::vector<uint8_t>> Run() {
        for (;;) {
            const auto last = in_.Take(1);
            const auto type = in_.Take(2);
            if (!last || !type) {
                return std::nullopt;
            }
            bool ok = false;
            switch (*type) {
                case 0:
                    ok = Stored();
                    break;
                case 1:
                    ok = Fixed();
                    break;
                case 2:
                    ok = Dynamic();
                    break;
                default:
                    return std::nullopt;
            }
            if (!ok) {
                return std::nullopt;
            }
            if (*last == 1) {
                return std::move(out_);
            }
        }
    }

  private:
    // A stored block holds LEN and NLEN as little-endian 16-bit values, NLEN being LEN's
    // complement, followed by LEN bytes copied as they are.
    bool Stored() {
        in_.AlignToByte();
        const auto data = in_.data();
        const size_t at = in_.byte();
        if (at + 4 > data.size()) {
            return false;
        }
        const uint16_t len = static_cast<uint16_t>(data[at] | (data[at + 1] << 8));
        const uint16_t nlen = static_cast<uint16_t>(data[at + 2] | (data[at + 3] << 8));
        // For LEN 5, NLEN must be 0xFFFA. The block must also lie inside the input and keep the
        // output within limit_.
        if (len != static_cast<uint16_t>(~nlen) || at + 4 + len > data.size() ||
            out_.size() + len > limit_) {
            return false;
        }
        out_.insert(out_.end(), data.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    data.begin() + static_cast<std::ptrdiff_t>(at + 4 + len));
        in_.Skip(4 + size_t{len});
        return true;
    }

    bool Fixed() {
        // DEFLATE's fixed code. Symbols 286 and 287 get codes, but Codes rejects them.
        std::array<uint8_t, 288> lengths{};
        for (size_t s = 0; s < lengths.size(); ++s) {
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        }
        std::array<uint8_t, 30> distances{};
        distances.fill(5);
        Huffman lit, dist;
        return lit.Build(lengths) && dist.Build(distances) && Codes(lit, dist);
    }

    bool Dynamic() {
        // These give 257 to 288 literal/length code lengths, 1 to 32 distance code lengths and 4
        // to 19 lengths for the code-length code.
        const auto hlit = in_.Take(5);
        const auto hdist = in_.Take(5);
        const auto hclen = in_.Take(4);
        if (!hlit || !hdist || !hclen) {
            return false;
        }
        const size_t literals = *hlit + 257, distances = *hdist + 1;
        constexpr std::array<uint8_t, 19> kOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<uint8_t, 19> codeLengths{};
        // The code-length code's lengths arrive in kOrder's order; those not sent stay zero.
        for (size_t i = 0; i < *hclen + 4; ++i) {
            const auto l = in_.Take(3);
            if (!l) {
                return false;
            }
            codeLengths[kOrder[i]] = static_cast<uint8_t>(*l);
        }
        Huffman lengthCode;
        if (!lengthCode.Build(codeLengths)) {
            return false;
        }
        std::vector<uint8_t> lengths;
        // Literal and distance lengths are decoded as one sequence, so a run may cross from one
        // table into the other.
        while (lengths.size() < literals + distances) {
            const auto symbol = lengthCode.Decode(in_);
            if (!symbol) {
                return false;
            }
            // Symbols 0 to 15 are lengths as they stand. 16 repeats the previous length 3 to 6
            // times, 17 writes 3 to 10 zeros, and 18 writes 11 to 138 zeros.
            if (*symbol < 16) {
                lengths.push_back(static_cast<uint8_t>(*symbol));
                continue;
            }
            uint8_t value = 0;
            std::optional<uint32_t> repeat;
            if (*symbol == 16) {
                // A repeat with nothing before it has no length to copy.
                if (lengths.empty()) {
                    return false;
                }
                value = lengths.back();
                repeat = in_.Take(2);
                repeat = repeat ? std::optional<uint32_t>(*repeat + 3) : std::nullopt;
            } else if (*symbol == 17) {
                repeat = in_.Take(3);
                repeat = repeat ? std::optional<uint32_t>(*repeat + 3) : std::nullopt;
            } else {
                repeat = in_.Take(7);
                repeat = repeat ? std::optional<uint32_t>(*repeat + 11) : std::nullopt;
            }
            // A run past the declared count is treated as damage, not trimmed.
            if (!repeat || lengths.size() + *repeat > literals + distances) {
                return false;
            }
            lengths.insert(lengths.end(), *repeat, value);
        }
        Huffman lit, dist;
        // The first literals lengths build the literal/length code, and the rest build the
        // distance code.
        return lit.Build(std::span<const uint8_t>(lengths.data(), literals)) &&
               dist.Build(std::span<const uint8_t>(lengths.data() + literals, distances)) &&
               Codes(lit, dist);
    }

    // Decodes symbols until 256, the end of the block. Below 256 a symbol is a literal byte; above
    // it, a length symbol is followed by a distance symbol, each with its own extra bits.
    bool Codes(const Huffman& lit, const Huffman& dist) {
        for (;;) {
            const auto symbol = lit.Decode(in_);
            if (!symbol) {
                return false;
            }
            if (*symbol < 256) {
                if (out_.size() >= limit_) {
                    return false;
                }
                out_.push_back(static_cast<uint8_t>(*symbol));
                continue;
            }
            if (*symbol == 256) {
                return true;
            }
            // Example: symbol 266 gives l 9, a base length of 13 and one extra bit, so a length of
            // 13 or 14. Symbols 286 and 287 give l 29 and 30 and are rejected.
            const size_t l = *symbol - 257u;
            if (l >= kLengthBase.size()) {
                return false;
            }
            const auto lengthExtra = in_.Take(kLengthExtra[l]);
            const auto d = dist.Decode(in_);
            if (!lengthExtra || !d || *d >= kDistanceBase.size()) {
                return false;
            }
            const auto distanceExtra = in_.Take(kDistanceExtra[*d]);
            if (!distanceExtra) {
                return false;
            }
            const size_t length = kLengthBase[l] + *lengthExtra;
            // Example: distance symbol 4 with its extra bit set gives 5 + 1, six bytes back.
            const size_t distance = kDistanceBase[*d] + *distanceExtra;
            // A distance reaching before the start of the output, or a copy that would pass
            // limit_, ends decoding.
            if (distance > out_.size() || out_.size() + length > limit_) {
                return false;
            }
            // Copying one byte at a time lets a copy overlap what it writes: distance 1 with
            // length 5 repeats the last byte five times.
            for (size_t i = 0; i < length; ++i) {
                out_.push_back(out_[out_.size() - distance]);
            }
        }
    }

    Bits in_;
    size_t limit_;
    std::vector<uint8_t> out_;
};

}  // namespace

std::optional<std::vector<uint8_t>> InflateZlib(std::span<const uint8_t> stream, size_t limit) {
    // The zlib header: deflate with a window of at most 32 KiB, a check that holds, no preset
    // dictionary; the Adler-32 sum at the end is not needed to read the data.
    if (stream.size() < 2) {
        return std::nullopt;
    }
    const uint8_t cmf = stream[0], flg = stream[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20)) {
        return std::nullopt;
    }
    // Data after the final block, the Adler-32 trailer included, is never read.
    return Inflater(stream.subspan(2), limit).Run();
}

}  // namespace tavrilo
