#pragma once
// The clip export's commands: the marks on the seek bar (keys I and O, the view's menu), the
// sphere's turns kept while the marked range plays, and the export of the range as an MP4 of
// the view, run as a file job.

#include <memory>

#include "ui/main/clip_marks.h"
#include "video/render/view_path.h"

namespace tavrilo {

class CquovelDlg;
class GLPresentEngine;

// The clip export's commands (the view's menu; keys I and O), numbered on from 38300.
enum ClipCommand : int {
    kCommandClipIn = 38300,  // mark the start
    kCommandClipOut,         // mark the end
    kCommandClipExport,      // export the marked range
    kCommandClipPath,        // keep the sphere's turns while the range plays (a switch)
};

class ClipCommands {
  public:
    explicit ClipCommands(CquovelDlg& window);
    ~ClipCommands();

    const ClipMarks& marks() const { return marks_; }
    const ViewPath& path() const { return path_; }

    // Marks the clip's start or end at the picture shown (keys I and O, the view's menu).
    void MarkClip(bool start);
    // The clip command: the marked range as an MP4 of the view, a file job.
    void ExportClipCommand();
    // The marked range on the seek bar of the recording shown; the marks and the kept path
    // forgotten (a new list); the view's turn kept while the range plays.
    void RefreshClipBand();
    void ForgetClip();
    void KeepViewTurn(int64_t position);

    ClipMarks marks_;
    ViewPath path_;
    std::unique_ptr<GLPresentEngine> engine_;  // lent to a clip's job while it runs

  private:
    CquovelDlg& w_;
};

}  // namespace tavrilo
