// Pixels drawn by the renderer: outlines, fills (both sides, holes), curves, transforms, button
// looks, and the ShowAll fit with its background bands.
#include "platform/flash/swf/Renderer.h"

#include "SwfWriter.h"
#include "platform/flash/swf/Movie.h"
#include "platform/flash/swf/Player.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

using namespace platform::swf;
using namespace swf_test;

namespace platform::swf {
// gtest finds this printer by argument-dependent lookup in Rgba's namespace, so failure messages
// show the channels as numbers instead of raw bytes.
void PrintTo(const Rgba& c, std::ostream* os)
{
    *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
} // namespace platform::swf

namespace {

const Rgba k_red = rgb(255, 0, 0);
const Rgba k_blue = rgb(0, 0, 255);
const Rgba k_white = rgb(255, 255, 255);
const Rgba k_black = rgb(0, 0, 0);
const Rgba k_cream = rgb(250, 240, 220);
// Canvases start magenta, so any pixel the renderer never touched stands out.
const Rgba k_magenta = rgb(255, 0, 255);

// An ARGB32 image the size of the test, pre-filled with one colour.
class Canvas {
public:
    // The pixels are width * height 32-bit words in one contiguous row-major vector, so the stride
    // is width * 4 bytes.
    Canvas(int width, int height, Rgba fill = k_magenta)
        : m_width(width)
        , m_pixels(static_cast<std::size_t>(width) * height)
    {
        // Packs the fill as opaque ARGB in one 32-bit word, which is cairo's ARGB32 layout in
        // native byte order: alpha in the top byte, then red, green and blue.
        std::uint32_t value = 0xFF000000u | (fill.r << 16) | (fill.g << 8) | fill.b;
        std::fill(m_pixels.begin(), m_pixels.end(), value);
    }

    void draw(const Player& player, DeviceRect dest)
    {
        // The height is not stored but recovered from the pixel count; for example, 550 * 400
        // pixels / 550 gives 400.
        int height = static_cast<int>(m_pixels.size()) / m_width;
        // ASSERT_TRUE here ends only draw(), not the calling test, though the failure is still
        // recorded.
        ASSERT_TRUE(render_to_pixels(player, m_pixels.data(), m_width, height, m_width * 4, dest));
    }

    Rgba at(int x, int y) const
    {
        // Unpacks the layout the constructor wrote, taking alpha from the top byte.
        std::uint32_t p = m_pixels[static_cast<std::size_t>(y) * m_width + x];
        return { std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
            std::uint8_t(p >> 24) };
    }

private:
    int m_width;
    std::vector<std::uint32_t> m_pixels;
};

::testing::AssertionResult near(Rgba actual, Rgba expected, int tolerance = 6)
{
    // Only the largest single-channel difference is compared with the tolerance, so antialiasing
    // and rounding pass. For example, rgb(124, 130, 128) against rgb(128, 128, 128) differs by at
    // most 4, within the default of 6.
    int worst = std::max({ std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
        std::abs(actual.b - expected.b), std::abs(actual.a - expected.a) });
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(actual)
                                         << ", expected " << ::testing::PrintToString(expected);
}

// Returns a started player, so frame 0 is on the display list before any draw. A load failure
// gives nullptr, which the tests stop on with ASSERT_TRUE(player).
std::unique_ptr<Player> player_for(const MovieWriter& writer)
{
    auto movie = Movie::load(writer.bytes());
    EXPECT_TRUE(movie.has_value()) << (movie ? "" : movie.error().detail);
    if (!movie)
        return nullptr;
    auto player = std::make_unique<Player>(movie.value());
    player->start();
    return player;
}

} // namespace

TEST(SwfRenderer, RectangleMovieDrawsItsOutline)
{
    // The public rectangle movie's shape (outline 2020..4900 x 1680..4000, 1 px black) at 2x.
    MovieWriter writer;
    writer.background(k_white);
    // The second argument becomes the tag code that tag_bytes writes. Only code 32 adds alpha, so
    // this shape's colours are RGB.
    ShapeWriter shape(1, 2);
    // A line width of 20 twips is 1 stage pixel, which is 2 device pixels at this doubled size.
    shape.set_styles(0, 0, shape.add_line(20, k_black));
    shape.move_to(4900, 1680);
    shape.line_to(4900, 4000);
    shape.line_to(2020, 4000);
    shape.line_to(2020, 1680);
    shape.line_to(4900, 1680);
    writer.add(shape.tag_bytes());
    writer.place(1, 1, Matrix {});
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    // At twice the usual 550 x 400, 10 twips make one device pixel. The top edge at 1680 twips
    // lands on y = 168, and the right edge at 4900 lands on x = 490.
    Canvas canvas(1100, 800);
    canvas.draw(*player, { 0, 0, 1100, 800 });
    // The 2-pixel line is centred on 168 and covers rows 167 and 168, so both must be black.
    EXPECT_TRUE(near(canvas.at(300, 167), k_black)) << "top edge at y = 168";
    EXPECT_TRUE(near(canvas.at(300, 168), k_black));
    EXPECT_TRUE(near(canvas.at(489, 250), k_black)) << "right edge at x = 490";
    // (300, 250) is 3000 x 2500 twips, inside the rectangle. (300, 100) is 1000 twips down, above
    // its top at 1680.
    EXPECT_TRUE(near(canvas.at(300, 250), k_white)) << "inside";
    EXPECT_TRUE(near(canvas.at(300, 100), k_white)) << "outside";
}

TEST(SwfRenderer, HairlinesStayVisible)
{
    MovieWriter writer;
    writer.background(k_white);
    ShapeWriter shape(1);
    // Width 0 asks for a hairline. At y = 2010 twips, which is 100.5 px, the line is centred on
    // row 100; the loose tolerance of 40 covers its antialiasing.
    shape.set_styles(0, 0, shape.add_line(0, k_black));
    shape.move_to(0, 2010);
    shape.line_to(11000, 2010);
    writer.add(shape.tag_bytes());
    writer.place(1, 1);
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(550, 400);
    canvas.draw(*player, { 0, 0, 550, 400 });
    EXPECT_TRUE(near(canvas.at(200, 100), k_black, 40))
        << "a zero-width line still draws one pixel";
}

TEST(SwfRenderer, FillsOnBothSidesOfEdgesAndHoles)
{
    MovieWriter writer;
    writer.background(k_white);
    ShapeWriter pair(1);
    unsigned red = pair.add_fill(k_red), blue = pair.add_fill(k_blue);
    // Square A (0..2000) red on the right of its clockwise edges; square B (2000..4000) blue;
    // the shared edge carries blue on its left and red on its right.
    pair.move_to(0, 0);
    // A set_styles call applies to the edges after it. A line index of 0 draws no outline.
    pair.set_styles(0, red, 0);
    pair.line_to(2000, 0);
    pair.set_styles(blue, red, 0);
    pair.line_to(2000, 2000);
    pair.set_styles(0, red, 0);
    pair.line_to(0, 2000);
    pair.line_to(0, 0);
    // Square B has only three edges of its own. Its left side is the shared edge already drawn,
    // which carries blue as fill 0.
    pair.move_to(2000, 0);
    pair.set_styles(0, blue, 0);
    pair.line_to(4000, 0);
    pair.line_to(4000, 2000);
    pair.line_to(2000, 2000);
    writer.add(pair.tag_bytes());
    ShapeWriter ring(2);
    ring.set_styles(ring.add_fill(k_black), 0, 0); // FillStyle0 only: the inner square is a hole
    ring.rectangle(0, 0, 3000, 3000);
    ring.rectangle(1000, 1000, 2000, 2000);
    writer.add(ring.tag_bytes());
    // Translated by 1000 twips, the pair covers 50..150 px in red and 150..250 px in blue. The
    // ring at 6000 covers 300..450 px, with its hole at 350..400 px.
    writer.place(1, 1, translate(1000, 1000));
    writer.place(2, 2, translate(6000, 1000));
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(550, 400);
    canvas.draw(*player, { 0, 0, 550, 400 });
    EXPECT_TRUE(near(canvas.at(100, 100), k_red));
    EXPECT_TRUE(near(canvas.at(149, 100), k_red)) << "no seam left of the shared edge at x = 150";
    EXPECT_TRUE(near(canvas.at(150, 100), k_blue)) << "no seam right of the shared edge";
    EXPECT_TRUE(near(canvas.at(200, 100), k_blue));
    EXPECT_TRUE(near(canvas.at(260, 100), k_white));
    // (325, 75) is ring-local (500, 500), between the outer and inner squares. (375, 125) is local
    // (1500, 1500), inside the hole.
    EXPECT_TRUE(near(canvas.at(325, 75), k_black)) << "ring";
    EXPECT_TRUE(near(canvas.at(375, 125), k_white)) << "hole";
}

TEST(SwfRenderer, CurvedEdgeBoundsTheFill)
{
    MovieWriter writer;
    writer.background(k_white);
    ShapeWriter shape(1);
    shape.set_styles(shape.add_fill(k_red), 0, 0);
    shape.move_to(0, 0);
    shape.line_to(6000, 0);
    // The quadratic's midpoint is 0.25*(6000, 0) + 0.5*(6000, 6000) + 0.25*(0, 6000) = (4500,
    // 4500), which is pixel 225 on the diagonal.
    shape.curve_to(6000, 6000, 0, 6000); // passes through (4500, 4500)
    shape.line_to(0, 0);
    writer.add(shape.tag_bytes());
    writer.place(1, 1);
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(550, 400);
    canvas.draw(*player, { 0, 0, 550, 400 });
    // At 20 twips a pixel, (200, 200) is 4000 twips on each axis: past the straight chord x + y =
    // 6000 but below 4500. (235, 235) is 4700 twips, past the curve.
    EXPECT_TRUE(near(canvas.at(200, 200), k_red)) << "beyond the chord, inside the curve";
    EXPECT_TRUE(near(canvas.at(220, 220), k_red));
    EXPECT_TRUE(near(canvas.at(235, 235), k_white)) << "outside the curve";
}

TEST(SwfRenderer, PlacementMatrixAndColourTransformApply)
{
    MovieWriter writer;
    writer.background(k_white);
    ShapeWriter shape(1);
    shape.set_styles(shape.add_fill(k_red), 0, 0);
    shape.rectangle(0, 0, 1000, 1000);
    writer.add(shape.tag_bytes());
    Matrix scaled = translate(2000, 2000);
    scaled.a = scaled.d = 2; // covers 2000..4000 twips = 100..200 px
    ColorTransform to_half_blue;
    // Multipliers use 256 as 1.0. Red drops to 0, green and blue keep their values, and alpha
    // halves to 128. Then 255 is added to blue, giving rgba(0, 0, 255, 128).
    to_half_blue.mult = { 0, 256, 256, 128 };
    to_half_blue.add = { 0, 0, 255, 0 };
    writer.place(1, 1, scaled, to_half_blue);
    // Depth 2 is placed and removed in the same frame, so its square at 400..450 x 300..350 px
    // must leave no mark.
    writer.place(2, 1, translate(8000, 6000));
    writer.remove(2);
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(550, 400);
    canvas.draw(*player, { 0, 0, 550, 400 });
    // Half-opaque blue over white comes to about (127, 127, 255), which is within 3 of the
    // expected value.
    EXPECT_TRUE(near(canvas.at(190, 190), rgb(128, 128, 255), 3))
        << "half-transparent blue on white";
    EXPECT_TRUE(near(canvas.at(210, 150), k_white)) << "beyond the scaled square";
    EXPECT_TRUE(near(canvas.at(425, 325), k_white)) << "removed object";
}

TEST(SwfRenderer, ShowAllLetterboxesWithTheBackground)
{
    // A 4:3 stage with a black object larger than the stage, into a 16:9 rectangle placed at
    // (10, 5) on a magenta surface: side bands take the background, the rest stays untouched.
    MovieWriter writer;
    // 16000 x 12000 twips is an 800 x 600 stage, a 4:3 ratio.
    writer.stage = { 0, 16000, 0, 12000 };
    writer.background(k_cream);
    ShapeWriter shape(1);
    shape.set_styles(shape.add_fill(k_black), 0, 0);
    // The shape overhangs the stage on every side, so the black must stop at the stage edge and
    // leave the bands cream.
    shape.rectangle(-4000, -4000, 20000, 16000);
    writer.add(shape.tag_bytes());
    writer.place(1, 1);
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(200, 100);
    // The scale is min(160 / 16000, 90 / 12000) = 0.0075 px per twip, so the stage becomes 120 x
    // 90 px. The spare 40 px is split in two, placing the stage at x = 10 + 20 = 30..150, with
    // bands at 10..30 and 150..170.
    canvas.draw(*player, { 10, 5, 160, 90 });
    // Stage area: 120 x 90 at x 30..150.
    EXPECT_TRUE(near(canvas.at(5, 50), k_magenta)) << "outside the destination";
    EXPECT_TRUE(near(canvas.at(15, 50), k_cream)) << "left band";
    EXPECT_TRUE(near(canvas.at(28, 50), k_cream));
    EXPECT_TRUE(near(canvas.at(32, 50), k_black)) << "stage";
    EXPECT_TRUE(near(canvas.at(148, 50), k_black));
    EXPECT_TRUE(near(canvas.at(152, 50), k_cream)) << "right band";
    EXPECT_TRUE(near(canvas.at(165, 50), k_cream));
    EXPECT_TRUE(near(canvas.at(175, 50), k_magenta));

    Viewport view = Viewport::show_all(player->movie().stage_twips(), { 10, 5, 160, 90 });
    double x = 0, y = 0;
    // This inverts the fit: (90 - 30) / 0.0075 = 8000 and (50 - 5) / 0.0075 = 6000, which is the
    // stage centre.
    view.to_stage(90, 50, x, y);
    EXPECT_DOUBLE_EQ(x, 8000);
    EXPECT_DOUBLE_EQ(y, 6000);
}

TEST(SwfRenderer, ButtonLooksPickTheirRecords)
{
    MovieWriter writer;
    writer.background(k_white);
    // Colour n goes to shape n, so shape ids 1..3 are red, green and blue.
    const Rgba colours[] = { k_red, rgb(0, 255, 0), k_blue };
    for (std::uint16_t id = 1; id <= 3; ++id) {
        ShapeWriter shape(id);
        shape.set_styles(shape.add_fill(colours[id - 1]), 0, 0);
        shape.rectangle(0, 0, 2000, 2000);
        writer.add(shape.tag_bytes());
    }
    // As the assertions below read the record flags, 0x01 is up, 0x02 over and 0x04 down. The 0x08
    // bit on the red record also makes it the hit area. Each record puts character n at depth n.
    writer.add(button2_tag(
        4, { { 0x01 | 0x08, 1, 1 }, { 0x02, 2, 2 }, { 0x04, 3, 3 } }, { { 0x08, action_play() } }));
    // At translate(1000, 1000), the 2000-twip squares cover 50..150 px, so pixel (100, 100) is
    // their centre.
    writer.place(1, 4, translate(1000, 1000));
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(550, 400);
    // Redraws the whole canvas on each call, so the pixel shows the look after the latest pointer
    // event.
    auto centre_colour = [&] {
        canvas.draw(*player, { 0, 0, 550, 400 });
        return canvas.at(100, 100);
    };
    EXPECT_TRUE(near(centre_colour(), k_red)) << "up";
    // Pointer coordinates are stage twips, so (2000, 2000) is the button centre, pixel (100, 100).
    player->pointer_move(2000, 2000);
    EXPECT_TRUE(near(centre_colour(), colours[1])) << "over";
    player->pointer_down(2000, 2000);
    EXPECT_TRUE(near(centre_colour(), k_blue)) << "down";
}

TEST(SwfRenderer, LinearGradientRunsBetweenItsStops)
{
    MovieWriter writer;
    writer.background(k_white);
    ShapeWriter shape(1);
    // The gradient is defined on a 32768-unit square centred on 0. Scaling by 4000 / 32768 and
    // moving it to 2000 maps it onto 0..4000 twips (0..200 px), black at the left edge and white
    // at the right.
    Matrix square; // gradient square scaled to 0..4000 twips across
    square.a = square.d = 4000.0 / 32768.0;
    square.tx = square.ty = 2000;
    shape.set_styles(shape.add_linear_gradient(square, k_black, k_white), 0, 0);
    shape.rectangle(0, 0, 4000, 4000);
    writer.add(shape.tag_bytes());
    writer.place(1, 1);
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(550, 400);
    canvas.draw(*player, { 0, 0, 550, 400 });
    // Tolerance 12 allows for rounding in the gradient near both ends and at the 128 midpoint.
    EXPECT_TRUE(near(canvas.at(1, 100), k_black, 12));
    EXPECT_TRUE(near(canvas.at(100, 100), rgb(128, 128, 128), 12));
    EXPECT_TRUE(near(canvas.at(198, 100), k_white, 12));
}

TEST(SwfRenderer, ClipLayerMasksTheDepthsAboveIt)
{
    MovieWriter writer;
    writer.background(k_white);
    ShapeWriter mask(1);
    mask.set_styles(mask.add_fill(k_black), 0, 0);
    mask.rectangle(0, 0, 2000, 2000);
    writer.add(mask.tag_bytes());
    ShapeWriter big(2);
    big.set_styles(big.add_fill(k_red), 0, 0);
    big.rectangle(0, 0, 8000, 8000);
    writer.add(big.tag_bytes());
    // Depth 1 masks depths up to 2. Depth 4's clip range (to 5) covers no drawn depth; if that
    // clip shape were painted, (50, 50) would turn black.
    writer.place_clip(1, 1, 2);
    writer.place(2, 2); // masked to the clip square
    // Depth 3 is the 0..2000 black square moved to 6000..8000 twips, which is 300..400 px.
    writer.place(3, 1, translate(6000, 6000)); // above the clip's range: not masked
    writer.place_clip(4, 1, 5);
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(550, 400);
    canvas.draw(*player, { 0, 0, 550, 400 });
    EXPECT_TRUE(near(canvas.at(50, 50), k_red)) << "clip shapes (depths 1 and 4) are never drawn";
    // (150, 50) is 3000 twips across: inside the red 0..8000 square but outside the 0..2000 mask.
    EXPECT_TRUE(near(canvas.at(150, 50), k_white)) << "depth 2 outside the clip square";
    EXPECT_TRUE(near(canvas.at(350, 350), k_black)) << "depth 3 is not clipped";
}

TEST(SwfRenderer, NewStyleArraysRestartTheStyleIndices)
{
    MovieWriter writer;
    writer.background(k_white);
    // Code 22 keeps the colours RGB, since only 32 adds alpha, while this shape carries a second
    // style array.
    ShapeWriter shape(1, 22);
    shape.set_styles(shape.add_fill(k_red), 0, 0);
    shape.rectangle(0, 0, 2000, 2000);
    shape.begin_new_styles();
    // Magenta sits at index 1 so that index 2 means blue only when counted from the start of the
    // new array. With the arrays run together, index 2 would be magenta.
    unsigned blue = shape.add_fill(k_magenta); // index 1 of the new array
    blue = shape.add_fill(k_blue);
    shape.set_styles(blue, 0, shape.add_line(40, k_black));
    shape.rectangle(4000, 0, 6000, 2000);
    writer.add(shape.tag_bytes());
    writer.place(1, 1);
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    const Shape* parsed = player->movie().shape(1);
    ASSERT_NE(parsed, nullptr);
    // The parsed shape holds the fills of both arrays, 1 + 2.
    EXPECT_EQ(parsed->fill_styles.size(), 3u);
    Canvas canvas(550, 400);
    canvas.draw(*player, { 0, 0, 550, 400 });
    EXPECT_TRUE(near(canvas.at(50, 50), k_red));
    EXPECT_TRUE(near(canvas.at(250, 50), k_blue)) << "index 2 of the second array";
    // The second rectangle's left edge at 4000 twips is x = 200, where its 40-twip (2 px) line
    // lies.
    EXPECT_TRUE(near(canvas.at(200, 50), k_black)) << "the second array's line";
}

TEST(SwfRenderer, OneRenderDrawsABoundedNumberOfEdges)
{
    // A hostile movie places a line of 140 000 edges (walked back and forth) at two depths, the
    // first off the stage: the second is past the render's edge budget and is skipped.
    MovieWriter writer;
    writer.background(k_white);
    ShapeWriter heavy(1);
    // Only a line style is set. Each back-and-forth pass adds two edges, giving 2 * 70000 =
    // 140000.
    heavy.set_styles(0, 0, heavy.add_line(40, k_black));
    heavy.move_to(0, 1000);
    for (int i = 0; i < 70000; ++i) {
        heavy.line_to(11000, 1000);
        heavy.line_to(0, 1000);
    }
    writer.add(heavy.tag_bytes());
    ShapeWriter light(2);
    light.set_styles(0, 0, light.add_line(40, k_black));
    light.move_to(0, 3000);
    light.line_to(11000, 3000);
    writer.add(light.tag_bytes());
    // The first placement sits 100000 twips above the stage, so it uses up budget without showing.
    // The second, at y = 1000 twips (50 px), is the one that must be refused.
    writer.place(1, 1, translate(0, -100000));
    writer.place(2, 1);
    // The light line at 3000 twips is y = 150 px. It comes after the refused placement, so
    // placements are skipped one at a time rather than the render ending.
    writer.place(3, 2);
    writer.show_frame();
    auto player = player_for(writer);
    ASSERT_TRUE(player);
    Canvas canvas(550, 400);
    canvas.draw(*player, { 0, 0, 550, 400 });
    EXPECT_TRUE(near(canvas.at(200, 50), k_white)) << "the second placement is skipped";
    EXPECT_TRUE(near(canvas.at(200, 150), k_black, 40)) << "a shape that still fits is drawn";
}

// The player's frame is drawn in bands of rows on several threads; the pixels must be exactly
// those one drawing of the whole frame gives, for the built lesson cartoons (when present).
TEST(SwfRenderer, BandsOfRowsDrawExactlyWhatOneDrawingDraws)
{
    std::vector<std::filesystem::path> cartoons;
    std::error_code error;
    // The error_code overload turns a missing directory into an empty listing instead of an
    // exception, which leads to the skip below.
    for (const auto& entry : std::filesystem::directory_iterator(SWF_LESSON_DIR, error)) {
        if (entry.path().extension() == ".swf")
            cartoons.push_back(entry.path());
    }
    if (cartoons.empty())
        GTEST_SKIP() << "no cartoons in " << SWF_LESSON_DIR;
    // Directory order is unspecified, so sorting makes front() and back() the same two files on
    // every run.
    std::sort(cartoons.begin(), cartoons.end());
    constexpr int k_width = 1316;
    constexpr int k_height = 988;
    const DeviceRect whole { 0, 0, k_width, k_height };
    using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
    // Only the first and last cartoons by name are checked.
    for (const auto& cartoon : { cartoons.front(), cartoons.back() }) {
        SCOPED_TRACE(cartoon.filename().string());
        std::ifstream in(cartoon, std::ios::binary);
        // Reads the whole file. The extra parentheses make this a variable rather than a function
        // declaration.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto movie = Movie::load(bytes);
        ASSERT_TRUE(movie.has_value());
        Player player(movie.value());
        player.start();
        int const frames = movie.value()->frame_count();
        for (int k = 0; k <= 16; ++k) {
            // Picks 17 evenly spaced frames from first to last. With 33 frames, k = 8 gives 32 * 8
            // / 16 = 16, and k = 16 gives the last frame, 32.
            int const frame = (frames - 1) * k / 16;
            player.goto_frame(frame);
            SurfacePtr one(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, k_width, k_height),
                &cairo_surface_destroy);
            SurfacePtr banded(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, k_width, k_height),
                &cairo_surface_destroy);
            {
                // The reference draws the display list once through a ShowAll viewport over the
                // whole surface, using the button looks the player reports.
                ContextPtr cr(cairo_create(one.get()), &cairo_destroy);
                Viewport viewport = Viewport::show_all(movie.value()->stage_twips(), whole);
                render_display_list(cr.get(), player.movie(), player.display_list(), viewport,
                    [&player](std::uint16_t depth) { return player.button_look(depth); });
            }
            {
                // render() is the banded path under test, given the same whole rectangle.
                ContextPtr cr(cairo_create(banded.get()), &cairo_destroy);
                render(cr.get(), player, whole);
            }
            // The contexts are already destroyed; flushing makes sure cairo's drawing has reached
            // memory before the raw bytes are read.
            cairo_surface_flush(one.get());
            cairo_surface_flush(banded.get());
            // Both surfaces share format and size, so one stride and height bound both buffers.
            int const stride = cairo_image_surface_get_stride(one.get());
            EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(one.get()),
                          cairo_image_surface_get_data(banded.get()),
                          static_cast<std::size_t>(stride) * k_height),
                0)
                << "frame " << frame;
        }
    }
}
