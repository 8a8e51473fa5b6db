// The recording's event points: where the G-sensor classes that are on the map mark an event,
// and the jumps to the previous and the next one that the G-sensor graph's clicks ask for.

#include <algorithm>
#include <mutex>

#include "map/map_data.h"
#include "ui/main/c_quovel_dlg.h"
#include "views/c_g_sensor_dlg.h"

namespace tavrilo {

void EventPoints::ShowClass(size_t cls, bool on) {
    GClassFlags& classes = w_.ui_.graph->classes();
    classes.enabled[cls] = classes.onMap[cls] = on ? 1 : 0;
    w_.ui_.graph->update();
    BuildEventPoints();
    SendTrackToMap();
}

void EventPoints::BuildEventPoints() {
    std::lock_guard lock(mutex_);
    points_.clear();
    if (!w_.flow_.recording_) {
        return;
    }
    // With fewer frames than samples the graph runs per sample; its events are then found per
    // sample and placed at the samples' frames.
    const RecordingSnapshot& r = *w_.flow_.recording_;
    const bool perSample = r.frameIndex.size() < r.g.size();
    points_ = CollectEvents(r.classes, perSample ? nullptr : &r.frameIndex,
                            w_.ui_.graph->classes().onMap);
    if (perSample) {
        for (EventPoint& e : points_) {
            e.index = r.g[static_cast<size_t>(e.index)].Frame;
        }
    }
}

void EventPoints::SendTrackToMap() {
    if (w_.flow_.currentIndex_ < 0 || !w_.flow_.opening_.published() ||
        !w_.ui_.mapWrap->ResetTrack(w_.flow_.currentIndex_)) {
        return;
    }
    QStringList markers;
    if (w_.flow_.recording_) {
        std::lock_guard lock(mutex_);
        markers = CrashPosScripts(points_, *w_.flow_.recording_, w_.ui_.graph->classes().onMap,
                                  w_.flow_.currentIndex_);
    }
    for (const QString& script : markers) {
        w_.ui_.mapWrap->ExecuteScript(script);
    }
}

void EventPoints::JumpToEvent(bool next) {
    if (w_.ctx_.MovieLoaded == 0 || !w_.flow_.opening_.published() || w_.commands_.Ending()) {
        return;
    }
    int target = -1;
    {
        std::lock_guard lock(mutex_);
        const auto& enabled = w_.ui_.graph->classes().enabled;
        const int frames = static_cast<int>(w_.ops_.GetFrameCount(&w_.ctx_));
        // The nearest enabled point beyond `from` in the jump's direction, or -1.
        auto nearest = [&](int from) {
            int found = -1;
            for (const EventPoint& e : points_) {
                if (enabled[static_cast<size_t>(e.cls)] == 0) {
                    continue;
                }
                if (next ? e.index > from && (found < 0 || e.index < found)
                         : e.index < from && (found < 0 || e.index > found)) {
                    found = e.index;
                }
            }
            return found;
        };
        target = nearest(w_.ui_.graph->cursor());
        if (target < 0) {
            target = nearest(next ? -1 : frames + 1);  // round to the other end
        }
    }
    if (target < 0) {
        return;
    }
    w_.refresh_.SeekTo(target);
    if (w_.ctx_.PlayState == MovieState::kStopped) {
        w_.ops_.Pause(&w_.ctx_);
    }
    w_.layout_.UpdateButtons();
}

}  // namespace tavrilo
