/*
 * Implements the window-free rules of the 360 view: a cosine test for whether a release starts
 * coasting, a momentum step that decays the velocity and accumulates movement, and the zoom
 * state's step in and step out. Callers own the CMoment and ZoomState; these functions only change
 * what they are handed.
 */
#include "ui/child_windows/movie_interaction.h"

#include <cmath>
#include <cstdlib>

namespace tavrilo {

bool StartsMomentum(QPoint press, QPoint release, int vx, int vy) {
    const double dx = release.x() - press.x();
    const double dy = release.y() - press.y();
    const double dot = dx * vx + dy * vy;
    // The product of the two squared lengths is zero when press equals release or the velocity is
    // zero, and that case returns false.
    const double lengths = (dx * dx + dy * dy) * (double(vx) * vx + double(vy) * vy);
    // This tests the cosine of the angle against cos 30°. For a drag of (10,0) and a velocity of
    // (5,5), 50 / sqrt(100·50) ≈ 0.707, so no momentum starts.
    return lengths > 0 && dot / std::sqrt(lengths) > 0.8660254037844386;
}

bool MomentumStep(CMoment& m, int viewMode) {
    if (std::abs(m.vx) <= 3 && std::abs(m.vy) <= 3) {
        return false;
    }
    if (m.vx != 0) {
        // The truncation to an integer lets small speeds die out. For example, 4 becomes 3 (3.96
        // truncated), and the next call then returns false.
        m.vx = static_cast<int32_t>(static_cast<float>(m.vx) * 0.99f);
    }
    if (m.vy != 0) {
        m.vy = static_cast<int32_t>(static_cast<float>(m.vy) * 0.99f);
    }
    m.accX += m.vx;
    m.accY += m.vy;
    if (viewMode == 4) {
        m.vy = 0;
        m.accY = 0;
        // In the panorama the vertical motion is dropped and the horizontal total is halved on
        // every step.
        m.accX /= 2;
    }
    return true;
}

void ZoomState::Reset(QPoint layoutCentre) {
    centre = point = layoutCentre;
    offset = QPoint(0, 0);
    factor = 1.0f;
}

void ZoomState::Step(QPoint click, const QRect& picture, const QRect& client, QPoint layoutCentre) {
    // The x rule takes right edges where the y rule takes top edges, as the recorder's viewer
    // computed it.
    const float z = factor;
    const int pictureRight = picture.left() + picture.width();
    const int clientRight = client.left() + client.width();
    // The factor z is the one before this step. At z = 1, x = click.x − pictureRight +
    // clientRight.
    const int x = click.x() -
                  static_cast<int>(std::trunc((click.x() * (z - 1) + pictureRight) / z)) +
                  clientRight;
    const int y = click.y() -
                  static_cast<int>(std::trunc((click.y() * (z - 1) + picture.top()) / z)) +
                  client.top();
    centre = QPoint(x, y);
    offset = QPoint(click.x() - x, click.y() - y);
    factor += 1.0f;
    if (factor > kMaxZoom) {
        // From 3, the factor would reach 4, so the zoom resets to 1. `point` is still set to the
        // click afterwards.
        Reset(layoutCentre);
    }
    point = click;
}

void ZoomState::StepOut(int steps, QPoint layoutCentre) {
    factor -= static_cast<float>(steps);
    // For example, from factor 3, two steps out reach 1, and the zoom resets to the layout centre.
    if (factor <= 1.0f) {
        Reset(layoutCentre);
    }
}

}  // namespace tavrilo
