#pragma once
// The data burnt into an exported clip: the recorder's date and time, the speed, the three G
// values as the trip panel writes them, and a short trace of the G values up to the moment.
// Drawn at the clip's own resolution, so that the text stays sharp at any size.

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system_time.h"
#include "recordings/frame_times.h"
#include "recordings/track_reader.h"

namespace tavrilo {

// One recording's sensor records tied to its pictures, for the overlay.
struct OverlayTrack {
    std::vector<GSample> g;
    std::vector<GpsSample> gps;
    std::vector<int32_t> frameIndex;  // one G-sample index per picture, -1 for none
    SystemTime start;                 // the first GPS record's time
    bool hasStart = false;
    float frameDurationMs = 0;
};

// Reads the sensor records of `path` tied to its pictures. A recording without records (or
// without readable pictures) gives an empty track: its overlay shows the placeholders.
OverlayTrack ReadOverlayTrack(const std::string& path);

// What the overlay writes for picture `frame` (the texts of the trip panel; placeholders where
// a value is missing).
struct OverlayTexts {
    QString date, speed;
    std::array<QString, 3> g;
};
OverlayTexts OverlayTextsAt(const OverlayTrack& track, int64_t frame);

// Draws the overlay for picture `frame` of `track` along the bottom of `picture`; the trace
// runs on from the end of `previous` (the recording before, or null) early in `track`.
void DrawClipOverlay(QImage& picture, const OverlayTrack& track, int64_t frame,
                     const OverlayTrack* previous = nullptr);

// What an export of `inputs` calls for each picture (recording index, its picture): draws the
// overlay, reading each recording's records once, when its first picture comes. For one
// export on one thread.
std::function<void(QImage&, size_t, int64_t)> OverlayDecorator(std::vector<std::string> inputs);

}  // namespace tavrilo
