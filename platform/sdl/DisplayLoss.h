// What happens when the X server goes away under a running program, and the one X error that is
// no fault of the program.
#pragma once

namespace platform {

// Makes a lost X connection end the process at once with a message, instead of Xlib's exit(), which
// would run static destructors under the feet of the still running UI thread.
void end_process_when_display_is_lost();

// SDL wakes a waiting event loop from other threads by sending an event to one of the program's
// windows on a connection of its own; when the UI thread destroys that window meanwhile, the server
// answers BadWindow, and Xlib's default handler would end the process. That answer is ignored;
// every other X error goes to the handler installed before. Called before SDL's video starts, so
// that SDL keeps this handler and puts it back when it ends.
void ignore_wakes_to_destroyed_windows();

} // namespace platform
