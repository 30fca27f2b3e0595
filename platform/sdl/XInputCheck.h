// A cheap look at, and a wait on, the display connection, kept apart from the SDL backend since
// Xlib's macros clash with the platform's names: whether pumping SDL's events could bring anything
// from it.
#pragma once

struct SDL_Window;

namespace platform {

// The Xlib display behind an SDL window of the X11 driver; null for other drivers.
void* x_display_of(SDL_Window* window);

// Whether the connection holds an event: one already read, or one read now without waiting.
bool x_input_may_be_waiting(void* display);

// Sends the requests still buffered, then waits up to `timeout_ms` (negative: for ever) for an
// event on the connection or something to read on `wake_fd`. False only when the time ran out.
bool x_wait_for_input(void* display, int wake_fd, int timeout_ms);

} // namespace platform
