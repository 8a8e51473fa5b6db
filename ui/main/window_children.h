#pragma once
// The main window's child windows, made once by the window (CreateChildren) and owned by it
// through Qt's parenting (the map host by the pointer here). The parts reach them through the
// window; the tests read them from it.

#include <QWidget>
#include <array>
#include <memory>

#include "map/c_google_map_dlg_wrap.h"
#include "ui/main/layout_rects.h"

namespace tavrilo {

class CControllerDlg;
class CFilerContainerDlg;
class CGSensorDlg;
class CInfoDlg;
class CLogoDlg;
class CMovieDialog;
class CMovieStatic;
class CSkinButton;
class CSkinProgressBarCtrl;
class CSkinSliderCtrl;

struct WindowChildren {
    CMovieStatic* movie = nullptr;  // the video view: a native window, owned by its container
    QWidget* videoContainer = nullptr;
    CSkinSliderCtrl* seek = nullptr;
    CSkinSliderCtrl* volumeSlider = nullptr;
    CSkinProgressBarCtrl* progress = nullptr;  // the file jobs' bar
    CLogoDlg* logo = nullptr;
    CMovieDialog* mapFrame = nullptr;  // the map's own window, once detached
    std::unique_ptr<CGoogleMapDlgWrap> mapWrap;
    QWidget* map = nullptr;  // the map host's widget
    CInfoDlg* info = nullptr;
    CGSensorDlg* graph = nullptr;
    CControllerDlg* pad = nullptr;
    CFilerContainerDlg* files = nullptr;
    std::array<CSkinButton*, kButtonCount> bar{};
    CSkinButton* closeButton = nullptr;
    CSkinButton* sizeButton = nullptr;
    CSkinButton* minimiseButton = nullptr;

    CSkinButton* barButton(int slot) const { return bar[static_cast<size_t>(slot)]; }
};

}  // namespace tavrilo
