// The look at the display connection (Xlib's queue, then one read) and the wait on it (one poll
// of its socket and of the wake descriptor).
#include "platform/sdl/XInputCheck.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <poll.h>

namespace platform {

void* x_display_of(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

bool x_input_may_be_waiting(void* display)
{
    return XEventsQueued(static_cast<Display*>(display), QueuedAfterReading) > 0;
}

bool x_wait_for_input(void* display, int wake_fd, int timeout_ms)
{
    auto* connection = static_cast<Display*>(display);
    if (XEventsQueued(connection, QueuedAfterFlush) > 0)
        return true;
    pollfd waits[] = { { ConnectionNumber(connection), POLLIN, 0 }, { wake_fd, POLLIN, 0 } };
    return poll(waits, wake_fd >= 0 ? 2 : 1, timeout_ms) != 0;
}

} // namespace platform
