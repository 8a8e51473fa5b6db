/*
 * Keeps one process-wide view of the video (flat screen, sphere or panorama) and turns it into
 * camera matrices for the GlCanvas draws. CreateResources puts the meshes on a canvas, taking the
 * sphere and strips from a set built once per process; Prime and DrawFrame draw them;
 * ReleaseResources or ForgetResources drop them. The input calls (Drag, CommitDrag, Flip, Turn,
 * ResetView, SetViewMode) change the shared ViewState. Every method here that reads or writes that
 * state holds the model lock, and the flat and sphere meshes have their own locks, taken inside
 * it.
 */
#include "video/render/sphere_model.h"

#include <cmath>
#include <utility>

namespace tavrilo {
namespace {

// Recursive because the destructor and CreateResources hold this lock and then call
// ReleaseResources, which takes it again; a plain mutex would deadlock there.
std::recursive_mutex& ModelLock() {
    static std::recursive_mutex lock;
    return lock;
}

// A function-local static shared by every model, so the view survives ForgetResources and a
// rebuilt context.
ViewState& State() {
    static ViewState state;
    return state;
}

constexpr float kNear = 0.01f;
constexpr float kFar = 1000.0f;
constexpr float kFlatPanScale = 10.775663f;  // 3.43 pi

// A positive up becomes -0.1 and anything else (zero included) becomes 0.1, so a zero start reads
// as upside down and turns upright.
float Toggle(float up) {
    return up > 0 ? -0.1f : 0.1f;
}

}  // namespace

// Copied under the lock, so the caller gets one consistent snapshot.
ViewState CurrentViewState() {
    std::lock_guard lock(ModelLock());
    return State();
}

void ResetViewStateForTesting() {
    std::lock_guard lock(ModelLock());
    State() = ViewState{};
}

// Writes the aspect it is given back into the state; the eye sits 1 unit in front of the pan point
// and looks straight at it.
CameraMatrices CSphereModel::PanoramaCamera(ViewState& s, float aspect) {
    s.panoramaAspect = aspect;
    return {LookAtLH({s.panoramaPanX, s.panoramaPanY, 1.0f}, {s.panoramaPanX, s.panoramaPanY, 0},
                     {0, s.panoramaUp, 0}),
            PerspectiveFovLH(FieldOfViewY(s.panoramaZoom), aspect, kNear, kFar), Identity()};
}

// Same as the panorama camera with the eye 0.865 from the screen; it also records the aspect.
CameraMatrices CSphereModel::FlatCamera(ViewState& s, float aspect) {
    s.flatAspect = aspect;
    return {
        LookAtLH({s.flatPanX, s.flatPanY, 0.865f}, {s.flatPanX, s.flatPanY, 0}, {0, s.flatUp, 0}),
        PerspectiveFovLH(FieldOfViewY(s.flatZoom), aspect, kNear, kFar), Identity()};
}

// Reads the state only: the zoom comes from the caller, and the world matrix carries the
// orientation.
CameraMatrices CSphereModel::SphereCamera(const ViewState& s, float aspect, float zoom) {
    return {LookAtLH({0, 0, 0.1f}, {0, 0, 0}, {0, s.sphereUp, 0}),
            PerspectiveFovLH(FieldOfViewY(zoom), aspect, kNear, kFar),
            WorldFromOrientation(s.sphereOrientation)};
}

// Held so that no draw or input call runs while the meshes go.
CSphereModel::~CSphereModel() {
    std::lock_guard lock(ModelLock());
    ReleaseResources();
    canvas_ = nullptr;
}

float CSphereModel::sphereZoom() const {
    std::lock_guard lock(sphereLock_);
    return sphereZoom_;
}

void CSphereModel::SetSphereZoom(float zoom) {
    std::lock_guard lock(sphereLock_);
    sphereZoom_ = zoom;
}

namespace {

// The sphere and the panorama strips do not depend on the video: made once, they serve every
// opening (2.6 MB kept, where each opening took 10 to 20 ms to make them again).
struct FixedMeshes {
    SphereMesh sphere;
    std::array<IndexedScreenMesh, kPanoramaStripCentres.size()> strips;
};

// Built on the first call, under the language's static-initialisation guarantee; BuildSharedMeshes
// lets a caller pay this cost early.
const FixedMeshes& Fixed() {
    static const FixedMeshes meshes = [] {
        FixedMeshes m;
        m.sphere = BuildSphere();
        for (size_t i = 0; i < m.strips.size(); ++i) {
            m.strips[i] =
                IndexTriangles(BuildPanoramaStrip(kPanoramaStripCentres[i], kPanoramaStripCentreY));
        }
        return m;
    }();
    return meshes;
}

}  // namespace

void CSphereModel::BuildSharedMeshes() {
    (void)Fixed();
}

const SphereMesh& CSphereModel::SharedSphere() {
    return Fixed().sphere;
}

const std::array<IndexedScreenMesh, 3>& CSphereModel::SharedStrips() {
    return Fixed().strips;
}

// A null canvas releases the meshes and reports kOk. A canvas without a shader fails before
// anything is released, so the old meshes stay.
int CSphereModel::CreateResources(GlCanvas* canvas, int videoWidth, int videoHeight) {
    std::lock_guard lock(ModelLock());
    if (canvas != nullptr && !canvas->initialized()) {
        return kFail;  // no OpenGL 3.3: no 3D
    }
    ReleaseResources();
    if (canvas == nullptr) {
        return kOk;
    }
    canvas_ = canvas;
    ViewState& s = State();
    {
        std::lock_guard flat(flatLock_);
        // The screen is as wide as the video's aspect and 1 high: 1920 x 1080 gives 1.78 x 1.
        flat_ = canvas->CreateScreenMesh(IndexTriangles(BuildFlatScreen(
            0, 0, static_cast<float>(videoWidth) / static_cast<float>(videoHeight), 1)));
        FlatCamera(s, s.flatAspect);
    }
    {
        std::lock_guard sphere(sphereLock_);
        sphere_ = canvas->CreateSphereMesh(Fixed().sphere);
        UpdateMatrixFromQuaternion(s.sphereOrientation);
    }
    ForEachStrip([&](size_t i) {
        strips_[i] = canvas->CreateScreenMesh(Fixed().strips[i]);
        PanoramaCamera(s, s.panoramaAspect);
    });
    created_ = true;
    return kOk;
}

void CSphereModel::Prime(GlCanvas* canvas) {
    std::lock_guard lock(ModelLock());
    if (!created_ || canvas == nullptr) {
        return;
    }
    {
        std::lock_guard flat(flatLock_);
        canvas->Prime(flat_, false);
    }
    {
        std::lock_guard sphere(sphereLock_);
        canvas->Prime(sphere_, true);
    }
    canvas->Prime(strips_[0], true);  // the panorama's strips share one drawing state
}

// Meshes are destroyed only while a canvas is held, and that canvas's context must be current;
// created_ is cleared either way.
void CSphereModel::ReleaseResources() {
    std::lock_guard lock(ModelLock());
    if (canvas_ != nullptr) {
        {
            std::lock_guard flat(flatLock_);
            canvas_->DestroyMesh(flat_);
        }
        {
            std::lock_guard sphere(sphereLock_);
            canvas_->DestroyMesh(sphere_);
        }
        ForEachStrip([&](size_t i) { canvas_->DestroyMesh(strips_[i]); });
    }
    created_ = false;
}

// For a lost context: the handles are zeroed without any GL call, since their objects died with
// it.
void CSphereModel::ForgetResources() {
    std::lock_guard lock(ModelLock());
    flat_ = sphere_ = GlCanvas::Mesh{};
    strips_ = {};
    canvas_ = nullptr;
    created_ = false;
}

// Before SetViewMode has readied the view, nothing is cleared or drawn. With no meshes or no
// canvas it reports kOk without drawing.
int CSphereModel::DrawFrame(GlCanvas* canvas, const VideoFrame* frame) {
    std::lock_guard lock(ModelLock());
    ViewState& s = State();
    if (!s.viewReady) {
        return kFail;
    }
    if (!created_ || canvas == nullptr) {
        return kOk;
    }
    const bool flat = s.viewMode == VIEW_FLAT || s.viewMode == VIEW_FLAT_FIXED;
    // The flat screen's cells never overlap: it needs no depth and no stencil.
    canvas->BeginFrame(!flat);
    if (frame == nullptr) {
        return kOk;  // black
    }
    // A frame that cannot be copied ends the sphere and panorama drawing; the flat screen
    // keeps showing the previous one.
    if (!canvas->UploadFrame(*frame) && (!flat || !canvas->hasFrame())) {
        return kFail;
    }
    switch (s.viewMode) {
        case VIEW_SPHERE: {
            std::lock_guard sphere(sphereLock_);
            const CameraMatrices m = SphereCamera(s, s.windowAspect, sphereZoom_);
            canvas->SetTransforms(m.view, m.projection, m.world);
            canvas->Draw(sphere_);
            break;
        }
        case VIEW_PANORAMA: {
            const CameraMatrices m = PanoramaCamera(s, s.windowAspect);
            canvas->SetTransforms(m.view, m.projection, m.world);
            ForEachStrip([&](size_t i) { canvas->Draw(strips_[i]); });
            break;
        }
        case VIEW_FLAT_FIXED:
        case VIEW_FLAT: {
            std::lock_guard flat(flatLock_);
            const CameraMatrices m = FlatCamera(s, s.windowAspect);
            canvas->SetTransforms(m.view, m.projection, m.world);
            canvas->Draw(flat_);
            break;
        }
        default:
            break;
    }
    return kOk;
}

int CSphereModel::Drag(float dx, float dy, float zoom) {
    std::lock_guard lock(ModelLock());
    ViewState& s = State();
    if (!s.viewReady || canvas_ == nullptr) {
        return 1;
    }
    switch (s.viewMode) {
        case VIEW_SPHERE: {
            std::lock_guard sphere(sphereLock_);
            double ddx = dx, ddy = dy;
            if (s.sphereUp < 0) {
                ddx = -ddx;
                ddy = -ddy;
            }
            sphereZoom_ = zoom;
            // Take the drag in the allowed direction nearest to the one asked for, shortened
            // by how far it had to turn.
            int best = 400, bestAngle = 0, result = 0;
            for (int i = 0; i < 360; ++i) {
                const auto q = RotateDragVector(ddx, ddy, i);
                SphereOrientation copy = s.sphereOrientation;
                TrackballRotate(copy, q[0], q[1]);
                if (IsOrientationAllowed(copy)) {
                    const int d = 180 - std::abs(i - 180);
                    if (d < best) {
                        best = d;
                        bestAngle = i;
                    }
                    if (d == 0) {
                        result = 1;
                    }
                }
            }
            // The drag is scaled by the square root of the share of the half-turn left. A
            // direction 45 degrees off gives sqrt(135/180) = 0.87 of the length; one 180 off gives
            // 0.
            if (best < 360) {
                const double k = std::sqrt((180.0 - best) / 180.0);
                const auto q = RotateDragVector(k * ddx, k * ddy, bestAngle);
                TrackballRotate(s.sphereOrientation, q[0], q[1]);
            }
            return result;
        }
        case VIEW_PANORAMA:
            // Once per strip: three increments, each followed by the wrap rule.
            ForEachStrip([&](size_t) {
                const float sx = s.panoramaUp < 0 ? -dx : dx;
                const float sy = s.panoramaUp < 0 ? -dy : dy;
                s.panoramaPanX += sx * static_cast<float>(M_PI);
                s.panoramaPanY += sy * static_cast<float>(M_PI);
                s.panoramaZoom = zoom;
                // The pan lives in [-4, 0]: passing 0 jumps to -4, and passing -4 jumps to 0. Zoom
                // 1 also centres it vertically.
                if (s.panoramaPanX > 0) {
                    s.panoramaPanX = -4.0f;
                } else if (s.panoramaPanX < -4.0f) {
                    s.panoramaPanX = 0;
                }
                if (zoom == 1.0f) {
                    s.panoramaPanY = 0;
                }
                PanoramaCamera(s, s.panoramaAspect);
            });
            return 1;
        case VIEW_FLAT_FIXED:
        case VIEW_FLAT: {
            std::lock_guard flat(flatLock_);
            const float sx = s.flatUp < 0 ? -dx : dx;
            const float sy = s.flatUp < 0 ? -dy : dy;
            s.flatZoom = zoom;
            // At zoom 1 the pan returns to the centre whatever the drag was.
            s.flatPanX += sx * kFlatPanScale;
            s.flatPanY += sy * kFlatPanScale;
            if (zoom == 1.0f) {
                s.flatPanX = s.flatPanY = 0;
            }
            FlatCamera(s, s.flatAspect);
            return 1;
        }
        default:
            return 1;
    }
}

// Makes the dragged orientation the base the next trackball drag starts from.
void CSphereModel::CommitDrag() {
    std::lock_guard lock(ModelLock());
    ViewState& s = State();
    if (!s.viewReady || canvas_ == nullptr) {
        return;
    }
    if (s.viewMode == VIEW_SPHERE) {
        std::lock_guard sphere(sphereLock_);
        s.sphereOrientation.base = s.sphereOrientation.current;
    } else if (s.viewMode == VIEW_PANORAMA) {
        ForEachStrip([&](size_t) { PanoramaCamera(s, s.panoramaAspect); });
    }
}

// Returns 1 when the flat screen was upright before this flip and is now inverted.
int CSphereModel::Flip() {
    std::lock_guard lock(ModelLock());
    ViewState& s = State();
    if (!s.viewReady || canvas_ == nullptr) {
        return 0;
    }
    {
        std::lock_guard sphere(sphereLock_);
        s.sphereUp = Toggle(s.sphereUp);
    }
    // Three strips, three toggles: the panorama ends flipped once.
    ForEachStrip([&](size_t) {
        s.panoramaUp = Toggle(s.panoramaUp);
        PanoramaCamera(s, s.panoramaAspect);
    });
    std::lock_guard flat(flatLock_);
    const bool wasUpright = s.flatUp > 0;
    s.flatUp = Toggle(s.flatUp);
    FlatCamera(s, s.flatAspect);
    return wasUpright ? 1 : 0;
}

void CSphereModel::SetViewMode(int mode) {
    std::lock_guard lock(ModelLock());
    if (canvas_ == nullptr) {
        return;
    }
    ViewState& s = State();
    s.viewMode = mode;
    // viewReady is set only for modes in the range from VIEW_FLAT_FIXED to VIEW_PANORAMA; entering
    // the panorama also puts the sphere back to its starting orientation.
    s.viewReady = mode >= VIEW_FLAT_FIXED && mode <= VIEW_PANORAMA ? 1 : 0;
    if (mode == VIEW_PANORAMA) {
        {
            std::lock_guard sphere(sphereLock_);
            ResetOrientation(s.sphereOrientation);
        }
        ForEachStrip([&](size_t) { PanoramaCamera(s, s.panoramaAspect); });
    }
}

void CSphereModel::SetWindowAspect(int width, int height) {
    std::lock_guard lock(ModelLock());
    ViewState& s = State();
    // Ignored until the view is ready, and for a zero height; 1280 x 720 stores 1.78.
    if (s.viewReady && height != 0) {
        s.windowAspect = static_cast<float>(width) / static_cast<float>(height);
    }
}

void CSphereModel::Turn(float yawDegrees, float pitchDegrees) {
    std::lock_guard lock(ModelLock());
    ViewState& s = State();
    if (!s.viewReady || canvas_ == nullptr) {
        return;
    }
    switch (s.viewMode) {
        case VIEW_SPHERE: {
            // A trackball turn of 2 pi |(rx, ry)| about (ry, rx, 0): rx alone turns about the
            // vertical, ry alone about the horizontal; each is committed as a drag would be.
            std::lock_guard sphere(sphereLock_);
            // A yaw of 90 gives rx = -0.25, a quarter turn. Yaw and pitch go as two separate
            // turns, each committed, so pitch turns about the axis left by yaw.
            for (const auto& [rx, ry] :
                 {std::pair(-yawDegrees / 360.0, 0.0), std::pair(0.0, -pitchDegrees / 360.0)}) {
                TrackballRotate(s.sphereOrientation, rx, ry);
                s.sphereOrientation.base = s.sphereOrientation.current;
            }
            break;
        }
        case VIEW_PANORAMA:
            // The pan runs from 0 to -4 round the circle, and wraps.
            ForEachStrip([&](size_t) {
                // Each strip's pass adds yawDegrees/90 and folds the result into [-4, 0]. From
                // -0.5, a step of +1 gives fmod(0.5, 4) = 0.5, which becomes -3.5.
                const float pan = std::fmod(s.panoramaPanX + yawDegrees / 90.0f, 4.0f);
                s.panoramaPanX = pan > 0 ? pan - 4.0f : pan;
                PanoramaCamera(s, s.panoramaAspect);
            });
            break;
        default:
            break;
    }
}

// Sets both base and current, so the next drag starts from this turn. Unlike the input calls, it
// needs neither a ready view nor a canvas.
void CSphereModel::SetSphereTurn(const std::array<double, 4>& turn) {
    std::lock_guard lock(ModelLock());
    std::lock_guard sphere(sphereLock_);
    SphereOrientation& o = State().sphereOrientation;
    o.base = o.current = turn;
    UpdateMatrixFromQuaternion(o);
}

// The flat view and the panorama's zoom are left as they are.
void CSphereModel::ResetView() {
    std::lock_guard lock(ModelLock());
    ViewState& s = State();
    if (!s.viewReady || canvas_ == nullptr) {
        return;
    }
    if (s.viewMode == VIEW_SPHERE) {
        std::lock_guard sphere(sphereLock_);
        ResetOrientation(s.sphereOrientation);
    } else if (s.viewMode == VIEW_PANORAMA) {
        ForEachStrip([&](size_t) {
            s.panoramaPanX = s.panoramaPanY = 0;
            PanoramaCamera(s, s.panoramaAspect);
        });
    }
}

}  // namespace tavrilo
