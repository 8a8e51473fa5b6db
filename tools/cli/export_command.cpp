// export: a time range of one or more consecutive recordings as an ordinary H.264 video of a
// view, for scripts. Progress goes to a terminal only.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tools/cli/commands.h"
#include "tools/cli/view_args.h"
#include "video/render/clip_export.h"
#include "video/render/clip_overlay.h"

namespace tavrilo::cli {
namespace {

// Holds one export request as parsed. fromGiven and toGiven record whether --from and --to
// appeared at all, because the seconds fields alone cannot tell an absent option from an explicit
// 0.
struct ExportArgs {
    ClipRequest clip;
    ViewArgs view;
    bool fromGiven = false, toGiven = false;
    bool overlay = false;
};

// Accepts only a text that strtod consumes to its end and whose value is not negative: "12.5"
// gives 12.5, while "12s", "" and "-1" are refused. *out is written even when the result is false.
bool ParseSeconds(const std::string& text, double* out) {
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && *out >= 0;
}

bool ParseExport(const Args& args, ExportArgs* r, std::string* error) {
    // Flat is the default view; any view options that follow override it.
    r->view.view = VIEW_FLAT;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The next argument, or null when `a` is last; only the options that take a value use it.
        const std::string* v = i + 1 < args.size() ? &args[i + 1] : nullptr;
        if (a == "--overlay") {
            r->overlay = true;
            continue;
        }
        if (IsViewFlag(a)) {
            // Flags take no value, so no argument is consumed, and the result of ParseViewArg is
            // not checked here.
            ParseViewArg(a, nullptr, &r->view, error);
            continue;
        }
        if (IsViewOption(a)) {
            // The value is skipped before it is checked; when ParseViewArg fails, `error` is left
            // as it filled it.
            ++i;
            if (!ParseViewArg(a, v, &r->view, error)) {
                return false;
            }
            continue;
        }
        if (a == "--from" || a == "--to" || a == "--size" || a == "-o") {
            // Steps over the value, so it is never read as an input file.
            ++i;
            if (v == nullptr) {
                *error = a + " needs a value";
                return false;
            }
            if (a == "--from" || a == "--to") {
                // Binds to whichever field the option names, so one ParseSeconds call serves both.
                double& seconds = a == "--from" ? r->clip.fromSeconds : r->clip.toSeconds;
                if (!ParseSeconds(*v, &seconds)) {
                    *error = a + " needs seconds";
                    return false;
                }
                (a == "--from" ? r->fromGiven : r->toGiven) = true;
            } else if (a == "--size") {
                // Only these two exact spellings are accepted; "1280X720" or "720p" fall to the
                // error.
                if (*v == "1280x720") {
                    r->clip.width = 1280, r->clip.height = 720;
                } else if (*v == "1920x1080") {
                    r->clip.width = 1920, r->clip.height = 1080;
                } else {
                    *error = "--size is 1280x720 or 1920x1080";
                    return false;
                }
            } else {
                r->clip.output = *v;
            }
        } else if (!a.empty() && a[0] == '-') {
            *error = "unknown option " + a;
            return false;
        } else {
            // Every other word is an input recording, kept in the order given.
            r->clip.inputs.push_back(a);
        }
    }
    if (r->clip.inputs.empty() || r->clip.output.empty() || !r->fromGiven || !r->toGiven) {
        *error = std::string("usage: tavrilo-cli export IN... --from SEC --to SEC ") + kViewUsage +
                 " [--size 1280x720|1920x1080] [--overlay] -o OUT.mp4";
        return false;
    }
    // Equal times are refused too: --from 5 --to 5 fails here.
    if (r->clip.toSeconds <= r->clip.fromSeconds) {
        *error = "--to must come after --from";
        return false;
    }
    return true;
}

}  // namespace

int Export(const Args& args) {
    ExportArgs r;
    std::string error;
    if (!ParseExport(args, &r, &error)) {
        return Fail("export", error);
    }
    // `app` stays alive until Export returns, so the drawing set-up outlives the engine and the
    // export.
    const auto app = MakeDrawingApp(&error);
    if (!app) {
        return Fail("export", error);
    }
    GLPresentEngine engine;
    if (!engine.Initialize()) {
        return Fail("export", "no OpenGL 3.3 context");
    }
    // The model takes its view once it knows a picture size.
    engine.SetVideoSize(16, 16);
    ApplyView(engine.model(), r.view);
    if (r.overlay) {
        // The overlay is built from the same input list the clip reads.
        r.clip.decorate = OverlayDecorator(r.clip.inputs);
    }
    // Checked once. When stderr is redirected, no progress is written at all, so logs stay clean.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const ClipOutcome out = ExportClip(r.clip, engine, [&](int64_t done, int64_t total) {
        if (terminal) {
            // The leading \r rewrites the same terminal line each time; the newline is added only
            // once done reaches total.
            std::fprintf(stderr, "\rexport: %lld of %lld pictures", static_cast<long long>(done),
                         static_cast<long long>(total));
            if (done == total) {
                std::fputc('\n', stderr);
            }
        }
        // Returns true on every call.
        return true;
    });
    if (!out.ok) {
        return Fail("export", out.error);
    }
    // The only output on stdout: one JSON object whose keys keep this order. width and height are
    // those the request carried.
    std::puts(nlohmann::ordered_json{{"file", r.clip.output},
                                     {"frames", out.frames},
                                     {"rate", out.rate},
                                     {"width", r.clip.width},
                                     {"height", r.clip.height}}
                  .dump(2)
                  .c_str());
    return 0;
}

}  // namespace tavrilo::cli
