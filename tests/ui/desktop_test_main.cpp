// Test entry for the desktop tests: the display's own window manager (openbox, started here
// and stopped at the end) decides the focus as on a user's desktop. Run alone on a display of
// their own (the test script gives them one): a window manager on a shared test display would
// move the focus of the other tests' windows.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/support/exit.h"
#include "tests/support/wait.h"
#include "tests/support/window_test_env.h"
#include "ui/main/window_process.h"

// Xlib's macros clash with Qt's headers: after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A window manager has announced itself on the root window (the EWMH check window).
bool WindowManagerRunning(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                               &format, &items, &after, &data) == Success) {
            found = items == 1;
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    return found;
}

pid_t StartWindowManager(Display* display) {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) {
        return pid;
    }
    bool ended = false;  // it ended: not installed, or another one runs
    tavrilo::test::WaitUntil(
        [&] {
            int status = 0;
            ended = waitpid(pid, &status, WNOHANG) == pid;
            return ended || WindowManagerRunning(display);
        },
        std::chrono::seconds(5));
    return ended ? -1 : pid;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tavrilo::test::PrepareWindowTestEnvironment();
    pid_t manager = -1;
    // One connection held from before the manager starts to the end: the checks need not open
    // their own, and the server never sees its last client go (which resets it) meanwhile.
    Display* display = std::getenv("DISPLAY") != nullptr ? XOpenDisplay(nullptr) : nullptr;
    if (display != nullptr) {
        manager = StartWindowManager(display);
        if (manager > 0 && WindowManagerRunning(display)) {
            setenv("TAVRILO_WINDOW_MANAGER", "openbox", 1);
        }
    }
    if (std::getenv("TAVRILO_WINDOW_MANAGER") == nullptr) {
        // The test command installs openbox and gives a display: there, a skip is a failure.
        if (std::getenv("TAVRILO_REQUIRE_WINDOW_MANAGER") != nullptr) {
            std::fprintf(stderr, "desktop tests: no display with openbox\n");
            return 1;
        }
        std::fprintf(stderr, "desktop tests: openbox did not start; they skip\n");
    }
    tavrilo::PrepareWindowProcess();
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    if (manager > 0) {
        kill(manager, SIGTERM);
        waitpid(manager, nullptr, 0);
    }
    if (display != nullptr) {
        XCloseDisplay(display);
    }
    tavrilo::test::EndWithoutTeardown(result);
}
