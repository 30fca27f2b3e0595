// Caption text: line breaks that keep words and titles whole, the rules they are judged by, and
// the time a caption needs to be read.
#include "TextLayout.h"

#include "GlyphOutlines.h"
#include "Script.h"

#include <gtest/gtest.h>

using namespace lessongen;

namespace {

// Lays the text out with every character 10 units wide in lines of `width` characters; returns
// the lines joined by '/' and the problems found, each in brackets.
std::string lay_out(const std::string& text, int width)
{
    std::vector<LaidGlyph> glyphs;
    for (char32_t c : decode_utf8(text))
        glyphs.push_back({ c, 1, c == U'|' ? 0 : 10, true, true });
    mark_break_points(glyphs);
    auto lines = break_lines(glyphs, width * 10);
    std::string out;
    for (const auto& line : lines) {
        std::u32string codes;
        for (const auto& glyph : line)
            codes += glyph.code;
        out += (out.empty() ? "" : "/") + encode_utf8(codes);
    }
    for (const auto& problem : judge_line_breaks(lines))
        out += " [" + problem + "]";
    return out;
}

} // namespace

TEST(TextLayout, LinesBreakBetweenWordsAndAreJudged)
{
    struct Case {
        const char* text;
        int width;
        const char* laid_out;
    };
    const Case cases[] = {
        // Automatic breaks keep a word of the course whole, and leave no character alone.
        { "我们来学打吃", 5, "我们来学/打吃" },
        { "一口气真长", 4, "一口气/真长" },
        { "黑棋只剩一口气了。", 8, "黑棋只剩/一口气了。" },
        { "白棋下在d4和q16", 6, "白棋下在d4/和q16" },
        { "小朋友们好！|今天学围棋。", 20, "小朋友们好！/今天学围棋。" },
        // Where nothing better fits, the break is made and reported.
        { "黑棋只剩一口气了。", 4, "黑棋只剩/一口气/了。 [\"了。\" stands alone on a line]" },
        { "《棋盘歌》很好听", 4, "《棋盘/歌》很/好听 [a line break splits \"《棋盘歌》\"]" },
        // Explicit breaks are the author's: they are only judged.
        { "一口|气", 9,
            "一口/气 [\"气\" stands alone on a line] [a line break splits \"一口气\"]" },
        { "扑！|黑棋送一个子进去。", 20,
            "扑！/黑棋送一个子进去。 [\"扑！\" stands alone on a line]" },
        { "你好|，世界", 9, "你好/，世界 [a line starts with \"，\"]" },
        { "“|你好”", 9, "“/你好” [a line ends with \"“\"]" },
        // Marks that may not start a line and do not fit: the line stays too wide.
        { "气，，，，，，", 3, "气，，，，，，" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lay_out(c.text, c.width), c.laid_out) << c.text;
}

TEST(TextLayout, ReadingTimeCountsCharactersNotPunctuation)
{
    struct Case {
        const char* caption;
        int characters;
        int frames; // 0.3 s each at 12 frames a second, rounded up
    };
    const Case cases[] = {
        { "黑棋，白棋。", 4, 15 },
        { "“立”！", 1, 4 },
        { "d4 是星位|（四四）", 7, 26 },
        { "！？……", 0, 0 },
    };
    for (const auto& c : cases) {
        auto text = decode_utf8(c.caption);
        EXPECT_EQ(read_characters(text), c.characters) << c.caption;
        EXPECT_EQ(reading_frames(text), c.frames) << c.caption;
    }
}
