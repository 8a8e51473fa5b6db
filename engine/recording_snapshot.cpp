/*
 * Builds the read-only snapshot that views share for one recording, and resolves frames to samples
 * within it. MakeRecordingSnapshot copies a parsed reader's samples, GPS records, picture index
 * and camera block. It takes the gate from the file name's event kind, classifies every sample
 * once with it, and takes the trip start from the first GPS record. ReadRecordingSnapshot maps a
 * file that is not open, takes the mean frame duration from its video track, and parses and
 * indexes it before building the same snapshot. SampleAt and FixOf give null at any link that
 * falls out of range.
 */
#include "engine/recording_snapshot.h"

#include <filesystem>

#include "platform/mapped_file.h"
#include "recordings/frame_times.h"
#include "recordings/names.h"
#include "recordings/sensor_track.h"

namespace tavrilo {

// Checks twice: the frame against the picture index, then the stored index against g. A -1 entry,
// or one past g's end, gives null; for example, frame 5 with frameIndex[5] == -1 has no sample.
const GSample* RecordingSnapshot::SampleAt(int64_t frame) const {
    if (frame < 0 || frame >= static_cast<int64_t>(frameIndex.size())) {
        return nullptr;
    }
    const int32_t i = frameIndex[static_cast<size_t>(frame)];
    return i >= 0 && i < static_cast<int32_t>(g.size()) ? &g[static_cast<size_t>(i)] : nullptr;
}

// A null sample, or a GpsLink below zero or past the end of gps, gives null.
const GpsSample* RecordingSnapshot::FixOf(const GSample* sample) const {
    if (sample == nullptr || sample->GpsLink < 0 ||
        sample->GpsLink >= static_cast<int32_t>(gps.size())) {
        return nullptr;
    }
    return &gps[static_cast<size_t>(sample->GpsLink)];
}

RecordingData MakeRecordingSnapshot(const TrackReader& track, const std::string& path,
                                    float frameDurationMs) {
    auto s = std::make_shared<RecordingSnapshot>();
    s->path = path;
    s->frameDurationMs = frameDurationMs;
    s->g = track.GSamples;
    s->gps = track.GpsSamples;
    s->frameIndex = track.FrameIndex;
    s->camera = track.Camera;
    // Only the file name, not its folders, decides the kind and so the gate.
    s->gate = EventGate(GetEventKind(std::filesystem::path(path).filename().string()));
    // The classes depend on the gate, so the gate must be set before this call.
    s->classes = ClassifySamples(s->g, s->gate);
    if (!s->gps.empty()) {
        s->start = s->gps.front().Time;
        // A zero first time counts as no start.
        s->hasStart = !s->start.IsZero();
    }
    return s;
}

RecordingData ReadRecordingSnapshot(const std::string& path) {
    TrackReader reader;
    // Stays 0 when the file cannot be mapped or has no frame times, and the snapshot then carries
    // 0.
    float frameDurationMs = 0;
    MappedFile file;
    if (file.Open(path)) {
        const VideoTrackInfo video = ReadVideoTrack(file);
        if (video.times) {
            frameDurationMs = static_cast<float>(video.times->MeanDurationMs());
            reader.ScanMutex = &FindMutex();
            reader.FrameDurationMs = frameDurationMs;
            // On a parse or index failure the reader is freed, but a snapshot is still built from
            // it below.
            if (!ParseTrack(reader, file, path) || !BuildFrameIndex(reader, *video.times)) {
                FreeTrack(reader);
            }
        }
    }
    return MakeRecordingSnapshot(reader, path, frameDurationMs);
}

}  // namespace tavrilo
