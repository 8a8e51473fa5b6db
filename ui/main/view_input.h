#pragma once
// What the video view tells the window directly (MovieViewHost): the picture's zoom steps and
// wheel, a double click, the context menu and its items, a resize; the player's notices pass
// on to the playback flow.

#include <QPoint>
#include <vector>

#include "ui/child_windows/c_movie_menu.h"
#include "ui/child_windows/c_movie_static.h"

namespace tavrilo {

class CquovelDlg;

class ViewInput : public MovieViewHost {
  public:
    explicit ViewInput(CquovelDlg& window) : w_(window) {}

    // The context menu's items for the current state (what OnViewContextMenu shows).
    std::vector<MenuItem> ContextMenuItems() const;

    void OnViewZoomStep(QPoint click) override;
    void OnViewWheel(QPoint at, int notches) override;
    void OnViewDoubleClick() override;
    void OnViewContextMenu(QPoint screen) override;
    void OnPlayerOpened() override;
    void OnPlayerEnded() override;
    void OnPlayerFailed() override;
    void OnViewResized() override;

  private:
    // Where the zoom centres: the layout's centre, or the screen's in full screen.
    QPoint ZoomCentre() const;

    CquovelDlg& w_;
};

}  // namespace tavrilo
