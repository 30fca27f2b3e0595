// Making interface fonts, with the generic sans-serif family as the fallback. The family is
// looked up once per GDI+ session: finding it is far dearer than making a font from it.
#include "items/InterfaceFont.h"

#include <new>

namespace {

// The interface family of the running GDI+ session, or null when GDI+ is not running. Made again
// after GDI+ restarts; the last one is deliberately never destroyed, since GDI+ is shut down by
// the time static objects go.
const Gdiplus::FontFamily* interface_family()
{
    static Gdiplus::FontFamily* s_family = nullptr;
    static int s_session = -1;
    const platform::GdiplusState state = platform::gdiplus_state();
    if (!state.running)
        return nullptr;
    if (s_session != state.startups) {
        delete s_family;
        s_family = new (std::nothrow) Gdiplus::FontFamily(kInterfaceFontFamily);
        s_session = state.startups;
    }
    return s_family;
}

std::unique_ptr<Gdiplus::Font> font_of(
    const Gdiplus::FontFamily* family, Gdiplus::REAL emSize, INT style)
{
    if (!family || !family->IsAvailable())
        return nullptr;
    std::unique_ptr<Gdiplus::Font> font(
        new (std::nothrow) Gdiplus::Font(family, emSize, style, Gdiplus::UnitPoint));
    if (!font || font->GetLastStatus() != Gdiplus::Ok || !font->IsAvailable())
        return nullptr;
    return font;
}

} // namespace

std::unique_ptr<Gdiplus::Font> CreateInterfaceFont(Gdiplus::REAL emSize, INT style)
{
    if (auto font = font_of(interface_family(), emSize, style))
        return font;
    return font_of(Gdiplus::FontFamily::GenericSansSerif(), emSize, style);
}
