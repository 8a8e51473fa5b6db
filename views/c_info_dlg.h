#pragma once
// The trip information panel: the date and time of the frame shown, the rate text, the speed,
// the GPS fix, a status picture and the three G values, read from the snapshot of the recording
// it was given at the frame the main window names. Its three toggle buttons switch the axis
// events (UWM_INFO_TOGGLE with the button's index and its new state).

#include <QString>
#include <QWidget>
#include <array>

#include "engine/messages.h"
#include "engine/recording_snapshot.h"

namespace tavrilo {

inline constexpr uint32_t UWM_INFO_TOGGLE = kWmApp + 701;

class CSkinCheckButton;

class CInfoDlg : public QWidget {
    Q_OBJECT
  public:
    explicit CInfoDlg(QWidget* parent);

    // What the panel shows: G values (-5: none), the fix and speed (-1: none), the status
    // byte of the record and the picture.
    struct Values {
        double g[3] = {-5.0, -5.0, -5.0};
        int32_t gpsValid = 0;
        double speedKmh = -1.0;
        int32_t statusByte = 'M';
        int64_t frame = -1;
    };

    // The recording whose records the panel shows (its clock starts at its first GPS record);
    // null: none. Keeps the values shown until the next SetFrame.
    void SetRecording(RecordingData recording);
    // The picture shown: the values of its record. Where it has none, the G values and the fix
    // go and the speed and status stay as they were.
    void SetFrame(int64_t frame);
    // The status shown while a file job runs.
    void SetStatusByte(int32_t status);
    void SetRateText(const QString& text);
    // G values -5, speed -1, no frame, status 'M', no fix; redraws.
    void Reset();
    const Values& values() const { return values_; }
    // The speed as the panel writes it, its unit after it ("62 mph"); the placeholder without
    // a fix.
    QString speedShown() const;
    bool hasStartTime() const { return recording_ && recording_->hasStart; }
    const QString& rateText() const { return rateText_; }
    void SetLayout(int layout);
    int layout() const { return layout_; }
    bool toggleState(int index) const;

    // Onto the main window's client area: the speaker picture (155 from the right, 30 above the
    // bottom), and in layout 2 the strip along the bottom with the rate, time and speed.
    void DrawSpeakerPicture(QPainter& p, const QRect& mainClient) const;
    void DrawBottomStrip(QPainter& p, const QRect& mainClient) const;

  protected:
    void changeEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void Retranslate();
    void PlaceToggles();
    void DrawTime(QPainter& p, const QRect& box, int pixels) const;
    void DrawSpeed(QPainter& p, const QRect& box, int pixels) const;

    RecordingData recording_;
    Values values_;
    QString rateText_;
    int layout_ = 0;
    std::array<CSkinCheckButton*, 3> toggles_{};
};

}  // namespace tavrilo
