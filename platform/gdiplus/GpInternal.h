// Shared by the GDI+ sources: where a Graphics draws and the Cairo context set up for it.
#pragma once

#include "platform/gdi/GdiObjects.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cairo.h>

#include <memory>

namespace Gdiplus {

struct Graphics::Target {
    std::shared_ptr<platform::Surface> surface;
    POINT origin {};
    RECT clip {}; // surface coordinates, inside the surface
};

} // namespace Gdiplus

namespace platform::gdiplus_detail {

struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;

// A context clipped to the target's clip with the target's origin as (0,0).
CairoPtr make_context(const Gdiplus::Graphics::Target& target);
void set_source_argb(cairo_t* cr, ARGB argb);

} // namespace platform::gdiplus_detail
