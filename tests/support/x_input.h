#pragma once
// Key presses, clicks and wheel turns through the X server (the XTest extension), as a
// keyboard and a mouse make them: the server, the window manager and the toolkit then decide
// which window and which widget each one reaches. Kept apart from Qt's headers, which do not
// mix with Xlib's.

#include <string>

namespace tavrilo::test {

class XInput {
  public:
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    // The display opened and has the XTest extension.
    bool ready() const;
    // A key by its X name ("Right", "space", "plus", "Next"), typed with Shift held where the
    // symbol needs it ('+' on most layouts).
    void Key(const std::string& name);
    void MoveTo(int x, int y);
    void Button(unsigned button, bool down);
    void Click(int x, int y, unsigned button = 1);
    // Buttons 4 and 5 are the wheel's notches up and down.
    void Wheel(int x, int y, int notches);

  private:
    void* display_;
};

}  // namespace tavrilo::test
