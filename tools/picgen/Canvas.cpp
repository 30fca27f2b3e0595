// Cairo surface owner, simple shapes and Pango text with fixed hinting and antialiasing.
#include "Canvas.h"

#include <glib-object.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace picgen {

namespace {

    // Every layout uses this family; TextStyle chooses only size and weight.
    constexpr char const* s_font_family = "WenQuanYi Micro Hei";

    // These deleters let unique_ptr release the GObject, Pango and Cairo objects on every return
    // path.
    struct LayoutDeleter {
        void operator()(PangoLayout* layout) const { g_object_unref(layout); }
    };
    struct FontDescriptionDeleter {
        void operator()(PangoFontDescription* description) const
        {
            pango_font_description_free(description);
        }
    };
    struct FontOptionsDeleter {
        void operator()(cairo_font_options_t* options) const
        {
            cairo_font_options_destroy(options);
        }
    };

    using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

    // Fixed font options keep measuring and drawing independent of the environment: grey
    // antialiasing, no hinting, unhinted metrics and 96 dpi. pango_layout_context_changed makes
    // the layout pick up the changed context.
    LayoutPtr make_layout(cairo_t* cr, std::string_view utf8, TextStyle const& style)
    {
        LayoutPtr layout(pango_cairo_create_layout(cr));
        std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> options(
            cairo_font_options_create());
        cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        PangoContext* context = pango_layout_get_context(layout.get());
        pango_cairo_context_set_font_options(context, options.get());
        pango_cairo_context_set_resolution(context, 96);
        pango_layout_context_changed(layout.get());

        std::unique_ptr<PangoFontDescription, FontDescriptionDeleter> font(
            pango_font_description_new());
        pango_font_description_set_family(font.get(), s_font_family);
        // An absolute size makes style.size count in device pixels rather than points.
        pango_font_description_set_absolute_size(font.get(), style.size * PANGO_SCALE);
        pango_font_description_set_weight(
            font.get(), style.weight == Weight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout.get(), font.get());
        pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
        return layout;
    }

    // Ink extents bound the glyphs actually drawn, relative to the layout origin, converted from
    // Pango units. x and y are often nonzero, which is why text_in_box subtracts them.
    Box ink_box(PangoLayout* layout)
    {
        PangoRectangle ink {};
        pango_layout_get_extents(layout, &ink, nullptr);
        return { ink.x / double(PANGO_SCALE), ink.y / double(PANGO_SCALE),
            ink.width / double(PANGO_SCALE), ink.height / double(PANGO_SCALE) };
    }

} // namespace

Colour Colour::mix(Colour const& other, double amount) const
{
    return { r + (other.r - r) * amount, g + (other.g - g) * amount, b + (other.b - b) * amount,
        a + (other.a - a) * amount };
}

// Members are initialised in declaration order, so m_surface exists before cairo_create uses it.
Canvas::Canvas(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
    , m_cr(cairo_create(m_surface.get()))
{
}

Image Canvas::image() const
{
    return image_from_surface(m_surface.get());
}

void Canvas::set_colour(Colour const& colour) const
{
    cairo_set_source_rgba(cr(), colour.r, colour.g, colour.b, colour.a);
}

void Canvas::fill_box(Box const& box, Colour const& colour) const
{
    set_colour(colour);
    cairo_rectangle(cr(), box.x, box.y, box.width, box.height);
    cairo_fill(cr());
}

void Canvas::vertical_gradient(Box const& box, Colour const& top, Colour const& bottom) const
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, box.y, 0, box.y + box.height);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr(), pattern);
    cairo_rectangle(cr(), box.x, box.y, box.width, box.height);
    cairo_fill(cr());
    cairo_pattern_destroy(pattern);
}

// The radius is clamped to half the smaller side so opposite corners never overlap.
// cairo_new_sub_path keeps the first arc from joining an earlier current point.
void Canvas::rounded_box_path(Box const& box, double radius) const
{
    double r = std::min({ radius, box.width / 2, box.height / 2 });
    double right = box.x + box.width;
    double bottom = box.y + box.height;
    cairo_new_sub_path(cr());
    cairo_arc(cr(), right - r, box.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr(), right - r, bottom - r, r, 0, M_PI / 2);
    cairo_arc(cr(), box.x + r, bottom - r, r, M_PI / 2, M_PI);
    cairo_arc(cr(), box.x + r, box.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr());
}

// The path is left open: it starts at bottom left, goes over both top arcs and ends at bottom
// right. A fill closes it implicitly, while a stroke leaves the bottom edge undrawn. The radius
// may reach the full height because only the top corners are rounded.
void Canvas::rounded_top_path(Box const& box, double radius) const
{
    double r = std::min({ radius, box.width / 2, box.height });
    double right = box.x + box.width;
    double bottom = box.y + box.height;
    cairo_new_sub_path(cr());
    cairo_move_to(cr(), box.x, bottom);
    cairo_arc(cr(), box.x + r, box.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_arc(cr(), right - r, box.y + r, r, -M_PI / 2, 0);
    cairo_line_to(cr(), right, bottom);
}

Box Canvas::measure_text(std::string_view utf8, TextStyle const& style) const
{
    LayoutPtr layout = make_layout(cr(), utf8, style);
    return ink_box(layout.get());
}

// Measures at the requested size and only ever shrinks, flooring to a quarter pixel. Example: ink
// 200 wide in a 150-wide box gives scale 0.75, and size 16 becomes floor(48) / 4 = 12. The layout
// is rebuilt and measured again because the ink does not scale exactly. Half the outline width is
// kept as a margin so the stroke stays inside the box.
void Canvas::text_in_box(std::string_view utf8, TextStyle style, Box const& box, Align align) const
{
    double margin = style.outline ? style.outline_width / 2 : 0;
    Box ink = measure_text(utf8, style);
    double scale = std::min((box.width - 2 * margin) / std::max(ink.width, 1.0),
        (box.height - 2 * margin) / std::max(ink.height, 1.0));
    if (scale < 1)
        style.size = std::floor(style.size * scale * 4) / 4;
    LayoutPtr layout = make_layout(cr(), utf8, style);
    ink = ink_box(layout.get());
    // Subtracting the ink offset places the glyphs' ink, not the layout's logical box, at the
    // computed position.
    double x
        = align == Align::Left ? box.x + margin - ink.x : box.centre_x() - ink.width / 2 - ink.x;
    double y = box.centre_y() - ink.height / 2 - ink.y;
    cairo_save(cr());
    cairo_move_to(cr(), x, y);
    // The outline is stroked from the text path first, and the fill is drawn over it. The second
    // move_to is needed because stroking clears the path and the current point.
    if (style.outline) {
        pango_cairo_layout_path(cr(), layout.get());
        set_colour(*style.outline);
        cairo_set_line_width(cr(), style.outline_width);
        cairo_set_line_join(cr(), CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr());
        cairo_move_to(cr(), x, y);
    }
    set_colour(style.fill);
    pango_cairo_show_layout(cr(), layout.get());
    cairo_restore(cr());
}

} // namespace picgen
