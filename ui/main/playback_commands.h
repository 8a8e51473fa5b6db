#pragma once
// The playback commands of the bar: to the start, the previous and next recording, play or
// pause, slower and faster, a frame back or on, the play button's two faces, and the keys that
// stand for them. No state of its own: it acts on the engine and the playback flow.

#include <array>

namespace tavrilo {

class CquovelDlg;

// The keys the window's player acts on, wherever the keyboard is in the window (OnPlayerKey).
extern const std::array<int, 12> kPlayerKeys;

class PlaybackCommands {
  public:
    explicit PlaybackCommands(CquovelDlg& window) : w_(window) {}

    bool Ending() const;  // within the end margin: the controls wait for the end
    void SetPlayButton(bool playing);
    void StopPlayback();
    void GoToStart();
    void PlayOrPause();
    void StepRate(bool faster);
    void PreviousRecording();
    void NextRecording();
    void StepFrame(int delta);  // while paused or stopped: one frame back or on
    // A player key pressed anywhere in the window (PlayerKeys): Escape cancels a running file
    // job (the clip export stops after its picture) or ends full screen, the others do what
    // their buttons do.
    void OnPlayerKey(int key);

  private:
    CquovelDlg& w_;
};

}  // namespace tavrilo
