#pragma once
// The G-sensor graph: the three axes of the recording's G sensor as bars at their points of
// change, a white cursor at the playing position, and a mark along the bottom for each event
// the classes find. Left and right clicks ask the main window for the previous and the next
// event (UWM_GSENSOR_LCLICK / _RCLICK). It draws the snapshot of the recording it was given,
// with the classes classified once when the snapshot was made.

#include <QWidget>
#include <array>

#include "engine/messages.h"
#include "engine/recording_snapshot.h"
#include "views/g_sensor_events.h"

namespace tavrilo {

inline constexpr uint32_t UWM_GSENSOR_LCLICK = kWmApp + 401;
inline constexpr uint32_t UWM_GSENSOR_RCLICK = kWmApp + 402;

struct GClassFlags {
    std::array<int32_t, kEventClasses> enabled;  // marked in the graph
    std::array<int32_t, kEventClasses> onMap;    // sent to the map
    GClassFlags() {
        enabled.fill(1);
        onMap.fill(1);
    }
};

class CGSensorDlg : public QWidget {
    Q_OBJECT
  public:
    explicit CGSensorDlg(QWidget* parent);

    GClassFlags& classes() { return classes_; }
    // The recording drawn; null: none.
    void SetRecording(RecordingData recording);
    // The traces and marks are drawn only while the graph is on.
    void SetActive(bool on);
    // The seek slider's position and the width of its range, in frames; drawn again only when
    // they changed.
    void SetCursor(int position, int count);
    int cursor() const { return cursor_; }
    void SetLeftMargin(int margin) { margin_ = margin; }
    int leftMargin() const { return margin_; }

    // What the last paint marked: (x, event code) per mark, for the tests and the map's sake.
    struct Mark {
        int x;
        int code;
        bool operator==(const Mark&) const = default;
    };
    const std::vector<Mark>& lastMarks() const { return marks_; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    void DrawBackground(QPainter& p);
    void DrawSamples(QPainter& p, const RecordingSnapshot& recording);

    RecordingData recording_;
    GClassFlags classes_;
    bool active_ = false;
    int margin_ = 50;
    int cursor_ = 0, count_ = 0;
    std::vector<Mark> marks_;
};

// The mark colours by event code (the 14-pen table).
QColor MarkColour(int code);

}  // namespace tavrilo
