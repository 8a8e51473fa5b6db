// The inflater against zlib's own deflate at every level (stored, fixed and dynamic blocks),
// and streams that are damaged, cut short or larger than allowed.

#include "platform/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace tavrilo {
namespace {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

// A movie header's kind of bytes: repeated box names and tables with runs, some noise.
std::vector<uint8_t> Sample(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> data;
    const std::string words[] = {"moov", "trak", "mdia", "stts", "stsz", "stco", "\0\0\0\x01"};
    while (data.size() < size) {
        if (random() % 4 == 0) {
            data.push_back(static_cast<uint8_t>(random()));
        } else {
            const std::string& w = words[random() % std::size(words)];
            data.insert(data.end(), w.begin(), w.end());
        }
    }
    data.resize(size);
    return data;
}

TEST(Inflate, ReadsWhatZlibWritesAtEveryLevel) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{300}, size_t{70000}, size_t{400000}}) {
        const std::vector<uint8_t> data = Sample(size, static_cast<unsigned>(size));
        for (int level = 0; level <= 9; ++level) {
            const auto out = InflateZlib(Deflate(data, level), 1 << 20);
            ASSERT_TRUE(out.has_value()) << size << " at level " << level;
            EXPECT_EQ(*out, data) << size << " at level " << level;
        }
    }
}

TEST(Inflate, RefusesDamagedCutAndOversizedStreams) {
    const std::vector<uint8_t> data = Sample(50000, 7);
    const std::vector<uint8_t> packed = Deflate(data, 6);
    // More than the caller allows: refused, however honest the stream.
    EXPECT_FALSE(InflateZlib(packed, data.size() - 1).has_value());
    EXPECT_TRUE(InflateZlib(packed, data.size()).has_value());
    // Cut anywhere before its last block ends.
    for (size_t cut :
         {size_t{0}, size_t{1}, size_t{2}, size_t{10}, packed.size() / 2, packed.size() - 5}) {
        EXPECT_FALSE(InflateZlib(std::span(packed.data(), cut), 1 << 20).has_value()) << cut;
    }
    // A header that is not zlib's, and bits flipped inside: never a crash, never more than
    // allowed.
    std::vector<uint8_t> bad = packed;
    bad[0] = 0x79;
    EXPECT_FALSE(InflateZlib(bad, 1 << 20).has_value());
    std::mt19937 random(3);
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> flipped = packed;
        flipped[2 + random() % (flipped.size() - 2)] ^= static_cast<uint8_t>(1 << (random() % 8));
        const auto out = InflateZlib(flipped, 60000);
        if (out) {
            EXPECT_LE(out->size(), 60000u);
        }
    }
}

}  // namespace
}  // namespace tavrilo
