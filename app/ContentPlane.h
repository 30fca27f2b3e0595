// The off-screen content of a scrolled page (the lesson grid, the knowledge-point page), kept
// between paints: only the entries whose look changed are drawn again.
#pragma once

#include "items/Item.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The plane covers the owner's client area from its origin down to the bottom of the content at
// scroll position 0. A page describes its entries at every paint; an entry whose look (a value
// the page derives from everything its drawing depends on) is the same as at the last paint keeps
// its pixels. A changed entry whose area meets no other entry's gets the pixels it had the last
// time it had that look in that place, or has its area filled with the background and is drawn
// again (and those pixels kept for the next time); anything else (a new size, other entries,
// areas that meet) draws the whole plane again. User-interface thread only.
class ContentPlane {
public:
    struct Entry {
        CItem* item { nullptr };
        Gdiplus::Rect clip; // handed to the item's Draw
        std::uint64_t look { 0 };
    };

    // `reach`: how far an entry's drawing may go beyond its rect, left and top, and right and
    // bottom (the area its page invalidates for it).
    ContentPlane(int reach_before, int reach_after);

    // Brings the plane up to date: `size` is the plane's size, `background` the rectangle filled
    // with `colour` under the entries. Null when the plane cannot be made.
    Gdiplus::Bitmap* update(const Gdiplus::Size& size, const Gdiplus::Rect& background, ARGB colour,
        std::vector<Entry> entries);
    // Forgets the pixels: the next update draws everything.
    void reset();

private:
    using LookKey = std::pair<CItem*, std::uint64_t>;

    Gdiplus::Rect reach_of(CItem* item) const;
    // Draws one changed entry into its area, from the kept pixels of its look when there are any.
    void redraw_entry(Gdiplus::Graphics& plane, const Entry& entry, ARGB colour);
    bool redraw_changed(
        const Gdiplus::Rect& background, ARGB colour, const std::vector<Entry>& entries);
    void redraw_all(
        const Gdiplus::Rect& background, ARGB colour, const std::vector<Entry>& entries);

    int m_reachBefore { 0 };
    int m_reachAfter { 0 };
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
    Gdiplus::Rect m_background;
    ARGB m_colour { 0 };
    std::vector<Entry> m_drawn;
    // The pixels of entries' areas by look, kept while the entries stay where they are.
    std::map<LookKey, std::unique_ptr<Gdiplus::Bitmap>> m_looks;
};

// Mixes `value` into a look.
inline std::uint64_t mix_look(std::uint64_t look, std::uint64_t value)
{
    return (look ^ value) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
}
