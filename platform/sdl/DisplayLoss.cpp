// Kept apart from the SDL backend: Xlib's macros (None, Status, ...) clash with the platform's
// names.
#include "platform/sdl/DisplayLoss.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

namespace platform {
namespace {

    // Uses only write and _exit, so none of the process's own teardown runs; the result of write
    // is dropped because the process ends either way.
    int on_display_lost(Display*)
    {
        static const char message[] = "tovanel: the display connection was lost; ending.\n";
        ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        (void)written;
        _exit(1);
    }

    // The handler found before ours. It stays null when there was none, or when a repeat call
    // found our own handler, so on_x_error never chains to itself.
    XErrorHandler g_previous_handler = nullptr;

    int on_x_error(Display* display, XErrorEvent* error)
    {
        // The wake described in the header: a SendEvent aimed at a window already destroyed.
        if (error->error_code == BadWindow && error->request_code == X_SendEvent)
            return 0;
        return g_previous_handler ? g_previous_handler(display, error) : 0;
    }

} // namespace

void end_process_when_display_is_lost()
{
    XSetIOErrorHandler(&on_display_lost);
}

void ignore_wakes_to_destroyed_windows()
{
    XErrorHandler previous = XSetErrorHandler(&on_x_error);
    if (previous != &on_x_error)
        g_previous_handler = previous;
}

} // namespace platform
