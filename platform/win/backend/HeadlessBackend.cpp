// The in-memory display backend used by tests and display-less runs.
#include "platform/win/backend/HeadlessBackend.h"

#include <algorithm>
#include <chrono>

namespace platform {

HeadlessBackend::HeadlessBackend() = default;

SIZE HeadlessBackend::screen_size() const
{
    std::lock_guard lock(m_mutex);
    return m_screen;
}

RECT HeadlessBackend::work_area() const
{
    std::lock_guard lock(m_mutex);
    return m_work_area;
}

SurfaceId HeadlessBackend::create_surface(const RECT& screen_rect, const std::string& title_utf8)
{
    SurfaceId id = m_next_id++;
    SurfaceRecord record;
    record.rect = screen_rect;
    record.title = title_utf8;
    m_surfaces[id] = std::move(record);
    m_order.insert(m_order.begin(), id);
    return id;
}

void HeadlessBackend::destroy_surface(SurfaceId id)
{
    m_surfaces.erase(id);
    if (m_focused == id)
        m_focused = 0;
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
}

void HeadlessBackend::move_surface(SurfaceId id, const RECT& screen_rect)
{
    auto it = m_surfaces.find(id);
    if (it != m_surfaces.end())
        it->second.rect = screen_rect;
}

void HeadlessBackend::show_surface(SurfaceId id, bool visible)
{
    auto it = m_surfaces.find(id);
    if (it == m_surfaces.end())
        return;
    auto& record = it->second;
    // Marks a surface shown while still blank: only the hidden-to-visible change before any
    // present() sets it, and nothing clears it later, so a surface shown, presented, hidden and
    // shown again keeps whatever it had.
    if (visible && !record.visible && record.presents == 0)
        record.shown_unpainted = true;
    record.visible = visible;
    // Showing also restores an iconified surface; hiding takes the keyboard focus away from it.
    if (visible)
        record.minimized = false;
    else if (m_focused == id)
        m_focused = 0;
}

bool HeadlessBackend::minimize_surface(SurfaceId id)
{
    auto it = m_surfaces.find(id);
    // Unknown, hidden, or set_iconifies(false) gives false with nothing queued; otherwise the
    // surface is iconified at once, so no Minimize event is ever reported here.
    if (it == m_surfaces.end() || !it->second.visible || !m_iconifies)
        return false;
    it->second.minimized = true;
    if (m_focused == id)
        m_focused = 0;
    return true;
}

void HeadlessBackend::focus_surface(SurfaceId id)
{
    auto it = m_surfaces.find(id);
    // Focus moves only to a shown, non-iconified surface; any other request leaves the current
    // focus as it was.
    if (it != m_surfaces.end() && it->second.visible && !it->second.minimized)
        m_focused = id;
}

void HeadlessBackend::raise_surface(SurfaceId id)
{
    if (!m_surfaces.count(id))
        return;
    // Removing then reinserting at the front keeps each id once in m_order, topmost first.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), id), m_order.end());
    m_order.insert(m_order.begin(), id);
}

void HeadlessBackend::set_title(SurfaceId id, const std::string& title_utf8)
{
    auto it = m_surfaces.find(id);
    if (it != m_surfaces.end())
        it->second.title = title_utf8;
}

void HeadlessBackend::present(
    SurfaceId id, const RECT& dirty, const std::uint32_t* pixels, int width, int height, int stride)
{
    auto it = m_surfaces.find(id);
    if (it == m_surfaces.end() || !pixels || width <= 0 || height <= 0)
        return;
    auto& record = it->second;
    // A size change reallocates a zeroed buffer, so after presenting 100x50 and then 120x50 with
    // dirty {0,0,10,50}, only columns 0..9 hold pixels and the rest read 0.
    if (record.width != width || record.height != height) {
        record.width = width;
        record.height = height;
        record.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    // Clamps the dirty box to the buffer: dirty left -5, right 200 on width 100 copies columns
    // 0..99; an empty or inverted box copies nothing.
    int const left = std::max<int>(0, dirty.left);
    int const right = std::min<int>(width, dirty.right);
    int const top = std::max<int>(0, dirty.top);
    int const bottom = std::min<int>(height, dirty.bottom);
    for (int y = top; y < bottom && left < right; ++y) {
        // `stride` is in bytes, so rows are stepped on a byte pointer before going back to 32-bit
        // pixels.
        auto const* row
            = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels)
                + static_cast<std::ptrdiff_t>(y) * stride);
        std::copy(row + left, row + right,
            record.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width + left);
    }
    // Counts every call that passed the checks above, even one whose dirty box copied nothing.
    ++record.presents;
}

void HeadlessBackend::poll_events(std::vector<InputEvent>& out)
{
    std::lock_guard lock(m_mutex);
    for (auto& event : m_events)
        out.push_back(event);
    m_events.clear();
}

bool HeadlessBackend::wait_events(int timeout_ms)
{
    std::unique_lock lock(m_mutex);
    // The predicate absorbs spurious wake-ups; wait_for returns it, so a wait ended by an injected
    // event returns true just as one ended by wake() does, and a timeout returns false.
    auto ready = [this] { return m_woken || !m_events.empty(); };
    bool woken = true;
    if (timeout_ms < 0)
        m_condition.wait(lock, ready);
    else
        woken = m_condition.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
    // Clearing the flag makes one wake() end one wait; a wake() made while nobody waits still ends
    // the next wait at once.
    m_woken = false;
    return woken;
}

void HeadlessBackend::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    // Notifying after the lock is released lets the waiter take the mutex without blocking again.
    m_condition.notify_all();
}

void HeadlessBackend::set_cursor(CursorKind cursor)
{
    m_cursor = cursor;
}

void HeadlessBackend::capture_mouse(bool capture)
{
    m_captured = capture;
}

void HeadlessBackend::set_screen_size(SIZE size)
{
    std::lock_guard lock(m_mutex);
    m_screen = size;
}

void HeadlessBackend::set_work_area(RECT area)
{
    std::lock_guard lock(m_mutex);
    m_work_area = area;
}

void HeadlessBackend::inject(const InputEvent& event)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    m_condition.notify_all();
}

const HeadlessBackend::SurfaceRecord* HeadlessBackend::surface(SurfaceId id) const
{
    auto it = m_surfaces.find(id);
    // The pointer stays valid until destroy_surface erases that id, since std::map keeps its nodes
    // in place.
    return it == m_surfaces.end() ? nullptr : &it->second;
}

std::vector<SurfaceId> HeadlessBackend::surfaces_topmost_first() const
{
    return m_order;
}

} // namespace platform
