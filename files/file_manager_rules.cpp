/*
 * Free functions for the file manager that work without widgets. They decide filtering and row
 * tint from the kind code GetEventKind gives a name, build the firmware version text from a camera
 * block, find the file that carries the card's firmware, trim source paths, and compute pixel
 * layouts for the panel and its filter buttons. They share no state; each works from its
 * arguments, and FirmwareRecordingOf also reads a folder.
 */
#include "files/file_manager_rules.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <numeric>

#include "recordings/names.h"

namespace tavrilo {

bool PassesFilters(const std::string& name, const std::array<int32_t, kFilterButtons>& flags) {
    const int kind = GetEventKind(name);
    if (kind >= 0 && kind <= 4) {
        return flags[static_cast<size_t>(kind)] != 0;
    }
    // Kinds 7 and 8 share the buttons of 3 and 4: kind 8 reads flags[8 - 4] = flags[4].
    if (kind == 7 || kind == 8) {
        return flags[static_cast<size_t>(kind - 4)] != 0;
    }
    return true;
}

QColor RowFill(int kind, bool selected) {
    // The tinted kinds are 1, 2, 4, 5, 6 and 8.
    const bool tinted = kind >= 1 && kind <= 8 && kind != 3 && kind != 7;
    if (selected) {
        return tinted ? QColor(178, 178, 142) : QColor(178, 178, 178);
    }
    return tinted ? QColor(255, 255, 204) : QColor(255, 255, 255);
}

std::optional<std::string> FirmwareVersionText(const CameraInfo& c) {
    const auto digit = [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; };
    // Tag[0] is never read; any one non-digit among the five gives nullopt.
    if (!digit(c.Tag[1]) || !digit(c.Tag[2]) || !digit(c.Tag[3]) || !digit(c.Tag2[0]) ||
        !digit(c.Tag2[1])) {
        return std::nullopt;
    }
    const int major = c.Tag[1] - '0';
    // Tag[1..3] = '1','0','7' and Tag2 = '1','2' give major 1, minor 7, patch 12, so "1.7.12";
    // to_string drops the leading zero of "07".
    const int minor = (c.Tag[2] - '0') * 10 + (c.Tag[3] - '0');
    const int patch = (c.Tag2[0] - '0') * 10 + (c.Tag2[1] - '0');
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string FirmwareRecordingOf(const RecordingList& cardRecordings) {
    if (cardRecordings.empty()) {
        return {};
    }
    RecordingList sorted = cardRecordings;
    // A sorted copy, so the caller's list keeps its order; back() is the last recording in the
    // library's order.
    SortRecordings(sorted);
    const std::string folder = std::filesystem::path(sorted.back().Path).parent_path().string();
    std::vector<FolderEntry> entries;
    if (!ReadFolderEntries(folder, &entries)) {
        return {};
    }
    // Stable sort by NameLess: the first match is the first by name order, and equal names keep
    // the order they were read in.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const FolderEntry& a, const FolderEntry& b) { return NameLess(a.Name, b.Name); });
    for (const FolderEntry& e : entries) {
        const int kind = GetEventKind(e.Name);
        // Directories, names that are not recording names, and names with no kind in 0..8 are
        // skipped.
        if (!e.IsDirectory && IsRecordingName(e.Name) && kind >= 0 && kind <= 8) {
            return (std::filesystem::path(folder) / e.Name).string();
        }
    }
    return {};
}

std::string SourcePathToOpen(std::string path) {
    // size() > 1 keeps "/" whole; only one separator goes, so "a//" becomes "a/".
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    return path;
}

FilerLayout ComputeFilerLayout(int layout, const QRect& c, int f) {
    const int x = c.x(), y = c.y(), w = c.width(), h = c.height();
    switch (layout) {
        // Path bar across the top, then tree and list side by side from y+48, both 52 pixels
        // shorter than the client.
        case 0:
            return {QRect(x + 4, y + 5, 316, f + 7), QRect(x + 4, y + 48, 217, h - 52),
                    QRect(x + 224, y + 48, 158, h - 52)};
        case 1:
            // The path bar rises with the font so its bottom stays at y+50: f = 13 gives top y+30
            // and height 20.
            return {QRect(x + 4, y + 43 - f, w - 8, f + 7), QRect(x + 4, y + 54, w - 8, 284),
                    QRect(x + 4, y + 386, w - 8, h - 390)};
        // Layout 2 and any other value give three empty rectangles.
        default:
            return {};
    }
}

std::vector<int> FilterButtonWidths(const std::vector<int>& natural, int available, int least) {
    const int count = static_cast<int>(natural.size());
    std::vector<int> widths(natural.size(), least);
    // With no buttons, or every label fitting in `least`, each button is `least` wide.
    if (count == 0 ||
        std::all_of(natural.begin(), natural.end(), [&](int n) { return n <= least; })) {
        return widths;
    }
    const int total = std::accumulate(natural.begin(), natural.end(), 0);
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i);
        // Natural {50,60} with 130 available gives total 110 and 20 spare, 10 each, so {60,70};
        // natural {100,100} with 150 gives {75,75}. Integer-division remainders go unused.
        widths[at] = total <= available ? natural[at] + (available - total) / count
                                        : natural[at] * available / total;
    }
    return widths;
}

}  // namespace tavrilo
