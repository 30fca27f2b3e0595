// The one clock of the program: monotonic milliseconds, real or virtual. Timers, double clicks,
// message times, GetTickCount and _time64 all read it; tests switch it to virtual time and move it.
// [X] real time (steady clock)   [X] virtual time that only moves when told
// [X] _time64 = the wall-clock second the clock started at plus the clock's seconds
#pragma once

#include "platform/base/Types.h"

#include <atomic>
#include <cstdint>

using __time64_t = long long;

__time64_t _time64(__time64_t* out);
DWORD GetTickCount();
unsigned long long GetTickCount64();

namespace platform {

class Clock {
public:
    static Clock& the();

    // Milliseconds since the clock started (real) or the virtual time. Any thread.
    std::uint64_t now_ms() const;
    bool is_virtual() const { return m_virtual.load(); }

    // Switches to virtual time, starting at `start_ms`; `epoch_seconds` is the wall-clock second
    // that virtual time 0 stands for (_time64 reads epoch + now / 1000).
    void use_virtual(std::uint64_t start_ms = 0, std::int64_t epoch_seconds = 1'700'000'000);
    void use_real();
    // Moves virtual time forward (never back). No effect on the real clock.
    void advance(std::uint64_t ms);
    void set_virtual_now(std::uint64_t ms);

    // Seconds since 1970 as the clock sees them.
    std::int64_t unix_seconds() const;

private:
    Clock();
    std::atomic<bool> m_virtual { false };
    std::atomic<std::uint64_t> m_virtual_ms { 0 };
    std::atomic<std::int64_t> m_virtual_epoch { 0 };
    std::int64_t m_real_epoch { 0 };
    std::int64_t m_real_start_ns { 0 };
};

} // namespace platform
