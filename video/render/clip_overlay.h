#pragma once
// The data burnt into an exported clip: the recorder's date and time, the speed, the three G
// values as the trip panel writes them, and a short trace of the G values up to the moment.
// Drawn at the clip's own resolution, so that the text stays sharp at any size.

#include <QFont>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/recording_snapshot.h"

namespace tavrilo {

// What the overlay writes for picture `frame` (the texts of the trip panel; placeholders where
// a value is missing).
struct OverlayTexts {
    QString date, speed;
    std::array<QString, 3> g;
};
OverlayTexts OverlayTextsAt(const RecordingSnapshot& track, int64_t frame);

// The overlay's font at `pixels` (at a 720-line clip: 28 bold for the date and speed, 22 bold
// for the G values), in the faces of the current language.
QFont OverlayFont(double pixels, bool bold = false);

// Draws the overlay for picture `frame` of `track` along the bottom of `picture`; the trace
// runs on from the end of `previous` (the recording before, or null) early in `track`.
void DrawClipOverlay(QImage& picture, const RecordingSnapshot& track, int64_t frame,
                     const RecordingSnapshot* previous = nullptr);

// What an export of `inputs` calls for each picture (recording index, its picture): draws the
// overlay from each recording's snapshot: `open` for the recording it names (the one the
// viewer has open), read once for the others when their first picture comes. For one export
// on one thread.
std::function<void(QImage&, size_t, int64_t)> OverlayDecorator(std::vector<std::string> inputs,
                                                               RecordingData open = nullptr);

}  // namespace tavrilo
