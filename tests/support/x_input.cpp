/*
 * Drives the XTest extension on a display opened once per object. Each method fakes raw key,
 * motion or button events, then calls XSync so the server has them before it returns. Click and
 * Wheel move the pointer first, so the presses land at the given point. Callers check ready first.
 */
#include "tests/support/x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace tavrilo::test {
namespace {

// The header keeps display_ as void* so that Xlib's types stay out of it; this casts it back.
Display* D(void* d) {
    return static_cast<Display*>(d);
}

}  // namespace

XInput::XInput() : display_(XOpenDisplay(nullptr)) {}

XInput::~XInput() {
    if (display_ != nullptr) {
        XCloseDisplay(D(display_));
    }
}

bool XInput::ready() const {
    int event = 0, error = 0, major = 0, minor = 0;
    return display_ != nullptr &&
           XTestQueryExtension(D(display_), &event, &error, &major, &minor) == True;
}

void XInput::Key(const std::string& name) {
    Display* d = D(display_);
    const KeySym symbol = XStringToKeysym(name.c_str());
    const KeyCode code = XKeysymToKeycode(d, symbol);
    // A symbol that is not on the key's first level needs Shift. For example, "plus" is on the
    // shifted level of the "=" key in a US layout.
    const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != symbol;
    const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    if (shift) {
        XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
    }
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (shift) {
        XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
    }
    XSync(d, False);
}

void XInput::MoveTo(int x, int y) {
    // Screen -1 is the screen the pointer is on.
    XTestFakeMotionEvent(D(display_), -1, x, y, CurrentTime);
    XSync(D(display_), False);
}

void XInput::Button(unsigned button, bool down) {
    XTestFakeButtonEvent(D(display_), button, down ? True : False, CurrentTime);
    XSync(D(display_), False);
}

void XInput::Click(int x, int y, unsigned button) {
    MoveTo(x, y);
    Button(button, true);
    Button(button, false);
}

void XInput::Wheel(int x, int y, int notches) {
    MoveTo(x, y);
    for (int i = 0; i < std::abs(notches); ++i) {
        Button(notches > 0 ? 4 : 5, true);
        Button(notches > 0 ? 4 : 5, false);
    }
}

}  // namespace tavrilo::test
