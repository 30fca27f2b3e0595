// Cairo and Pango helpers shared by the frame, the message box and pop-up menus.
#include "platform/win/internal/Draw.h"

#include "platform/base/CString.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/WinUser.h"

#include <cwctype>

namespace platform::win {
namespace {

    struct FontDeleter {
        void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
    };
    struct AttrListDeleter {
        void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
    };

} // namespace

// Returns null when the DC has no target or an empty clip, so callers skip drawing. The clip is
// set in surface coordinates before the translate; everything drawn afterwards uses DC coordinates
// shifted by the target's origin.
CairoPtr cairo_for_dc(HDC dc)
{
    auto target = dc_target(dc);
    if (!target || target->clip_empty())
        return nullptr;
    CairoPtr cr(cairo_create(target->surface->cairo_surface()));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    RECT const& clip = target->clip;
    cairo_rectangle(cr.get(), clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr.get());
    cairo_translate(cr.get(), target->origin.x, target->origin.y);
    return cr;
}

void set_colour(cairo_t* cr, std::uint32_t argb)
{
    // For example, 0x80FF0000 gives red 1.0, green and blue 0, and alpha 128/255, about 0.5.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

void fill(cairo_t* cr, const RECT& r, std::uint32_t argb)
{
    if (IsRectEmpty(&r))
        return;
    set_colour(cr, argb);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
}

void outline(cairo_t* cr, const RECT& r, std::uint32_t argb)
{
    // The half-pixel offset centres the one-pixel line on pixel centres, so it covers exactly the
    // outermost ring of r. Rectangles narrower or shorter than 2 are skipped.
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return;
    set_colour(cr, argb);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
    cairo_stroke(cr);
}

// Each surrogate unit and each value above U+10FFFF becomes U+FFFD, so the conversion yields the
// valid UTF-8 that Pango requires.
std::string valid_utf8(const std::wstring& text)
{
    std::wstring clean = text;
    for (wchar_t& c : clean) {
        auto const cp = static_cast<std::uint32_t>(c);
        if ((cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF)
            c = static_cast<wchar_t>(0xFFFD);
    }
    return platform::wide_to_utf8(clean);
}

// "&&" gives a literal "&". The first "&x" marks x as the mnemonic; later single ampersands are
// dropped and a trailing one is kept. For example, "Save &As && &Close" becomes "Save As & Close",
// with underline 5 and key 'A'.
MnemonicText read_mnemonic(const std::wstring& text)
{
    MnemonicText out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&' || i + 1 == text.size()) {
            out.text += text[i];
            continue;
        }
        ++i;
        if (text[i] != L'&' && out.underline < 0) {
            out.underline = static_cast<int>(out.text.size());
            out.key = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[i])));
        }
        out.text += text[i];
    }
    return out;
}

LayoutPtr text_layout(cairo_t* cr, const std::wstring& text, int wrap_width)
{
    LayoutPtr layout(pango_cairo_create_layout(cr));
    std::unique_ptr<PangoFontDescription, FontDeleter> font(
        pango_font_description_from_string(k_interface_font));
    if (!layout || !font)
        return nullptr;
    // A fixed 96 dpi makes point sizes map to pixels the same way in every context. The layout
    // must be told that its context changed before it uses the new resolution.
    pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), 96.0);
    pango_layout_context_changed(layout.get());
    pango_layout_set_font_description(layout.get(), font.get());
    if (wrap_width > 0) {
        // Pango widths are in Pango units, so pixels are scaled by PANGO_SCALE.
        pango_layout_set_width(layout.get(), wrap_width * PANGO_SCALE);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    std::string const utf8 = valid_utf8(text);
    pango_layout_set_text(layout.get(), utf8.c_str(), static_cast<int>(utf8.size()));
    return layout;
}

LayoutPtr mnemonic_layout(cairo_t* cr, const std::wstring& text)
{
    MnemonicText const read = read_mnemonic(text);
    LayoutPtr layout = text_layout(cr, read.text);
    if (!layout || read.underline < 0)
        return layout;
    // Attribute indices are byte offsets into the UTF-8 text, so the prefixes are converted. For
    // example, in "Über" with underline 1, the prefix "Ü" gives start 2 and "Üb" gives end 3.
    auto const start = static_cast<guint>(valid_utf8(read.text.substr(0, read.underline)).size());
    auto const end = static_cast<guint>(
        valid_utf8(read.text.substr(0, static_cast<std::size_t>(read.underline) + 1)).size());
    std::unique_ptr<PangoAttrList, AttrListDeleter> attributes(pango_attr_list_new());
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    underline->start_index = start;
    underline->end_index = end;
    pango_attr_list_insert(attributes.get(), underline);
    // The layout holds its own reference to the list, so releasing ours on return keeps the
    // underline.
    pango_layout_set_attributes(layout.get(), attributes.get());
    return layout;
}

// A null layout measures 0 by 0.
SIZE layout_size(PangoLayout* layout)
{
    int width = 0;
    int height = 0;
    if (layout)
        pango_layout_get_pixel_size(layout, &width, &height);
    return { width, height };
}

SIZE text_size(const std::wstring& text, int wrap_width)
{
    // The 1x1 surface exists only to provide a context for measuring. It is released at once
    // because the context keeps its own reference.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    CairoPtr cr(cairo_create(scratch));
    cairo_surface_destroy(scratch);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    LayoutPtr layout = text_layout(cr.get(), text, wrap_width);
    return layout_size(layout.get());
}

void show_layout(cairo_t* cr, PangoLayout* layout, int x, int y, std::uint32_t argb)
{
    if (!layout)
        return;
    set_colour(cr, argb);
    // The layout is drawn with its top-left corner at the current point.
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

} // namespace platform::win
