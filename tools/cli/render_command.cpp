// render: the picture the viewer would show for one frame, written as a JPEG at the snapshot
// capture size of its view.

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tools/cli/commands.h"
#include "tools/cli/view_args.h"
#include "video/input/frame_reader.h"
#include "video/render/present_engine.h"
#include "video/render/snapshot.h"

namespace tavrilo::cli {
namespace {

// The options of one render call; frame stays 0 until --frame sets it, and ParseRender tracks on
// its own whether --frame was given.
struct RenderArgs {
    std::string file, output;
    int64_t frame = 0;
    ViewArgs view;
};

// Reads the arguments once, left to right. An option that takes a value gets the next argument
// through the value lambda, which advances i, so that value is never read again as an argument.
// The first remaining argument is the file, and a second one is an error. Parsing fails with the
// usage line unless a file, -o and --frame all came.
bool ParseRender(const Args& args, RenderArgs* r, std::string* error) {
    bool frameGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (IsViewFlag(a) || IsViewOption(a)) {
            // View flags take no value, so value() is called only for view options, and the
            // argument after a flag stays in place.
            if (!ParseViewArg(a, IsViewFlag(a) ? nullptr : value(), &r->view, error)) {
                return false;
            }
        } else if (a == "--frame" || a == "-o") {
            const std::string* v = value();
            if (v == nullptr) {
                *error = a + " needs a value";
                return false;
            }
            if (a == "--frame") {
                char* end = nullptr;
                r->frame = std::strtoll(v->c_str(), &end, 10);
                // Accepts only a whole non-negative decimal number: "12" gives 12, while "12x" or
                // "-3" fail.
                frameGiven = *end == '\0' && r->frame >= 0;
                if (!frameGiven) {
                    *error = "--frame needs a frame number";
                    return false;
                }
            } else {
                r->output = *v;
            }
        } else if (r->file.empty()) {
            r->file = a;
        } else {
            *error = "unexpected argument " + a;
            return false;
        }
    }
    if (r->file.empty() || r->output.empty() || !frameGiven) {
        *error =
            std::string("usage: tavrilo-cli render FILE --frame N ") + kViewUsage + " -o OUT.jpg";
        return false;
    }
    return true;
}

}  // namespace

int Render(const Args& args) {
    RenderArgs r;
    std::string error;
    if (!ParseRender(args, &r, &error)) {
        return Fail("render", error);
    }
    // What is wrong with the file is said first, display or not.
    FrameReader reader;
    if (!reader.Open(r.file, &error)) {
        return Fail("render", error);
    }
    const auto app = MakeDrawingApp(&error);
    if (!app) {
        return Fail("render", error);
    }

    // The frame is read only after the display check, so a missing display is reported before a
    // bad frame number.
    const auto frame = reader.ReadFrame(r.frame, &error);
    if (!frame) {
        return Fail("render", error);
    }
    GLPresentEngine engine;
    if (!engine.Initialize()) {
        return Fail("render", "no OpenGL 3.3 context");
    }
    engine.SetVideoSize(reader.width(), reader.height());
    ApplyView(engine.model(), r.view);
    // The output size comes from the view mode and the video size, not from any window.
    const auto size = CaptureSize(r.view.view, reader.width(), reader.height());
    engine.SetTargetSize(size->first, size->second);
    engine.PresentFrame(&*frame);
    const QImage picture = engine.GrabImage();
    if (!SaveSnapshot(picture, r.output)) {
        return Fail("render", "cannot write " + r.output);
    }
    // Prints the written path, the frame's index as the reader returned it and the picture's size,
    // as JSON indented by 2 with the keys in this order.
    std::puts(nlohmann::ordered_json{{"file", r.output},
                                     {"frame", frame->index},
                                     {"width", picture.width()},
                                     {"height", picture.height()}}
                  .dump(2)
                  .c_str());
    return 0;
}

}  // namespace tavrilo::cli
