// Kept apart from the SDL backend: Xlib's macros (None, Status, ...) clash with the platform's
// names.
#include "platform/sdl/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace platform {
namespace {

    int on_display_lost(Display*)
    {
        static const char message[] = "tovanel: the display connection was lost; ending.\n";
        ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        (void)written;
        _exit(1);
    }

} // namespace

void end_process_when_display_is_lost()
{
    XSetIOErrorHandler(&on_display_lost);
}

} // namespace platform
