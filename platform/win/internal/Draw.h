// Cairo and Pango helpers for what the window system draws itself: the frame, the message box and
// pop-up menus. One interface font (CJK included) for all of it.
#pragma once

#include "platform/base/Types.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::win {

constexpr const char* k_interface_font = "WenQuanYi Micro Hei, Noto Sans CJK SC, sans-serif 9";

struct CairoDeleter {
    void operator()(cairo_t* cr) const
    {
        cairo_surface_flush(cairo_get_target(cr));
        cairo_destroy(cr);
    }
};
struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// Draws through a DC: (0,0) at the DC's origin, clipped to what the DC may change; null for a DC
// with nothing to draw into. What is drawn reaches the pixels when the pointer goes.
CairoPtr cairo_for_dc(HDC dc);

// 0xAARRGGBB colours.
void set_colour(cairo_t* cr, std::uint32_t argb);
void fill(cairo_t* cr, const RECT& r, std::uint32_t argb);
// A one-pixel line just inside `r`.
void outline(cairo_t* cr, const RECT& r, std::uint32_t argb);

// Text as valid UTF-8: code points no UTF-8 may hold become U+FFFD.
std::string valid_utf8(const std::wstring& text);

// A menu or button text with its '&' marks read: the marks dropped ("&&" stands for one '&'), the
// character after a single '&' underlined and taken as the access key.
struct MnemonicText {
    std::wstring text;
    int underline { -1 }; // index into `text`; -1 when none
    wchar_t key { 0 }; // upper case; 0 when none
};
MnemonicText read_mnemonic(const std::wstring& text);

// `text` in the interface font at 96 DPI; `wrap_width` > 0 wraps lines (CJK between characters).
LayoutPtr text_layout(cairo_t* cr, const std::wstring& text, int wrap_width = 0);
// `text` with its '&' marks read and the access key underlined.
LayoutPtr mnemonic_layout(cairo_t* cr, const std::wstring& text);
SIZE layout_size(PangoLayout* layout);
// Measures without a window: a layout on a scratch surface.
SIZE text_size(const std::wstring& text, int wrap_width = 0);
void show_layout(cairo_t* cr, PangoLayout* layout, int x, int y, std::uint32_t argb);

} // namespace platform::win
