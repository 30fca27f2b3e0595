// Lesson titles read from the catalogue, and the sixteen thumbnail diagrams.
#include "Lessons.h"

#include <array>
#include <fstream>
#include <sstream>

namespace picgen {

namespace {

    constexpr std::string_view s_colon = "\xEF\xBC\x9A"; // U+FF1A full-width colon
    constexpr size_t s_largest_catalogue = 1 << 20;

    std::string chinese_number(int value)
    {
        static std::array<char const*, 11> const digits
            = { "零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十" };
        if (value < 0 || value > 99)
            return std::to_string(value);
        if (value <= 10)
            return digits[static_cast<size_t>(value)];
        std::string text = value >= 20 ? std::string(digits[static_cast<size_t>(value / 10)]) : "";
        text += digits[10];
        if (value % 10)
            text += digits[static_cast<size_t>(value % 10)];
        return text;
    }

    std::string decode_entities(std::string_view text)
    {
        static constexpr std::array<std::pair<std::string_view, char>, 5> entities
            = { { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' },
                { "&apos;", '\'' } } };
        std::string out;
        for (size_t at = 0; at < text.size();) {
            bool replaced = false;
            for (auto const& [name, value] : entities) {
                if (text.substr(at, name.size()) == name) {
                    out += value;
                    at += name.size();
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out += text[at++];
        }
        return out;
    }

    // The value of name="..." inside one start tag, if present.
    std::optional<std::string> attribute(std::string_view tag, std::string_view name)
    {
        for (size_t at = tag.find(name); at != std::string_view::npos;
             at = tag.find(name, at + 1)) {
            bool starts_word = at > 0
                && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n'
                    || tag[at - 1] == '\r');
            size_t equals = at + name.size();
            while (equals < tag.size() && (tag[equals] == ' ' || tag[equals] == '\t'))
                ++equals;
            if (!starts_word || equals >= tag.size() || tag[equals] != '=')
                continue;
            size_t quote = tag.find_first_of("\"'", equals + 1);
            if (quote == std::string_view::npos)
                return std::nullopt;
            size_t end = tag.find(tag[quote], quote + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            return decode_entities(tag.substr(quote + 1, end - quote - 1));
        }
        return std::nullopt;
    }

    std::optional<int> lesson_index(std::string const& text)
    {
        if (text.empty() || text.size() > 3)
            return std::nullopt;
        int value = 0;
        for (char c : text) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value >= s_lesson_count)
            return std::nullopt;
        return value;
    }

    bool fail(std::string* error, std::string const& reason)
    {
        if (error)
            *error = reason;
        return false;
    }

} // namespace

LessonTitle split_lesson_title(int index, std::string_view title)
{
    size_t colon = title.find(s_colon);
    if (colon == std::string_view::npos)
        return { "第" + chinese_number(index + 1) + "课", std::string(title) };
    return { std::string(title.substr(0, colon)),
        std::string(title.substr(colon + s_colon.size())) };
}

std::optional<std::vector<LessonTitle>> parse_lesson_titles(
    std::string_view xml, std::string* error)
{
    std::vector<LessonTitle> titles(s_lesson_count);
    std::vector<bool> seen(s_lesson_count, false);
    for (size_t at = xml.find("<Lesson"); at != std::string_view::npos;
         at = xml.find("<Lesson", at + 1)) {
        char after = at + 7 < xml.size() ? xml[at + 7] : '\0';
        if (after != ' ' && after != '\t' && after != '\r' && after != '\n' && after != '>')
            continue; // <LessonSet> or another element
        size_t end = xml.find('>', at);
        if (end == std::string_view::npos)
            break;
        std::string_view tag = xml.substr(at, end - at);
        auto index_text = attribute(tag, "index");
        auto title = attribute(tag, "title");
        auto index = index_text ? lesson_index(*index_text) : std::nullopt;
        if (!index || !title)
            continue;
        titles[static_cast<size_t>(*index)] = split_lesson_title(*index, *title);
        seen[static_cast<size_t>(*index)] = true;
    }
    for (int index = 0; index < s_lesson_count; ++index) {
        if (!seen[static_cast<size_t>(index)]) {
            fail(error, "the catalogue has no lesson " + std::to_string(index));
            return std::nullopt;
        }
    }
    return titles;
}

std::optional<std::vector<LessonTitle>> read_lesson_titles(
    std::filesystem::path const& catalogue, std::string* error)
{
    std::ifstream file(catalogue, std::ios::binary);
    if (!file) {
        fail(error, "cannot open " + catalogue.string());
        return std::nullopt;
    }
    std::string text(s_largest_catalogue + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > s_largest_catalogue) {
        fail(error, catalogue.string() + " is too large for a catalogue");
        return std::nullopt;
    }
    return parse_lesson_titles(text, error);
}

Diagram lesson_diagram(int index)
{
    static std::array<Diagram, s_lesson_count> const diagrams = { {
        // 0: the board, its star points and a few stones.
        { { ".........", ".........", "..+.X.+..", "......O..", "....+....", "..X......",
              "..+..O+..", ".........", "........." },
            EdgeAll, {} },
        // 1: a stone's four liberties in the centre, two in the corner.
        { { ".........", ".........", "..+...+..", "....t....", "...tXt...", "....t....",
              "..+...+..", "t........", "Xt......." },
            EdgeAll, {} },
        // 2: a solid connection, and a cross-cut.
        { { ".........", ".........", "..XX..+..", "...X.....", "....+....", ".....XO..",
              "..+..OX..", ".........", "........." },
            EdgeAll, {} },
        // 3: an eye (forbidden to White) and a forbidden point for Black in White's corner.
        { { ".........", ".XXX.....", ".XcX..+..", ".XXX.....", "....+....", ".........",
              "..+...+..", "........O", ".......Ox" },
            EdgeAll, {} },
        // 4: a ko; White may not take back at once.
        { { ".........", ".........", "..+...+..", "....XO...", "...XxXO..", "....XO...",
              "..+...+..", ".........", "........." },
            EdgeAll, { { 5, 4, "1" } } },
        // 5: a ladder running towards the lower right.
        { { ".XX......", "XOOX.....", ".XOOX.+..", "..XOOX...", "...Xt....", ".........",
              "..+...+..", ".........", "........." },
            EdgeAll,
            { { 1, 2, "1" }, { 2, 1, "2" }, { 3, 1, "3" }, { 2, 2, "4" }, { 2, 3, "5" },
                { 3, 2, "6" }, { 4, 2, "7" }, { 3, 3, "8" }, { 3, 4, "9" }, { 4, 3, "10" },
                { 5, 3, "11" } } },
        // 6: a snapback at the edge: White takes 1, and Black takes back five stones at 1.
        { { "..+...+", ".......", "....+..", ".......", "XXXX..+", "OOOX...", ".XOX..." },
            EdgeLeft | EdgeBottom, { { 1, 6, "1" } } },
        // 7: a squeeze: Black throws in at 1, White takes at 2, Black ataris at 3; connecting at 1
        // leaves White one clumped group with a single liberty (the triangle).
        { { ".........", ".........", "..XXXX+..", ".XtOOOX..", "..XOXOX..", "...XwX...",
              "..+.b.+..", ".........", "........." },
            EdgeAll, { { 4, 4, "1" }, { 4, 5, "2" }, { 4, 6, "3" } } },
        // 8: a capturing race, three liberties each.
        { { ".XOtX..", ".XOtX..", ".XOtX.+", "OOXXX..", ".OO.+..", ".......", "......." },
            EdgeLeft | EdgeTop, {} },
        // 9: a group with two true eyes lives inside White's ring.
        { { ".........", ".OOOOOOO.", ".OXXXXXO.", ".OXcXcXO.", ".OXXXXXO.", ".OOOOOOO.",
              "..+...+..", ".........", "........." },
            EdgeAll, {} },
        // 10: straight three on the edge and bent three in the corner, vital points marked.
        { { "O.v.OX...", "OOOOOX...", "XXXXXX+..", ".........", "....+....", "......XXX",
              "..+..XOOO", ".....XOO.", ".....XO.v" },
            EdgeAll, {} },
        // 11: a rectangular six in the corner and a group on the second line.
        { { "...XO....", "...XO....", "XXXXO.+..", "OOOOO....", "....+....", ".........",
              "OOOOOOOOO", "OXXXXXXXO", "........." },
            EdgeAll, {} },
        // 12: ways to move, seen close up: extend, diagonal, jump, knight's move, and a hane.
        { { ".......", ".......", "....bO.", ".bb..X.", ".bb....", ".X.....", "......." }, 0,
            { { 1, 4, "长" }, { 2, 4, "尖" }, { 1, 3, "跳" }, { 2, 3, "飞" }, { 4, 2, "扳" } } },
        // 13: four points walled in the corner, on the side and in the centre.
        { { "ssX.XssX.", "ssX.XssX.", "XX...XX..", ".........", "...XX....", "..XssX...",
              "..XssX...", "...XX....", "........." },
            EdgeAll, {} },
        // 14: standing two, extending three along the bottom side.
        { { ".........", ".........", ".........", ".........", ".........", ".X.....+.",
              ".XtttX...", ".........", "........." },
            EdgeBottom, {} },
        // 15: the upper right corner: Black's star point, White's approach, Black's answer.
        { { ".........", ".........", "...O.....", ".....X...", ".........", "......X..",
              ".........", ".........", "........." },
            EdgeTop | EdgeRight, { { 3, 2, "1" }, { 6, 5, "2" } } },
    } };
    if (index < 0 || index >= s_lesson_count)
        return { { ".........", ".........", ".........", ".........", ".........", ".........",
                     ".........", ".........", "........." },
            EdgeAll, {} };
    return diagrams[static_cast<size_t>(index)];
}

} // namespace picgen
