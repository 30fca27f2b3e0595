// The X errors the program outlives: a wake sent to a window destroyed meanwhile is ignored, any
// other error reaches the handler installed before. Kept apart from the SDL tests (Xlib's macros).
// Skips itself without DISPLAY.
#include "platform/sdl/DisplayLoss.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <cstdlib>

namespace {

int g_errors = 0;
unsigned char g_request = 0;

int count_error(Display*, XErrorEvent* error)
{
    ++g_errors;
    g_request = error->request_code;
    return 0;
}

} // namespace

TEST(XErrors, AWakeToADestroyedWindowIsIgnoredAndOtherErrorsGoToTheHandlerBefore)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        GTEST_SKIP() << "DISPLAY is unset";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XErrorHandler const original = XSetErrorHandler(&count_error);
    platform::ignore_wakes_to_destroyed_windows();
    Window const window
        = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display, window);

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = window;
    wake.xclient.format = 32;
    XSendEvent(display, window, False, NoEventMask, &wake);
    XSync(display, False);
    EXPECT_EQ(g_errors, 0);

    XMapWindow(display, window);
    XSync(display, False);
    EXPECT_EQ(g_errors, 1);
    EXPECT_EQ(g_request, X_MapWindow);

    XSetErrorHandler(original);
    XCloseDisplay(display);
}
