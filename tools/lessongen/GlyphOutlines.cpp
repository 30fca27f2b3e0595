// Glyph outlines from a TrueType font (FreeType), turned into fill-only SWF shapes.
#include "GlyphOutlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace lessongen {

// Owns the FreeType handles; the face is released before the library because freeing the library
// also frees its faces.
struct GlyphOutlines::Library {
    FT_Library library { nullptr };
    FT_Face face { nullptr };
    ~Library()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

    struct Scaled {
        int32_t x;
        int32_t y;
    };

    // Walks one contour of quadratic TrueType points, inserting the implied on-curve midpoints.
    bool emit_contour(SwfShape& shape, const FT_Outline& outline, int first, int last, double scale)
    {
        struct Point {
            double x;
            double y;
            bool on;
        };
        std::vector<Point> points;
        // Cubic points fail the whole glyph; y is negated because font y grows upward while SWF y
        // grows downward, and `scale` turns font units into twips.
        for (int i = first; i <= last; ++i) {
            if (FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_CUBIC)
                return false;
            points.push_back({ outline.points[i].x * scale, -outline.points[i].y * scale,
                FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON });
        }
        // A contour of fewer than two points draws nothing but still counts as success.
        if (points.size() < 2)
            return true;
        // Rotate so the walk starts on the curve; a contour of control points only gets a midpoint.
        auto on = std::find_if(points.begin(), points.end(), [](const Point& p) { return p.on; });
        // With no on-curve point at all, the midpoint of the last and first control points becomes
        // the start; otherwise the list is rotated to begin at the first on-curve point.
        if (on == points.end())
            points.insert(points.begin(),
                { (points.front().x + points.back().x) / 2,
                    (points.front().y + points.back().y) / 2, true });
        else
            std::rotate(points.begin(), on, points.end());
        auto round = [](double v) { return static_cast<int32_t>(std::lround(v)); };
        shape.move_to(round(points[0].x), round(points[0].y));
        std::optional<Point> control;
        // k runs to size inclusive so that the modulo wraps back to points[0], closing the
        // contour.
        for (size_t k = 1; k <= points.size(); ++k) {
            const Point& p = points[k % points.size()];
            // An on-curve point ends a quadratic curve when a control point is pending, and a
            // straight line otherwise.
            if (p.on) {
                if (control)
                    shape.curve_to(round(control->x), round(control->y), round(p.x), round(p.y));
                else
                    shape.line_to(round(p.x), round(p.y));
                control.reset();
                continue;
            }
            // Two control points in a row imply an on-curve point halfway between them: a control
            // at (0,0) followed by one at (100,40) curves to (50,20), then (100,40) becomes the
            // pending control.
            if (control) {
                Point middle { (control->x + p.x) / 2, (control->y + p.y) / 2, true };
                shape.curve_to(
                    round(control->x), round(control->y), round(middle.x), round(middle.y));
            }
            control = p;
        }
        return true;
    }

} // namespace

GlyphOutlines::GlyphOutlines() = default;
GlyphOutlines::~GlyphOutlines() = default;

// On failure the partly built Library is destroyed here and any face already opened stays in use;
// only success replaces it.
bool GlyphOutlines::open(const std::string& path, std::string& error)
{
    auto library = std::make_unique<Library>();
    if (FT_Init_FreeType(&library->library) != 0) {
        error = "FreeType could not start";
        return false;
    }
    if (FT_New_Face(library->library, path.c_str(), 0, &library->face) != 0) {
        error = path + ": cannot open the caption font";
        return false;
    }
    // Bitmap-only fonts are rejected because glyphs are built from outlines.
    if (!FT_IS_SCALABLE(library->face)) {
        error = path + ": the caption font has no outlines";
        return false;
    }
    m_library = std::move(library);
    return true;
}

std::optional<GlyphOutline> GlyphOutlines::outline(
    char32_t code_point, Rgba color, std::string& error)
{
    // Before a successful open this returns nothing and leaves `error` untouched.
    if (!m_library)
        return std::nullopt;
    FT_Face face = m_library->face;
    FT_UInt index = FT_Get_Char_Index(face, code_point);
    // Index 0 means the font lacks the character; a space is let through anyway and loads glyph 0.
    if (index == 0 && code_point != U' ') {
        error = "the caption font has no glyph for U+"
            + std::to_string(static_cast<uint32_t>(code_point));
        return std::nullopt;
    }
    // Loading unscaled and unhinted keeps the outline in font units, which the scale below
    // converts.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)
        != 0) {
        error = "FreeType cannot load the glyph for U+"
            + std::to_string(static_cast<uint32_t>(code_point));
        return std::nullopt;
    }
    // For example, with 2048 units per em, an advance of 1024 units becomes half of
    // glyph_em_twips.
    double scale = static_cast<double>(glyph_em_twips) / face->units_per_EM;
    GlyphOutline result;
    result.advance = static_cast<int32_t>(std::lround(face->glyph->advance.x * scale));
    const FT_Outline& outline = face->glyph->outline;
    // A glyph without contours, such as a space, carries only its advance and an empty shape.
    if (outline.n_contours == 0)
        return result;
    // Every contour is drawn with the same single solid fill in `color`, set as fill0.
    result.shape.set_fill0(result.shape.add_solid_fill(color));
    int first = 0;
    for (int contour = 0; contour < outline.n_contours; ++contour) {
        // contours[] holds the index of each contour's last point, so the next contour starts one
        // past it.
        int last = outline.contours[contour];
        if (!emit_contour(result.shape, outline, first, last, scale)) {
            error = "the glyph for U+" + std::to_string(static_cast<uint32_t>(code_point))
                + " has cubic outline segments";
            return std::nullopt;
        }
        first = last + 1;
    }
    return result;
}

std::u32string decode_utf8(std::string_view text)
{
    std::u32string result;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4.
        int length = byte < 0x80 ? 1
            : (byte >> 5) == 6   ? 2
            : (byte >> 4) == 14  ? 3
            : (byte >> 3) == 30  ? 4
                                 : 0;
        // An invalid lead byte or a sequence cut off by the end of the text yields U+FFFD and
        // skips one byte only.
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            result.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask 0x7F >> length keeps the lead byte's payload: for 0xC3 0xA9 it is 0x03, and
        // (0x03 << 6) | 0x29 gives U+00E9.
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            code = (code << 6)
                | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        result.push_back(code);
        i += static_cast<size_t>(length);
    }
    return result;
}

} // namespace lessongen
