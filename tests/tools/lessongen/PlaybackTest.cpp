// The generated cartoons in the project's own movie player: they load, stop behind the start
// button, play on a click, let a knowledge point starting at frame 0 run, and draw.
#include "Cartoon.h"
#include "Catalogue.h"
#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Player.h"
#include "platform/flash/swf/Renderer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace lessongen;

namespace {

std::shared_ptr<const platform::swf::Movie> load_lesson(int index, const CatalogueLesson*& lesson)
{
    std::string error;
    static const auto s_catalogue = read_catalogue(LESSONGEN_CATALOGUE, error);
    if (!s_catalogue)
        return nullptr;
    lesson = s_catalogue->lesson(index);
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    auto movie = lesson ? maker.make(*lesson, error) : std::nullopt;
    if (!movie)
        return nullptr;
    auto loaded = platform::swf::Movie::load(movie->file);
    return loaded ? loaded.value() : nullptr;
}

// Share of pixels in the stage that differ from the background.
double drawn_share(const platform::swf::Player& player)
{
    std::vector<uint32_t> pixels(200 * 150);
    if (!platform::swf::render_to_pixels(
            player, pixels.data(), 200, 150, 200 * 4, { 0, 0, 200, 150 }))
        return -1;
    size_t differing = 0;
    for (auto pixel : pixels)
        differing += pixel != pixels[0];
    return static_cast<double>(differing) / static_cast<double>(pixels.size());
}

std::vector<uint32_t> picture(const platform::swf::Player& player)
{
    std::vector<uint32_t> pixels(200 * 150);
    EXPECT_TRUE(platform::swf::render_to_pixels(
        player, pixels.data(), 200, 150, 200 * 4, { 0, 0, 200, 150 }));
    return pixels;
}

} // namespace

TEST(Playback, EveryLessonShowsItsFirstPictureWithinOneAndAHalfSecondsOfTheClick)
{
    for (int index = 0; index < 16; ++index) {
        const CatalogueLesson* lesson = nullptr;
        auto movie = load_lesson(index, lesson);
        ASSERT_TRUE(movie && lesson);
        SCOPED_TRACE(lesson->title);
        platform::swf::Player player(movie);
        player.start();
        player.advance();
        auto title_card = picture(player);
        player.pointer_down(400 * 20, 450 * 20);
        player.pointer_up(400 * 20, 450 * 20);
        // The title card gives way at once, to the first scene's title and then its first
        // picture: three different pictures by frame 18.
        std::set<std::vector<uint32_t>> seen { title_card };
        for (int frame = 1; frame <= 18; ++frame) {
            player.advance();
            seen.insert(picture(player));
        }
        EXPECT_EQ(player.current_frame(), 18);
        EXPECT_GE(seen.size(), 3u);
    }
}

TEST(Playback, WholeLessonWaitsForTheStartButtonAndStopsAtItsEnd)
{
    const CatalogueLesson* lesson = nullptr;
    auto movie = load_lesson(1, lesson);
    ASSERT_TRUE(movie && lesson);
    EXPECT_EQ(movie->frame_count(), lesson->highest_end_frame() + outro_frames);
    platform::swf::Player player(movie);
    player.start();
    player.advance();
    EXPECT_EQ(player.current_frame(), 0);
    EXPECT_FALSE(player.is_playing());
    EXPECT_GT(drawn_share(player), 0.02);

    // The button sits at (400, 450) px on the stage.
    ASSERT_TRUE(player.button_at(400 * 20, 450 * 20).has_value());
    player.pointer_down(400 * 20, 450 * 20);
    player.pointer_up(400 * 20, 450 * 20);
    EXPECT_TRUE(player.is_playing());
    player.advance();
    EXPECT_EQ(player.current_frame(), 1);

    player.goto_frame(player.frame_count() - 2);
    player.play();
    player.advance();
    player.advance();
    EXPECT_EQ(player.current_frame(), player.frame_count() - 1);
    EXPECT_FALSE(player.is_playing());
}

TEST(Playback, KnowledgePointsPlayThroughTheirRangesAndShowSomething)
{
    const CatalogueLesson* lesson = nullptr;
    auto movie = load_lesson(0, lesson);
    ASSERT_TRUE(movie && lesson);
    for (const auto& point : lesson->points) {
        SCOPED_TRACE(point.title);
        platform::swf::Player player(movie);
        player.goto_frame(point.start_frame);
        player.play();
        for (int frame = point.start_frame; frame < point.end_frame; ++frame)
            player.advance();
        EXPECT_EQ(player.current_frame(), point.end_frame);
        EXPECT_TRUE(player.is_playing());
        // Ten seconds in, past the title, every scene shows its first beats.
        player.goto_frame(point.start_frame + 120);
        EXPECT_GT(drawn_share(player), 0.01);
    }
}

TEST(Playback, EdgeStonesStayOnTheWoodAndCaptionsOnTheStage)
{
    // Stones on all four edge lines of a 9 x 9 board and a long caption beside it.
    CatalogueLesson lesson { 0, "第一课", { { "气", 0, 200 } } };
    std::string error;
    auto script
        = parse_script("lesson 1\npoint 气\nboard 9\nsetup B a1 a9 e1 e9\n"
                       "setup W j1 j9 a5 j5\nsay 不能！黑子下进去一口气也没有，又吃不掉白子。"
                       "这样的棋叫“自杀”，围棋规则不允许。\nwait 6\n",
            "t.txt", error);
    ASSERT_TRUE(script) << error;
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    auto made = maker.make(lesson, *script, error);
    ASSERT_TRUE(made) << error;
    auto movie = platform::swf::Movie::load(made->file);
    ASSERT_TRUE(movie);
    platform::swf::Player player(movie.value());
    player.start();
    player.goto_frame(100);
    std::vector<uint32_t> pixels(800 * 600);
    ASSERT_TRUE(platform::swf::render_to_pixels(
        player, pixels.data(), 800, 600, 800 * 4, { 0, 0, 800, 600 }));
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 800 + x)]; };
    const uint32_t paper = at(0, 0);
    // The wood covers 40..520 x 60..540; around it, left of the caption panel, only paper.
    int off_the_wood = 0;
    int dark_near_the_edge = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 540; ++x) {
            bool on_wood = x >= 40 && x < 520 && y >= 60 && y < 540;
            off_the_wood += !on_wood && at(x, y) != paper;
            dark_near_the_edge += on_wood && x < 70 && (at(x, y) & 0xFF) < 40;
        }
    }
    EXPECT_EQ(off_the_wood, 0);
    EXPECT_GT(dark_near_the_edge, 500); // the black stones on the a-line are drawn
    int past_the_panel = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 785; x < 800; ++x)
            past_the_panel += at(x, y) != paper;
    }
    EXPECT_EQ(past_the_panel, 0) << "a caption glyph reaches the stage's right edge";
}

TEST(Playback, TextThatCannotStayOnTheStageStopsTheBuild)
{
    CatalogueLesson lesson { 0, "第一课", { { "气", 0, 200 } } };
    CartoonMaker maker(LESSONGEN_FONT, LESSONGEN_SCRIPTS);
    const char* captions[] = {
        "气，，，，，，，，，，，，，，，", // marks that may not start a line, wider than the stage
        "一|二|三|四|五|六|七|八|九|十|十一|十二", // lines below the stage's bottom
    };
    for (const char* caption : captions) {
        std::string error;
        auto script = parse_script(
            std::string("lesson 1\npoint 气\nboard 9\nsay ") + caption + "\nwait 6\n", "t.txt",
            error);
        ASSERT_TRUE(script) << error;
        EXPECT_FALSE(maker.make(lesson, *script, error)) << caption;
        EXPECT_NE(error.find("runs past the stage's edge"), std::string::npos) << error;
    }
}
