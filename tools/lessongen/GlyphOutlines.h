// Glyph outlines from a TrueType font (FreeType), turned into fill-only SWF shapes.
#pragma once

#include "SwfShape.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lessongen {

// Glyph shapes are drawn for an em of this many twips; placing them scales to the wanted size.
constexpr int32_t glyph_em_twips = 1024;

struct GlyphOutline {
    SwfShape shape; // empty for blanks
    int32_t advance { 0 }; // twips at glyph_em_twips
};

class GlyphOutlines {
public:
    GlyphOutlines();
    ~GlyphOutlines();
    GlyphOutlines(const GlyphOutlines&) = delete;
    GlyphOutlines& operator=(const GlyphOutlines&) = delete;

    // Opens the font; on failure returns false and sets `error`.
    [[nodiscard]] bool open(const std::string& path, std::string& error);
    // Outline of one code point in the given colour; nothing if the font lacks it.
    [[nodiscard]] std::optional<GlyphOutline> outline(
        char32_t code_point, Rgba color, std::string& error);

private:
    struct Library;
    std::unique_ptr<Library> m_library;
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string decode_utf8(std::string_view text);

} // namespace lessongen
