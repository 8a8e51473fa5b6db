#pragma once
// What the views show of one recording, made once when its track is published and never
// changed afterwards: the sensor records, the picture index, each G sample's event classes, the
// trip clock's start and the camera block. Views hold it by a shared pointer and read it without
// any lock; the position reaches them as a frame number.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system_time.h"
#include "recordings/event_classes.h"
#include "recordings/track_reader.h"

namespace tavrilo {

struct RecordingSnapshot {
    std::string path;
    float frameDurationMs = 0;  // the mean time a picture is shown
    std::vector<GSample> g;
    std::vector<GpsSample> gps;
    std::vector<int32_t> frameIndex;  // one G-sample index per picture, -1 for none
    // The event code each class gives each G sample (ClassifySample), with the gate of the
    // recording's kind: the graph and the event points read these, never classify again.
    std::vector<EventCodes> classes;
    bool gate = true;  // the gated classes mark events (every kind but A, P and T)
    SystemTime start;  // the trip clock's start: the first GPS record's time
    bool hasStart = false;
    CameraInfo camera;  // the camera block: how the picture is laid out

    // The G sample shown with picture `frame`, and its GPS record; null where there is none.
    const GSample* SampleAt(int64_t frame) const;
    const GpsSample* FixOf(const GSample* sample) const;
};

using RecordingData = std::shared_ptr<const RecordingSnapshot>;

// The snapshot of a parsed track with its picture index built; `path` names the recording
// (its kind gives the gate).
RecordingData MakeRecordingSnapshot(const TrackReader& track, const std::string& path,
                                    float frameDurationMs);

// The snapshot of a recording that is not open (an export's other recordings), read from one
// mapping of the file. Without sensor records or readable pictures it holds none: the
// placeholders are shown for it.
RecordingData ReadRecordingSnapshot(const std::string& path);

}  // namespace tavrilo
