/*
 * Turns a layout number and the wide flag into fixed pixel rectangles for every child of the 1120
 * by 700 main window. It also gives the full-screen video band and the point that keeps a moved
 * window on its monitor's work area. ComputeLayout fills each layout's panels from a switch, then
 * lays out the button bar. Layouts 0 and 1 take every slot from BarButton, while layout 2 packs
 * only the slots SlotShownInLayout2 accepts from the left. Nothing here holds state, so callers
 * recompute whenever the layout, projection or full screen changes.
 */
#include "ui/main/layout_rects.h"

#include <algorithm>

namespace tavrilo {
namespace {

constexpr int kBarY = 665;

QRect BarButton(int slot) {
    // Slots 12 and up sit 30 pixels further right than the 43-pixel pitch gives, leaving a gap:
    // slot 11 is at x 493, slot 12 at 566 rather than 536.
    return {slot < 12 ? 20 + 43 * slot : 50 + 43 * slot, kBarY, 32, 32};
}

}  // namespace

bool SlotShownInLayout2(int slot) {
    return (slot >= 0 && slot <= 5) || (slot >= 8 && slot <= 11);
}

LayoutRects ComputeLayout(int layout, bool wide) {
    LayoutRects r;
    r.close = QRect(1064, 0, 46, 18);
    r.size = QRect(1038, 0, 26, 18);
    r.minimise = QRect(1012, 0, 26, 18);
    r.volume = QRect(1000, 670, 100, 20);
    r.progress = QRect(6, 410, 722, 22);
    switch (layout) {
        // Any unknown layout number falls into layout 0's rectangles and its full button bar.
        default:
        case 0: {
            // V stays the normal video area even when the panorama band is narrower.
            const QRect v(6, 26, 722, 406);
            // The wide band runs from y 67 to 389, and barTop and barBottom fill the rest of the
            // normal video area above and below it.
            r.video = wide ? QRect(6, 67, 1108, 323) : v;
            r.videoEdge = !wide;
            if (wide) {
                r.barTop = QRect(QPoint(6, 26), QPoint(1113, 66));
                r.barBottom = QRect(QPoint(6, 390), QPoint(1113, 430));
            }
            // Placed under v, not under the wide band, so the slider stays put in both
            // arrangements.
            r.seekSlider = QRect(v.left(), v.top() + v.height(), v.width(), 10);
            r.infoPanel = QRect(6, 442, 582, 120);
            r.pad = QRect(588, 442, 140, 120);
            r.graph = QRect(6, 562, 722, 98);
            r.mapOrLogo = QRect(728, 26, 386, 405);
            r.fileManager = QRect(728, 431, 386, 229);
            r.zoomCentre = QPoint(361, 203);
            break;
        }
        case 1: {
            r.video = QRect(6, 26, 868, 493);
            const int bottom = r.video.top() + r.video.height();
            r.seekSlider = QRect(r.video.left(), bottom, r.video.width(), 10);
            // With bottom 519 the panel starts at 529 and is 131 high, ending at 660 like the file
            // manager.
            r.infoPanel = QRect(6, bottom + 10, r.video.width(), 700 - bottom - 50);
            r.fileManager = QRect(r.video.left() + r.video.width(), 26, 240, 634);
            r.zoomCentre = QPoint(434, 246);
            break;
        }
        // Layout 2 leaves the info panel, pad, graph, map and file manager empty, so callers hide
        // them.
        case 2: {
            r.video = QRect(6, 26, 1108, 628);
            r.seekSlider =
                QRect(r.video.left(), r.video.top() + r.video.height(), r.video.width(), 10);
            r.zoomCentre = QPoint(554, 314);
            break;
        }
    }
    // Counts only the shown slots, so layout 2's ten buttons sit side by side: slot 8 is the
    // seventh and lands at x 278.
    int packed = 0;
    for (int slot = 0; slot < kButtonCount; ++slot) {
        if (layout != 2) {
            r.buttons[static_cast<size_t>(slot)] = BarButton(slot);
        } else if (SlotShownInLayout2(slot)) {
            r.buttons[static_cast<size_t>(slot)] = QRect(20 + 43 * packed++, kBarY, 32, 32);
        }
    }
    return r;
}

int NextLayout(int layout) {
    return (layout + 1) % 3;
}

int SizeTooltipSlot(int layout) {
    // UI 8 "中", UI 7 "大", UI 18 "小".
    return layout == 0 ? 8 : layout == 1 ? 7 : 18;
}

QRect FullScreenVideoRect(const QRect& monitor, int projection) {
    if (projection != 4) {
        return monitor;
    }
    // For example, a 1920 by 1080 monitor gives a band 559 high (1920 / 3.43 truncated), starting
    // 260 pixels down.
    const int height = static_cast<int>(monitor.width() / 3.43);
    return {monitor.left(), monitor.top() + (monitor.height() - height) / 2, monitor.width(),
            height};
}

QPoint PlaceOnWorkArea(const QRect& window, const QRect& work) {
    QPoint at = window.topLeft();
    // Bottom-right first, so that a window larger than the work area keeps its top-left on it.
    if (window.right() > work.right()) {
        // For example, a right edge at 2000 on a work area ending at 1919 moves the window 81
        // pixels left.
        at.rx() -= window.right() - work.right();
    }
    if (window.bottom() > work.bottom()) {
        at.ry() -= window.bottom() - work.bottom();
    }
    at.setX(std::max(at.x(), work.left()));
    at.setY(std::max(at.y(), work.top()));
    return at;
}

}  // namespace tavrilo
