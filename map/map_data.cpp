/*
 * Turns recording data into what the map page consumes: a flat track array, marker names and icons
 * looked up by kind, entries of the UI text table, and the JavaScript call texts for a track reset
 * and for the event markers. Every function here is stateless and stands on its own. MarkName goes
 * through EventNameSlot and then RcString, so a kind has a name only where its slot lands in the
 * text table.
 */
#include "map/map_data.h"

#include "texts/ui_texts.h"

namespace tavrilo {
namespace {

// Icon numbers indexed by marker kind 0..13; MarkIcon returns 0 for any kind outside this range.
constexpr std::array<int, 14> kIcons = {183, 183, 183, 183, 183, 185, 182,
                                        216, 221, 329, 330, 184, 180, 181};

}  // namespace

QVariantList MapTrackArray(const std::vector<GpsSample>& samples) {
    QVariantList values;
    for (const GpsSample& s : samples) {
        if (s.Valid != 0) {
            values << s.Latitude << s.Longitude << static_cast<int>(s.Frame);
        }
    }
    // The trailing element counts the values before it, three per valid sample: two valid samples
    // give six values followed by 6.
    values << static_cast<int>(values.size());
    return values;
}

QString MarkName(int kind) {
    const int slot = EventNameSlot(kind);
    // A negative slot means the kind has no name; any other slot is looked up in the UI text
    // table.
    return slot < 0 ? QString() : RcString(slot);
}

int MarkIcon(int kind) {
    return kind >= 0 && kind < static_cast<int>(kIcons.size()) ? kIcons[static_cast<size_t>(kind)]
                                                               : 0;
}

QString RcString(int index) {
    const std::string_view text = GetUiText(index);
    // Built from the view's pointer and length, so the text needs no terminator.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList TrackResetScripts(int gridIndex) {
    return {QStringLiteral("cplist.ClearCrashPos()"),
            QStringLiteral("orbitgrplist.RemoveLineList()"),
            QStringLiteral("orbitgrplist.CreateLine()"),
            QStringLiteral("orbitgrplist.CreateGridLine(%1)").arg(gridIndex)};
}

QStringList CrashPosScripts(const std::vector<EventPoint>& events, const RecordingSnapshot& track,
                            const std::array<int32_t, kEventClasses>& onMap, int gridIndex) {
    QStringList scripts;
    // Walks the events from last to first, so the scripts come out in that reverse order.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const EventPoint& e = *it;
        const GSample* g = track.SampleAt(e.index);
        const GpsSample* found = track.FixOf(g);
        if (found == nullptr) {
            break;  // the events before it get no marker
        }
        const GpsSample& fix = *found;
        // Skips only this event: a class outside 0..kEventClasses-1, a class whose map flag is 0,
        // or a fix exactly at (0, 0). This differs from the break above, which ends the whole
        // list.
        if (e.cls < 0 || e.cls >= kEventClasses || onMap[static_cast<size_t>(e.cls)] == 0 ||
            (fix.Latitude == 0 && fix.Longitude == 0)) {
            continue;
        }
        // The fifth argument is always 0 and the sixth is the list index; every double is printed
        // with %f, which gives six decimal places.
        scripts << QString::asprintf("cplist.AddCrashPos(%d,%f,%f,%f,%d,%d,%d,%f,%f,%d,%f,%f)",
                                     e.code, g->Gx, g->Gy, g->Gz, 0, gridIndex, g->Frame,
                                     fix.Latitude, fix.Longitude, fix.Valid, fix.Speed,
                                     fix.Direction);
    }
    return scripts;
}

}  // namespace tavrilo
