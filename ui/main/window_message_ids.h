#pragma once
// The main window's own private messages, posted by its threads and timers.

#include <cstdint>

#include "engine/messages.h"

namespace tavrilo {

inline constexpr uint32_t UWM_OPEN_READY = kWmApp + 1301;
inline constexpr uint32_t UWM_JOB_DONE = kWmApp + 1302;
inline constexpr uint32_t UWM_JOB_PROGRESS = kWmApp + 1303;
inline constexpr uint32_t UWM_JOB_RELIST = kWmApp + 1304;
inline constexpr uint32_t UWM_INIT_DONE = kWmApp + 1305;

}  // namespace tavrilo
