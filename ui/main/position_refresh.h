#pragma once
// The position of the open recording as the window shows it: the 50 ms tick that moves the
// seek bar, the trip panel, the graph's cursor and the map's marker with the picture shown,
// seeks, and the seek bar's and the volume slider's messages (a drag of the seek bar's thumb
// previews in the views and seeks on its release).

#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>

#include "engine/engine.h"

namespace tavrilo {

class CquovelDlg;

class PositionRefresh {
  public:
    explicit PositionRefresh(CquovelDlg& window) : w_(window) {}

    // Shows frame `frame` and moves the engine there (the seek slider, a jump to an event).
    void SeekTo(int64_t frame);
    // Shows frame `frame` in the seek slider, the trip panel and the graph's cursor.
    void RefreshViewsAt(int64_t frame);
    void OnPositionTick();
    // How many ticks there were: what shows the window's time passing, while a recording is
    // open, to a test that waits to see nothing happen.
    int64_t ticks() const { return ticks_; }
    // UWM_SLIDER_PRESS, _TRACK, _RELEASE and _WHEEL of the seek bar and the volume slider.
    void OnSliderMessage(uint32_t message, int id, int position);

    QTimer positionTimer_;  // TIMER_POSITION, 50 ms while a recording is open
    struct Position {
        bool ending = false;      // the end margin was entered and the controls switched off
        int64_t seekTarget = -1;  // the frame last asked for; -1 when none is pending
    } position_;

  private:
    struct SeekDrag {
        MovieState before = MovieState::kClosed;
        bool thumb = false;  // the press hit the thumb: the release seeks
        bool moved = false;
        QElapsedTimer preview;  // since the thumb's picture was last shown
    } seekDrag_;
    static constexpr int kThumbPreviewMs = 150;
    int64_t ticks_ = 0;

    CquovelDlg& w_;
};

}  // namespace tavrilo
