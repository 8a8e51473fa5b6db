/*
 * Reads and writes single keys of an INI file whose path is fixed at construction as the start
 * folder joined with kSettingsFileName. Every typed accessor goes through WriteSetting or
 * ReadSetting to the ini_file helpers. The typed accessors turn the stored string into a value or
 * a fallback.
 */
#include "platform/settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/ini_file.h"

namespace tavrilo {

Settings::Settings(std::string startFolder)
    : path_((std::filesystem::path(startFolder) / kSettingsFileName).string()) {}

std::string Settings::CurrentFolder() {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    // If the working directory cannot be read, "." is used, and the path then resolves against
    // whatever the working directory is at each access.
    return ec ? std::string(".") : cwd.string();
}

bool Settings::WriteSetting(std::string_view section, std::string_view key,
                            std::string_view value) const {
    return WriteIniValue(path_, section, key, value);
}

std::string Settings::ReadSetting(std::string_view section, std::string_view key) const {
    return ReadIniValue(path_, section, key);
}

bool Settings::WriteFirstStartDefaults() const {
    std::error_code ec;
    // An existing file, even an empty one, means this is not the first start. A failed check reads
    // as absent, so the defaults are written then too.
    if (std::filesystem::exists(path_, ec)) {
        return false;
    }
    // The write results are not checked, so the function returns true even when the writes fail.
    WriteSetting("DISPLAY", "INFOCHECK", "31");
    WriteSetting("DISPLAY", "ASPECT", "on");
    WriteSetting("DISPLAY", "VOLUME", "65535");
    return true;
}

uint16_t Settings::ReadVolume() const {
    const std::string value = ReadSetting("DISPLAY", "VOLUME");
    if (value.empty()) {
        return 65535;
    }
    // No end check: "12abc" reads as 12, "-5" clamps to 0 and "70000" to 65535.
    const long v = std::strtol(value.c_str(), nullptr, 10);
    return static_cast<uint16_t>(std::clamp(v, 0L, 65535L));
}

void Settings::WriteVolume(uint16_t volume) const {
    WriteSetting("DISPLAY", "VOLUME", std::to_string(volume));
}

bool Settings::ReadHardwareDecode() const {
    return ReadSetting("DECODE", "HW") == "on";
}

std::optional<size_t> Settings::ReadKeptFrameBytes() const {
    const std::string value = ReadSetting("DECODE", "KEPT_MB");
    char* end = nullptr;
    const long mib = std::strtol(value.c_str(), &end, 10);
    // "512" gives 512 << 20 = 536870912 bytes. "512MB", "0" and "5000" are refused, as is an
    // overflowing value, which strtol turns into LONG_MAX.
    if (value.empty() || *end != '\0' || mib < 1 || mib > 4096) {
        return std::nullopt;
    }
    return static_cast<size_t>(mib) << 20;
}

}  // namespace tavrilo
