// tavrilo-cli: headless work on recordings. Each subcommand prints one JSON document on
// stdout; errors go to stderr as one line with exit status 1.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "texts/i18n/ui_language.h"
#include "tools/cli/commands.h"
#include "video/input/ffmpeg_log.h"

namespace {

using tavrilo::cli::Args;

// One subcommand: `name` is matched against the first argument, `synopsis` is printed verbatim by
// the help, and `run` receives the arguments that follow the name.
struct Command {
    const char* name;
    const char* synopsis;
    std::function<int(const Args&)> run;
};

const std::vector<Command>& Commands() {
    // Built once, on first use. This order is both the order the help lists and the order main
    // searches.
    static const std::vector<Command> commands = {
        {"names", "names FILE...               classify file names by the recorder's naming rules",
         tavrilo::cli::Names},
        {"info",
         "info FILE                   what an MP4 holds: names, sizes, times, camera, boxes",
         tavrilo::cli::Info},
        {"track", "track FILE [--frames N]     the sensor records tied to N video frames",
         tavrilo::cli::Track},
        {"scan",
         "scan SOURCE [--tree] [--as card|folder]\n"
         "                              the recordings of a card, folder or file, in list\n"
         "                              order, and the folder tree the viewer shows for it",
         tavrilo::cli::Scan},
        {"csv",
         "csv SOURCE OUTDIR [--force] [--lang ja|en]\n"
         "                              write the CSV summary of a source's recordings",
         tavrilo::cli::Csv},
        {"join", "join OUT IN1 IN2 ... [--force]  join consecutive recordings into one MP4",
         tavrilo::cli::Join},
        {"gpx",
         "gpx SOURCE OUT.gpx [--force] [--tz ZONE]\n"
         "                              the route of a recording, folder or card as GPX 1.1,\n"
         "                              its times in UTC from the recorder's zone (ZONE, else\n"
         "                              [DISPLAY] TIMEZONE of Default_Folder.ini here, else\n"
         "                              this machine's)",
         tavrilo::cli::Gpx},
        {"kml", "kml SOURCE OUT.kml [--force] [--tz ZONE] the same as KML 2.2", tavrilo::cli::Kml},
        {"render",
         "render FILE --frame N [--view flat|sphere|panorama] [--yaw D] [--pitch D]\n"
         "         [--drag DX,DY ...] [--zoom Z] [--flip] [--reset] -o OUT.jpg\n"
         "                              the picture the viewer shows for a frame",
         tavrilo::cli::Render},
        {"export",
         "export IN... --from SEC --to SEC [--view flat|sphere|panorama] [--yaw D]\n"
         "         [--pitch D] [--drag DX,DY ...] [--zoom Z] [--size 1280x720|1920x1080]\n"
         "         [--overlay [--lang ja|en] [--speed-unit kmh|mph]] -o OUT.mp4\n"
         "                              a time range of consecutive recordings as an H.264\n"
         "                              video of the view (flat by default)",
         tavrilo::cli::Export},
    };
    return commands;
}

// Writes to stdout for an explicit help request and to stderr when no command was given.
void PrintHelp(FILE* to) {
    std::fputs("usage: tavrilo-cli COMMAND [ARGS]\n\ncommands:\n", to);
    for (const Command& c : Commands()) {
        std::fprintf(to, "  %s\n", c.synopsis);
    }
    std::fputs(
        "\nEach command prints one JSON document; errors go to stderr with exit status 1,\n"
        "in one line (--verbose lets FFmpeg's own log through too).\n"
        "--lang ja|en chooses the language of the texts written for a person (the CSV's\n"
        "header and event labels, a clip's overlay; Japanese by default) and\n"
        "--speed-unit kmh|mph the unit of the speed a clip's overlay shows (km/h by default).\n",
        to);
}

// Takes `name VALUE` out of `args`: the value, empty when absent; false when the name has no
// value or one not in `allowed`.
bool TakeOption(tavrilo::cli::Args& args, const std::string& name,
                const std::vector<std::string>& allowed, std::string* value) {
    // Only the first occurrence is looked at and removed; a second "--lang" stays in args and
    // reaches the subcommand.
    const auto at = std::find(args.begin(), args.end(), name);
    if (at == args.end()) {
        return true;
    }
    // A missing value and a value outside `allowed` are both errors; the allowed list is printed
    // so the user sees the choices.
    if (at + 1 == args.end() || std::find(allowed.begin(), allowed.end(), at[1]) == allowed.end()) {
        std::fprintf(stderr, "tavrilo-cli: %s takes one of:", name.c_str());
        for (const std::string& a : allowed) {
            std::fprintf(stderr, " %s", a.c_str());
        }
        std::fputc('\n', stderr);
        return false;
    }
    *value = at[1];
    // Removes both the name and its value. For example, {"csv","a","b","--lang","en"} becomes
    // {"csv","a","b"} with value "en".
    args.erase(at, at + 2);
    return true;
}

}  // namespace

// The global options are stripped before the command word is picked, so they may stand anywhere,
// even before the command name.
int main(int argc, char** argv) {
    // `--verbose` anywhere lets FFmpeg's own log through; otherwise a failure is one line.
    Args args(argv + 1, argv + argc);
    // Only the first "--verbose" is removed; the logging switch is set before any subcommand opens
    // a file.
    const auto verbose = std::find(args.begin(), args.end(), "--verbose");
    tavrilo::SetFfmpegLogging(verbose != args.end());
    if (verbose != args.end()) {
        args.erase(verbose);
    }
    std::string lang, unit;
    // TakeOption has already printed its message, so only the status remains to be returned.
    if (!TakeOption(args, "--lang", tavrilo::AvailableUiLanguages(), &lang) ||
        !TakeOption(args, "--speed-unit", {"kmh", "mph"}, &unit)) {
        return 1;
    }
    // What a person reads is the described Japanese unless asked otherwise, whatever this
    // machine's locale: scripts get the same file everywhere.
    tavrilo::ApplyUiLanguage(lang.empty() ? tavrilo::kTableLanguage : lang);
    // Only "kmh", "mph" or an empty value get here, so everything but "mph" means km/h.
    tavrilo::SetSpeedUnit(unit == "mph" ? tavrilo::SpeedUnit::kMph : tavrilo::SpeedUnit::kKmh);
    // Checked after the global options are removed, so "tavrilo-cli --verbose" alone also prints
    // the help and fails.
    if (args.empty()) {
        PrintHelp(stderr);
        return 1;
    }
    const std::string command = args.front();
    if (command == "--help" || command == "-h" || command == "help") {
        PrintHelp(stdout);
        return 0;
    }
    // A linear search by exact name; the first match wins.
    for (const Command& c : Commands()) {
        if (command == c.name) {
            try {
                // The subcommand sees its own arguments only, without the command word.
                return c.run(Args(args.begin() + 1, args.end()));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "tavrilo-cli %s: %s\n", c.name, e.what());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "tavrilo-cli: unknown command '%s'; see tavrilo-cli --help\n",
                 command.c_str());
    return 1;
}
