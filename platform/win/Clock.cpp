// The program's clock: real steady time or virtual time moved by tests.
#include "platform/win/Clock.h"

#include <chrono>

namespace platform {
namespace {

    std::int64_t steady_ns()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

} // namespace

Clock& Clock::the()
{
    static Clock s_clock;
    return s_clock;
}

// Wall-clock seconds and steady time are both taken once at construction. Real unix_seconds is
// that epoch plus the steady seconds elapsed, so changes to the system clock after start do not
// move it.
Clock::Clock()
    : m_real_epoch(std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                       .count())
    , m_real_start_ns(steady_ns())
{
}

// For example, 2,500,000,000 ns since construction gives 2500 ms.
std::uint64_t Clock::now_ms() const
{
    if (m_virtual.load())
        return m_virtual_ms.load();
    return static_cast<std::uint64_t>((steady_ns() - m_real_start_ns) / 1'000'000);
}

void Clock::use_virtual(std::uint64_t start_ms, std::int64_t epoch_seconds)
{
    m_virtual_ms.store(start_ms);
    m_virtual_epoch.store(epoch_seconds);
    // The mode flag is stored last, so a reader that sees virtual mode also sees the new start
    // time and epoch.
    m_virtual.store(true);
}

void Clock::use_real()
{
    m_virtual.store(false);
}

void Clock::advance(std::uint64_t ms)
{
    if (!m_virtual.load())
        return;
    m_virtual_ms.fetch_add(ms);
}

void Clock::set_virtual_now(std::uint64_t ms)
{
    // Earlier times are ignored so virtual time never goes back. For example, at 500 ms,
    // set_virtual_now(400) does nothing.
    if (!m_virtual.load() || ms < m_virtual_ms.load())
        return;
    m_virtual_ms.store(ms);
}

std::int64_t Clock::unix_seconds() const
{
    // For example, a virtual time of 12,345 ms with epoch E gives E + 12.
    auto seconds = static_cast<std::int64_t>(now_ms() / 1000);
    return (m_virtual.load() ? m_virtual_epoch.load() : m_real_epoch) + seconds;
}

} // namespace platform

__time64_t _time64(__time64_t* out)
{
    auto value = static_cast<__time64_t>(platform::Clock::the().unix_seconds());
    if (out)
        *out = value;
    return value;
}

DWORD GetTickCount()
{
    // Truncates to 32 bits, so the value wraps after about 49.7 days.
    return static_cast<DWORD>(platform::Clock::the().now_ms());
}

unsigned long long GetTickCount64()
{
    return platform::Clock::the().now_ms();
}
