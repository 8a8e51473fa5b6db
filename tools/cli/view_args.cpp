/*
 * Parses the view options shared by the drawing commands and replays them on a sphere model, as
 * the viewer's mouse and buttons would. ParseViewArg fills a ViewArgs one option at a time.
 * ApplyView then sets the mode, zooms, drags in a fixed 722 x 406 view, turns, flips and resets,
 * in that order. MakeDrawingApp refuses to build the Qt application when there is no display.
 */
#include "tools/cli/view_args.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "video/render/model_view_target.h"
#include "video/render/view_control.h"

namespace tavrilo::cli {
namespace {

// The size of the video view the drags are measured in.
constexpr int kViewWidth = 722;
// Drags given in pixels are measured against this size, which is also the size tavrilo-play's
// window opens at.
constexpr int kViewHeight = 406;

}  // namespace

bool IsViewFlag(const std::string& option) {
    return option == "--flip" || option == "--reset";
}

std::unique_ptr<QGuiApplication> MakeDrawingApp(std::string* error) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        *error = "drawing needs a display for OpenGL; run under xvfb-run";
        return nullptr;
    }
    // Static because QGuiApplication keeps references to argc and argv for its whole life, so they
    // must outlive the returned object.
    static int argc = 1;
    static char name[] = "tavrilo-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool IsViewOption(const std::string& option) {
    return option == "--view" || option == "--drag" || option == "--zoom" || option == "--yaw" ||
           option == "--pitch";
}

bool ParseViewArg(const std::string& a, const std::string* v, ViewArgs* r, std::string* error) {
    // Cleared first, so a false return with an empty error means the option was not a view option
    // at all.
    error->clear();
    if (IsViewFlag(a)) {
        (a == "--flip" ? r->flip : r->reset) = true;
        return true;
    }
    if (!IsViewOption(a)) {
        return false;
    }
    if (v == nullptr) {
        *error = a + " needs a value";
        return false;
    }
    if (a == "--view") {
        if (*v == "flat") {
            r->view = VIEW_FLAT;
        } else if (*v == "sphere") {
            r->view = VIEW_SPHERE;
        } else if (*v == "panorama") {
            r->view = VIEW_PANORAMA;
        } else {
            *error = "--view is flat, sphere or panorama";
            return false;
        }
    } else if (a == "--drag") {
        int dx = 0, dy = 0;
        char tail = 0;
        // sscanf returns 2 only when nothing follows the two numbers: "10,-5" passes, "10,-5px"
        // gives 3 and "10" gives 1.
        if (std::sscanf(v->c_str(), "%d,%d%c", &dx, &dy, &tail) != 2) {
            *error = "--drag needs DX,DY in pixels";
            return false;
        }
        r->drags.emplace_back(dx, dy);
    } else if (a == "--yaw" || a == "--pitch") {
        char* end = nullptr;
        const float degrees = std::strtof(v->c_str(), &end);
        // The negated comparison also rejects NaN. An empty value needs its own check, since
        // strtof then leaves end at the start of the string, where it already reads '\0'.
        if (v->empty() || *end != '\0' || !(std::abs(degrees) <= 360.0f)) {
            *error = a + " is in degrees, -360 to 360";
            return false;
        }
        (a == "--yaw" ? r->yaw : r->pitch) = degrees;
    } else {
        char* end = nullptr;
        // r->zoom keeps a rejected value when this check fails. An empty value parses as 0 and
        // fails the range.
        r->zoom = std::strtof(v->c_str(), &end);
        if (*end != '\0' || !(r->zoom >= 1.0f && r->zoom <= 16.0f)) {
            *error = "--zoom is between 1 and 16";
            return false;
        }
    }
    return true;
}

void ApplyView(CSphereModel& model, const ViewArgs& r) {
    model.SetViewMode(r.view);
    model.SetWindowAspect(kViewWidth, kViewHeight);
    ModelViewTarget target(model);
    CMoment moment;
    moment.zoom = r.zoom;
    // The zoom is applied once, about the view's centre (361, 203), before any drag, so the drags
    // move the zoomed picture.
    ViewZoomAt(moment, kViewWidth, kViewHeight, target, r.view != VIEW_PANORAMA, kViewWidth / 2,
               kViewHeight / 2, r.zoom);
    for (auto [dx, dy] : r.drags) {
        // Panorama drags keep only the horizontal move. Each drag is committed before the next one
        // so they build on each other, and moment carries the zoom between them.
        ViewDrag(moment, kViewHeight, target, true, dx, r.view == VIEW_PANORAMA ? 0 : dy,
                 moment.zoom);
        target.CommitDrag();
    }
    model.Turn(r.yaw, r.pitch);
    if (r.flip) {
        model.Flip();
    }
    // Reset runs last, after the turn and the flip.
    if (r.reset) {
        model.ResetView();
    }
}

}  // namespace tavrilo::cli
