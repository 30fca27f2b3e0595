// Caption text: where lines may break, how they break, what a child has to read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lessongen {

bool is_closing_punctuation(char32_t c);
bool is_opening_punctuation(char32_t c);

// One character of a text line: its glyph shape (0 for none, e.g. a space), its advance, and
// whether a line may break before it.
struct LaidGlyph {
    char32_t code { 0 };
    uint16_t character { 0 };
    int32_t advance { 0 };
    bool break_before { true };
    bool may_break_before { true }; // the punctuation rules alone: the fallback
};

// Terms of the course that a line break must not split (besides 《titles》 and runs of digits
// and Latin letters).
const std::vector<std::u32string>& whole_words();

// Sets `break_before` on every glyph: not inside a 《title》, a whole word or a run of digits and
// letters, not before a closing mark and not after an opening mark. '|' glyphs (explicit breaks)
// are skipped: a word split by one is still recognised.
void mark_break_points(std::vector<LaidGlyph>& glyphs);

// Breaks text into lines no wider than `width`: at '|', and where the next character would not
// fit, at the last point before it where a line may break. Where there is none, a word or a title
// is split at the last point the punctuation rules allow; where there is not even that, the line
// stays too wide (and the text is refused).
// A line that an automatic break would leave with a single character takes one more word from
// the line above.
std::vector<std::vector<LaidGlyph>> break_lines(
    const std::vector<LaidGlyph>& glyphs, int32_t width);

// What is wrong with the lines of a text of two or more lines: a title or a whole word split, a
// line that starts with a closing mark or ends with an opening one, a character alone on a line.
std::vector<std::string> judge_line_breaks(const std::vector<std::vector<LaidGlyph>>& lines);

// The characters a child reads: Chinese characters, kana, digits and Latin letters; punctuation,
// spaces and '|' do not count.
bool is_read_character(char32_t c);
int read_characters(const std::u32string& text);

// A caption stays at least this long per character read.
constexpr int reading_tenths_per_character = 3;
// The frames (at 12 fps) a caption needs to be read.
int reading_frames(const std::u32string& caption);

std::string encode_utf8(const std::u32string& text);

} // namespace lessongen
