#pragma once
// The main window's layouts and full screen: where the children go (their rectangles are
// layout_rects.h), the projection and the panorama's wide arrangement, the zoom, the map or the
// logo, the bar's enabled states, the wait cursor and the controls that wait for an opening.

#include <QPointer>
#include <QRect>

namespace tavrilo {

class CquovelDlg;

class LayoutControl {
  public:
    explicit LayoutControl(CquovelDlg& window) : w_(window) {}

    void SetLayout(int layout);
    // The projection and the panorama's wide arrangement (the display-mode command).
    void SetProjection(int mode, bool wide);
    bool EnterFullScreen();
    void LeaveFullScreen();
    void ApplyMapOrLogo();
    // Applies the map-or-logo rule again when the connection or the map's availability
    // changed since it last was (the idle timer's and the position tick's look).
    void RefreshMapOrLogo();
    void ResetZoom();
    void ApplyZoom();
    void SendViewAspect();
    // Enables the bar's buttons by the rules of the current state.
    void UpdateButtons();
    // Hands the zoom to the engine, which places the picture in the view.
    void PlacePicture();
    void SyncBusyCursor();
    // The controls beside the bar: caption buttons, trip panel, file manager, pad.
    void SetPanelsEnabled(bool on, bool keepList);
    void UpdateRateLabel();
    void SetEnlarged(bool on);
    int FramesLeft() const;

    // The size button's and slot 11's tooltips, which follow the layout.
    void UpdateTooltips();

  private:
    void PlaceChildren();
    bool MapWanted() const;
    QRect Monitor() const;

    CquovelDlg& w_;
    // The widget that had the keyboard while the panels waited for an opening.
    QPointer<QWidget> focusBeforeWait_;
};

}  // namespace tavrilo
