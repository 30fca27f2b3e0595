// Runs the window system's queue in tests that talk to a real display: drain what is queued, or
// keep draining while waiting on the display for what the X server sends back.
#pragma once

#include "platform/win/WinUser.h"
#include "platform/win/Windowing.h"

#include <functional>

namespace sdl_test {

inline void pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps until `done` holds or the display stays quiet for five waits of two seconds.
inline bool pump_until(const std::function<bool()>& done)
{
    for (int quiet = 0; !done() && quiet < 5;) {
        if (!platform::display_backend().wait_events(2000))
            ++quiet;
        pump();
    }
    return done();
}

} // namespace sdl_test
