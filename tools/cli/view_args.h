#pragma once
// The view options of the drawing commands (render, export): the view mode, drags as a mouse
// would make them in the viewer's video view, the zoom, the flip and the reset.

#include <QGuiApplication>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "video/render/projection.h"
#include "video/render/sphere_model.h"

namespace tavrilo::cli {

struct ViewArgs {
    int view = VIEW_SPHERE;
    std::vector<std::pair<int, int>> drags;
    float zoom = 1.0f;
    float yaw = 0, pitch = 0;  // degrees, after the drags
    bool flip = false, reset = false;
};

inline constexpr const char* kViewUsage =
    "[--view flat|sphere|panorama] [--yaw D] [--pitch D] [--drag DX,DY ...] [--zoom Z] "
    "[--flip] [--reset]";

// Whether `option` is a view flag (--flip, --reset) or a view option taking a value.
bool IsViewFlag(const std::string& option);
bool IsViewOption(const std::string& option);
// The application object the drawing commands draw with; null with `error` set when no
// display can give them OpenGL.
std::unique_ptr<QGuiApplication> MakeDrawingApp(std::string* error);
// Takes a view option: a flag, or an option with its `value`. False with `error` set for a
// bad value, or when `option` is none of them (error empty).
bool ParseViewArg(const std::string& option, const std::string* value, ViewArgs* view,
                  std::string* error);
// Sets the model to the view: the mode, then the zoom and the drags as the viewer would make
// them, committed one by one, the turn by yaw and pitch, then the flip and the reset.
void ApplyView(CSphereModel& model, const ViewArgs& view);

}  // namespace tavrilo::cli
