#pragma once
// An 8-bit planar 4:2:0 picture to be written: the planes a drawing fills (YuvPlanes, borrowed)
// and a picture that owns them (YuvPicture), with the colours its samples are in.

#include <array>
#include <cstdint>
#include <vector>

namespace tavrilo {

struct YuvPlanes {
    std::array<uint8_t*, 3> planes{};
    std::array<int, 3> strides{};
};

struct YuvPicture {
    YuvPicture() = default;
    YuvPicture(int w, int h)
        : width(w),
          height(h),
          data(static_cast<size_t>(w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2))) {}

    YuvPlanes planes() {
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        uint8_t* y = data.data();
        uint8_t* u = y + static_cast<ptrdiff_t>(width) * height;
        uint8_t* v = u + static_cast<ptrdiff_t>(cw) * ch;
        return {{y, u, v}, {width, cw, cw}};
    }
    const uint8_t* plane(int i) const {
        const int cw = (width + 1) / 2, ch = (height + 1) / 2;
        return data.data() + (i == 0   ? 0
                              : i == 1 ? static_cast<ptrdiff_t>(width) * height
                                       : static_cast<ptrdiff_t>(width) * height + cw * ch);
    }
    int stride(int i) const { return i == 0 ? width : (width + 1) / 2; }

    int width = 0, height = 0;
    bool fullRange = false;  // JPEG-range samples instead of studio range
    bool bt709 = false;      // BT.709 colours instead of BT.601
    std::vector<uint8_t> data;
};

}  // namespace tavrilo
