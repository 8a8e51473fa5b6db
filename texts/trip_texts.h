#pragma once
// What the trip information panel and an exported clip's overlay write: the date and time of
// a frame, the G values, the speed, the rate text and the status picture. UTF-8.

#include <optional>
#include <string>

#include "platform/system_time.h"

namespace tavrilo {

// The frame's time: the start plus frame x duration (ms) x 10,000 in 100-ns units, computed in
// single precision and truncated; a year of 2050 or later is shown 35 years earlier. nullopt
// (the placeholder) without a start time, before the first frame, or for a year 0.
std::optional<std::string> FrameDateText(const SystemTime& start, bool hasStart, int frame,
                                         float frameDurationMs);

// "%.2fG" of the value truncated to hundredths; nullopt (the "-0.00G" placeholder) for -5 or
// less, the value of "no sample".
std::optional<std::string> GValueText(double g);

// The unit speeds are shown to a person in; recordings and the files written from them keep
// km/h. Process-wide like the language, chosen at start and in the settings window.
enum class SpeedUnit { kKmh, kMph };
inline constexpr double kKmPerMile = 1.609344;
void SetSpeedUnit(SpeedUnit unit);
SpeedUnit CurrentSpeedUnit();
double SpeedInUnit(double kmh, SpeedUnit unit);
// "km/h" or "mph" in the current language.
std::string SpeedUnitText(SpeedUnit unit);

// "%.0f " of the speed in `unit`, capped at 999, while the fix is valid; nullopt (the
// placeholder) else.
std::optional<std::string> SpeedText(bool gpsValid, double kmh,
                                     SpeedUnit unit = CurrentSpeedUnit());

// UI 61..64 for the rate codes 2, 4, -2, -4; empty for the others and while not ready.
std::string RateText(int rateCode, bool engineReady);

// The status picture by the record's status byte: 'R', 'r', anything else.
int StatusImage(int statusByte);

}  // namespace tavrilo
