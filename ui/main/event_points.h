#pragma once
// The recording's event points: where the G-sensor classes that are on the map mark an event,
// found from the snapshot's classified samples; the markers they put on the map, and the jumps
// to the previous and the next one that the G-sensor graph's clicks ask for.

#include <mutex>
#include <vector>

#include "recordings/event_classes.h"

namespace tavrilo {

class CquovelDlg;

class EventPoints {
  public:
    explicit EventPoints(CquovelDlg& window) : w_(window) {}

    const std::vector<EventPoint>& points() const { return points_; }
    // Switches event class `cls` on or off in the graph, the jumps and the map.
    void ShowClass(size_t cls, bool on);
    void BuildEventPoints();
    // The track reset and the event markers, when the page is ready and a recording is open.
    void SendTrackToMap();
    void JumpToEvent(bool next);

    // The window's second lock ("hMutexCpSet"), taken after the list's, above what it guards.
    std::recursive_mutex mutex_;
    std::vector<EventPoint> points_;  // each index is a frame

  private:
    CquovelDlg& w_;
};

}  // namespace tavrilo
