/*
 * Gives each G-sensor sample ten event codes, one per class, then finds where codes begin across
 * samples or frames to list the events the map shows. ClassifySample runs the classes over a copy
 * in kOrder, so a clearing class hides the mark code from the classes after it. CollectEvents
 * steps over samples directly or through a frame-to-sample index, compares each class's code with
 * the previous step's, and filters by the onMap switches.
 */
#include "recordings/event_classes.h"

#include <atomic>

namespace tavrilo {
namespace {

// Class 6 goes first, so a sample with Reserved 8 loses its mark code before classes 3, 4, 5 and 9
// read it.
constexpr std::array<int, kEventClasses> kOrder = {6, 0, 1, 2, 3, 4, 5, 7, 8, 9};

// One class on a working copy of the sample; a clearing match clears its mark code.
int Classify(int cls, GSample& s, bool gate) {
    auto clearing = [&s](int code) {
        s.MarkCode = -1;
        return code;
    };
    switch (cls) {
        // Example: with gate on, Axis 1 and MarkCode 5, class 0 gives 0 and clears the mark code,
        // so class 3 then gives kNoEvent.
        case 0:
            return gate && s.Axis == 1 ? clearing(0) : kNoEvent;
        case 1:
            return gate && s.Axis == 2 ? clearing(2) : kNoEvent;
        case 2:
            return gate && s.Axis == 3 ? clearing(3) : kNoEvent;
        case 3:
            // Classes 3, 4, 6 and 9 match whatever the gate is.
            return s.MarkCode == 5 ? 5 : kNoEvent;
        case 4:
            return s.MarkCode == 6 ? 6 : kNoEvent;
        case 5:
            return gate && s.MarkCode == 7 ? 7 : kNoEvent;
        case 6:
            return s.Reserved == 8 ? clearing(8) : kNoEvent;
        case 7:
            return gate && s.FlagHigh == 10 && s.FlagLow == 9 ? clearing(9) : kNoEvent;
        case 8:
            return gate && (s.FlagHigh == 8 || s.FlagHigh == 9) && s.FlagLow == 8 ? clearing(10)
                                                                                  : kNoEvent;
        case 9:
            // Class 9 reports the mark code itself, 11 to 13.
            return s.MarkCode >= 11 && s.MarkCode <= 13 ? s.MarkCode : kNoEvent;
        default:
            return kNoEvent;
    }
}

std::atomic<uint64_t> g_classified{0};

}  // namespace

EventCodes ClassifySample(const GSample& sample, bool gate) {
    g_classified.fetch_add(1, std::memory_order_relaxed);
    // The clearing writes go to this copy, leaving the caller's sample as it was.
    GSample copy = sample;
    EventCodes codes{};
    for (int cls : kOrder) {
        codes[static_cast<size_t>(cls)] = Classify(cls, copy, gate);
    }
    return codes;
}

std::vector<EventCodes> ClassifySamples(const std::vector<GSample>& samples, bool gate) {
    std::vector<EventCodes> codes;
    codes.reserve(samples.size());
    for (const GSample& g : samples) {
        codes.push_back(ClassifySample(g, gate));
    }
    return codes;
}

uint64_t SamplesClassified() {
    return g_classified.load(std::memory_order_relaxed);
}

bool EventGate(int kind) {
    // Kinds 0, 3 and 7 turn the gate off. Every other kind, -1 included, keeps it on.
    return kind != 0 && kind != 3 && kind != 7;
}

bool ReportsToMap(int code, const std::array<int32_t, kEventClasses>& onMap) {
    // Codes below 6, kNoEvent included, always pass. Higher codes are checked against the class
    // that produces them: 6→4, 7→5, 8→6, 9→7, 10→8, 11 and up→9.
    if (code < 6) {
        return true;
    }
    const int cls = code == 6    ? 4
                    : code == 7  ? 5
                    : code == 8  ? 6
                    : code == 9  ? 7
                    : code == 10 ? 8
                                 : 9;
    return onMap[static_cast<size_t>(cls)] != 0;
}

std::vector<EventPoint> CollectEvents(const std::vector<GSample>& samples,
                                      const std::vector<int32_t>* frameIndex, bool gate,
                                      const std::array<int32_t, kEventClasses>& onMap) {
    return CollectEvents(ClassifySamples(samples, gate), frameIndex, onMap);
}

std::vector<EventPoint> CollectEvents(const std::vector<EventCodes>& classified,
                                      const std::vector<int32_t>* frameIndex,
                                      const std::array<int32_t, kEventClasses>& onMap) {
    std::vector<EventPoint> points;
    // With a frame index, the steps are frames. A frame naming a sample out of range gets all
    // kNoEvent, which also lets the next match count as a new edge.
    const size_t count = frameIndex != nullptr ? frameIndex->size() : classified.size();
    EventCodes previous{};
    previous.fill(kNoEvent);
    for (size_t i = 0; i < count; ++i) {
        const int sample = frameIndex != nullptr ? (*frameIndex)[i] : static_cast<int>(i);
        EventCodes codes{};
        codes.fill(kNoEvent);
        if (sample >= 0 && static_cast<size_t>(sample) < classified.size()) {
            codes = classified[static_cast<size_t>(sample)];
        }
        for (int cls : kOrder) {
            const int code = codes[static_cast<size_t>(cls)];
            // Example: if class 3 gives 5, 5, -1, 5 over steps 0 to 3, points are made at steps 0
            // and 3. A change from one code straight to another also counts.
            const bool rising = code >= 0 && (i == 0 || previous[static_cast<size_t>(cls)] != code);
            if (rising && onMap[static_cast<size_t>(cls)] != 0 && ReportsToMap(code, onMap)) {
                // The index is the step, so it is a frame number when a frame index is given.
                points.push_back({cls, static_cast<int>(i), code});
            }
        }
        previous = codes;
    }
    return points;
}

int EventNameSlot(int code) {
    // The map's marker names, by event code.
    static constexpr std::array<int, 14> kSlots = {72, 73, 75,  74,  76, 77, 78,
                                                   79, 80, 143, 144, 70, 68, 69};
    // Codes outside 0..13, kNoEvent among them, give -1.
    return code >= 0 && code < 14 ? kSlots[static_cast<size_t>(code)] : -1;
}

}  // namespace tavrilo
