// The real lesson scripts against the real catalogue: every cartoon builds and keeps the contract.
#include "Cartoon.h"
#include "Catalogue.h"
#include "GlyphOutlines.h"
#include "SwfMovie.h"
#include "SwfSummary.h"

#include <gtest/gtest.h>

#include <set>

using namespace lessongen;

namespace {

// Reads the catalogue once for all the tests. A failed read counts as a test failure and leaves an
// empty catalogue, so later loops have nothing to check.
const Catalogue& catalogue()
{
    static const Catalogue s_catalogue = [] {
        std::string error;
        auto read = read_catalogue(LESSONGEN_CATALOGUE, error);
        EXPECT_TRUE(read) << error;
        return read.value_or(Catalogue {});
    }();
    return s_catalogue;
}

// Two points that meet at frame 600 with no gap, so the script under test is the only variable.
CatalogueLesson small_lesson()
{
    return { 0, "第一课", { { "气", 0, 600 }, { "吃子", 600, 1200 } } };
}

} // namespace

TEST(Lessons, EveryScriptBuildsAMovieThatPassesItsSelfCheck)
{
    ASSERT_EQ(catalogue().lessons.size(), 16u);
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    for (const auto& lesson : catalogue().lessons) {
        std::string error;
        auto movie = maker.make(lesson, error);
        ASSERT_TRUE(movie) << error;
        auto summary = summarize_swf(movie->file, error);
        ASSERT_TRUE(summary) << error;
        SCOPED_TRACE(lesson_file_stem(lesson.index));
        // "CWS" marks a zlib-compressed SWF. The stage is 16000 x 12000 twips, which is 800 x 600
        // pixels at 20 twips a pixel. The frame rate is 8.8 fixed point, so 12 << 8 means 12
        // frames a second.
        EXPECT_EQ(std::string(summary->signature, 3), "CWS");
        EXPECT_EQ(summary->version, 8);
        EXPECT_EQ(summary->stage.x_max, 16000);
        EXPECT_EQ(summary->stage.y_max, 12000);
        EXPECT_EQ(summary->frame_rate_8_8, 12 << 8);
        // The header runs to the latest end frame of any point plus outro_frames; in the nested
        // test below, that gives 1200 + outro_frames = 1236.
        EXPECT_EQ(summary->header_frames, lesson.highest_end_frame() + outro_frames);
        std::vector<int> ends;
        for (size_t i = 0; i < lesson.points.size(); ++i) {
            ends.push_back(lesson.points[i].end_frame);
            EXPECT_LE(lesson.points[i].end_frame, summary->header_frames - 1);
            // Label "kp" + i sits on the start frame of point i.
            EXPECT_EQ(summary->labels.at("kp" + std::to_string(i)),
                static_cast<uint32_t>(lesson.points[i].start_frame));
        }
        EXPECT_EQ(check_lesson_movie(*summary, ends, movie->total_frames), "");
        // Only the first and last frames stop, only frame 0 has a button, and no frame carries a
        // play action.
        EXPECT_EQ(
            summary->frames_with_stop, (std::set<uint32_t> { 0, summary->header_frames - 1u }));
        EXPECT_EQ(summary->frames_with_button, std::set<uint32_t> { 0 });
        EXPECT_TRUE(summary->frames_with_play.empty());
        EXPECT_LT(movie->file.size(), 200'000u);
    }
}

TEST(Lessons, EveryLessonPlaysEveryBeatOnceWithinTheLimits)
{
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    for (size_t index = 0; index < catalogue().lessons.size(); ++index) {
        std::string error;
        auto movie = maker.make(catalogue().lessons[index], error);
        ASSERT_TRUE(movie) << error;
        SCOPED_TRACE(script_file_name(static_cast<int>(index)));
        for (const auto& fit : movie->scenes) {
            // Beats played once and stretched at most 1.3 times: no scene repeats itself.
            EXPECT_LE(fit.stretch, longest_stretch)
                << "line " << fit.line << ", " << fit.title << ": scripted " << fit.scripted
                << " frames for " << fit.room;
        }
        EXPECT_LE(movie->longest_still.frames, longest_picture_frames)
            << "the picture from frame " << movie->longest_still.first_frame << " (lines "
            << movie->longest_still.first_line << " to " << movie->longest_still.last_line
            << ") stays " << movie->longest_still.frames << " frames";
    }
}

// The presentation rules every lesson keeps (the build runs `lessongen --strict`, which refuses any
// finding; this names the rule a finding breaks).
struct PresentationRule {
    FindingKind kind;
    const char* name;
};
// Pairs each finding kind with the rule it breaks, so a failure message names the rule as well as
// the line.
const PresentationRule presentation_rules[] = {
    { FindingKind::LateCaption, "a move shows with its own caption" },
    { FindingKind::ReadingTime, "a caption stays 0.3 s a character" },
    { FindingKind::LineBreak, "line breaks keep words and titles whole, no character alone" },
    { FindingKind::MoveNumbers, "move numbers run without gaps" },
    { FindingKind::AnswerShown, "a problem does not show its answer while it is asked" },
};

TEST(Lessons, WordsAndPicturesKeepThePresentationRules)
{
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    for (size_t index = 0; index < catalogue().lessons.size(); ++index) {
        std::string error;
        auto movie = maker.make(catalogue().lessons[index], error);
        ASSERT_TRUE(movie) << error;
        for (const auto& rule : presentation_rules) {
            for (const auto& finding : movie->findings) {
                // Any finding at all fails the test; the rule name only explains the failure.
                EXPECT_NE(finding.kind, rule.kind)
                    << script_file_name(static_cast<int>(index)) << ":" << finding.line << ": "
                    << finding.what << " (" << rule.name << ")";
            }
        }
    }
}

TEST(Lessons, PresentationFindingsAreReportedAndStrictRefusesThem)
{
    // Line 4 leaves "先" alone on a line, line 9 stays 1 s for 15 characters, line 10 hides
    // move number 2, the move of line 13 waits a second for its caption of line 15.
    const std::string text = "lesson 1\npoint 气\nboard 9\nsay 黑棋|先\nwait 2\n"
                             "setup B e5 f5 g5\nnumbers e5 f5 g5\nwait 1\n"
                             "say 这是一句很长很长很长很长的话。\nmark triangle f5\nwait 1\n"
                             "say 好\nwait 1\nplay B d4\nwait 1\nsay 黑棋下在这里。\nwait 3\n";
    std::string error;
    auto script = parse_script(text, "t.txt", error);
    ASSERT_TRUE(script) << error;
    // One point whose range leaves 150 frames after frame 0 and the title card.
    CatalogueLesson lesson { 0, "第一课", { { "气", 0, 1 + scene_title_frames + 150 } } };
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    auto movie = maker.make(lesson, *script, error);
    ASSERT_TRUE(movie) << error;
    std::set<std::pair<FindingKind, int>> found;
    for (const auto& finding : movie->findings)
        found.insert({ finding.kind, finding.line });
    EXPECT_TRUE(found.contains({ FindingKind::LineBreak, 4 }));
    EXPECT_TRUE(found.contains({ FindingKind::ReadingTime, 9 }));
    EXPECT_TRUE(found.contains({ FindingKind::MoveNumbers, 11 }));
    EXPECT_TRUE(found.contains({ FindingKind::LateCaption, 14 }));
    EXPECT_FALSE(found.contains({ FindingKind::ReadingTime, 16 }));
    // In strict mode the first finding becomes a failed make, with an error that starts with the
    // file and line.
    maker.set_strict(true);
    EXPECT_FALSE(maker.make(lesson, *script, error));
    // rfind from position 0 returns 0 only when the error starts with this text, so this is a
    // prefix check; the same check is used below.
    EXPECT_EQ(error.rfind("t.txt:4: \"黑棋|先\": \"先\" stands alone on a line (and ", 0), 0u)
        << error;
}

TEST(Lessons, MarksReadAtThePlayersSize)
{
    // SWF coordinates are in twips, 20 to a pixel, so 14 px is 280 twips.
    constexpr int32_t px = 20;
    // Marks on an empty point of the 19 x 19 board measure 14 px or more, and stay inside it.
    for (auto kind : { MarkKind::Triangle, MarkKind::Cross, MarkKind::Circle, MarkKind::BlackArea,
             MarkKind::WhiteArea }) {
        auto bounds = board_mark_shape(kind, 19, true).bounds();
        auto across = std::max(bounds.x_max - bounds.x_min, bounds.y_max - bounds.y_min);
        EXPECT_GE(across, 14 * px) << static_cast<int>(kind);
        EXPECT_LE(across, board_spacing(19)) << static_cast<int>(kind);
    }
    // A number on an empty point stands on a wood-coloured disc wider than its digits' height
    // (about half the spacing), which keeps the grid lines out of it.
    for (int size : { 9, 13, 19 }) {
        auto disc = board_mark_shape(MarkKind::Number, size, true).bounds();
        // On every board size the disc must be at least 80% of the grid spacing.
        EXPECT_GE(disc.x_max - disc.x_min, board_spacing(size) * 8 / 10) << size;
    }
}

TEST(Lessons, StretchAndStillPicturesAreMeasured)
{
    // 6 s of script in a range that leaves 15 s for it: stretched 2.5 times, and its one
    // picture stays far longer than 8 s.
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    // At 12 frames a second, wait 6 is 72 frames. The range is 196 - 1 = 195. The second case's
    // 135-frame range, which leaves 120, makes scene_title_frames 15, so the room here is 180 and
    // the stretch is 180 / 72 = 2.5.
    CatalogueLesson lesson { 0, "第一课", { { "气", 0, 196 } } };
    std::string error;
    auto script = parse_script("lesson 1\npoint 气\nboard 9\nwait 6\n", "t.txt", error);
    ASSERT_TRUE(script) << error;
    auto movie = maker.make(lesson, *script, error);
    ASSERT_TRUE(movie) << error;
    ASSERT_EQ(movie->scenes.size(), 1u);
    const auto& fit = movie->scenes[0];
    EXPECT_EQ(fit.scripted, 72);
    EXPECT_EQ(fit.range, 195); // all but the title card's frame 0
    EXPECT_EQ(fit.room, 195 - scene_title_frames);
    EXPECT_DOUBLE_EQ(fit.stretch, (195.0 - scene_title_frames) / 72);
    // The board, then its final picture held past the end frame.
    EXPECT_EQ(movie->longest_still.first_frame, 1 + scene_title_frames);
    EXPECT_EQ(movie->longest_still.frames, 195 - scene_title_frames + final_picture_frames);
    EXPECT_EQ(movie->longest_still.first_line, 4);
    EXPECT_EQ(movie->longest_still.last_line, 4);

    // With a beat before it, the last beat is cut to 83 frames, so that with the final picture's
    // 13 frames it stays 8 s; the first beat takes the rest of the room.
    script = parse_script("lesson 1\npoint 气\nboard 9\nwait 1\nsay 气\nwait 6\n", "t.txt", error);
    ASSERT_TRUE(script) << error;
    lesson.points[0].end_frame = 136; // room for the beats: 120 frames
    movie = maker.make(lesson, *script, error);
    ASSERT_TRUE(movie) << error;
    // The last beat's 83 frames plus the final picture's 13 make 96 frames, which is 8 s. The
    // first beat, scripted as 12 frames, fills the other 37.
    EXPECT_DOUBLE_EQ(movie->scenes[0].stretch, (120.0 - 83) / 12);
    EXPECT_EQ(movie->longest_still.frames, longest_picture_frames);
    EXPECT_EQ(movie->longest_still.first_line, 6);
}

TEST(Lessons, OutputIsDeterministic)
{
    // Two separate makers must produce identical bytes, so nothing that differs between runs may
    // reach the file.
    CartoonMaker first(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    CartoonMaker second(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    for (const auto& lesson : catalogue().lessons) {
        std::string error;
        auto a = first.make(lesson, error);
        auto b = second.make(lesson, error);
        ASSERT_TRUE(a && b) << error;
        EXPECT_EQ(a->file, b->file) << lesson.title;
    }
}

TEST(Lessons, ScriptsMustCoverTheCatalogueExactly)
{
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    auto parse = [](const std::string& text) {
        std::string error;
        auto script = parse_script(text, "test.txt", error);
        EXPECT_TRUE(script) << error;
        return script.value_or(LessonScript {});
    };
    struct Case {
        std::string script;
        std::string error;
    };
    // Each case breaks one coverage rule: a catalogue point with no scene, a scene for a point the
    // lesson lacks, a gap scene with no gap to fill, and a 200 s scene of 2400 frames in a
    // 600-frame range.
    const Case cases[] = {
        { "lesson 1\npoint 气\nwait 3\n", "test.txt: knowledge point \"吃子\" has no scene" },
        { "lesson 1\npoint 气\nwait 3\npoint 吃子\nwait 3\npoint 打劫\nwait 1\n",
            "test.txt:6: no knowledge point of lesson 0 is titled \"打劫\"" },
        { "lesson 1\npoint 气\nwait 3\npoint 吃子\nwait 3\ngap 练一练\nwait 1\n",
            "test.txt:6: there are more `gap` scenes than gaps" },
        { "lesson 1\npoint 气\nwait 200\npoint 吃子\nwait 3\n",
            "test.txt:2: scene \"气\" scripts 2400 frames" },
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(maker.make(small_lesson(), parse(c.script), error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
    }
    std::string error;
    // Frames 600 to 900 belong to no point, so the script must add a gap scene for them; the same
    // script with one is accepted.
    CatalogueLesson gapped { 0, "第一课", { { "气", 0, 600 }, { "吃子", 900, 1200 } } };
    EXPECT_FALSE(
        maker.make(gapped, parse("lesson 1\npoint 气\nwait 3\npoint 吃子\nwait 3\n"), error));
    EXPECT_NE(error.find("add a `gap` scene"), std::string::npos) << error;
    EXPECT_TRUE(maker.make(
        gapped, parse("lesson 1\npoint 气\nwait 3\npoint 吃子\nwait 3\ngap 复习\nwait 2\n"), error))
        << error;
}

TEST(Lessons, NestedPointsResumeTheOuterSceneAndStartAtTheirOwnFrames)
{
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    // The second point lies inside the first, 480 to 840 within 0 to 1200. Its label still lands
    // on 480, and the header ends at 1200 + outro_frames.
    CatalogueLesson nested { 0, "第一课",
        { { "什么是围棋", 0, 1200 }, { "《棋盘歌》", 480, 840 } } };
    std::string error;
    auto script = parse_script(
        "lesson 1\npoint 什么是围棋\nboard 9\nwait 10\npoint 《棋盘歌》\nverse 小小棋盘\nwait 5\n",
        "n.txt", error);
    ASSERT_TRUE(script) << error;
    auto movie = maker.make(nested, *script, error);
    ASSERT_TRUE(movie) << error;
    auto summary = summarize_swf(movie->file, error);
    ASSERT_TRUE(summary) << error;
    EXPECT_EQ(summary->labels.at("kp1"), 480u);
    EXPECT_EQ(summary->header_frames, 1236);
}

TEST(Lessons, MissingFontOrScriptFailsCleanly)
{
    std::string error;
    CartoonMaker no_font("/nonexistent/font.ttc", LESSONGEN_SCRIPTS);
    EXPECT_FALSE(no_font.make(catalogue().lessons.at(0), error));
    EXPECT_NE(error.find("cannot open the caption font"), std::string::npos);
    CartoonMaker no_scripts(LESSONGEN_FONT, "/nonexistent");
    EXPECT_FALSE(no_scripts.make(catalogue().lessons.at(0), error));
    // Script names are numbered from 1, so lesson index 0 reads lesson01.txt.
    EXPECT_NE(error.find("lesson01.txt: cannot open the lesson script"), std::string::npos);
}

TEST(Lessons, CatalogueErrorsNameTheFile)
{
    std::string error;
    EXPECT_FALSE(read_catalogue("/nonexistent/catalogue.xml", error));
    EXPECT_EQ(error.rfind("/nonexistent/catalogue.xml: cannot read the catalogue", 0), 0u);
    EXPECT_EQ(lesson_file_stem(0), "LessonOne");
    EXPECT_EQ(lesson_file_stem(15), "LessonSixteen");
    // Index 16 is past the sixteen lessons, so it has no stem.
    EXPECT_EQ(lesson_file_stem(16), "");
    EXPECT_EQ(script_file_name(9), "lesson10.txt");
}

TEST(GlyphOutlines, CaptionGlyphsAreQuadraticFillOnlyShapes)
{
    GlyphOutlines glyphs;
    std::string error;
    ASSERT_TRUE(glyphs.open(LESSONGEN_FONT, error)) << error;
    // Each caption character, full-width punctuation mark and digit must give a non-empty outline
    // with a positive advance and some height.
    for (char32_t c : decode_utf8("围棋气吃子：《》（）、！0123456789")) {
        auto glyph = glyphs.outline(c, { 0, 0, 0, 255 }, error);
        ASSERT_TRUE(glyph) << error;
        EXPECT_FALSE(glyph->shape.empty());
        EXPECT_GT(glyph->advance, 0);
        auto bounds = glyph->shape.bounds();
        EXPECT_LT(bounds.y_min, bounds.y_max);
    }
    auto blank = glyphs.outline(U' ', { 0, 0, 0, 255 }, error);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->shape.empty());
    // An invalid byte decodes to U+FFFD instead of ending the string.
    EXPECT_EQ(decode_utf8("气\xFF"), (std::u32string { U'气', U'\uFFFD' }));
}
