// The export's own drawing without OpenGL: the cost of working out a view's map and of
// drawing one 1440 x 1440 picture through it at 1280 x 720, on one core, in each view mode.

#include <cstdio>
#include <random>
#include <vector>

#include "bench/timing.h"
#include "video/render/view_remap.h"

using namespace tavrilo;

int main() {
    constexpr int kSource = 1440, kWidth = 1280, kHeight = 720;
    // A picture of noise: no sample repeats a neighbour's, as in a real picture's detail.
    std::mt19937 random(7);
    std::vector<uint8_t> y(kSource * kSource), u(kSource * kSource / 4), v(u.size());
    for (auto* plane : {&y, &u, &v}) {
        for (uint8_t& s : *plane) {
            s = static_cast<uint8_t>(random());
        }
    }
    VideoFrame picture;
    picture.width = picture.height = kSource;
    picture.planes = {y.data(), u.data(), v.data()};
    picture.strides = {kSource, kSource / 2, kSource / 2};

    std::vector<uint8_t> oy(kWidth * kHeight), ou(kWidth * kHeight / 4), ov(ou.size());
    YuvPlanes out;
    out.planes = {oy.data(), ou.data(), ov.data()};
    out.strides = {kWidth, kWidth / 2, kWidth / 2};

    std::printf("view map and remap of a %d x %d picture to %d x %d, one core, median ms\n",
                kSource, kSource, kWidth, kHeight);
    struct Mode {
        const char* name;
        int mode;
    };
    for (const Mode m :
         {Mode{"sphere", VIEW_SPHERE}, Mode{"panorama", VIEW_PANORAMA}, Mode{"flat", VIEW_FLAT}}) {
        ViewState s;
        s.viewMode = m.mode;
        s.viewReady = 1;
        TrackballRotate(s.sphereOrientation, 0.05, -0.08);  // looking a little aside and down
        UpdateMatrixFromQuaternion(s.sphereOrientation);
        ViewMap map;
        const double build = bench::MedianMs(15, [&] {
            map = ViewMap::Build(s, 1.0f, kWidth, kHeight, kSource, kSource);
            return true;
        });
        const double draw = bench::MedianMs(15, [&] {
            RemapPicture(map, picture, out, 0, kHeight);
            return true;
        });
        std::printf("  %-9s map %6.2f ms   picture %6.2f ms   both %6.2f ms\n", m.name, build, draw,
                    build + draw);
    }
}
