#pragma once
// The still-picture command (38006): a JPEG of the view as shown, in a folder the user picks,
// taken with the video view at the capture size of its projection and put back afterwards.

#include <QRect>

namespace tavrilo {

class CquovelDlg;

class SnapshotCommand {
  public:
    explicit SnapshotCommand(CquovelDlg& window) : w_(window) {}

    void TakeSnapshot();

  private:
    bool PrepareCaptureWindow();
    void RestoreCaptureWindow();
    void ResizeVideoWindow(const QRect& rect);

    struct Capture {
        QRect rect;
        bool aspect = true;
    } capture_;
    CquovelDlg& w_;
};

}  // namespace tavrilo
