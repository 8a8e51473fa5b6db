/*
 * Formats the values the trip panel and clip overlay show; each formatter returns nullopt or empty
 * when its input marks "no data". The process-wide speed unit lives in an atomic that SetSpeedUnit
 * writes and SpeedText's default argument reads.
 */
#include "texts/trip_texts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "texts/ui_texts.h"

namespace tavrilo {
namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
    // snprintf cuts longer output to 63 bytes plus the terminator.
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::atomic<SpeedUnit> g_speedUnit{SpeedUnit::kKmh};

}  // namespace

void SetSpeedUnit(SpeedUnit unit) {
    g_speedUnit.store(unit);
}

SpeedUnit CurrentSpeedUnit() {
    return g_speedUnit.load();
}

double SpeedInUnit(double kmh, SpeedUnit unit) {
    return unit == SpeedUnit::kMph ? kmh / kKmPerMile : kmh;
}

std::string SpeedUnitText(SpeedUnit unit) {
    return std::string(GetUiText(unit == SpeedUnit::kMph ? ui::kMph : ui::kKmh));
}

std::optional<std::string> FrameDateText(const SystemTime& start, bool hasStart, int frame,
                                         float frameDurationMs) {
    if (!hasStart || frame < 0) {
        return std::nullopt;
    }
    const auto base = SystemTimeToFileTime(start);
    if (!base) {
        return std::nullopt;
    }
    // Frame 30 at 33.3667 ms is 30 x 33.3667 x 10,000, about 10,010,010 units of 100 ns, just over
    // one second.
    const auto offset =
        static_cast<uint64_t>(static_cast<float>(frame) * frameDurationMs * 10000.0f);
    const auto t = FileTimeToSystemTime(*base + offset);
    if (!t || t->year == 0) {
        return std::nullopt;
    }
    // A computed year of 2051 is shown as 2016.
    const int year = t->year >= 2050 ? t->year - 35 : t->year;
    return Format("%02d/%02d/%02d %02d:%02d:%02d", year, t->month, t->day, t->hour, t->minute,
                  t->second);
}

std::optional<std::string> GValueText(double g) {
    // The negated comparison also rejects NaN.
    if (!(g > -5.0)) {
        return std::nullopt;
    }
    // Adding 0 turns a truncated -0 (readings just under zero, none at all) into 0: "0.00G".
    return Format("%.2fG", std::trunc(g * 100) / 100 + 0.0);
}

std::optional<std::string> SpeedText(bool gpsValid, double kmh, SpeedUnit unit) {
    if (!gpsValid || kmh < 0) {
        return std::nullopt;
    }
    // 100 km/h in mph is 62.137, written "62 "; 1,700 km/h is capped and written "999 ".
    return Format("%.0f ", std::min(SpeedInUnit(kmh, unit), 999.0));
}

std::string RateText(int rateCode, bool engineReady) {
    int slot = -1;
    // While the engine is not ready the switch sees 0, which no case handles, so the text is
    // empty.
    switch (engineReady ? rateCode : 0) {
        case 2:
            slot = 61;
            break;
        case 4:
            slot = 62;
            break;
        case -2:
            slot = 63;
            break;
        case -4:
            slot = 64;
            break;
        default:
            return {};
    }
    return std::string(GetUiText(slot));
}

int StatusImage(int statusByte) {
    return statusByte == 'R' ? 192 : statusByte == 'r' ? 195 : 198;
}

}  // namespace tavrilo
