// Making interface fonts, with the generic sans-serif family as the fallback.
#include "items/InterfaceFont.h"

#include <new>

namespace {

std::unique_ptr<Gdiplus::Font> font_of(
    const Gdiplus::FontFamily* family, Gdiplus::REAL emSize, INT style)
{
    if (!family || family->GetLastStatus() != Gdiplus::Ok || !family->IsAvailable())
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
    const Gdiplus::FontFamily family(kInterfaceFontFamily);
    if (auto font = font_of(&family, emSize, style))
        return font;
    return font_of(Gdiplus::FontFamily::GenericSansSerif(), emSize, style);
}
