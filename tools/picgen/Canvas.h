// Cairo drawing surface with the few shapes and the Pango text the pictures need.
// Text uses WenQuanYi Micro Hei with fixed font options, so output does not depend on desktop
// settings.
#pragma once

#include "Image.h"

#include <cairo.h>

#include <memory>
#include <optional>
#include <string_view>

namespace picgen {

struct Colour {
    double r { 0 };
    double g { 0 };
    double b { 0 };
    double a { 1 };

    static Colour rgb(int red, int green, int blue, double alpha = 1.0)
    {
        return { red / 255.0, green / 255.0, blue / 255.0, alpha };
    }
    // 0xAARRGGBB as the window code writes its colours.
    static Colour argb(uint32_t value)
    {
        return { ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
            (value & 0xFF) / 255.0, ((value >> 24) & 0xFF) / 255.0 };
    }
    Colour with_alpha(double alpha) const { return { r, g, b, alpha }; }
    // Mixes towards another colour: 0 keeps this one, 1 gives the other.
    Colour mix(Colour const& other, double amount) const;
};

struct Box {
    double x { 0 };
    double y { 0 };
    double width { 0 };
    double height { 0 };
    double centre_x() const { return x + width / 2; }
    double centre_y() const { return y + height / 2; }
};

enum class Weight { Regular, Bold };
enum class Align { Left, Centre };

struct TextStyle {
    double size { 16 }; // pixels
    Colour fill { Colour::rgb(0, 0, 0) };
    std::optional<Colour> outline {}; // drawn under the fill
    double outline_width { 0 };
    Weight weight { Weight::Regular };
};

class Canvas {
public:
    Canvas(int width, int height);
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    cairo_t* cr() const { return m_cr.get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Straight-alpha copy of what has been drawn so far.
    Image image() const;

    void set_colour(Colour const& colour) const;
    void fill_box(Box const& box, Colour const& colour) const;
    void vertical_gradient(Box const& box, Colour const& top, Colour const& bottom) const;

    // Path helpers; the caller fills or strokes.
    void rounded_box_path(Box const& box, double radius) const;
    void rounded_top_path(Box const& box, double radius) const; // square bottom corners

    // Text placed in the box by its ink (centred, or at the left edge and centred vertically);
    // shrunk until it fits the box.
    void text_in_box(
        std::string_view utf8, TextStyle style, Box const& box, Align align = Align::Centre) const;
    // Ink size of the text at the style's size.
    Box measure_text(std::string_view utf8, TextStyle const& style) const;

private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    struct ContextDeleter {
        void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    };

    int m_width { 0 };
    int m_height { 0 };
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> m_surface;
    std::unique_ptr<cairo_t, ContextDeleter> m_cr;
};

} // namespace picgen
