// Composes one lesson cartoon from its script and its catalogue entry.
#include "Cartoon.h"

#include "GlyphOutlines.h"
#include "SwfMovie.h"
#include "SwfShape.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

namespace lessongen {

namespace {

    // There are 20 twips to a pixel, so the 800 x 600 px stage is 16000 x 12000 twips.
    constexpr int32_t twips = 20;
    constexpr Rect stage { 0, 800 * twips, 0, 600 * twips };
    constexpr Rgba cream { 250, 240, 220, 255 };
    constexpr Rgba wood { 222, 184, 105, 255 };
    constexpr Rgba grid_ink { 70, 45, 20, 255 };
    constexpr Rgba text_ink { 60, 40, 30, 255 };
    constexpr Rgba heading_ink { 30, 110, 50, 255 };
    constexpr Rgba title_ink { 190, 60, 30, 255 };
    constexpr Rgba banner_ink { 200, 40, 40, 255 };
    constexpr Rgba white { 255, 255, 255, 255 };
    constexpr Rgba black { 20, 20, 20, 255 };

    // The board is a 480 px square at (40, 60) px. The text panel starts at 550 px and is 230 px
    // wide, so it ends at 780 px, inside the 800 px stage.
    constexpr int32_t board_left = 40 * twips;
    constexpr int32_t board_top = 60 * twips;
    constexpr int32_t board_side = 480 * twips;
    constexpr int32_t panel_left = 550 * twips;
    constexpr int32_t panel_width = 230 * twips;

    // Depths of the display list, one band per kind of object.
    namespace depth {
        // Stones take stones + row * size + column, up to 370 on 19 x 19, so they stay below
        // new_stone. Marks reach at most 760, below arrows. Each point's number takes two depths
        // from numbers + index * 2.
        constexpr uint16_t board = 1;
        constexpr uint16_t stones = 10;
        constexpr uint16_t new_stone = 399; // the ring on the stone just played
        constexpr uint16_t marks = 400;
        constexpr uint16_t arrows = 800;
        constexpr uint16_t bounce = 900;
        constexpr uint16_t heading = 1000;
        constexpr uint16_t banner = 1100;
        constexpr uint16_t body = 1200;
        constexpr uint16_t body_end = 1900;
        constexpr uint16_t numbers = 2000;
        constexpr uint16_t card = 3000;
        constexpr uint16_t button = 3500;
        constexpr uint16_t button_label = 3501;
    } // namespace depth

    // Equality of items decides, per depth, whether a frame must place, move or leave an object.
    struct DisplayItem {
        uint16_t character { 0 };
        Matrix matrix;
        bool operator==(const DisplayItem&) const = default;
    };

    using DisplayList = std::map<uint16_t, DisplayItem>;

    // All fields except size_px are in twips. The width is the box that lines break in and that
    // centring uses.
    struct TextStyle {
        int size_px { 22 };
        Rgba color { text_ink };
        int32_t left { 0 };
        int32_t top { 0 };
        int32_t width { panel_width };
        int32_t line_height { 0 }; // 0: 1.4 times the size
        bool centred { false };
    };

    // Builds the display list of one frame from its methods, while gathering every character
    // definition with ids from m_next_id in order of first use. Shapes are shared by key and
    // glyphs by code point and colour. Errors go into the caller's string, which the caller checks
    // through failed() after each frame.
    class Composer {
    public:
        Composer(GlyphOutlines& glyphs, std::string& error)
            : m_glyphs(glyphs)
            , m_error(error)
        {
        }

        // Nothing clears the error, so once set it stays set.
        bool failed() const { return !m_error.empty(); }
        // Returns the id of the shape under `key`. `make` runs only the first time a key is asked
        // for.
        uint16_t shape(const std::string& key, const std::function<SwfShape()>& make);
        uint16_t play_button();
        // Definitions are listed in order of their ids, so each one comes before anything that
        // uses it.
        const std::vector<std::pair<uint16_t, Bytes>>& definitions() const { return m_definitions; }

        // Lays out text into glyph placements from `first` upwards; returns the bottom in twips.
        int32_t text(DisplayList& list, uint16_t& next_depth, uint16_t depth_limit,
            const std::string& text, const TextStyle& style);
        void board(DisplayList& list, const SceneState& state);
        // `line`: the script line of the beat, named in findings about its text.
        void scene_state(DisplayList& list, const SceneState& state, const std::string& heading,
            int bounce_frame, int script_line);
        void title_card(DisplayList& list, const std::string& lesson_title);
        void outro(DisplayList& list);
        void scene_title(DisplayList& list, const std::string& title);
        // Line breaks that split a word or a title, or leave a character alone, in the texts of
        // the scenes, once per script line and problem.
        const std::vector<Finding>& findings() const { return m_findings; }

    private:
        // A character of 0 means the glyph has no outline, like a space: it only advances the pen.
        struct Glyph {
            uint16_t character { 0 };
            int32_t advance { 0 };
        };
        const Glyph* glyph(char32_t code_point, Rgba color);
        void stones_and_marks(DisplayList& list, const SceneState& state);
        void number_label(DisplayList& list, uint16_t depth_base, int number, int32_t x, int32_t y,
            int32_t spacing, Rgba color);
        void stone_row(DisplayList& list, uint16_t first_depth, int32_t y);

        GlyphOutlines& m_glyphs;
        std::string& m_error;
        std::map<std::string, uint16_t> m_shapes;
        // Colour is part of the key because the colour is built into each glyph's shape.
        std::map<std::pair<char32_t, uint32_t>, Glyph> m_glyph_cache;
        std::vector<std::pair<uint16_t, Bytes>> m_definitions; // (tag code, payload)
        uint16_t m_next_id { 1 };
        // A value of 0 means the button has not been defined yet.
        uint16_t m_button { 0 };
        int m_text_line { 0 }; // the script line of the text being laid out (0: not judged)
        std::vector<Finding> m_findings;
    };

    // The key must cover everything that shapes the outline: mark keys, for example, carry kind,
    // board size and radius. Otherwise a later call would get an earlier, different shape.
    uint16_t Composer::shape(const std::string& key, const std::function<SwfShape()>& make)
    {
        auto found = m_shapes.find(key);
        if (found != m_shapes.end())
            return found->second;
        // The id is taken before `make` runs, so ids follow the order in which keys are first
        // seen.
        uint16_t id = m_next_id++;
        m_definitions.push_back({ tag::DefineShape3, make().encode(3, id) });
        m_shapes[key] = id;
        return id;
    }

    // On a miss the outline is loaded and given an id only if it has a shape. A failure copies its
    // message into m_error and is not cached. The pointer returned stays valid across later
    // insertions, because std::map nodes do not move.
    const Composer::Glyph* Composer::glyph(char32_t code_point, Rgba color)
    {
        uint32_t packed = (color.r << 24) | (color.g << 16) | (color.b << 8) | color.a;
        auto key = std::make_pair(code_point, packed);
        auto found = m_glyph_cache.find(key);
        if (found != m_glyph_cache.end())
            return &found->second;
        std::string error;
        auto outline = m_glyphs.outline(code_point, color, error);
        if (!outline) {
            m_error = error;
            return nullptr;
        }
        Glyph entry { 0, outline->advance };
        if (!outline->shape.empty()) {
            entry.character = m_next_id++;
            m_definitions.push_back(
                { tag::DefineShape3, outline->shape.encode(3, entry.character) });
        }
        return &(m_glyph_cache[key] = entry);
    }

    // Each character becomes a laid glyph scaled to the size. '|' is laid with no glyph and no
    // width and is left to the line breaking. A glyph that fails to load stops the layout,
    // returning the top. next_depth is shared by reference, so successive calls fill one band.
    int32_t Composer::text(DisplayList& list, uint16_t& next_depth, uint16_t depth_limit,
        const std::string& text, const TextStyle& style)
    {
        int32_t size = style.size_px * twips;
        // By default the line height is 1.4 times the size: 22 px is 440 twips, giving 616-twip
        // lines.
        int32_t line_height = style.line_height ? style.line_height : size * 7 / 5;
        std::vector<LaidGlyph> glyphs;
        for (char32_t c : decode_utf8(text)) {
            const Glyph* g = c == U'|' ? nullptr : glyph(c, style.color);
            if (!g && c != U'|')
                return style.top;
            int32_t advance
                = g ? static_cast<int32_t>(int64_t(g->advance) * size / glyph_em_twips) : 0;
            glyphs.push_back({ c, g ? g->character : uint16_t(0), advance, true });
        }
        mark_break_points(glyphs);
        auto lines = break_lines(glyphs, style.width);
        // Line breaks are judged only while m_text_line is positive, and the same finding is
        // recorded once.
        for (const auto& problem :
            m_text_line > 0 ? judge_line_breaks(lines) : std::vector<std::string> {}) {
            Finding finding { FindingKind::LineBreak, m_text_line, "\"" + text + "\": " + problem };
            if (std::find(m_findings.begin(), m_findings.end(), finding) == m_findings.end())
                m_findings.push_back(std::move(finding));
        }
        int32_t top = style.top;
        for (const auto& line : lines) {
            int32_t width = 0;
            for (const auto& laid : line)
                width += laid.advance;
            // A centred line starts half the spare width in. For example, a 3000-twip line in the
            // 4600-twip panel starts 800 twips in.
            int32_t left = style.centred ? style.left + (style.width - width) / 2 : style.left;
            // A line that leaves the stage, or whose glyphs would reach below it, stops the layout
            // with an error and no further glyphs.
            if (left < 0 || left + width > stage.x_max || top + size > stage.y_max) {
                m_error = "a line of text runs past the stage's edge: \"" + text + "\"";
                return top;
            }
            // The baseline sits 22/25 of the size below the top of the line: 387 twips for 22 px
            // text.
            int32_t baseline = top + size * 22 / 25;
            int32_t pen = left;
            for (const auto& laid : line) {
                if (laid.character != 0 && next_depth >= depth_limit) {
                    m_error = "too much text on the stage at once: \"" + text + "\"";
                    return top;
                }
                if (laid.character != 0)
                    list[next_depth++] = { laid.character, { pen, baseline, size * 64 } };
                pen += laid.advance;
            }
            top += line_height;
        }
        return top;
    }

    // At 48% of the spacing, neighbouring stones come 4% of the spacing short of touching.
    constexpr int32_t stone_radius_percent = 48; // of the grid spacing

    int32_t stone_radius(int32_t spacing)
    {
        return spacing * stone_radius_percent / 100;
    }

    SwfShape make_rect_shape(Rgba color, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        SwfShape shape;
        shape.set_fill0(shape.add_solid_fill(color));
        shape.add_rect(x, y, w, h);
        return shape;
    }

    // Lines 20 px in from the wood's edge, unless the stones on the edge lines would then stick
    // out (9 x 9): then the lines move in so that every stone lies 4 px inside the wood.
    int32_t grid_spacing(int size)
    {
        // For 19 x 19: 8800 / 18 = 488, with radius 234. 234 + 80 fits within 400, so 488 is kept.
        // For 9 x 9: 1100 gives radius 528, too big, so the formula gives 1053. The origin is then
        // 588 and the stone edge 83 twips in, about 4 px.
        int32_t spacing = (board_side - 40 * twips) / (size - 1);
        if (stone_radius(spacing) + 4 * twips <= 20 * twips)
            return spacing;
        return (board_side - 8 * twips) * 100 / ((size - 1) * 100 + 2 * stone_radius_percent);
    }

    int32_t grid_origin(int size)
    {
        // Centres the grid in the wood: for 19 x 19, (9600 - 8784) / 2 = 408 twips from the edge.
        return (board_side - grid_spacing(size) * (size - 1)) / 2;
    }

    // Column gives x and row gives y, both in stage twips.
    std::pair<int32_t, int32_t> point_centre(int size, BoardPoint point)
    {
        int32_t spacing = grid_spacing(size);
        return { board_left + grid_origin(size) + point.column * spacing,
            board_top + grid_origin(size) + point.row * spacing };
    }

    // The four board shapes are drawn relative to the board's corner and all placed at board_left,
    // board_top. Grid shapes are cached per board size, and the wood is shared by every size. The
    // lines are 30 twips wide on 19 x 19 and 40 otherwise.
    void Composer::board(DisplayList& list, const SceneState& state)
    {
        int size = state.board_size;
        std::string suffix = std::to_string(size);
        int32_t spacing = grid_spacing(size);
        int32_t origin = grid_origin(size);
        int32_t extent = spacing * (size - 1);
        int32_t line = size == 19 ? 30 : 40;
        list[depth::board]
            = { shape("wood", [] { return make_rect_shape(wood, 0, 0, board_side, board_side); }),
                  { board_left, board_top } };
        // Horizontal and vertical lines are separate shapes so that no two rectangles of one shape
        // overlap.
        list[depth::board + 1]
            = { shape("rows" + suffix,
                    [&] {
                        SwfShape s;
                        s.set_fill0(s.add_solid_fill(grid_ink));
                        for (int i = 0; i < size; ++i)
                            s.add_rect(origin - line / 2, origin + i * spacing - line / 2,
                                extent + line, line);
                        return s;
                    }),
                  { board_left, board_top } };
        list[depth::board + 2] = { shape("columns" + suffix,
                                       [&] {
                                           SwfShape s;
                                           s.set_fill0(s.add_solid_fill(grid_ink));
                                           for (int i = 0; i < size; ++i)
                                               s.add_rect(origin + i * spacing - line / 2,
                                                   origin - line / 2, line, extent + line);
                                           return s;
                                       }),
            { board_left, board_top } };
        list[depth::board + 3]
            = { shape("stars" + suffix,
                    [&] {
                        SwfShape s;
                        s.set_fill0(s.add_solid_fill(grid_ink));
                        // The star points are 2 and 6 on 9 x 9 with centre 4, and 3 and 9 on 13 x
                        // 13 with centre 6. On 19 x 19 the middle star, 9, is already the centre,
                        // so no extra dot is added.
                        std::vector<int> at = size == 9 ? std::vector<int> { 2, 6 }
                            : size == 13                ? std::vector<int> { 3, 9 }
                                                        : std::vector<int> { 3, 9, 15 };
                        for (int r : at)
                            for (int c : at)
                                s.add_circle(origin + c * spacing, origin + r * spacing, line * 2);
                        if (size != 19)
                            s.add_circle(
                                origin + size / 2 * spacing, origin + size / 2 * spacing, line * 2);
                        return s;
                    }),
                  { board_left, board_top } };
    }

    // Stones are drawn around the origin and placed at the centre of their point.
    SwfShape stone_shape(Stone color, int32_t radius)
    {
        SwfShape s;
        if (color == Stone::Black) {
            s.set_fill0(s.add_solid_fill(black));
            s.add_circle(0, 0, radius);
            return s;
        }
        // A dark ring and a white disc inside it: two fills that never overlap.
        int32_t rim = std::max<int32_t>(20, radius / 12);
        s.set_fill0(s.add_solid_fill({ 90, 90, 90, 255 }));
        s.add_circle(0, 0, radius);
        s.add_circle(0, 0, radius - rim);
        s.set_fill0(s.add_solid_fill({ 248, 248, 244, 255 }));
        s.add_circle(0, 0, radius - rim);
        return s;
    }

    // Each mark is centred on the origin, with r as its half size.
    SwfShape mark_shape(MarkKind kind, int32_t r)
    {
        SwfShape s;
        switch (kind) {
        case MarkKind::Triangle:
            s.set_fill0(s.add_solid_fill({ 220, 40, 40, 255 }));
            // 0.87 approximates sin 60°, so the three points lie on a circle of radius r.
            s.add_polygon({ { 0, -r }, { r * 87 / 100, r / 2 }, { -r * 87 / 100, r / 2 } });
            break;
        case MarkKind::Cross: {
            s.set_fill0(s.add_solid_fill({ 30, 80, 220, 255 }));
            int32_t a = r / 4; // half the bar width along the axes of the rotated cross
            int32_t b = r;
            // Twelve corners outline a diagonal cross whose arms reach the corners (±r, ±r), with
            // bars r / 2 wide.
            s.add_polygon({ { 0, -a }, { b - a, -b }, { b, -b + a }, { a, 0 }, { b, b - a },
                { b - a, b }, { 0, a }, { -b + a, b }, { -b, b - a }, { -a, 0 }, { -b, -b + a },
                { -b + a, -b } });
            break;
        }
        case MarkKind::Circle:
            s.set_fill0(s.add_solid_fill({ 20, 150, 60, 255 }));
            s.add_circle(0, 0, r);
            s.add_circle(0, 0, r * 7 / 10);
            break;
        case MarkKind::BlackArea:
            s.set_fill0(s.add_solid_fill(black));
            // A square 4r / 3 on a side.
            s.add_rect(-r * 2 / 3, -r * 2 / 3, r * 4 / 3, r * 4 / 3);
            break;
        case MarkKind::WhiteArea:
            // A grey square with a hole of side r, then a white square filling the hole. The
            // result is a white square with a grey border r / 6 wide.
            s.set_fill0(s.add_solid_fill({ 90, 90, 90, 255 }));
            s.add_rect(-r * 2 / 3, -r * 2 / 3, r * 4 / 3, r * 4 / 3);
            s.add_rect(-r / 2, -r / 2, r, r);
            s.set_fill0(s.add_solid_fill(white));
            s.add_rect(-r / 2, -r / 2, r, r);
            break;
        case MarkKind::Number:
            // A wood-coloured disc that keeps the grid lines out of a number on an empty point.
            s.set_fill0(s.add_solid_fill(wood));
            s.add_circle(0, 0, r);
            break;
        }
        return s;
    }

    // A mark's size: on an empty point of the 19 x 19 board the triangle and the area squares
    // grow to about 14 px across, so that they read at the player's size.
    int32_t mark_radius(MarkKind kind, int board_size, int32_t spacing, bool on_empty)
    {
        // With spacing 488 on 19 x 19: a number gets 204, area squares on an empty point 219 (292
        // twips across), a triangle there 165 (about 287 across), and any other mark 146.
        bool small_board_point = on_empty && board_size == 19;
        if (kind == MarkKind::Number)
            return spacing * 42 / 100;
        if (small_board_point && (kind == MarkKind::BlackArea || kind == MarkKind::WhiteArea))
            return spacing * 45 / 100;
        if (small_board_point && kind == MarkKind::Triangle)
            return spacing * 34 / 100;
        return spacing * 3 / 10;
    }

    // The ring along the rim of a stone just played (inside it, clear of a mark on it).
    SwfShape new_stone_ring(int32_t spacing)
    {
        SwfShape s;
        int32_t radius = stone_radius(spacing);
        s.set_fill0(s.add_solid_fill({ 235, 110, 20, 255 }));
        s.add_circle(0, 0, radius);
        // The ring is at least 40 twips wide: on 19 x 19 the radius is 234 and 234 / 6 is only 39.
        s.add_circle(0, 0, radius - std::max<int32_t>(40, radius / 6));
        return s;
    }

    // The shape is drawn in stage coordinates and placed untransformed, so its cache key must hold
    // both ends. (ux, uy) runs along the arrow and (-uy, ux) across it.
    SwfShape arrow_shape(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t spacing)
    {
        double dx = x1 - x0;
        double dy = y1 - y0;
        double length = std::hypot(dx, dy);
        double ux = dx / length;
        double uy = dy / length;
        double shaft = spacing * 0.09;
        double head = spacing * 0.3;
        // The head's base lies 0.45 spacing before the end but never before the midpoint, so short
        // arrows keep a shaft.
        double tip_back = std::max(length - spacing * 0.45, length * 0.5);
        auto at = [&](double along, double across) {
            return std::pair<int32_t, int32_t> { static_cast<int32_t>(
                                                     std::lround(x0 + ux * along - uy * across)),
                static_cast<int32_t>(std::lround(y0 + uy * along + ux * across)) };
        };
        // The tail starts 0.2 spacing past the start point and the tip stops 0.1 spacing short of
        // the end point, leaving the stones under them visible.
        double start = spacing * 0.2;
        SwfShape s;
        s.set_fill0(s.add_solid_fill({ 235, 110, 20, 255 }));
        s.add_polygon({ at(start, -shaft), at(tip_back, -shaft), at(tip_back, -head),
            at(length - spacing * 0.1, 0), at(tip_back, head), at(tip_back, shaft),
            at(start, shaft) });
        return s;
    }

    void Composer::number_label(DisplayList& list, uint16_t depth_base, int number, int32_t x,
        int32_t y, int32_t spacing, Rgba color)
    {
        std::string digits = std::to_string(number);
        // Two or more digits use 45% of the spacing instead of 55%, so they fit a stone.
        int32_t size = spacing * (digits.size() > 1 ? 45 : 55) / 100;
        int32_t width = 0;
        std::vector<const Glyph*> glyphs;
        for (char c : digits) {
            const Glyph* g = glyph(static_cast<char32_t>(c), color);
            // A glyph that fails leaves m_error set, so the frame fails after this silent return.
            if (!g)
                return;
            glyphs.push_back(g);
            width += static_cast<int32_t>(int64_t(g->advance) * size / glyph_em_twips);
        }
        // Centres the digits horizontally on x. The baseline sits 36% of the size below y, which
        // brings the digits to the middle of the point.
        int32_t pen = x - width / 2;
        uint16_t d = depth_base;
        for (const Glyph* g : glyphs) {
            list[d++] = { g->character, { pen, y + size * 36 / 100, size * 64 } };
            pen += static_cast<int32_t>(int64_t(g->advance) * size / glyph_em_twips);
        }
    }

    void Composer::stones_and_marks(DisplayList& list, const SceneState& state)
    {
        int size = state.board_size;
        int32_t spacing = grid_spacing(size);
        int32_t radius = stone_radius(spacing);
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column) {
                // The same index picks the stone and its depth offsets in every band.
                auto index = static_cast<uint16_t>(row * size + column);
                Stone stone = state.stones[index];
                if (stone == Stone::Empty)
                    continue;
                auto [x, y] = point_centre(size, { column, row });
                std::string key
                    = std::string(stone == Stone::Black ? "black" : "white") + std::to_string(size);
                list[static_cast<uint16_t>(depth::stones + index)]
                    = { shape(key, [&] { return stone_shape(stone, radius); }), { x, y } };
            }
        }
        for (const auto& [point, mark] : state.marks) {
            auto [x, y] = point_centre(size, point);
            auto index = static_cast<uint16_t>(point.row * size + point.column);
            bool on_empty = state.stones[index] == Stone::Empty;
            // A number is drawn in the colour opposite the stone. On a stone no disc is drawn; on
            // an empty point the wood disc goes beneath it at the marks depth.
            if (mark.kind == MarkKind::Number) {
                Rgba color = state.stones[index] == Stone::Black ? white : black;
                number_label(list, static_cast<uint16_t>(depth::numbers + index * 2), mark.number,
                    x, y, spacing, color);
                if (!on_empty)
                    continue;
            }
            // The radius depends on the kind and on whether the point is empty, so it is part of
            // the key.
            int32_t r = mark_radius(mark.kind, size, spacing, on_empty);
            std::string key = "mark" + std::to_string(static_cast<int>(mark.kind)) + "/"
                + std::to_string(size) + "/" + std::to_string(r);
            auto draw = [&, kind = mark.kind] { return mark_shape(kind, r); };
            list[static_cast<uint16_t>(depth::marks + index)] = { shape(key, draw), { x, y } };
        }
        if (state.new_stone) {
            auto [x, y] = point_centre(size, *state.new_stone);
            auto ring = [&] { return new_stone_ring(spacing); };
            list[depth::new_stone] = { shape("newstone" + std::to_string(size), ring), { x, y } };
        }
        uint16_t arrow_depth = depth::arrows;
        for (const auto& arrow : state.arrows) {
            auto [x0, y0] = point_centre(size, arrow.from);
            auto [x1, y1] = point_centre(size, arrow.to);
            std::string key = "arrow" + std::to_string(size) + ":" + std::to_string(x0) + ","
                + std::to_string(y0) + ">" + std::to_string(x1) + "," + std::to_string(y1);
            // Only 100 arrows fit between arrows and bounce; the rest are dropped.
            if (arrow_depth >= depth::bounce)
                continue;
            // The coordinates are copied into the lambda.
            auto draw = [&, x0 = x0, y0 = y0, x1 = x1, y1 = y1] {
                return arrow_shape(x0, y0, x1, y1, spacing);
            };
            list[arrow_depth++] = { shape(key, draw), {} };
        }
    }

    // A scene with a board puts its texts in the right panel; one without centres them across the
    // stage. The heading fills heading..banner, the banner banner..body, and the verse and caption
    // share body..body_end, each stacked under the last.
    void Composer::scene_state(DisplayList& list, const SceneState& state,
        const std::string& heading, int bounce_frame, int script_line)
    {
        uint16_t next = depth::heading;
        bool has_board = state.board_size != 0;
        uint16_t body = depth::body;
        int32_t bounce_y = -1;
        int32_t bounce_x = 0;
        if (has_board) {
            board(list, state);
            stones_and_marks(list, state);
            // The heading's breaks are not judged, while the banner and verse are judged against
            // the beat's line.
            m_text_line = 0;
            text(list, next, depth::banner, heading,
                { 30, heading_ink, panel_left, 60 * twips, panel_width });
            next = depth::banner;
            m_text_line = script_line;
            if (!state.banner.empty())
                text(list, next, depth::body, state.banner,
                    { 28, banner_ink, panel_left, 115 * twips, panel_width });
            int32_t top = 250 * twips;
            for (const auto& line : state.verse) {
                // After the loop the ball sits beside the last verse line. Without any verse
                // bounce_y stays -1 and no ball is shown.
                bounce_y = top;
                bounce_x = panel_left - 14 * twips;
                top = text(list, body, depth::body_end, line,
                    { 22, text_ink, panel_left, top, panel_width });
            }
            // A caption with its own script line is judged against that line.
            m_text_line = state.caption_line ? state.caption_line : script_line;
            if (!state.caption.empty())
                text(list, body, depth::body_end, state.caption,
                    { 22, text_ink, panel_left, top + (state.verse.empty() ? 0 : 12 * twips),
                        panel_width });
        } else {
            m_text_line = 0;
            text(list, next, depth::banner, heading,
                { 34, heading_ink, 50 * twips, 50 * twips, 700 * twips, 0, true });
            next = depth::banner;
            m_text_line = script_line;
            int32_t top = 250 * twips;
            // A banner with no verse is shown large at 250 px and pushes the caption below it.
            // With a verse it goes small at 110 px.
            if (!state.banner.empty() && state.verse.empty())
                top = text(list, next, depth::body, state.banner,
                    { 44, banner_ink, 50 * twips, top, 700 * twips, 0, true });
            else if (!state.banner.empty())
                text(list, next, depth::body, state.banner,
                    { 28, banner_ink, 50 * twips, 110 * twips, 700 * twips, 0, true });
            for (const auto& line : state.verse) {
                bounce_y = top;
                auto glyph_count = static_cast<int32_t>(decode_utf8(line).size());
                // Estimates each glyph as 28 px wide, placing the ball 24 px left of the centred
                // line's start. For example, 10 glyphs give 400 - 140 - 24 = 236 px.
                bounce_x = 400 * twips - glyph_count * 14 * twips - 24 * twips;
                top = text(list, body, depth::body_end, line,
                    { 28, text_ink, 50 * twips, top, 700 * twips, 38 * twips, true });
            }
            m_text_line = state.caption_line ? state.caption_line : script_line;
            if (!state.caption.empty())
                text(list, body, depth::body_end, state.caption,
                    { 24, text_ink, 50 * twips, std::max(top + 20 * twips, 420 * twips),
                        700 * twips, 0, true });
        }
        // Reset so that later title, scene-title and outro text is not judged.
        m_text_line = 0;
        if (bounce_y >= 0) {
            // Every 12 frames the ball rises and falls once along half a sine wave, peaking 10 px
            // above its rest, 4 px below the line's top.
            double phase = (bounce_frame % 12) / 12.0;
            auto hop = static_cast<int32_t>(std::lround(std::sin(phase * 3.14159265) * 10 * twips));
            list[depth::bounce]
                = { shape("bounce", [] { return stone_shape(Stone::Black, 8 * twips); }),
                      { bounce_x, bounce_y + 4 * twips - hop } };
        }
    }

    void Composer::stone_row(DisplayList& list, uint16_t first_depth, int32_t y)
    {
        // Five stones, alternating black and white and 60 px apart, from 280 to 520 px, so the
        // middle one is at 400.
        for (int i = 0; i < 5; ++i) {
            Stone color = i % 2 == 0 ? Stone::Black : Stone::White;
            list[static_cast<uint16_t>(first_depth + i)]
                = { shape(i % 2 == 0 ? "cardblack" : "cardwhite",
                        [&] { return stone_shape(color, 22 * twips); }),
                      { (280 + i * 60) * twips, y } };
        }
    }

    // Drawn around the origin; each corner is a quadratic curve whose control point is the sharp
    // corner.
    SwfShape rounded_rect(Rgba color, int32_t half_width, int32_t half_height, int32_t r)
    {
        SwfShape s;
        s.set_fill0(s.add_solid_fill(color));
        int32_t w = half_width, h = half_height;
        s.move_to(-w + r, -h);
        s.line_to(w - r, -h);
        s.curve_to(w, -h, w, -h + r);
        s.line_to(w, h - r);
        s.curve_to(w, h, w - r, h);
        s.line_to(-w + r, h);
        s.curve_to(-w, h, -w, h - r);
        s.line_to(-w, -h + r);
        s.curve_to(-w, -h, -w + r, -h);
        return s;
    }

    // The start button answers the pointer: lighter under it, darker while pressed.
    uint16_t Composer::play_button()
    {
        // Built once. Later calls return the same id.
        if (m_button)
            return m_button;
        auto face = [&](const char* key, Rgba color) {
            return shape(
                key, [&] { return rounded_rect(color, 100 * twips, 35 * twips, 16 * twips); });
        };
        // The three faces are defined before the button takes its id, so they precede it among the
        // definitions.
        ButtonFaces faces { face("buttonface", { 46, 150, 67, 255 }),
            face("buttonover", { 84, 190, 100, 255 }), face("buttondown", { 24, 100, 40, 255 }) };
        m_button = m_next_id++;
        m_definitions.push_back({ tag::DefineButton2, play_button_payload(m_button, faces) });
        return m_button;
    }

    void Composer::title_card(DisplayList& list, const std::string& lesson_title)
    {
        uint16_t next = depth::card;
        // The title may run up to the button depth. The stone row at card + 400 (3400) stays below
        // it.
        text(list, next, depth::button, lesson_title,
            { 46, title_ink, 40 * twips, 80 * twips, 720 * twips, 0, true });
        stone_row(list, static_cast<uint16_t>(depth::card + 400), 320 * twips);
        // Centres the 200 x 70 px button at (400, 450) px.
        list[depth::button] = { play_button(), { 400 * twips, 450 * twips } };
        uint16_t label = depth::button_label;
        // The label has its own eight depths, above the button, so it draws on the face.
        text(list, label, depth::button_label + 8, "开始",
            { 36, white, 300 * twips, 428 * twips, 200 * twips, 0, true });
    }

    void Composer::outro(DisplayList& list)
    {
        uint16_t next = depth::card;
        // The two lines share one depth counter in the card band.
        text(list, next, depth::button, "下课啦！",
            { 72, title_ink, 40 * twips, 240 * twips, 720 * twips, 0, true });
        text(list, next, depth::button, "小朋友们，下次见！",
            { 30, heading_ink, 40 * twips, 360 * twips, 720 * twips, 0, true });
        stone_row(list, static_cast<uint16_t>(depth::card + 400), 470 * twips);
    }

    void Composer::scene_title(DisplayList& list, const std::string& title)
    {
        uint16_t next = depth::card;
        text(list, next, depth::button, title,
            { 56, title_ink, 40 * twips, 270 * twips, 720 * twips, 0, true });
    }

    // Which part of the lesson each frame shows.
    struct FramePlan {
        // Hold: the frame keeps the picture of the frame before it (a point's final picture
        // after its end, or a short gap that has no scene).
        enum class Kind { Hold, TitleCard, Scene, Outro };
        // Holds keep Hold and a null scene. Title card and outro frames also keep a null scene.
        std::vector<Kind> kinds;
        std::vector<const Scene*> scenes; // per frame, for Kind::Scene
        std::vector<int> local; // per frame: index among the shown frames of its scene
        // Counted before holds clear the scene, so held frames count toward the range.
        std::map<const Scene*, int> range; // every frame a scene owns, held ones included
        std::map<const Scene*, int> shown; // the frames that show the scene itself
    };

    // The innermost knowledge point owning each frame, -1 for none.
    bool find_owners(const CatalogueLesson& lesson, const LessonScript& script, int total,
        std::vector<int>& owner, std::string& error)
    {
        // A point overrides the current owner when it starts no earlier. A point nested inside
        // another therefore owns its frames, and with equal starts the later point in the list
        // wins. Frames at or past `total` are ignored.
        owner.assign(static_cast<size_t>(total), -1);
        for (size_t i = 0; i < lesson.points.size(); ++i) {
            const auto& point = lesson.points[i];
            if (!script.point_scene(point.title)) {
                error = script.file + ": knowledge point \"" + point.title + "\" has no scene";
                return false;
            }
            for (int f = point.start_frame; f < point.end_frame && f < total; ++f) {
                int current = owner[static_cast<size_t>(f)];
                if (current < 0
                    || lesson.points[static_cast<size_t>(current)].start_frame <= point.start_frame)
                    owner[static_cast<size_t>(f)] = static_cast<int>(i);
            }
        }
        for (const auto& scene : script.scenes) {
            // Every scene that is not a gap must share its title with some point.
            bool known = scene.kind == SceneKind::Gap;
            for (const auto& point : lesson.points)
                known = known || point.title == scene.title;
            if (!known) {
                error = script.file + ":" + std::to_string(scene.line)
                    + ": no knowledge point of lesson " + std::to_string(lesson.index)
                    + " is titled \"" + scene.title + "\"";
                return false;
            }
        }
        return true;
    }

    // The scene each frame belongs to: its point's, a gap's, or none (title card, outro, a short
    // gap).
    bool assign_scenes(const LessonScript& script, const CatalogueLesson& lesson,
        const std::vector<int>& owner, std::vector<const Scene*>& scenes, std::string& error)
    {
        auto total = static_cast<int>(owner.size());
        scenes.assign(owner.size(), nullptr);
        auto gaps = script.gap_scenes();
        size_t next_gap = 0;
        // The title card and outro frames are never given a scene.
        for (int f = title_card_frames; f < total - outro_frames; ++f) {
            auto at = static_cast<size_t>(f);
            if (owner[at] >= 0) {
                scenes[at]
                    = script.point_scene(lesson.points[static_cast<size_t>(owner[at])].title);
                continue;
            }
            // Frames after the first of an unowned run copy the decision made for that first
            // frame: a gap scene or none.
            if (f > title_card_frames && owner[at - 1] < 0) {
                scenes[at] = scenes[at - 1];
                continue;
            }
            int length = 0;
            while (f + length < total - outro_frames && owner[at + static_cast<size_t>(length)] < 0)
                ++length;
            // A run shorter than shortest_gap_scene gets no scene and is later held.
            if (length < shortest_gap_scene)
                continue;
            if (next_gap >= gaps.size()) {
                error = script.file + ": the catalogue leaves frames " + std::to_string(f) + " to "
                    + std::to_string(f + length)
                    + " to no knowledge point; add a `gap` scene for them";
                return false;
            }
            // Gap scenes are matched to long unowned runs in script order.
            scenes[at] = gaps[next_gap++];
        }
        if (next_gap != gaps.size()) {
            error = script.file + ":" + std::to_string(gaps[next_gap]->line)
                + ": there are more `gap` scenes than gaps between the knowledge points";
            return false;
        }
        return true;
    }

    bool plan_frames(const CatalogueLesson& lesson, const LessonScript& script, int total,
        FramePlan& plan, std::string& error)
    {
        std::vector<int> owner;
        if (!find_owners(lesson, script, total, owner, error)
            || !assign_scenes(script, lesson, owner, plan.scenes, error))
            return false;
        std::set<int> ends; // frames at which a point or a gap scene has just ended
        for (const auto& point : lesson.points)
            ends.insert(point.end_frame);
        // The end of a run of a gap scene counts as an end, just like a point's end.
        for (int f = title_card_frames + 1; f < total; ++f) {
            auto at = static_cast<size_t>(f);
            const Scene* before = plan.scenes[at - 1];
            if (before && before->kind == SceneKind::Gap && plan.scenes[at] != before)
                ends.insert(f);
        }
        plan.kinds.assign(static_cast<size_t>(total), FramePlan::Kind::Hold);
        plan.local.assign(static_cast<size_t>(total), 0);
        int hold_until = -1;
        for (int f = 0; f < total; ++f) {
            auto at = static_cast<size_t>(f);
            // Each end holds the picture for final_picture_frames frames. A later end restarts the
            // hold.
            if (ends.contains(f))
                hold_until = f + final_picture_frames - 1;
            const Scene* scene = plan.scenes[at];
            if (scene)
                ++plan.range[scene];
            // Holds are checked before the outro. The outro starts at the highest end frame, where
            // a hold begins, so it appears only after the last picture has been held.
            if (f < title_card_frames)
                plan.kinds[at] = FramePlan::Kind::TitleCard;
            else if (f <= hold_until)
                plan.scenes[at] = nullptr;
            else if (f >= total - outro_frames)
                plan.kinds[at] = FramePlan::Kind::Outro;
            else if (scene) {
                plan.kinds[at] = FramePlan::Kind::Scene;
                // Numbers the shown frames of each scene 0, 1, 2 ... in frame order.
                plan.local[at] = plan.shown[scene]++;
            }
        }
        return true;
    }

    // Stretches or squeezes the scripted holds so the beats fill exactly `available` frames. The
    // last beat is kept short enough that, with the final picture held past the point's end, no
    // picture stays longer than `longest_picture_frames`. `stretch` is the factor of the beats
    // that fill the room.
    bool fit_beats(const Scene& scene, int available, const std::string& file,
        std::vector<int>& ends, double& stretch, std::string& error)
    {
        int scripted = scene.scripted_frames();
        // Beats may be squeezed to at most half their scripted length.
        if (available < 1 || scripted > available * 2) {
            error = file + ":" + std::to_string(scene.line) + ": scene \"" + scene.title
                + "\" scripts " + std::to_string(scripted)
                + " frames, but the catalogue leaves only " + std::to_string(std::max(available, 0))
                + " for its beats; shorten the waits";
            return false;
        }
        int last_hold = scene.beats.back().hold_frames;
        int last_cap = longest_picture_frames - final_picture_frames;
        int64_t last = int64_t(last_hold) * available / scripted;
        // The cap applies only with more than one beat, when the stretched last beat exceeds the
        // cap and its scripted hold already fits. For example, beats 10, 10, 20 in 80 frames with
        // a cap of 30 give last 40, so body_room is 50 and stretch is 2.5.
        bool capped = scene.beats.size() > 1 && last > last_cap && last_hold <= last_cap;
        int64_t body_room = capped ? available - last_cap : available;
        int64_t body_script = capped ? scripted - last_hold : scripted;
        stretch = static_cast<double>(body_room) / static_cast<double>(body_script);
        ends.clear();
        int64_t sum = 0;
        for (size_t i = 0; i < scene.beats.size(); ++i) {
            if (capped && i + 1 == scene.beats.size()) {
                ends.push_back(available);
                break;
            }
            sum += scene.beats[i].hold_frames;
            // Ends are cumulative and rounded down. In the example they are 25 and 50, then 80.
            // Uncapped, the last end is exactly `available`.
            ends.push_back(static_cast<int>(sum * body_room / body_script));
        }
        return true;
    }

    // One line per scene for authors: how long its script is, how much room it gets, how much
    // the beats are stretched to fill it.
    void report_scene(std::FILE* out, const std::string& file, const SceneFit& fit)
    {
        // The verdict compares the stretch with longest_stretch and 1.0.
        const char* verdict = fit.stretch > longest_stretch ? "too short: write more teaching"
            : fit.stretch < 1.0                             ? "squeezed"
                                                            : "ok";
        std::fprintf(out,
            "%s:%d: %s %s: scripted %d frames (%.1f s) in %d frames (%.2f of it); room for "
            "beats %d, stretch %.2f: %s\n",
            file.c_str(), fit.line, fit.point ? "point" : "gap", fit.title.c_str(), fit.scripted,
            fit.scripted / double(frames_per_second), fit.range, fit.scripted / double(fit.range),
            fit.room, fit.stretch, verdict);
    }

    // Removals come first, so a depth taken over by another character is free before the new
    // character is placed. A depth whose character stays but whose matrix changes is moved in
    // place.
    void emit_difference(SwfMovie& movie, const DisplayList& shown, const DisplayList& wanted)
    {
        for (const auto& [d, item] : shown) {
            auto found = wanted.find(d);
            if (found == wanted.end() || found->second.character != item.character)
                movie.remove(d);
        }
        for (const auto& [d, item] : wanted) {
            auto found = shown.find(d);
            if (found == shown.end() || found->second.character != item.character)
                movie.place({ d, item.character, item.matrix, std::nullopt, false });
            else if (!(found->second.matrix == item.matrix))
                movie.place({ d, std::nullopt, item.matrix, std::nullopt, true });
        }
    }

    // Follows the caption on stage frame by frame and notes every caption that leaves before a
    // child can read it, and every move shown before its own caption.
    class CaptionWatch {
    public:
        // The frame shows `state` (nullptr: no caption on stage); `beat` is its beat, if any.
        void frame(const SceneState* state, const Beat* beat)
        {
            int line = state ? state->caption_line : 0;
            std::string caption = state ? state->caption : std::string();
            // A change of caption text or line closes the run of frames counted for the previous
            // caption.
            if (line != m_line || caption != m_caption)
                finish();
            m_line = line;
            m_caption = caption;
            ++m_frames;
            // Frames are counted per move line, for each frame whose beat shows the move before
            // its caption.
            if (beat && beat->move_before_its_caption)
                ++m_early[beat->move_before_its_caption];
        }

        std::vector<Finding> findings()
        {
            finish();
            // Called at the end, after the last run is closed. The returned vector is moved out.
            for (auto [move, frames] : m_early)
                m_findings.push_back({ FindingKind::LateCaption, move,
                    "the move shows for " + seconds(frames)
                        + " under an older caption before its own: write its caption right "
                          "after it" });
            return std::move(m_findings);
        }

    private:
        static std::string seconds(int frames)
        {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f s", frames / double(frames_per_second));
            return text;
        }

        void finish()
        {
            auto text = decode_utf8(m_caption);
            int needed = reading_frames(text);
            // At most one reading-time finding is made per line.
            bool reported = std::any_of(m_findings.begin(), m_findings.end(),
                [&](const Finding& f) { return f.line == m_line; });
            // Empty captions and the runs with no caption are never reported.
            if (!m_caption.empty() && m_frames < needed && !reported)
                m_findings.push_back({ FindingKind::ReadingTime, m_line,
                    "the caption \"" + m_caption + "\" stays " + seconds(m_frames) + "; its "
                        + std::to_string(read_characters(text)) + " characters need "
                        + seconds(needed) });
            m_frames = 0;
        }

        int m_line { 0 };
        std::string m_caption;
        int m_frames { 0 };
        std::map<int, int> m_early; // move line -> frames shown before its caption
        std::vector<Finding> m_findings;
    };

} // namespace

// Uses the same spacing and radius rules as the cartoon's own marks.
SwfShape board_mark_shape(MarkKind kind, int board_size, bool on_empty_point)
{
    int32_t spacing = grid_spacing(board_size);
    return mark_shape(kind, mark_radius(kind, board_size, spacing, on_empty_point));
}

int32_t board_spacing(int board_size)
{
    return grid_spacing(board_size);
}

std::string script_file_name(int lesson_index)
{
    char name[32];
    // The file name is 1-based and two digits: index 0 gives lesson01.txt.
    std::snprintf(name, sizeof name, "lesson%02d.txt", lesson_index + 1);
    return name;
}

CartoonMaker::CartoonMaker(std::string font_path, std::string scripts_folder)
    : m_font_path(std::move(font_path))
    , m_scripts_folder(std::move(scripts_folder))
{
}

std::optional<LessonMovie> CartoonMaker::make(const CatalogueLesson& lesson, std::string& error)
{
    auto script = load_script(m_scripts_folder + "/" + script_file_name(lesson.index), error);
    if (!script)
        return std::nullopt;
    // The lesson number the script declares must match its file's lesson.
    if (script->lesson_number != lesson.index + 1) {
        error = script->file + ": the script says lesson " + std::to_string(script->lesson_number)
            + " but is the file of lesson " + std::to_string(lesson.index + 1);
        return std::nullopt;
    }
    return make(lesson, *script, error);
}

std::optional<LessonMovie> CartoonMaker::make(
    const CatalogueLesson& lesson, const LessonScript& script, std::string& error)
{
    // The font is opened anew for each lesson.
    GlyphOutlines glyphs;
    if (!glyphs.open(m_font_path, error))
        return std::nullopt;
    LessonMovie result;
    // The outro's frames follow the last point's end.
    result.total_frames = lesson.highest_end_frame() + outro_frames;
    FramePlan plan;
    if (!plan_frames(lesson, script, result.total_frames, plan, error))
        return std::nullopt;

    // Every scene plays its beats once, stretched or squeezed to fill the frames it shows.
    std::map<const Scene*, std::vector<int>> beat_ends;
    // Only scenes that show at least one frame get beat ends. The room for beats leaves out the
    // scene's title frames.
    for (auto [scene, shown] : plan.shown) {
        SceneFit fit { scene->title, scene->line, scene->kind == SceneKind::Point,
            scene->scripted_frames(), plan.range[scene], shown - scene_title_frames, 0 };
        if (!fit_beats(*scene, fit.room, script.file, beat_ends[scene], fit.stretch, error))
            return std::nullopt;
        if (m_report)
            report_scene(m_report, script.file, fit);
        result.scenes.push_back(std::move(fit));
    }

    std::string compose_error;
    // compose_error is shared with the composer and checked after every frame.
    Composer composer(glyphs, compose_error);
    SwfMovie frames;
    DisplayList shown;
    StillRun still;
    CaptionWatch captions;
    // Holds keep passing the last beat's state, so the caption's held frames count toward its
    // reading time.
    const SceneState* held_state = nullptr; // what the frames that hold a picture still show
    std::map<int, std::string> labels;
    // Labels the first frame of each point kp0, kp1, ... in catalogue order.
    for (size_t i = 0; i < lesson.points.size(); ++i)
        labels[lesson.points[i].start_frame] = "kp" + std::to_string(i);
    for (int f = 0; f < result.total_frames; ++f) {
        auto at = static_cast<size_t>(f);
        DisplayList wanted;
        int line = 0; // the script line of the beat this frame shows
        switch (plan.kinds[at]) {
        case FramePlan::Kind::Hold:
            // A copy of what is on stage, so emit_difference writes nothing for this frame.
            wanted = shown;
            captions.frame(held_state, nullptr);
            break;
        case FramePlan::Kind::TitleCard:
            composer.title_card(wanted, lesson.title);
            captions.frame(held_state = nullptr, nullptr);
            break;
        case FramePlan::Kind::Outro:
            composer.outro(wanted);
            captions.frame(held_state = nullptr, nullptr);
            break;
        case FramePlan::Kind::Scene: {
            const Scene* scene = plan.scenes[at];
            int local = plan.local[at];
            // Each scene's first scene_title_frames shown frames display its title.
            if (local < scene_title_frames) {
                composer.scene_title(wanted, scene->title);
                captions.frame(held_state = nullptr, nullptr);
                break;
            }
            int beat_frame = local - scene_title_frames;
            const auto& ends = beat_ends[scene];
            size_t beat = 0;
            // Picks the first beat whose end lies past the frame, with the last beat taking any
            // rest. With ends 25, 50, 80, beat_frame 30 picks beat 1.
            while (beat + 1 < ends.size() && beat_frame >= ends[beat])
                ++beat;
            const Beat& shown_beat = scene->beats[beat];
            composer.scene_state(
                wanted, shown_beat.state, scene->title, beat_frame, shown_beat.line);
            line = shown_beat.line;
            captions.frame(held_state = &shown_beat.state, &shown_beat);
            break;
        }
        }
        if (composer.failed()) {
            error = script.file + ": " + compose_error;
            return std::nullopt;
        }
        if (auto label = labels.find(f); label != labels.end())
            frames.frame_label(label->second);
        emit_difference(frames, shown, wanted);
        // Frames 0 and 1 always start a new run. Otherwise an unchanged list lengthens the current
        // run.
        if (f > 1 && wanted == shown)
            ++still.frames;
        else
            still = { 1, f, line, line };
        still.last_line = line ? line : still.last_line;
        if (still.frames > result.longest_still.frames)
            result.longest_still = still;
        shown = std::move(wanted);
        // Playback stops on the first frame, with the title card, and on the last.
        if (f == 0 || f == result.total_frames - 1)
            frames.do_actions({ action::Stop });
        frames.show_frame();
    }

    result.findings = script.findings;
    for (auto more : { composer.findings(), captions.findings() })
        result.findings.insert(result.findings.end(), more.begin(), more.end());
    // The stable sort keeps findings of one line in the order they were collected.
    std::stable_sort(result.findings.begin(), result.findings.end(),
        [](const Finding& a, const Finding& b) { return a.line < b.line; });
    if (m_report) {
        for (const auto& finding : result.findings)
            std::fprintf(
                m_report, "%s:%d: %s\n", script.file.c_str(), finding.line, finding.what.c_str());
    }
    // In strict mode any finding fails the lesson. The error names the first finding and counts
    // the rest.
    if (m_strict && !result.findings.empty()) {
        const auto& first = result.findings.front();
        error = script.file + ":" + std::to_string(first.line) + ": " + first.what;
        if (result.findings.size() > 1)
            error += " (and " + std::to_string(result.findings.size() - 1)
                + " more: see lessongen --report)";
        return std::nullopt;
    }
    if (m_report) {
        const auto& run = result.longest_still;
        std::fprintf(m_report,
            "%s:%d: longest unchanged picture: %d frames (%.1f s) from frame %d, lines %d to %d: "
            "%s\n",
            script.file.c_str(), run.first_line, run.frames, run.frames / double(frames_per_second),
            run.first_frame, run.first_line, run.last_line,
            run.frames > longest_picture_frames ? "too long (at most 8 s)" : "ok");
    }
    SwfMovie movie;
    movie.file_attributes(0);
    movie.set_background(cream);
    // Definitions are collected while composing, so they are added to the movie only now, before
    // the frames that use them.
    for (const auto& [code, payload] : composer.definitions())
        movie.add_tag(code, payload);
    movie.append(frames);
    // 12 << 8 is 12 in 8.8 fixed point, the form in which SWF headers store the frame rate.
    result.file = movie.finish(Compression::Zlib, 8, stage, 12 << 8);
    return result;
}

} // namespace lessongen
