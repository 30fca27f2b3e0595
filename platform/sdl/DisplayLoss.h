// What happens when the X server goes away under a running program.
#pragma once

namespace platform {

// Makes a lost X connection end the process at once with a message, instead of Xlib's exit(), which
// would run static destructors under the feet of the still running UI thread.
void end_process_when_display_is_lost();

} // namespace platform
