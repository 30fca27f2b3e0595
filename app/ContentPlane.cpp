// The kept content plane of the scrolled pages.
#include "app/ContentPlane.h"

#include <algorithm>

namespace {

// Compares items and clips in order; the four-iterator std::equal returns false when the lengths
// differ. Looks are left out of the comparison, because redraw_changed handles them.
bool same_entries(
    const std::vector<ContentPlane::Entry>& a, const std::vector<ContentPlane::Entry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const auto& x, const auto& y) { return x.item == y.item && x.clip.Equals(y.clip); });
}

} // namespace

ContentPlane::ContentPlane(int reach_before, int reach_after)
    : m_reachBefore(reach_before)
    , m_reachAfter(reach_after)
{
}

// Kept looks at the most (a look of a lesson tile's area is about a quarter of a megabyte).
constexpr std::size_t kMostLooks = 48;

// Clears both the bitmap and the kept looks, so the next update has to allocate again and redraw
// everything.
void ContentPlane::reset()
{
    m_bitmap.reset();
    m_drawn.clear();
    m_looks.clear();
}

// A size of zero or less in either dimension drops all state and returns null. The `||` runs
// redraw_changed only when same_plane holds, which guarantees a bitmap and as many entries as
// m_drawn, so m_drawn[i] there is in range. A full redraw reallocates only when the size changed.
// After any successful path, background, colour and entries are stored for the next comparison.
Gdiplus::Bitmap* ContentPlane::update(const Gdiplus::Size& size, const Gdiplus::Rect& background,
    ARGB colour, std::vector<Entry> entries)
{
    if (size.Width < 1 || size.Height < 1) {
        reset();
        return nullptr;
    }
    const bool same_plane = m_bitmap && static_cast<INT>(m_bitmap->GetWidth()) == size.Width
        && static_cast<INT>(m_bitmap->GetHeight()) == size.Height && m_background.Equals(background)
        && m_colour == colour && same_entries(m_drawn, entries);
    if (!same_plane || !redraw_changed(background, colour, entries)) {
        if (!m_bitmap || static_cast<INT>(m_bitmap->GetWidth()) != size.Width
            || static_cast<INT>(m_bitmap->GetHeight()) != size.Height) {
            m_bitmap.reset();
            auto bitmap
                = std::make_unique<Gdiplus::Bitmap>(size.Width, size.Height, PixelFormat32bppARGB);
            // A failed allocation drops all state, so a stale plane is never returned.
            if (bitmap->GetLastStatus() != Gdiplus::Ok) {
                reset();
                return nullptr;
            }
            m_bitmap = std::move(bitmap);
        }
        redraw_all(background, colour, entries);
    }
    m_background = background;
    m_colour = colour;
    m_drawn = std::move(entries);
    return m_bitmap.get();
}

// Grows the rect by reach_before on the left and top and by reach_after on the right and bottom:
// rect (100, 50, 153, 43) with reaches 6 and 12 gives (94, 44, 171, 61).
Gdiplus::Rect ContentPlane::reach_of(CItem* item) const
{
    const Gdiplus::Rect& r = *item->GetRect();
    return Gdiplus::Rect(r.X - m_reachBefore, r.Y - m_reachBefore,
        r.Width + m_reachBefore + m_reachAfter, r.Height + m_reachBefore + m_reachAfter);
}

// Checks every changed area before drawing any of them, so a false return leaves the plane
// untouched for redraw_all. No changes means the plane is already current.
bool ContentPlane::redraw_changed(
    const Gdiplus::Rect& background, ARGB colour, const std::vector<Entry>& entries)
{
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].look != m_drawn[i].look)
            changed.push_back(i);
    }
    // Each changed area must lie on the background and touch no other entry's area.
    for (std::size_t i : changed) {
        const Gdiplus::Rect area = reach_of(entries[i].item);
        if (!background.Contains(area))
            return false;
        for (std::size_t j = 0; j < entries.size(); ++j) {
            if (j != i && area.IntersectsWith(reach_of(entries[j].item)))
                return false;
        }
    }
    if (changed.empty())
        return true;
    Gdiplus::Graphics plane(m_bitmap.get());
    for (std::size_t i : changed)
        redraw_entry(plane, entries[i], colour);
    return true;
}

// A kept look is copied with SourceCopy so its pixels, alpha included, replace the area rather
// than blend with it; the mode goes back to SourceOver for later drawing. On a miss the area is
// filled and drawn, the whole cache is dropped once it holds 48 looks, and the fresh pixels are
// copied back out of the plane. If that copy bitmap cannot be made, the drawing stays but nothing
// is kept.
void ContentPlane::redraw_entry(Gdiplus::Graphics& plane, const Entry& entry, ARGB colour)
{
    const Gdiplus::Rect area = reach_of(entry.item);
    const LookKey key { entry.item, entry.look };
    if (auto kept = m_looks.find(key); kept != m_looks.end()) {
        plane.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
        plane.DrawImage(kept->second.get(), area.X, area.Y);
        plane.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        return;
    }
    Gdiplus::SolidBrush fill { Gdiplus::Color(colour) };
    plane.FillRectangle(&fill, area);
    entry.item->Draw(&plane, entry.clip);
    if (m_looks.size() >= kMostLooks)
        m_looks.clear();
    auto pixels = std::make_unique<Gdiplus::Bitmap>(area.Width, area.Height, PixelFormat32bppARGB);
    if (pixels->GetLastStatus() != Gdiplus::Ok)
        return;
    Gdiplus::Graphics copy(pixels.get());
    copy.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    copy.DrawImage(
        m_bitmap.get(), 0, 0, area.X, area.Y, area.Width, area.Height, Gdiplus::UnitPixel);
    m_looks[key] = std::move(pixels);
}

// Kept looks are keyed by item and look but store pixels for a fixed area, so they are dropped
// whenever everything is redrawn, since positions may have changed.
void ContentPlane::redraw_all(
    const Gdiplus::Rect& background, ARGB colour, const std::vector<Entry>& entries)
{
    // What lies outside the background is never shown, so it is not cleared. Kept looks belong
    // to the places the entries had.
    m_looks.clear();
    Gdiplus::Graphics plane(m_bitmap.get());
    Gdiplus::SolidBrush fill { Gdiplus::Color(colour) };
    plane.FillRectangle(&fill, background);
    for (const Entry& entry : entries)
        entry.item->Draw(&plane, entry.clip);
}
