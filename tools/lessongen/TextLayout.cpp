// Caption text: where lines may break, how they break, what a child has to read.
#include "TextLayout.h"

#include "Script.h"

#include <algorithm>

namespace lessongen {

namespace {

    // The text without its '|' breaks, and for each of its characters the glyph it came from.
    std::u32string plain_text(const std::vector<LaidGlyph>& glyphs, std::vector<size_t>& from)
    {
        // `from` is appended to, so text[k] came from glyphs[from[k]]. Dropping the '|' glyphs
        // lets a word split by an explicit break still match in spans_inside.
        std::u32string text;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphs[i].code == U'|')
                continue;
            text += glyphs[i].code;
            from.push_back(i);
        }
        return text;
    }

    bool is_ascii_word_character(char32_t c)
    {
        return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }

    // For each character of `text`: the span (title, word, number) that a break before it would
    // split, as [first, last] character positions; {0, 0} when none.
    std::vector<std::pair<size_t, size_t>> spans_inside(const std::u32string& text)
    {
        // Each position records the span it lies strictly inside. A break before a span's first
        // character does not split it, so cover starts at first + 1. Where spans overlap, the
        // longer one is kept. For 《围棋》 at positions 0 to 3, positions 1, 2 and 3 get {0, 3}.
        std::vector<std::pair<size_t, size_t>> inside(text.size(), { 0, 0 });
        auto cover = [&](size_t first, size_t last) {
            for (size_t k = first + 1; k <= last && k < text.size(); ++k) {
                if (inside[k].second == 0 || inside[k].second - inside[k].first < last - first)
                    inside[k] = { first, last };
            }
        };
        // A 《 with no 》 after it covers nothing.
        for (size_t open = text.find(U'《'); open != std::u32string::npos;
             open = text.find(U'《', open + 1)) {
            auto close = text.find(U'》', open);
            if (close != std::u32string::npos)
                cover(open, close);
        }
        // Every occurrence is found, overlapping ones included, because each search resumes one
        // character after the last match.
        for (const auto& word : whole_words()) {
            for (auto at = text.find(word); at != std::u32string::npos;
                 at = text.find(word, at + 1))
                cover(at, at + word.size() - 1);
        }
        // Runs of two or more ASCII letters and digits are covered. k jumps to the end of each
        // run, or moves one step when no run starts at k.
        for (size_t k = 0; k < text.size();) {
            size_t end = k;
            while (end < text.size() && is_ascii_word_character(text[end]))
                ++end;
            if (end > k + 1)
                cover(k, end - 1);
            k = std::max(end, k + 1);
        }
        return inside;
    }

    int32_t line_width(const std::vector<LaidGlyph>& line)
    {
        int32_t width = 0;
        for (const auto& glyph : line)
            width += glyph.advance;
        return width;
    }

    std::u32string line_text(const std::vector<LaidGlyph>& line)
    {
        std::u32string text;
        for (const auto& glyph : line)
            text += glyph.code;
        return text;
    }

    int read_characters(const std::vector<LaidGlyph>& line)
    {
        return static_cast<int>(std::count_if(line.begin(), line.end(),
            [](const LaidGlyph& glyph) { return is_read_character(glyph.code); }));
    }

    // How many glyphs of `line` stay on it when `next` does not fit: the last break allowed by
    // `rule`, before `next` or inside the line; 0 when there is none.
    size_t last_break(
        const std::vector<LaidGlyph>& line, const LaidGlyph& next, bool LaidGlyph::*rule)
    {
        // When `next` itself may start a line, the whole line stays and only `next` moves down.
        // Otherwise the search goes back to the last glyph of the line that may start a line. It
        // stops before index 0, so a line is never left empty. For a 5-glyph line whose only
        // allowed break is before index 3, keep is 3: glyphs 0 to 2 stay, and 3 to 4 move down
        // with `next`.
        if (next.*rule)
            return line.size();
        size_t keep = line.size() - 1;
        while (keep > 0 && !(line[keep].*rule))
            --keep;
        return keep;
    }

    // A line left with one character by an automatic break takes one more word from the line
    // above, when that one keeps two characters or more and the line still fits.
    void avoid_single_character(
        std::vector<LaidGlyph>& above, std::vector<LaidGlyph>& line, int32_t width)
    {
        if (read_characters(line) != 1)
            return;
        // Only the last break point inside `above`, at index 1 or later, is tried. If moving that
        // word would leave `above` with fewer than two read characters, or would make the line too
        // wide, nothing changes. When `above` ends in a two-character word and `line` holds one
        // character, the word moves down and `line` gets three.
        for (size_t keep = above.size(); keep-- > 1;) {
            if (!above[keep].break_before)
                continue;
            std::vector<LaidGlyph> head(above.begin(), above.begin() + static_cast<long>(keep));
            std::vector<LaidGlyph> moved(above.begin() + static_cast<long>(keep), above.end());
            if (read_characters(head) < 2 || line_width(moved) + line_width(line) > width)
                return;
            line.insert(line.begin(), moved.begin(), moved.end());
            above = std::move(head);
            return;
        }
    }

} // namespace

bool is_closing_punctuation(char32_t c)
{
    // Marks that may not start a line, in both full-width and ASCII forms.
    static const std::u32string closing = U"，。！？、：；）》」”’.,!?:;)";
    return closing.find(c) != std::u32string::npos;
}

bool is_opening_punctuation(char32_t c)
{
    // Marks that may not end a line.
    static const std::u32string opening = U"（《「“‘(";
    return opening.find(c) != std::u32string::npos;
}

const std::vector<std::u32string>& whole_words()
{
    static const std::vector<std::u32string> words { U"一口气", U"打吃", U"提子", U"双活", U"眼位",
        U"真眼", U"假眼", U"对杀", U"打劫", U"劫材", U"征子", U"枷吃", U"倒扑", U"接不归",
        U"禁入点", U"虎口", U"死活", U"做眼", U"破眼", U"直三", U"弯三", U"直四", U"弯四", U"方四",
        U"刀把五", U"梅花五", U"葡萄六", U"先手", U"后手", U"贴目", U"小朋友", U"围棋", U"棋子",
        U"棋盘", U"黑棋", U"白棋", U"天元", U"星位" };
    return words;
}

void mark_break_points(std::vector<LaidGlyph>& glyphs)
{
    std::vector<size_t> from;
    auto text = plain_text(glyphs, from);
    auto inside = spans_inside(text);
    for (size_t k = 0; k < text.size(); ++k) {
        auto& glyph = glyphs[from[k]];
        // may_break_before follows only the punctuation rules, while break_before also forbids
        // breaks inside spans. A break is refused before a closing mark and right after an opening
        // mark, so in （黑棋） none is allowed before 黑 or before ）.
        glyph.may_break_before
            = !is_closing_punctuation(text[k]) && !(k > 0 && is_opening_punctuation(text[k - 1]));
        glyph.break_before = glyph.may_break_before && inside[k].second == 0;
    }
}

std::vector<std::vector<LaidGlyph>> break_lines(const std::vector<LaidGlyph>& glyphs, int32_t width)
{
    // lines and automatic always have the same length. The first line never counts as starting at
    // an automatic break.
    std::vector<std::vector<LaidGlyph>> lines(1);
    std::vector<bool> automatic { false }; // the line starts at an automatic break
    int32_t pen = 0;
    for (const auto& glyph : glyphs) {
        if (glyph.code == U'|') {
            lines.emplace_back();
            automatic.push_back(false);
            pen = 0;
            continue;
        }
        auto& line = lines.back();
        // An empty line always takes the glyph, even one wider than `width`. Breaks that respect
        // whole words are tried first, then those allowed by punctuation alone. When neither gives
        // a break, no line is started and the glyph stays on the too-wide line.
        if (pen + glyph.advance > width && !line.empty()) {
            size_t keep = last_break(line, glyph, &LaidGlyph::break_before);
            if (keep == 0)
                keep = last_break(line, glyph, &LaidGlyph::may_break_before);
            if (keep > 0) {
                std::vector<LaidGlyph> carried(line.begin() + static_cast<long>(keep), line.end());
                line.resize(keep);
                // The new line's pen starts at the width of the glyphs carried down, and the
                // current glyph is added to it below.
                pen = line_width(carried);
                lines.push_back(std::move(carried));
                automatic.push_back(true);
            }
        }
        lines.back().push_back(glyph);
        pen += glyph.advance;
    }
    // Only the last line of each paragraph is checked for a lone character, and only when it began
    // at an automatic break. A paragraph ends at a '|' line or at the end of the text.
    for (size_t i = 1; i < lines.size(); ++i) {
        bool last_of_paragraph = i + 1 == lines.size() || !automatic[i + 1];
        if (automatic[i] && last_of_paragraph)
            avoid_single_character(lines[i - 1], lines[i], width);
    }
    return lines;
}

std::vector<std::string> judge_line_breaks(const std::vector<std::vector<LaidGlyph>>& lines)
{
    std::vector<std::string> problems;
    if (lines.size() < 2)
        return problems;
    // The lines are joined so that spans can be found across line ends. starts holds the position
    // in the joined text where each break falls.
    std::vector<LaidGlyph> all;
    std::vector<size_t> starts; // where each line after the first starts in `all`
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            starts.push_back(all.size());
        all.insert(all.end(), lines[i].begin(), lines[i].end());
        if (read_characters(lines[i]) == 1)
            problems.push_back(
                "\"" + encode_utf8(line_text(lines[i])) + "\" stands alone on a line");
    }
    auto text = line_text(all);
    auto inside = spans_inside(text);
    for (size_t start : starts) {
        // An empty first line gives a start of 0, and trailing empty lines give starts at the end
        // of the text. In neither case are there characters on both sides of the break to check.
        if (start == 0 || start >= text.size())
            continue;
        // At most one problem is reported per break, in this order of priority.
        if (auto [first, last] = inside[start]; last != 0)
            problems.push_back("a line break splits \""
                + encode_utf8(text.substr(first, last - first + 1)) + "\"");
        else if (is_closing_punctuation(text[start]))
            problems.push_back("a line starts with \"" + encode_utf8(text.substr(start, 1)) + "\"");
        else if (is_opening_punctuation(text[start - 1]))
            problems.push_back(
                "a line ends with \"" + encode_utf8(text.substr(start - 1, 1)) + "\"");
    }
    return problems;
}

bool is_read_character(char32_t c)
{
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) // Chinese characters
        || (c >= 0x3041 && c <= 0x30FF) // kana
        || is_ascii_word_character(c) || (c >= 0xFF10 && c <= 0xFF19) // full-width digits
        || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

int read_characters(const std::u32string& text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), is_read_character));
}

int reading_frames(const std::u32string& caption)
{
    // Rounds up to whole frames. Seven read characters need 21 tenths of a second, and at 12
    // frames per second (21 × 12 + 9) / 10 = 26 frames.
    int tenths = read_characters(caption) * reading_tenths_per_character;
    return (tenths * frames_per_second + 9) / 10;
}

std::string encode_utf8(const std::u32string& text)
{
    std::string out;
    // Code points below 0x80, 0x800 and 0x10000 take one, two and three bytes, and the rest take
    // four. Each continuation byte carries 6 bits. U+56F4 becomes E5 9B B4.
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace lessongen
