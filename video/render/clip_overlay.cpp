#include "video/render/clip_overlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "texts/trip_texts.h"
#include "texts/ui_texts.h"

namespace tavrilo {
namespace {

const std::array<QColor, 3> kAxisColours = {QColor(0x00, 0xff, 0x00), QColor(0xff, 0x00, 0x00),
                                            QColor(0x80, 0x80, 0xff)};
const QColor kText(0xf4, 0xf6, 0xf8);
// The trace spans ten seconds of records (ten a second) and +/- 0.5 G: the values are the
// changes from record to record, as the graph draws them, and an impact reaches about that.
constexpr int kTraceSamples = 100;
constexpr double kTraceRangeG = 0.5;

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QFont OverlayFont(double pixels, bool bold) {
    QStringList families;
    for (const std::string_view face : UiFontFaces()) {
        families.append(Text(face));
    }
    QFont f(families);
    f.setPixelSize(std::max(1, static_cast<int>(pixels)));
    f.setBold(bold);
    return f;
}

OverlayTexts OverlayTextsAt(const RecordingSnapshot& track, int64_t frame) {
    OverlayTexts t;
    t.date = Text(
        FrameDateText(track.start, track.hasStart, static_cast<int>(frame), track.frameDurationMs)
            .value_or("----/--/-- --:--:--"));
    const GSample* g = track.SampleAt(frame);
    const GpsSample* fix = track.FixOf(g);
    t.speed = Text(SpeedText(fix != nullptr && fix->Valid != 0, fix != nullptr ? fix->Speed : -1.0)
                       .value_or("--- "))
                  .trimmed() +
              QStringLiteral(" ") + Text(SpeedUnitText(CurrentSpeedUnit()));
    const std::array<double, 3> values = {g ? g->Gx : -5.0, g ? g->Gy : -5.0, g ? g->Gz : -5.0};
    for (size_t i = 0; i < 3; ++i) {
        t.g[i] = Text(GetUiText(65 + static_cast<int>(i))) + QStringLiteral(" ") +
                 Text(GValueText(values[i]).value_or("-0.00G"));
    }
    return t;
}

void DrawClipOverlay(QImage& picture, const RecordingSnapshot& track, int64_t frame,
                     const RecordingSnapshot* previous) {
    const double s = picture.height() / 720.0;  // laid out for 720 lines, scaled to the clip
    const OverlayTexts texts = OverlayTextsAt(track, frame);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF band(0, picture.height() - 76 * s, picture.width(), 76 * s);
    p.fillRect(band, QColor(0, 0, 0, 150));

    // Date and time, the speed, then the three G values in their colours.
    const double top = band.top() + 8 * s, line = 30 * s;
    p.setPen(kText);
    p.setFont(OverlayFont(28 * s, true));
    p.drawText(QRectF(16 * s, top, 330 * s, line), Qt::AlignLeft | Qt::AlignVCenter, texts.date);
    p.drawText(QRectF(350 * s, top, 170 * s, line), Qt::AlignLeft | Qt::AlignVCenter, texts.speed);
    p.setFont(OverlayFont(22 * s, true));
    // 168 apart, or as far as a language's longer axis names need, measured with the widest
    // value so that the columns stay put from frame to frame.
    const QFontMetricsF metrics(p.font());
    double x = 16 * s;
    for (size_t i = 0; i < 3; ++i) {
        const QString widest =
            Text(GetUiText(65 + static_cast<int>(i))) + QStringLiteral(" -0.00G");
        const double width = std::max(168 * s, metrics.horizontalAdvance(widest) + 12 * s);
        p.setPen(kAxisColours[i]);
        p.drawText(QRectF(x, top + line + 4 * s, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                   texts.g[i]);
        x += width;
    }

    // The trace: the last ten seconds of records up to the moment, the newest at the right.
    const QRectF box(picture.width() - 16 * s - 300 * s, band.top() + 8 * s, 300 * s, 60 * s);
    p.setPen(QPen(QColor(255, 255, 255, 90), std::max(1.0, s)));
    p.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    const GSample* now = track.SampleAt(frame);
    if (now == nullptr) {
        return;
    }
    // The records up to the moment, oldest first; early in a recording the trace runs on from
    // the end of the one before.
    std::vector<const GSample*> shown;
    const auto last = static_cast<int64_t>(now - track.g.data());
    const int64_t missing = kTraceSamples - 1 - last;
    if (missing > 0 && previous != nullptr) {
        const auto from = static_cast<int64_t>(previous->g.size()) - missing;
        for (int64_t i = std::max<int64_t>(0, from); i < static_cast<int64_t>(previous->g.size());
             ++i) {
            shown.push_back(&previous->g[static_cast<size_t>(i)]);
        }
    }
    for (int64_t i = std::max<int64_t>(0, last - kTraceSamples + 1); i <= last; ++i) {
        shown.push_back(&track.g[static_cast<size_t>(i)]);
    }
    const auto count = static_cast<int64_t>(shown.size());
    for (size_t axis = 0; axis < 3; ++axis) {
        QPainterPath path;
        for (int64_t i = 0; i < count; ++i) {
            const GSample& g = *shown[static_cast<size_t>(i)];
            const double v = axis == 0 ? g.Gx : axis == 1 ? g.Gy : g.Gz;
            const double x = box.right() -
                             static_cast<double>(count - 1 - i) * box.width() / (kTraceSamples - 1);
            const double y =
                box.center().y() - std::clamp(v / kTraceRangeG, -1.0, 1.0) * box.height() / 2;
            i == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
        }
        p.setPen(QPen(kAxisColours[axis], std::max(1.0, 2 * s)));
        p.drawPath(path);
    }
}

std::function<void(QImage&, size_t, int64_t)> OverlayDecorator(std::vector<std::string> inputs,
                                                               RecordingData open) {
    auto tracks = std::make_shared<std::vector<RecordingData>>(inputs.size());
    return [inputs = std::move(inputs), open, tracks](QImage& picture, size_t k, int64_t frame) {
        // The one before too, for the trace's run across the cut.
        for (size_t j = k > 0 ? k - 1 : 0; j <= k; ++j) {
            if (!(*tracks)[j]) {
                (*tracks)[j] =
                    open && open->path == inputs[j] ? open : ReadRecordingSnapshot(inputs[j]);
            }
        }
        DrawClipOverlay(picture, *(*tracks)[k], frame, k > 0 ? (*tracks)[k - 1].get() : nullptr);
    };
}

}  // namespace tavrilo
