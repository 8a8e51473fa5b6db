/*
 * Paints the G-sensor graph. First comes the tiled background. While the graph is active and holds
 * a recording, it then draws one bar per axis wherever that axis's quantised height changes, a
 * half-transparent strip for class 6 events and coloured marks for each class's rising edges. The
 * white cursor line is painted last, on top. Setters only store state and schedule a repaint.
 * paintEvent rebuilds marks_ from nothing on each paint, so lastMarks reflects the latest paint
 * only. Left and right mouse releases become private messages to the parent.
 */
#include "views/c_g_sensor_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "widgets/app_message.h"
#include "widgets/c_resource_image.h"

namespace tavrilo {
namespace {

// Windows colour values are 0x00BBGGRR; these are the same colours as RGB.
const QColor kX(0x00, 0xff, 0x00);           // front-back, green
const QColor kY(0xff, 0x00, 0x00);           // left-right, red
const QColor kZ(0x80, 0x80, 0xff);           // up-down, light blue
// Alpha 127 only takes effect because the strip is drawn with SourceOver composition.
const QColor kStrip(0xaa, 0x00, 0x00, 127);  // class 6: dark red at half strength

constexpr int kMarkHeight = 8;

}  // namespace

// Codes up to 1, negatives included, are green; 2 is red; 3-4 light blue; 5-10 white; 11 yellow;
// 12 magenta; anything above 12 cyan.
QColor MarkColour(int code) {
    if (code <= 1) {
        return kX;
    }
    if (code == 2) {
        return kY;
    }
    if (code <= 4) {
        return kZ;
    }
    if (code <= 10) {
        return Qt::white;
    }
    return code == 11   ? QColor(0xff, 0xff, 0x00)
           : code == 12 ? QColor(0xff, 0x00, 0xff)
                        : QColor(0x00, 0xff, 0xff);
}

CGSensorDlg::CGSensorDlg(QWidget* parent) : QWidget(parent) {
    // DrawBackground fills the whole rectangle first, so Qt need not erase before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGSensorDlg::SetRecording(RecordingData recording) {
    recording_ = std::move(recording);
    update();
}

void CGSensorDlg::SetActive(bool on) {
    active_ = on;
    update();
}

void CGSensorDlg::SetCursor(int position, int count) {
    // Skips the repaint when neither value changed.
    if (position == cursor_ && count == count_) {
        return;
    }
    cursor_ = position;
    count_ = count;
    update();
}

void CGSensorDlg::DrawBackground(QPainter& p) {
    p.fillRect(rect(), QColor(0x14, 0x17, 0x1b));
    const QPixmap& tile = CResourceImage::Pixmap(162);
    if (!tile.isNull()) {
        // Copies of the tile start every 5 pixels and are stretched to full height; a tile wider
        // than 5 overlaps its neighbour.
        for (int x = 0; x < width(); x += 5) {
            p.drawPixmap(QRect(x, 0, tile.width(), height()), tile);
        }
    }
    const QPixmap& scale = CResourceImage::Pixmap(176);
    if (!scale.isNull()) {
        p.drawPixmap(QRect(0, 0, scale.width(), height()), scale);
    }
}

void CGSensorDlg::DrawSamples(QPainter& p, const RecordingSnapshot& recording) {
    const std::vector<GSample>& samples = recording.g;
    const std::vector<int32_t>& frames = recording.frameIndex;
    if (samples.empty()) {
        return;
    }
    // Only the width right of the margin carries data.
    const int w = width() - margin_;
    // t decides, for each step k, which item to draw and at which x. When perSample is false the
    // item is a frame, and frameIndex turns it into a sample below.
    const GraphTimeBase t = GraphTimeBase::For(w, static_cast<int>(samples.size()),
                                               static_cast<int>(frames.size()), cursor_);
    // One pane: every axis has its baseline across the middle.
    const int baseline = height() / 2;
    // Keeps bars 3 pixels inside each half, e.g. height 100: baseline 50, bars at most ±47.
    const int limit = height() / 2 - 3;
    const int scale = GraphScale(height(), 0);
    // Empty entries make the first column draw every axis.
    std::array<std::optional<int>, 3> previous;
    std::array<int, kEventClasses> previousCodes{};
    previousCodes.fill(kNoEvent);
    std::array<std::vector<Mark>, kEventClasses> perClass;
    // OR raster op: overlapping bars combine their bits (green | red gives yellow) instead of
    // covering each other.
    p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    for (int k = 0; k * t.step < w; ++k) {
        const int item = t.Item(k);
        const int sample = t.perSample ? item
                           : item >= 0 && static_cast<size_t>(item) < frames.size()
                               ? frames[static_cast<size_t>(item)]
                               : -1;
        // The first item without a valid sample ends the graph; columns to its right keep the
        // background.
        if (sample < 0 || static_cast<size_t>(sample) >= samples.size()) {
            break;
        }
        const GSample& g = samples[static_cast<size_t>(sample)];
        const int x = t.X(k, margin_);
        const std::array<double, 3> values = {g.Gx, g.Gy, g.Gz};
        const std::array<QColor, 3> pens = {kX, kY, kZ};
        for (size_t axis = 0; axis < 3; ++axis) {
            const int pixels =
                std::clamp(static_cast<int>(QuantiseG(values[axis]) * scale), -limit, limit);
            // A steady value draws only one bar, at the column where it started.
            if (previous[axis] == pixels) {
                continue;
            }
            previous[axis] = pixels;
            p.setPen(pens[axis]);
            p.drawLine(x, baseline, x, baseline - pixels);
        }
        // Marks: a class's rising edge at this item.
        const EventCodes& codes = recording.classes[static_cast<size_t>(sample)];
        for (int cls = 0; cls < kEventClasses; ++cls) {
            const int code = codes[static_cast<size_t>(cls)];
            // Compares with the code in the previous drawn column, not the previous sample, so
            // samples skipped between columns are not seen.
            const bool rising =
                code >= 0 && (k == 0 || previousCodes[static_cast<size_t>(cls)] != code);
            if (rising && classes_.enabled[static_cast<size_t>(cls)] != 0 &&
                ReportsToMap(code, classes_.enabled)) {
                perClass[static_cast<size_t>(cls)].push_back({x, code});
                // Class 6 also gets a strip one step wide and 21 pixels high. Composition is
                // switched to SourceOver for its alpha and back to OR afterwards.
                if (cls == 6) {
                    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    p.fillRect(QRect(x, height() - 21, static_cast<int>(t.step), 21), kStrip);
                    p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
                }
            }
        }
        // Updated for every drawn column, rising or not.
        previousCodes = codes;
    }
    // Marks are drawn after all bars, in class order, with normal composition. They cover the
    // bars, and a later class at the same x covers an earlier one.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const auto& list : perClass) {
        for (const Mark& m : list) {
            // Three pixels wide, centred on x.
            p.fillRect(QRect(m.x - 1, height() - kMarkHeight, 3, kMarkHeight), MarkColour(m.code));
            marks_.push_back(m);
        }
    }
}

void CGSensorDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawBackground(p);
    // Cleared before drawing, so an inactive graph or one without a recording reports no marks.
    marks_.clear();
    if (active_ && recording_) {
        DrawSamples(p, *recording_);
    }
    p.setPen(Qt::white);
    // The cursor is drawn even while inactive, after the samples so it stays on top.
    const int x = CursorX(margin_, width() - margin_, cursor_, count_);
    p.drawLine(x, 0, x, height() - 1);
}

void CGSensorDlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        PostAppMessage(parentWidget(), UWM_GSENSOR_LCLICK);
    } else if (e->button() == Qt::RightButton) {
        PostAppMessage(parentWidget(), UWM_GSENSOR_RCLICK);
    }
}

}  // namespace tavrilo
